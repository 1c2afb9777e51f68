#include "window/ScanWindow.h"

#include "app/Application.h"
#include "platform/Dialogs.h"
#include "platform/SaveFile.h"
#include "receiver/RegisterMap.h"

#include <QBuffer>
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
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

const QColor kSnrColor(0, 0, 128);
const QColor kRssiColor(200, 90, 0);
constexpr int kRssiTop = 31;
// A station's mark, and the least room between two texts of the plot.
constexpr double kMarkRadius = 3;
constexpr double kLabelGap = 2;

QString mhzText(int channel) {
    return channelToText(static_cast<std::uint32_t>(channel));
}

} // namespace

// ---- the plot ----

ScanPlot::ScanPlot(QWidget* parent) : QWidget(parent) {
    // Small enough that the window fits a screen of 640 x 400 (1280 x 800 at
    // twice the size); the window opens at the size hint where there is room.
    setMinimumSize(300, 110);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void ScanPlot::setRange(int fromChannel, int toChannel) {
    m_from = fromChannel;
    m_to = std::max(toChannel, fromChannel + 1);
    update();
}

void ScanPlot::clear() {
    m_points.clear();
    m_peaks.clear();
    m_snrTop = 40;
    update();
}

void ScanPlot::addPoint(const ScanPoint& point) {
    const int scaleBefore = m_snrTop;
    m_points.push_back(point);
    // The SNR scale grows in steps of ten with the strongest channel so far.
    while (point.snr > m_snrTop)
        m_snrTop += 10;
    if (m_snrTop != scaleBefore || m_points.size() < 2) {
        update();
        return;
    }
    // Only the curves' new stretch changes, from the point before to this one:
    // a sweep repaints a strip a few pixels wide per channel, not the plot.
    const QRectF area = frame();
    const double x0 = xOf(area, m_points[m_points.size() - 2].channel);
    const double x1 = xOf(area, point.channel);
    update(QRectF(QPointF(std::min(x0, x1) - 3, area.top() - 3), QPointF(std::max(x0, x1) + 3, area.bottom() + 3))
               .toAlignedRect());
}

void ScanPlot::setPeaks(const std::vector<ScanPoint>& peaks) {
    m_peaks = peaks;
    update();
}

QPointF ScanPlot::markAt(const ScanPoint& peak) const {
    const QRectF area = frame();
    return {xOf(area, peak.channel), snrY(area, peak.snr)};
}

double ScanPlot::xOf(const QRectF& area, int channel) const {
    return area.left() + area.width() * (channel - m_from) / double(m_to - m_from);
}

double ScanPlot::snrY(const QRectF& area, double snr) const {
    return area.bottom() - area.height() * std::clamp(snr / m_snrTop, 0.0, 1.0);
}

QRectF ScanPlot::frame() const {
    const QFontMetricsF fm(font());
    const double line = fm.height();
    const double scaleWidth = fm.horizontalAdvance(QStringLiteral("000"));
    const double mhzWidth = fm.horizontalAdvance(QStringLiteral("108"));
    // The unit sits in the bottom left corner; the first MHz label, centred on
    // the frame's left edge, must start right of it.
    const double left = std::max(scaleWidth + 10, fm.horizontalAdvance(tr("МГц")) + mhzWidth / 2 + 10);
    const double right = std::max(fm.horizontalAdvance(QStringLiteral("00")), mhzWidth / 2) + 10;
    const double top = line + 4;
    const double bottom = line + 8;
    return QRectF(left, top, width() - left - right, height() - top - bottom);
}

ScanPlot::Layout ScanPlot::layout() const {
    Layout out;
    const QFontMetricsF fm(font());
    const double line = fm.height();
    const QString unit = tr("МГц");
    const double mhzWidth = fm.horizontalAdvance(QStringLiteral("108"));
    out.area = frame();
    const QRectF& area = out.area;
    if (area.width() < 10 || area.height() < 10)
        return out;

    // A text goes where it comes no nearer than kLabelGap to any placed before
    // it, nor to a station's mark, or nowhere: two texts that touch read as one.
    const QRectF widget(0, 0, width(), height());
    std::vector<QRectF> marks;
    for (const ScanPoint& p : m_peaks) {
        const QPointF at(xOf(area, p.channel), snrY(area, p.snr));
        marks.emplace_back(at - QPointF(kMarkRadius, kMarkRadius), at + QPointF(kMarkRadius, kMarkRadius));
    }
    const auto place = [&out, &widget, &marks](const QRectF& rect, const QString& text, const QColor& color) {
        if (!widget.contains(rect))
            return false;
        const QRectF around = rect.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap);
        for (const PlotLabel& placed : out.labels)
            if (placed.rect.intersects(around))
                return false;
        for (const QRectF& mark : marks)
            if (mark.intersects(rect))
                return false;
        out.labels.push_back({rect, text, color});
        return true;
    };
    const auto box = [&fm, line](double x, double y, const QString& text) {
        return QRectF(x, y, fm.horizontalAdvance(text), line);
    };

    place(box(2, height() - line - 2, unit), unit, Qt::darkGray);
    place(box(area.left(), 0, QStringLiteral("SNR")), QStringLiteral("SNR"), kSnrColor);
    const QString rssi = QStringLiteral("RSSI");
    place(box(area.right() - fm.horizontalAdvance(rssi), 0, rssi), rssi, kRssiColor);

    // The SNR and RSSI scales; the lowest value sits above the frame's bottom
    // edge, clear of the MHz labels.
    for (int i = 0; i <= 4; ++i) {
        const double y = area.bottom() - area.height() * i / 4.0;
        const double labelTop = std::min(y - line / 2, area.bottom() - line);
        const QString snr = QString::number(m_snrTop * i / 4);
        place(box(area.left() - 4 - fm.horizontalAdvance(snr), labelTop, snr), snr, kSnrColor);
        const QString rssiValue = QString::number(kRssiTop * i / 4);
        place(box(area.right() + 4, labelTop, rssiValue), rssiValue, kRssiColor);
    }

    // Every MHz that falls on a round step, as many as fit side by side. The
    // steps divide the band's 44 MHz, so its two ends are always labelled.
    const double pxPerMhz = area.width() * 20 / double(m_to - m_from);
    int everyMhz = 1;
    for (const int every : {1, 2, 4, 11, 22, 44}) {
        everyMhz = every;
        if (every * pxPerMhz >= mhzWidth + 4)
            break;
    }
    for (int ch = m_from; ch <= m_to; ++ch) {
        if (ch % 20 != 0 || (ch / 20) % everyMhz != 0)
            continue;
        const double x = xOf(area, ch);
        out.gridX.push_back(x);
        const QString label = QString::number(64 + ch / 20);
        const double w = fm.horizontalAdvance(label);
        place(box(x - w / 2, area.bottom() + 3, label), label, Qt::darkGray);
    }

    // The stations' frequencies: above the mark, else a line higher and so on
    // up to the frame's top, else below the mark; always inside the frame.
    for (const ScanPoint& p : m_peaks) {
        const QString text = mhzText(p.channel);
        const double w = fm.horizontalAdvance(text);
        const double x = std::clamp(xOf(area, p.channel) - w / 2, area.left() + 1, area.right() - 1 - w);
        const double y = snrY(area, p.snr);
        bool placed = false;
        for (double t = y - 4 - line; !placed && t >= area.top() + 1; t -= line + kLabelGap)
            placed = place(box(x, t, text), text, Qt::red);
        for (double t = y + 4; !placed && t + line <= area.bottom() - 1; t += line + kLabelGap)
            placed = place(box(x, t, text), text, Qt::red);
    }
    return out;
}

void ScanPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layout lay = layout();
    const QRectF& area = lay.area;
    if (area.width() < 10 || area.height() < 10)
        return;

    painter.setPen(QColor(225, 225, 225));
    for (const double x : lay.gridX)
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (int i = 1; i < 4; ++i) {
        const double y = area.bottom() - area.height() * i / 4.0;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.setPen(Qt::darkGray);
    painter.drawRect(area);

    if (!m_points.empty()) {
        QPainterPath snrPath;
        QPainterPath rssiPath;
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            const ScanPoint& p = m_points[i];
            const double x = xOf(area, p.channel);
            const QPointF s(x, snrY(area, p.snr));
            const QPointF r(x,
                            area.bottom() - area.height() * std::clamp(p.rssi / double(kRssiTop), 0.0, 1.0));
            if (i == 0) {
                snrPath.moveTo(s);
                rssiPath.moveTo(r);
            } else {
                snrPath.lineTo(s);
                rssiPath.lineTo(r);
            }
        }
        painter.setPen(QPen(kRssiColor, 1.5));
        painter.drawPath(rssiPath);
        painter.setPen(QPen(kSnrColor, 1.5));
        painter.drawPath(snrPath);
    }

    // The stations found: a mark each; their frequencies are among the texts.
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::red);
    for (const ScanPoint& p : m_peaks)
        painter.drawEllipse(QPointF(xOf(area, p.channel), snrY(area, p.snr)), kMarkRadius, kMarkRadius);

    const QFontMetricsF fm(font());
    for (const PlotLabel& label : lay.labels) {
        // A station's frequency stands over the curves: a light ground keeps
        // it readable where a neighbour's line runs through it.
        if (area.contains(label.rect))
            painter.fillRect(label.rect, QColor(255, 255, 255, 210));
        painter.setPen(label.color);
        painter.drawText(QPointF(label.rect.left(), label.rect.top() + fm.ascent()), label.text);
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
    Progress->setRange(0, 1);
    Progress->setValue(0);
    TimeLeft = new QLabel(this);
    TimeLeft->setMinimumWidth(130);
    auto* progress = new QHBoxLayout;
    progress->addWidget(Progress, 1);
    progress->addWidget(TimeLeft);
    Status = new QLabel(this);

    Found = new QListWidget(this);
    // Three lines at least; more where the screen has room.
    Found->setMinimumHeight(3 * Found->fontMetrics().height() + 2 * Found->frameWidth() + 4);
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
    connect(&scan, &BandScan::peakFound, this, &ScanWindow::showPeak);
    connect(&scan, &BandScan::finished, this, &ScanWindow::showFinished);
    connect(&m_app.radio(), &Radio::connectedChanged, this, &ScanWindow::showReceiver);
    // A station checked or unchecked decides whether there is anything to add.
    connect(Found, &QListWidget::itemChanged, this, &ScanWindow::showAbilities);
    showRunning(false);
    showReceiver(m_app.radio().connected());
}

