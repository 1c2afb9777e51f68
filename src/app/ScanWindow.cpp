/*
 * Lets the user sweep a range of frequencies, watch SNR and RSSI being drawn, and keep the
 * stations found. The window checks the range and hands it to the application's BandScan, which
 * owns the sweep and its results; its signals bring back each point, the running state and the
 * end. The plot holds its own copy of points and peaks and redraws from them alone, so it must be
 * given its range and cleared before a new sweep sends points. Closing the window stops the sweep
 * but keeps what is shown.
 */
#include "app/ScanWindow.h"

#include "app/Application.h"
#include "platform/Dialogs.h"
#include "platform/SaveFile.h"
#include "receiver/RegisterMap.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

const QColor kSnrColor(0, 0, 128);
const QColor kRssiColor(200, 90, 0);
// The RSSI scale is fixed, unlike the SNR scale, which grows; a stronger reading is drawn at the
// top edge.
constexpr int kRssiTop = 31;

QString mhzText(int channel) {
    return channelToText(static_cast<std::uint32_t>(channel));
}

} // namespace

// ---- the plot ----

ScanPlot::ScanPlot(QWidget* parent) : QWidget(parent) {
    // The white background is filled in by the widget itself, so the saved picture has it too,
    // whatever the desktop's colours.
    setMinimumSize(360, 160);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// The upper end is kept at least one channel above the lower, because paintEvent divides by their
// difference. A sweep of channel 0 alone is drawn as 0 to 1.
void ScanPlot::setRange(int fromChannel, int toChannel) {
    m_from = fromChannel;
    m_to = std::max(toChannel, fromChannel + 1);
    update();
}

void ScanPlot::clear() {
    m_points.clear();
    m_peaks.clear();
    // Back to the starting scale, or one strong station in the last sweep would flatten the curve
    // of the next.
    m_snrTop = 40;
    update();
}

// Points are joined in the order they arrive, so they must come in channel order. A point with SNR
// 57 on the starting scale of 40 raises it to 60, and the earlier points are redrawn to the new
// scale.
void ScanPlot::addPoint(const ScanPoint& point) {
    m_points.push_back(point);
    // The SNR scale grows in steps of ten with the strongest channel so far.
    while (point.snr > m_snrTop)
        m_snrTop += 10;
    update();
}

void ScanPlot::setPeaks(const std::vector<ScanPoint>& peaks) {
    m_peaks = peaks;
    update();
}

void ScanPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = painter.fontMetrics();
    // The margins follow the font: three digits for SNR on the left, two for RSSI on the right, a
    // line above for the titles and one below for the MHz labels.
    const int left = fm.horizontalAdvance(QStringLiteral("000")) + 10;
    const int right = fm.horizontalAdvance(QStringLiteral("00")) + 10;
    const int top = fm.height() + 4;
    const int bottom = fm.height() + 8;
    const QRectF area(left, top, width() - left - right, height() - top - bottom);
    // A widget squeezed this small has no room for a plot, and the size could even be negative
    // after the margins are taken off.
    if (area.width() < 10 || area.height() < 10)
        return;

    // Linear from the left edge: in a range of 0 to 880, channel 440 falls in the middle.
    const auto xOf = [&](int channel) {
        return area.left() + area.width() * (channel - m_from) / double(m_to - m_from);
    };
    // Screen y grows downwards, so the height is taken off the bottom edge. SNR 20 on a scale of
    // 40 lies halfway up; values outside the scale stay on its edge.
    const auto yOf = [&](double value, double topValue) {
        return area.bottom() - area.height() * std::clamp(value / topValue, 0.0, 1.0);
    };

    // Grid: every MHz that falls on a round step, with its label.
    painter.setPen(QColor(220, 220, 220));
    // Twenty channels make one MHz, counted from 64 MHz at channel 0. The full range of 0 to 880
    // spans 44 MHz and gets a line every 4 MHz: 64, 68 and so on to 108. A span of 20 gets one
    // every 2, a span of 8 one every MHz.
    const int spanMhz = (m_to - m_from) / 20;
    const int everyMhz = spanMhz > 20 ? 4 : spanMhz > 8 ? 2 : 1;
    for (int ch = m_from; ch <= m_to; ++ch) {
        if (ch % 20 != 0 || (ch / 20) % everyMhz != 0)
            continue;
        const double x = xOf(ch);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(Qt::darkGray);
        const QString label = QString::number(64 + ch / 20);
        painter.drawText(QPointF(x - fm.horizontalAdvance(label) / 2.0, area.bottom() + fm.ascent() + 3),
                         label);
    }
    // Five lines serve both scales. The labels are whole numbers with the fraction cut off, so
    // RSSI reads 0, 7, 15, 23, 31.
    for (int i = 0; i <= 4; ++i) {
        const double y = area.bottom() - area.height() * i / 4.0;
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(kSnrColor);
        const QString snr = QString::number(m_snrTop * i / 4);
        painter.drawText(QPointF(area.left() - 4 - fm.horizontalAdvance(snr), y + fm.ascent() / 2.0), snr);
        painter.setPen(kRssiColor);
        painter.drawText(QPointF(area.right() + 4, y + fm.ascent() / 2.0), QString::number(kRssiTop * i / 4));
    }
    painter.setPen(Qt::darkGray);
    painter.drawRect(area);
    painter.setPen(kSnrColor);
    painter.drawText(QPointF(area.left(), fm.ascent()), QStringLiteral("SNR"));
    painter.setPen(kRssiColor);
    const QString rssi = QStringLiteral("RSSI");
    painter.drawText(QPointF(area.right() - fm.horizontalAdvance(rssi), fm.ascent()), rssi);
    painter.setPen(Qt::darkGray);
    // The unit sits under the SNR scale, clear of the MHz labels.
    painter.drawText(QPointF(2, height() - 2), tr("МГц"));

    if (m_points.empty())
        return;
    QPainterPath snrPath;
    QPainterPath rssiPath;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const ScanPoint& p = m_points[i];
        const QPointF s(xOf(p.channel), yOf(p.snr, m_snrTop));
        const QPointF r(xOf(p.channel), yOf(p.rssi, kRssiTop));
        if (i == 0) {
            snrPath.moveTo(s);
            rssiPath.moveTo(r);
        } else {
            snrPath.lineTo(s);
            rssiPath.lineTo(r);
        }
    }
    // SNR is drawn last so that it stays on top where the curves cross; the peak marks sit on it.
    painter.setPen(QPen(kRssiColor, 1.5));
    painter.drawPath(rssiPath);
    painter.setPen(QPen(kSnrColor, 1.5));
    painter.drawPath(snrPath);

    // The stations found: a mark and the frequency above each. A label that
    // would run into its left neighbour's moves a line higher (or lower at the top).
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::red);
    // Still invalid for the first peak, so that label is never moved. Later ones are compared only
    // with the label just before, which relies on the peaks coming in channel order.
    QRectF previous;
    for (const ScanPoint& p : m_peaks) {
        const QPointF at(xOf(p.channel), yOf(p.snr, m_snrTop));
        painter.drawEllipse(at, 3, 3);
        const QString text = mhzText(p.channel);
        const double w = fm.horizontalAdvance(text);
        // The text's baseline sits 5 pixels above the mark, but the label never starts above the
        // plot's top edge.
        QRectF label(at.x() - w / 2.0, std::max(at.y() - 5, area.top() + fm.ascent()) - fm.ascent(), w,
                     fm.height());
        if (previous.isValid() && label.intersects(previous.adjusted(-2, 0, 2, 0))) {
            // With a line height of 16 the plot starts at 20: a label there moves its neighbour up
            // to 4. A third one touching that would start at -12, outside the widget, so it goes
            // below the second instead.
            label.moveBottom(previous.top());
            if (label.top() < 0) // no room above: below it then
                label.moveTop(previous.bottom());
        }
        painter.drawText(QPointF(label.left(), label.top() + fm.ascent()), text);
        previous = label;
    }
}

