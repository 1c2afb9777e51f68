#include "app/TMain.h"
#include "platform/TrayIcon.h"
#include "receiver/RegisterMap.h"

#include "VelkorConfig.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

const char* const kInfoTitle = "Velkor - Информация";

bool isReceiverVendor(const QString& vendor) {
    // Exact match, letter case included: a near miss is some other maker's device.
    return vendor == QString::fromUtf8(VELKOR_VENDOR_1) || vendor == QString::fromUtf8(VELKOR_VENDOR_2);
}

// Any device call may throw; a device that throws here is not the receiver.
QString vendorOf(const HidFeatureDevice& device) {
    try {
        return device.VendorName();
    } catch (...) {
        return {};
    }
}

// A throwing open is a failed open.
bool openQuietly(HidFeatureDevice& device) {
    try {
        return device.OpenFile();
    } catch (...) {
        return false;
    }
}

void closeQuietly(HidFeatureDevice& device) {
    try {
        device.CloseFile();
    } catch (...) {
        // A device that fails to close is dropped all the same.
    }
}

} // namespace

void TMain::USB_CONNECT(const HidDevicePtr& device) {
    if (Connected || !device)
        return;

    if (isReceiverVendor(vendorOf(*device))) {
        // Nothing of an earlier receiver can still be in use once a new one
        // arrives from the event loop.
        m_retired.clear();
        HidDevice = device;
        Link.HidDevice = device.get();
        // Every device call may run the event loop while it waits, so a removal
        // and even a new receiver's whole attach can happen inside this one.
        // From each such call on, the shared state belongs to this attach only
        // while HidDevice is still this device; a failing attach lets go of its
        // own device and leaves alone whatever a nested attach took up.
        const bool opened = openQuietly(*device);
        const bool stillHere = HidDevice == device;
        if (!opened) {
            if (stillHere)
                dropAttaching();
            WriteLog("Ошибка подключения к USB-устройству.");
        } else if (!stillHere) {
            closeQuietly(*device);
        } else {
            std::uint8_t family = 0;
            const bool familyRead = Link.READ_FAMILY(family);
            // A removal handled while the family request waited has already let
            // go of the device: it must not be taken up as attached.
            if (!familyRead || family != RECEIVER_FAMILY || HidDevice != device) {
                if (HidDevice == device)
                    dropAttaching();
                closeQuietly(*device);
            } else {
                Connected = true;
                setTimerEnabled(TimerUpdateState, false);
                TimerUpdateState->setInterval(100);
                setTimerEnabled(TimerUpdateState, true);

                CHANNEL__USB__READ(nullptr);
                // The preset reads wait; if the receiver left meanwhile its removal
                // has been announced already and nothing more is said about it.
                if (Connected && HidDevice == device) {
                    WriteLog("USB-устройство Velkor подключено.");
                    if (MenuSettingsShowMess->isChecked() && !TestMode)
                        TrayIconWrapper->BalloonHint(kInfoTitle, "USB-устройство подключено",
                                                     TrayIcon::btInfo, 3000);
                    std::uint8_t irCode = 0;
                    int channel = 0;
                    std::uint8_t volume = 0;
                    // A request left pending before we attached is dropped unanswered.
                    if (Link.READ_IR_CH_VL(irCode, channel, volume))
                        Link.WRITE_IR_CH_VL(IR_NONE, static_cast<std::uint16_t>(channel), volume);
                }
            }
        }
    }

    TEST_RUN->setEnabled(Connected);
    if (AUTOTEST->isChecked() && TestMode)
        TEST__RUN(nullptr);
}

void TMain::dropAttaching() {
    Connected = false;
    Link.HidDevice = nullptr;
    HidDevice.reset();
}

void TMain::USB_DISCONNECT(const HidDevicePtr& device) {
    if (!Connected) {
        // The receiver being attached went away while the attach waited on it:
        // let go of it so that the attach fails and a later plug attaches again.
        if (device && device == HidDevice) {
            Link.HidDevice = nullptr;
            m_retired.push_back(std::move(HidDevice));
            HidDevice.reset();
        }
        return;
    }

    if (device == HidDevice) {
        Connected = false;
        // Commands still running in an outer handler fail from here on; the
        // object itself stays alive until the next attach in case one of them
        // is inside a call on it right now.
        Link.HidDevice = nullptr;
        m_retired.push_back(HidDevice);
        HidDevice.reset();
        try {
            device->CloseFile();
        } catch (...) {
            WriteLog("Ошибка извлечения USB-устройства");
            return;
        }
        WriteLog("USB-устройство Velkor извлечено.");
        if (MenuSettingsShowMess->isChecked() && !TestMode)
            TrayIconWrapper->BalloonHint(kInfoTitle, "USB-устройство Velkor извлечено", TrayIcon::btWarning,
                                         3000);
    }

    TEST_RUN->setEnabled(Connected);
}

void TMain::TEST__RUN(QObject*) {
    // The production-line test is not built yet; the button exists so that the
    // attach step can keep its enabled state in step with the receiver.
}
