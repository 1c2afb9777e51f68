// The window's binding where only Linux can put it to the test: the scan's
// picture saved onto a full disk and into a FIFO, and the plot as the screen
// shows it (the offscreen platform keeps the screen's pixels; the platform the
// Windows tests run on has none).
#include "BindingFixture.h"
#include "support/FileSizeLimit.h"
#include "support/TestWindow.h"

#include "ui/SpinButton.h"
#include "window/ScanWindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace binding_test;

// The picture goes through the checked whole-file save: a disk that runs out
// of room, or a FIFO where the file should be, leaves what was there as it was
// and says that the file could not be written.
TEST_F(BindingTest, TheScanPictureIsSavedWholeOrNotAtAll) {
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    // A short sweep first: the picture is offered once there is one.
    w->FromMhz->setText(QStringLiteral("100"));
    w->ToMhz->setText(QStringLiteral("100.5"));
    w->Start->click();
    ASSERT_TRUE(w->SavePng->isEnabled());
    const QString png = tw.dir() + "/scan.png";
    const QByteArray old(432, 'o');
    {
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    const QString fifo = tw.dir() + "/fifo.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const qsizetype before = tw.dialogs.messages.size();
    tw.dialogs.fileNames = {png, fifo};
    {
        const FileSizeLimit full(100);
        w->SavePng->click();
    }
    w->SavePng->click();

    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_EQ(tw.dialogs.messages.mid(before),
              (QStringList{QStringLiteral("Не удалось записать файл ") + png,
                           QStringLiteral("Не удалось записать файл ") + fifo}));
}

// A sweep repaints only the curves' new stretch at each point; what the window
// shows then is what a whole repaint draws.
TEST_F(BindingTest, ThePlotDrawnPointByPointIsThePlotDrawnWhole) {
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    ScanPlot* plot = w->Plot;
    plot->setRange(600, 800);
    plot->clear();
    QCoreApplication::processEvents();
    const auto shown = [w, plot] {
        const QPoint at = plot->mapTo(w, QPoint(0, 0));
        return w->screen()->grabWindow(w->winId(), at.x(), at.y(), plot->width(), plot->height()).toImage();
    };
    // Channels far apart: the first one sets the SNR scale, the rest stay under it.
    for (int ch = 600; ch <= 800; ch += 10) {
        const int snr = ch == 600 ? 75 : (ch * 7) % 23;
        plot->addPoint(ScanPoint{ch, snr, (ch * 5) % 32});
        QCoreApplication::processEvents();
    }
    const QImage pointByPoint = shown();
    plot->repaint();
    QCoreApplication::processEvents();
    const QImage whole = shown();
    ASSERT_FALSE(whole.isNull());
    ASSERT_EQ(pointByPoint.size(), whole.size());
    // Edge pixels of a sloped line may shade a little differently when only a
    // strip is drawn; a stretch left out or drawn twice differs by far more.
    int missing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QColor a = pointByPoint.pixelColor(x, y);
            const QColor b = whole.pixelColor(x, y);
            if (std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())}) > 128)
                ++missing;
        }
    EXPECT_EQ(missing, 0);
}