// ---- the window ----

ScanWindow::ScanWindow(Application& app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_app(app) {
    setWindowTitle(tr("Сканирование диапазона"));
    setModal(false);

    FromMhz = new QLineEdit(QStringLiteral("64"), this);
    ToMhz = new QLineEdit(QStringLiteral("108"), this);
    for (QLineEdit* e : {FromMhz, ToMhz})
        e->setMaximumWidth(70);
    // Each entry carries its step as item data, which startScan reads, so the translated text is
    // never parsed.
    Step = new QComboBox(this);
    Step->addItem(tr("100 кГц"), BandScan::kStep100kHz);
    Step->addItem(tr("50 кГц"), BandScan::kStep50kHz);
    Start = new QPushButton(tr("Старт"), this);
    Stop = new QPushButton(tr("Стоп"), this);
    Stop->setEnabled(false);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(tr("От, МГц:"), this));
    range->addWidget(FromMhz);
    range->addWidget(new QLabel(tr("до, МГц:"), this));
    range->addWidget(ToMhz);
    range->addWidget(new QLabel(tr("Шаг:"), this));
    range->addWidget(Step);
    range->addStretch(1);
    range->addWidget(Start);
    range->addWidget(Stop);

    Plot = new ScanPlot(this);
    Progress = new QProgressBar(this);
    // A range of 0 to 0 would make Qt show a moving busy bar, so the idle bar gets a length of
    // one.
    Progress->setRange(0, 1);
    Progress->setValue(0);
    TimeLeft = new QLabel(this);
    TimeLeft->setMinimumWidth(130);
    auto* progress = new QHBoxLayout;
    progress->addWidget(Progress, 1);
    progress->addWidget(TimeLeft);
    Status = new QLabel(this);

    Found = new QListWidget(this);
    Found->setMinimumHeight(90);
    AddStations = new QPushButton(tr("Добавить в список станций"), this);
    SaveCsv = new QPushButton(tr("Сохранить CSV…"), this);
    SavePng = new QPushButton(tr("Сохранить рисунок PNG…"), this);
    auto* saves = new QHBoxLayout;
    saves->addWidget(AddStations);
    saves->addStretch(1);
    saves->addWidget(SaveCsv);
    saves->addWidget(SavePng);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(Plot, 1);
    layout->addLayout(progress);
    layout->addWidget(Status);
    layout->addWidget(new QLabel(tr("Найденные станции:"), this));
    layout->addWidget(Found);
    layout->addLayout(saves);

    BandScan& scan = m_app.bandScan();
    connect(Start, &QPushButton::clicked, this, &ScanWindow::startScan);
    connect(Stop, &QPushButton::clicked, &scan, &BandScan::stop);
    connect(AddStations, &QPushButton::clicked, this, &ScanWindow::addChecked);
    connect(SaveCsv, &QPushButton::clicked, this, &ScanWindow::saveCsv);
    connect(SavePng, &QPushButton::clicked, this, &ScanWindow::savePicture);
    connect(&scan, &BandScan::runningChanged, this, &ScanWindow::showRunning);
    connect(&scan, &BandScan::pointAdded, this, &ScanWindow::showPoint);
    connect(&scan, &BandScan::finished, this, &ScanWindow::showFinished);
    connect(&m_app.radio(), &Radio::connectedChanged, this, &ScanWindow::showReceiver);
    // The signals report only changes, so the state at opening is set by hand.
    showRunning(false);
    showReceiver(m_app.radio().connected());
}

