#pragma once

#include "platform/Services.h"
#include "radio/Receiver.h"
#include "receiver/HidFeatureDevice.h"
#include "receiver/ReceiverLink.h"
#include "receiver/RegisterMap.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class QTimer;

// The tuner: the receiver's attach and removal, the poll, the frequency
// (digits and slider), stepping and seek, volume and mute, bass boost,
// mono/stereo, the two seek thresholds as typed, and the measured SNR and RSSI.
// It owns the command link, its poll timer and the state that the window
// shows; every change is announced by a signal. What drives it without a
// person (the schedule's volume ramp, the power-off) lives elsewhere and uses
// this interface.
//
// Setters behave as the controls they stand for: setChannel() and setVolume()
// clamp to the slider's range and run the change handler only when the value
// changes; the poll's updates are detached and move the value alone.
class Radio : public QObject {
    Q_OBJECT
public:
    enum class Stereo { Unknown, Mono, Stereo };
    enum class Group { BassBoost, SnrThreshold, RssiThreshold };
    enum class Threshold { Snr, Rssi };

    explicit Radio(Services& services, QObject* parent = nullptr);
    ~Radio() override;

    // What the features ask of the receiver itself, by meaning.
    Receiver& receiver() { return m_receiver; }
    // Whether a command or a handler is in the middle of a wait.
    bool busy() const { return m_link.waiting() || m_services.waiting(); }
    // Whether a receiver command is under way (its device calls and its pause
    // run the event loop). Another command started now would refill the
    // reports it shares and make it fail.
    bool commandUnderWay() const { return m_link.waiting(); }

    // ---- the receiver ----
    bool connected() const { return m_connected; }
    // Whether the attached receiver answers its commands (see ReceiverLink).
    bool answering() const { return m_link.answering(); }
    const HidDevicePtr& device() const { return m_device; }
    // A receiver arrives: opens it and checks its family. True when it is now
    // the attached receiver; the caller then reads what it keeps and announces it.
    bool attach(const HidDevicePtr& device);
    // A device leaves. True when it was the attached receiver and has been
    // closed cleanly; `failed` tells a close that failed.
    bool detach(const HidDevicePtr& device, bool& failed);
    // Takes a request left in the receiver's record before we attached off it.
    void dropPendingRequest();
    // From the close on, nothing reaches the receiver.
    void release();

    // ---- the poll ----
    // How often the poll reads the receiver; 0 never polls.
    void setUpdateStateInterval(int ms) { m_updateStateInterval = ms; }
    int updateStateInterval() const { return m_updateStateInterval; }
    void pollTick();
    // Switches the poll on or off; an interval of 0 never polls. Whoever
    // pauses it (the close, a band scan, the power-off's run-down) switches
    // it on again, if at all.
    void setPolling(bool on);
    bool polling() const;
    // The next poll comes one full interval from now.
    void restartPoll();

    // ---- switching off ----
    // The receiver is about to be left silent for good (the remote's power-off,
    // the end of the power-off countdown). The mute fade and a seek or band
    // scan end where they are without putting their own volume back, whatever
    // follows silenceBegun() stops (the ramp, the schedule), and from here on
    // no volume reaches the receiver: the volume controls take no input. For
    // the rest of the run, unless the sleep timer ends it (endSilence).
    void beginSilence();
    // The sleep timer's silence is over once its run-down is done: the
    // program stays open and the volume controls are the user's again.
    void endSilence();
    bool silenced() const { return m_silenced; }

    // ---- frequency ----
    // The slider's channel, 0..kMaxChannel.
    int channel() const { return m_channel; }
    ChannelDigits digits() const { return m_digits; }
    // Whether digits() hold what the attached receiver was read or tuned to;
    // false from an attach until its channel is read.
    bool channelKnown() const { return m_channelKnown; }
    // Whether a change of channel asked for (the slider, a tune, a step) is
    // waiting on the receiver.
    bool tuning() const { return m_tuning > 0; }
    // The user moved the slider: clamps, and on a change tunes the receiver to it.
    void setChannel(int channel);
    // Shows a channel read from the receiver without tuning anything.
    void showChannelDetached(std::uint32_t registerValue);
    void tuneToChannel(std::uint32_t channel);
    // Tunes to preset k (0..5) as the receiver keeps it.
    void tuneToPreset(int preset);
    void changeFreqUp();
    void changeFreqDown();

