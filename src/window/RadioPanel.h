#pragma once

#include "app/SettingsFile.h"
#include "radio/Radio.h"
#include "window/Look.h"

#include <QFrame>
#include <QList>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;
class QToolButton;

class GradientBar;
class SevenSegmentDigits;
class SpinButton;

// The radio's controls: the digits (or, while the receiver cannot be played,
// why not), the volume and its mute, bass boost, and the tuning group (the
// frequency step, the seek and its stop, the thresholds, the signal bars, the
// frequency slider, stereo). It mirrors the radio's state, updating under
// QSignalBlocker, and hands the user's input to the radio's setters.
//
// It lies over the whole window, as drawn; between its controls the pointer
// reaches the window's ground below.
class RadioPanel : public QFrame {
    Q_OBJECT
public:
    RadioPanel(Radio& radio, QWidget* parent);
    ~RadioPanel() override;

    // The stretches of the window's Tab order that are this panel's, top to bottom.
    enum class Part { Top, Audio, Tuning, Bass };
    QList<QWidget*> readingOrder(Part part) const;

    // What the simple view cuts off is hidden, not only out of sight: Tab and
    // a screen reader pass over it.
    void setView(View view);
    // The receiver's state: its text stands over the digits while it cannot be
    // played, and every control that needs a receiver is greyed with the reason;
    // the text's own hint says `hint` where it is given (what the user may do).
    void showReceiverState(bool ready, const QString& why, const QString& hint = {});
    // The station that plays, for the digits' hint and their reading after the
    // frequency.
    void showStation(const QString& name, const QString& spoken);
    // A countdown to the sound's end runs: the time left stands in a small
    // line above the kilohertz, and over the digits for the last minute.
    // `seconds` < 0: none runs. `what` says what ends.
    void showCountdown(int seconds, const QString& what);
    // Said in the volume's hint after its own; empty: nothing.
    void showVolumeNote(const QString& note);
    // How long a change of channel waits on the receiver before the window
    // shows that it is under way.
    static constexpr int kBusySignMs = 300;
    bool busyShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void bind();
    void connectInput();
    void nameControls();
    void showChannel();
    void showSignal();
    void showTint(Radio::Group group);
    // Whether the sound is off, on the mute button and in its hint.
    void showMute();
    void showBusy(bool busy);

    Radio& m_radio;
    look::ReceiverGate m_receiver;
    int m_wheelDelta = 0;       // the wheel turned over the digits, short of a notch
    int m_volumeWheelDelta = 0; // the same over the volume
    QTimer* m_busyDelay;
    bool m_busyShown = false;

    SevenSegmentDigits* FREQ_M = nullptr;
    SevenSegmentDigits* FREQ_100K = nullptr;
    SevenSegmentDigits* FREQ_10K = nullptr;
    // Stands over the digits in either view while the receiver cannot be
    // played, and says why.
    QLabel* RECEIVER_STATE = nullptr;
    // The time left before a countdown silences the radio.
    QLabel* COUNTDOWN = nullptr;
    QSlider* VOLUME = nullptr;
    QToolButton* VOLUME_MUTE = nullptr;
    QGroupBox* BASSBOOST = nullptr;
    QButtonGroup* BassBoostItems = nullptr;
    QGroupBox* GroupFreq = nullptr;
    SpinButton* ChangeFreq = nullptr;
    SpinButton* SEEK = nullptr;
    QToolButton* SEEK_STOP = nullptr;
    QLineEdit* SNR = nullptr;
    QLineEdit* RSSI = nullptr;
    GradientBar* SNR_CUR = nullptr;
    GradientBar* RSSI_CUR = nullptr;
    QSlider* FREQENCY = nullptr;
    QCheckBox* STEREO = nullptr;
};
