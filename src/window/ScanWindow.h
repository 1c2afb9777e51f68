#pragma once

#include "platform/Dialogs.h"
#include "receiver/RegisterMap.h"
#include "scan/BandScan.h"

#include <QColor>
#include <QDialog>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class Application;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// One text of the plot and the box it takes.
struct PlotLabel {
    QRectF rect;
    QString text;
    QColor color;
};

// SNR and RSSI against MHz, drawn as the sweep goes: SNR on the left scale,
// RSSI (0..31) on the right one.
class ScanPlot : public QWidget {
    Q_OBJECT
public:
    explicit ScanPlot(QWidget* parent = nullptr);

    void setRange(int fromChannel, int toChannel);
    void clear();
    void addPoint(const ScanPoint& point);
    void setPeaks(const std::vector<ScanPoint>& peaks);

    QSize sizeHint() const override { return {520, 220}; }

    // The texts as they are drawn at the present size: the scales, their
    // titles, the unit and the stations' frequencies. No two overlap; a text
    // with no free place is left out (a station keeps its mark and its line in
    // the list).
    std::vector<PlotLabel> labels() const { return layout().labels; }
    // Where a station's mark stands at the present size.
    QPointF markAt(const ScanPoint& peak) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QRectF area; // the frame the curves are drawn in
        std::vector<double> gridX;
        std::vector<PlotLabel> labels;
    };
    Layout layout() const;
    // The frame the curves are drawn in; the texts go around it.
    QRectF frame() const;
    double xOf(const QRectF& area, int channel) const;
    double snrY(const QRectF& area, double snr) const;

    int m_from = 0;
    int m_to = kMaxChannel;
    int m_snrTop = 40;
    std::vector<ScanPoint> m_points;
    std::vector<ScanPoint> m_peaks;
};

// The band scan's window: the range and step, the plot, the progress and the
// time left, Start and Stop, the stations found with a check box each, and the
// saves. It only binds: the sweep is the application's BandScan.
class ScanWindow : public QDialog {
    Q_OBJECT
public:
    ScanWindow(Application& app, QWidget* parent);

    // Start: reads the range and runs the sweep; returns when it ends.
    void startScan();
    void addChecked();
    void saveCsv();
    void savePicture();

    QLineEdit* FromMhz = nullptr;
    QLineEdit* ToMhz = nullptr;
    QComboBox* Step = nullptr;
    ScanPlot* Plot = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* TimeLeft = nullptr;
    QLabel* Status = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* Stop = nullptr;
    QListWidget* Found = nullptr;
    QPushButton* AddStations = nullptr;
    QPushButton* SaveCsv = nullptr;
    QPushButton* SavePng = nullptr;

    // Shrinks the window, its frame (`frame` more than its size) included, to
    // the screen's `available` part where it is larger.
    void fitInto(const QRect& available, const QSize& frame);

    // Esc hides a dialog without a close event; it stops the sweep as well.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showRunning(bool running);
    void showPoint(const ScanPoint& point, int done);
    void showTimeLeft();
    void showPeak(const ScanPoint& peak);
    void showFinished();
    // Start, the add and the saves enabled only where they can act; the hint
    // of one that cannot says why.
    void showAbilities();
    void showReceiver(bool connected);

    Application& m_app;
    // While Start checks the range and the sweep's conditions, its boxes open
    // over this window; the sweep itself leaves them to the main window again.
    std::optional<BoxesOwnedBy> m_boxesHere;
};
