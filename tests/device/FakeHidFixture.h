#pragma once

// What the tests of the device code against the fake hidapi share: the
// receiver's log lines, and a fixture with one receiver plugged in.
#include "device/HidApiDevice.h"
#include "receiver/ReceiverLink.h"
#include "support/FakeHidApi.h"

#include "VelkorConfig.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "support/TestApp.h"

const QString kSend = QString::fromUtf8(kSendFailed);
const QString kReceive = QString::fromUtf8(kReceiveFailed);
const QString kAttached = QStringLiteral("USB-устройство Velkor подключено.");
const QString kRemoved = QStringLiteral("USB-устройство Velkor извлечено.");

inline std::wstring wide(const QString& text) {
    return text.toStdWString();
}
const QString kVendor1 = QStringLiteral(VELKOR_VENDOR_1);
const QString kVendor2 = QStringLiteral(VELKOR_VENDOR_2);

using Bytes = std::vector<std::uint8_t>;

// One HID device with a receiver behind it, its path in a folder of the
// test's own.
class FakeHidTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakehid::reset();
        ASSERT_TRUE(m_dir.isValid());
        path = m_dir.filePath("hidraw0");
        node = fakehid::plug(path.toStdString(), wide(kVendor1));
    }
    void TearDown() override {
        // A call abandoned at its bound still finishes on the I/O thread.
        EXPECT_TRUE(TestApp::pumpUntil([] { return fakehid::callsInFlight() == 0; }));
        fakehid::reset();
    }

    std::shared_ptr<HidApiDevice> openDevice(int boundMs = kDeviceCallBoundMs) {
        auto device = std::make_shared<HidApiDevice>(path, kVendor1, boundMs);
        EXPECT_TRUE(device->OpenFile());
        return device;
    }
    ReceiverLink linkTo(HidFeatureDevice& device) {
        ReceiverLink link([this](const QString& m) { log << m; });
        link.HidDevice = &device;
        return link;
    }
    std::vector<fakehid::Seen> seen() const { return fakehid::seen(path.toStdString()); }

    QTemporaryDir m_dir;
    QString path;
    std::shared_ptr<fakehid::Node> node;
    QStringList log;
};
