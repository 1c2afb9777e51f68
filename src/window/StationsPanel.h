#pragma once

#include "app/SettingsFile.h"
#include "window/Look.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class SpinButton;
class StationBook;

// The stations' controls: the station switch beside the digits, the name line,
// the add, rename and delete buttons in the tuning group, and the receiver's six
// presets with their read and write. It mirrors the station book, updating
// under QSignalBlocker where a control would answer, and hands the user's input
// to the book.
//
// It lies over the whole window, as drawn, above the radio's panel; between its
// controls the pointer reaches what lies below.
class StationsPanel : public QFrame {
    Q_OBJECT
public:
    StationsPanel(StationBook& stations, QWidget* parent);
    ~StationsPanel() override;

    // The stretches of the window's Tab order that are this panel's, top to bottom.
    enum class Part { Switch, Edit, Presets };
    QList<QWidget*> readingOrder(Part part) const;

    // What the simple view cuts off is hidden, not only out of sight.
    void setView(View view);
    // The receiver's state: a name from before the receiver went quiet or left
    // is no longer what plays, and the buttons that need a receiver are greyed
    // with the reason.
    void showReceiverState(bool ready, const QString& why);

signals:
    // The station that plays as the name line shows it (empty for none) and as
    // a reader says it.
    void stationShown(const QString& name, const QString& spoken);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void bind();
    void connectInput();
    void nameControls();
    void showStationName();
    void showPreset(int k);
    void showStationButtons();

    StationBook& m_stations;
    look::ReceiverGate m_receiver;

    SpinButton* ChangeChannel = nullptr;
    QLabel* CH_NAME = nullptr;
    QToolButton* CHANNEL_ADD = nullptr;
    QToolButton* CHANNEL_EDIT = nullptr;
    QToolButton* CHANNEL_DEL = nullptr;
    QGroupBox* CHANNEL_USB = nullptr;
    std::array<QLineEdit*, 6> CHANNEL_USBn{};
    QPushButton* CHANNEL_USB_READ = nullptr;
    QPushButton* CHANNEL_USB_SAVE = nullptr;
};