    // ---- seek ----
    // How long the tuner takes to settle on a new channel before its SNR and
    // RSSI describe it.
    static constexpr std::uint32_t kSettleMs = 50;
    bool seeking() const { return m_seeking; }
    void seekDown();
    void seekUp();
    void seekStop();
    // A sweep over channels (the seek, the band scan) plays at a quarter of the
    // set volume: `reg4` is the audio settings as read before it
    // (Receiver::readAudio). The volume to
    // come back to is kept aside and follows the user's changes meanwhile.
    void beginQuietSweep(std::uint32_t reg4);
    // The sound back at the user's volume, with the other bits of `reg4`.
    void endQuietSweep(std::uint32_t reg4);
    // Whether a sweep holds the sound down; no other sweep starts meanwhile.
    bool sweeping() const { return m_seekVolume >= 0; }

    // ---- the band scan's hold ----
    // While a band scan sweeps, the tuner and the sound are its own: a tune, a
    // step, a preset, a seek, the volume, the mute, bass boost, stereo and a
    // threshold's write are refused. Their commands would cross the sweep's
    // (which then fail) and move the tuner off the channel it measures, only
    // for the sweep's end to undo them. (The sweep pauses the poll itself.)
    void holdForScan(bool held);
    bool heldForScan() const { return m_heldForScan; }
    // Why the radio takes no input meanwhile.
    static QString scanHoldText();

    // ---- audio ----
    int volume() const { return m_volume; }
    void setVolume(int volume);
    // The receiver's level shown without writing it back.
    void setVolumeDetached(int volume);
    // The mute button and the volume slider take no input while a fade runs.
    bool audioControlsEnabled() const { return m_audioEnabled; }
    // The mute button: a sounding radio fades out, a silent one fades in to
    // the level the user had (see unmuteLevel).
    void volumeMute();
    // The level the unmute returns to: the mute's, or one kept aside by
    // whatever else took the sound off (a schedule line); 0 none.
    int mutedVolume() const { return m_mutedVolume; }
    void setMutedVolume(int volume) { m_mutedVolume = volume; }
    // The unmute's level when none was kept: the receiver's start level as
    // it leaves the factory.
    static constexpr int kUnmuteDefaultVolume = 8;
    // -1 until the receiver tells its level.
    int bassBoost() const { return m_bassBoost; }
    // A click on one of the four levels (also on the one already chosen).
    void chooseBassBoost(int level);
    Stereo stereo() const { return m_stereo; }
    // A click on the stereo box: ticked asks for stereo.
    void setStereo(bool stereo);

    // ---- thresholds and measures ----
    QString thresholdText(Threshold which) const;
    // What the user typed; nothing is sent until Enter.
    void setThresholdText(Threshold which, const QString& text);
    // A key typed into a threshold (8 backspace, 13 Enter, else the character);
    // false when the key is swallowed. Enter sends the threshold to the receiver.
    bool thresholdKeyPress(Threshold which, int key);
    int snr() const { return m_snr; }
    int rssi() const { return m_rssi; }
    QString snrHint() const { return m_snrHint; }
    QString rssiHint() const { return m_rssiHint; }