void ScanWindow::showReceiver(bool connected) {
    // Said at once, before the user sets a range only to be told at Start.
    if (m_app.bandScan().running())
        return;
    if (!connected)
        Status->setText(BandScan::needsReceiverText());
    else if (m_app.bandScan().sweep().empty())
        Status->clear();
}

void ScanWindow::startScan() {
    BandScan& scan = m_app.bandScan();
    if (scan.running())
        return;
    const std::optional<long long> from = textToChannel(FromMhz->text());
    const std::optional<long long> to = textToChannel(ToMhz->text());
    if (!from || !to || !mhzTextInBand(FromMhz->text()) || !mhzTextInBand(ToMhz->text())) {
        m_app.services().dialogs().showMessage(tr("Границы диапазона — числа от 64 до 108 МГц."));
        return;
    }
    // The ends may be typed in either order: 108 and 64 sweep the same range as 64 and 108.
    // Narrowing to int is fine here because both texts have passed the band check.
    const int first = static_cast<int>(std::min(*from, *to));
    const int last = static_cast<int>(std::max(*from, *to));
    Plot->setRange(first, last);
    Plot->clear();
    Found->clear();
    Status->clear();
    const int step = Step->currentData().toInt();
    // Both ends count as points: 0 to 880 in steps of 2 channels gives 441.
    Progress->setRange(0, (last - first) / step + 1);
    Progress->setValue(0);
    // Run comes last, when the plot, list and bar are ready for the first point.
    scan.run(first, last, step);
}

