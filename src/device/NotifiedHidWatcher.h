#pragma once

#include "device/ReceiverIds.h"
#include "receiver/HidDeviceWatcher.h"

#include <QString>
#include <QtGlobal>
#include <memory>

struct HidNotice;

// Watches the receiver's HID interfaces through the system's device notices:
// a message-only window registered for the HID interface class hears of each
// interface that comes or goes. A notice for the receiver's USB IDs that says
// one came has hidapi list the receiver's interfaces (for the manufacturer
// string and hidapi's own path); one that says one went is announced at once.
// The list is taken once at start too. Where the window or the registration
// cannot be had, hidapi's list of all HID devices compared every 2 s stands in.
class NotifiedHidWatcher : public HidDeviceWatcher {
    Q_OBJECT
public:
    // Polling: skip the notices and compare hidapi's list every 2 s, as happens
    // by itself where they cannot be registered for.
    enum class Source { Notices, Polling };

    explicit NotifiedHidWatcher(QObject* parent = nullptr, Source source = Source::Notices,
                                unsigned short vendorId = kReceiverVendorId,
                                unsigned short productId = kReceiverProductId);
    ~NotifiedHidWatcher() override;

    void start() override;
    void stop() override;

    // Whether the periodic list stands in for the notices while running.
    bool polling() const;
    // The window the notices are sent to while running (an HWND); 0 otherwise.
    quintptr window() const;
    // Takes one WM_DEVICECHANGE message to the window: a notice of ours is
    // handled from the event loop, after the message has been answered.
    void take(quintptr wParam, qintptr lParam);

private:
    void handle(quint64 generation, const HidNotice& notice);
    void rescan(quint64 generation);
    void announceRemoval(const QString& key);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