    Tint tint(Group group) const;

signals:
    void connectedChanged(bool connected);
    // The attached receiver stopped answering its commands, or answers again.
    void answeringChanged(bool answering);
    // The receiver is there but this user has no rights to open it.
    void accessDenied(const HidDevicePtr& device);
    // The receiver is there but its open or its identity request got no
    // answer: it was not attached, and an attach may be tried again.
    void silentAtAttach(const HidDevicePtr& device);
    // The digits, the slider's channel, or whether the channel is known.
    void channelChanged();
    // tuning() changed.
    void tuningChanged(bool tuning);
    void volumeChanged(int volume);
    void audioControlsEnabledChanged(bool enabled);
    void bassBoostChanged(int level);
    void stereoChanged(Stereo stereo);
    void thresholdChanged(Threshold which);
    // SNR, RSSI and their hints.
    void signalChanged();
    void seekingChanged(bool seeking);
    void tintChanged(Group group);
    // The tuned channel was read or shown: the station table is matched
    // against it again.
    void matchStations();
    // A poll has read what the receiver shows; the tray hint follows.
    void polled();
    // A poll found a request of the remote (IR_POWER, IR_TIMER, ...) in the
    // receiver's record, which it has taken off already; `channel` is the
    // record's channel. Emitted while the poll is paused.
    void remoteRequest(std::uint8_t irCode, int channel);
    // beginSilence(): whatever changes the volume on its own stops now.
    void silenceBegun();
    // endSilence(): what stopped at the silence may start again.
    void silenceEnded();
    // The mute button takes the sound down: whatever raises it on its own
    // (the schedule's climb) stops, the user's word wins.
    void muteBegun();
    // holdForScan(): the user's input is refused, or taken again.
    void heldForScanChanged(bool held);

private:
    // Tests reach the command link itself (tests/support/RadioTestAccess.h).
    friend struct RadioTestAccess;

    // The digits show `channel`; true (and channelChanged) when they changed.
    bool showDigits(std::uint32_t channel);
    // The slider moves to `channel`, clamped; true (and channelChanged) when it
    // moved. It sends nothing itself.
    bool moveSlider(int channel);
    // What a move of the slider asks of the receiver: the next poll put off,
    // the record written back as it is, and the tuner on the slider's channel.
    void sendSliderChannel();
    // A channel just tuned (a tune, a step, a seek's step), as read back in
    // `registerValue`: the digits, the slider and the slider's requests.
    void showTunedChannel(std::uint32_t registerValue);
    void volumeChange();
    // Where an unmute goes: the muted level, else the level the receiver
    // keeps for itself, else kUnmuteDefaultVolume; never 0.
    int unmuteLevel();
    void monoStereo();
    void bassBoostHandler();
    void changeFreq(bool up);
    void seek(bool down);
    void setBassDetached(int level);
    void setStereoDetached(Stereo stereo);
    void setSignal(int snr, int rssi, const QString& snrHint, const QString& rssiHint);
    void setTint(Group group, Tint tint);
    void flash(Group group, Tint tint, std::uint32_t ms);
    void fillThreshold(std::uint8_t cell, Threshold which);
    void dropAttaching();
    // Counts a change of channel under way for as long as it lives.
    class TuningRun;
    static void setTimerEnabled(QTimer* timer, bool on);

    Services& m_services;
    ReceiverLink m_link;
    Receiver m_receiver{m_link};
    HidDevicePtr m_device;
    bool m_connected = false;
    // Receivers detached while a command may still be inside one of their calls
    // (a removal handled during a wait); released at the next attach.
    std::vector<HidDevicePtr> m_retired;

    QTimer* m_pollTimer;
    int m_updateStateInterval = 500;

    int m_channel = 0;
    ChannelDigits m_digits{64, 0, 0};
    bool m_channelKnown = false;
    int m_tuning = 0;
    int m_volume = 0;
    bool m_audioEnabled = true;
    int m_mutedVolume = 0;
    int m_bassBoost = -1;
    Stereo m_stereo = Stereo::Unknown;
    QString m_snrText = QStringLiteral("0");
    QString m_rssiText = QStringLiteral("0");
    int m_snr = 0;
    int m_rssi = 0;
    QString m_snrHint;
    QString m_rssiHint;
    bool m_seeking = false;
    bool m_pollRunning = false; // a tick is waiting on the receiver
    // The volume a running seek puts back at its end; -1 while no seek runs.
    int m_seekVolume = -1;
    bool m_silenced = false;
    bool m_heldForScan = false;
    Tint m_tints[3] = {Tint::Normal, Tint::Normal, Tint::Normal};
};