void ScanWindow::fitInto(const QRect& available, const QSize& frame) {
    // Never below what the layout needs, which fits any screen of 640 x 400.
    const QSize room = available.size() - frame;
    const QSize least = minimumSizeHint();
    resize(std::max(least.width(), std::min(width(), room.width())),
           std::max(least.height(), std::min(height(), room.height())));
}

void ScanWindow::showAbilities() {
    const BandScan& scan = m_app.bandScan();
    const bool running = scan.running();
    const bool swept = !scan.sweep().empty();
    bool checked = false;
    for (int i = 0; i < Found->count() && !checked; ++i)
        checked = Found->item(i)->checkState() == Qt::Checked;
    const QString sweeping = tr("Идёт сканирование.");
    const QString nothingSwept = tr("Сначала просканируйте диапазон.");
    // Each button says what it does, and while it cannot, why not.
    const auto gate = [](QPushButton* button, bool on, const QString& hint, const QString& why) {
        button->setEnabled(on);
        button->setToolTip(on ? hint : hint + QLatin1Char('\n') + why);
    };
    gate(Start, !running && m_app.radio().connected(), tr("Начать сканирование диапазона"),
         running ? sweeping : BandScan::needsReceiverText());
    gate(AddStations, !running && checked, tr("Добавить отмеченные станции в список станций"),
         running               ? sweeping
         : !swept              ? nothingSwept
         : Found->count() == 0 ? tr("Станций не найдено.")
                               : tr("Отметьте станции, которые нужно добавить."));
    gate(SaveCsv, !running && swept, tr("Сохранить измерения в файл CSV"), running ? sweeping : nothingSwept);
    gate(SavePng, !running && swept, tr("Сохранить график в файл PNG"), running ? sweeping : nothingSwept);
}