// The range, step and result buttons are locked during a sweep, so nothing is added or saved from
// half a result.
void ScanWindow::showRunning(bool running) {
    Start->setEnabled(!running);
    Stop->setEnabled(running);
    for (QWidget* w :
         {static_cast<QWidget*>(FromMhz), static_cast<QWidget*>(ToMhz), static_cast<QWidget*>(Step),
          static_cast<QWidget*>(AddStations), static_cast<QWidget*>(SaveCsv), static_cast<QWidget*>(SavePng)})
        w->setEnabled(!running);
    if (running)
        showTimeLeft();
}

void ScanWindow::showTimeLeft() {
    // Rounded up, so 0:00 appears only when no time is left: 61200 ms becomes 62 s and reads 1:02.
    const std::uint32_t s = (m_app.bandScan().msLeft() + 999) / 1000;
    TimeLeft->setText(tr("Осталось %1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')));
}

void ScanWindow::showPoint(const ScanPoint& point, int done) {
    Plot->addPoint(point);
    Progress->setValue(done);
    showTimeLeft();
}

void ScanWindow::showFinished() {
    const BandScan& scan = m_app.bandScan();
    Plot->setPeaks(scan.peaks());
    TimeLeft->clear();
    Status->setText(scan.status());
    Found->clear();
    for (const ScanPoint& p : scan.peaks()) {
        auto* item = new QListWidgetItem(
            tr("%1 МГц   SNR %2   RSSI %3").arg(mhzText(p.channel)).arg(p.snr).arg(p.rssi), Found);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // addChecked takes the channel from here rather than from the shown text.
        item->setData(Qt::UserRole, p.channel);
    }
}

// With nothing checked, an empty list is still passed on; BandScan decides what that means.
void ScanWindow::addChecked() {
    std::vector<int> channels;
    for (int i = 0; i < Found->count(); ++i) {
        const QListWidgetItem* item = Found->item(i);
        if (item->checkState() == Qt::Checked)
            channels.push_back(item->data(Qt::UserRole).toInt());
    }
    m_app.bandScan().addStations(channels);
}

void ScanWindow::saveCsv() {
    m_app.bandScan().saveCsv();
}

void ScanWindow::savePicture() {
    Dialogs& dialogs = m_app.services().dialogs();
    const QString path =
        dialogs.saveFileName(tr("Сохранить рисунок"), QStringLiteral("scan.png"), tr("PNG (*.png)"));
    if (path.isEmpty())
        return;
    // The picture is the plot as it stands, at its present size on the screen, and is written as
    // PNG whatever extension the name has.
    if (!Plot->grab().save(path, "PNG"))
        dialogs.showMessage(cannotWriteFileText(path));
}

void ScanWindow::closeEvent(QCloseEvent* event) {
    // A closed window leaves no sweep running behind it; the window is kept
    // for the next time, with what it found.
    m_app.bandScan().stop();
    event->accept();
}

// Escape hides a dialog through reject without a close event, so the sweep has to be stopped here
// as well.
void ScanWindow::reject() {
    m_app.bandScan().stop();
    QDialog::reject();
}
