// The window's binding where only Linux can put it to the test: the scan's
// picture saved onto a full disk and into a FIFO.
#include "BindingFixture.h"
#include "support/FileSizeLimit.h"
#include "support/TestWindow.h"

#include "window/ScanWindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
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