void ScanWindow::showReceiver(bool connected) {
    showAbilities();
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
    Dialogs& dialogs = m_app.services().dialogs();
    m_boxesHere.emplace(dialogs, this);
    const std::optional<long long> from = textToChannel(FromMhz->text());
    const std::optional<long long> to = textToChannel(ToMhz->text());
    if (!from || !to || !mhzTextInBand(FromMhz->text()) || !mhzTextInBand(ToMhz->text())) {
        dialogs.showMessage(tr("Границы диапазона — числа от 64 до 108 МГц."));
        m_boxesHere.reset();
        return;
    }
    // A range typed the wrong way round is most likely a slip in one of the
    // two fields: said, rather than swept as something the user did not ask for.
    if (*from > *to) {
        dialogs.showMessage(tr("Начало диапазона (%1 МГц) выше его конца (%2 МГц): укажите сначала "
                               "меньшую частоту.")
                                .arg(mhzText(static_cast<int>(*from)), mhzText(static_cast<int>(*to))));
        m_boxesHere.reset();
        return;
    }
    const int first = static_cast<int>(*from);
    const int last = static_cast<int>(*to);
    Plot->setRange(first, last);
    Plot->clear();
    Found->clear();
    Status->clear();
    const int step = Step->currentData().toInt();
    Progress->setRange(0, (last - first) / step + 1);
    Progress->setValue(0);
    scan.run(first, last, step);
    m_boxesHere.reset();
}

void ScanWindow::showRunning(bool running) {
    // The sweep has begun: a box now comes from elsewhere (a station added in
    // the main window, an update) and belongs there.
    if (running)
        m_boxesHere.reset();
    Stop->setEnabled(running);
    for (QWidget* w :
         {static_cast<QWidget*>(FromMhz), static_cast<QWidget*>(ToMhz), static_cast<QWidget*>(Step)})
        w->setEnabled(!running);
    showAbilities();
    if (running)
        showTimeLeft();
}

void ScanWindow::showTimeLeft() {
    const std::uint32_t s = (m_app.bandScan().msLeft() + 999) / 1000;
    TimeLeft->setText(tr("Осталось %1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')));
}

void ScanWindow::showPoint(const ScanPoint& point, int done) {
    Plot->addPoint(point);
    Progress->setValue(done);
    showTimeLeft();
}

void ScanWindow::showPeak(const ScanPoint& p) {
    // Listed as soon as it is known, with its mark on the plot.
    Plot->setPeaks(m_app.bandScan().peaks());
    const QSignalBlocker quiet(Found);
    auto* item = new QListWidgetItem(
        tr("%1 МГц   SNR %2   RSSI %3").arg(mhzText(p.channel)).arg(p.snr).arg(p.rssi), Found);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    item->setData(Qt::UserRole, p.channel);
}

void ScanWindow::showFinished() {
    const BandScan& scan = m_app.bandScan();
    Plot->setPeaks(scan.peaks());
    TimeLeft->clear();
    Status->setText(scan.status());
    showAbilities();
}

void ScanWindow::addChecked() {
    std::vector<int> channels;
    for (int i = 0; i < Found->count(); ++i) {
        const QListWidgetItem* item = Found->item(i);
        if (item->checkState() == Qt::Checked)
            channels.push_back(item->data(Qt::UserRole).toInt());
    }
    const BoxesOwnedBy here(m_app.services().dialogs(), this);
    m_app.bandScan().addStations(channels);
}

void ScanWindow::saveCsv() {
    const BoxesOwnedBy here(m_app.services().dialogs(), this);
    m_app.bandScan().saveCsv();
}

void ScanWindow::savePicture() {
    Dialogs& dialogs = m_app.services().dialogs();
    const BoxesOwnedBy here(dialogs, this);
    const QString path =
        dialogs.saveFileName(tr("Сохранить рисунок"), QStringLiteral("scan.png"), tr("PNG (*.png)"));
    if (path.isEmpty())
        return;
    // Made whole in memory first and saved as every other file is: a full disk
    // or a device at the path leaves what was there as it was, and says so.
    QByteArray png;
    QBuffer buffer(&png);
    const bool made = buffer.open(QIODevice::WriteOnly) && Plot->grab().save(&buffer, "PNG");
    if (!made || !saveWholeFile(path, png))
        dialogs.showMessage(cannotWriteFileText(path));
}

void ScanWindow::closeEvent(QCloseEvent* event) {
    // A closed window leaves no sweep running behind it; the window is kept
    // for the next time, with what it found.
    m_app.bandScan().stop();
    event->accept();
}

void ScanWindow::reject() {
    m_app.bandScan().stop();
    QDialog::reject();
}
