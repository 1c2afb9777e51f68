#include "device/HidApiDevice.h"

#include "device/HidIoThread.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <hidapi.h>
#include <unistd.h>

namespace {

struct HidCloser {
    void operator()(hid_device* device) const { hid_close(device); }
};
using HidHandle = std::unique_ptr<hid_device, HidCloser>;

// Feature reports may be longer than our nine bytes on other firmware; a roomy
// buffer lets the read succeed and we keep the first nine.
constexpr int kReadBufferSize = 65;

// hidapi does not say why an open failed. The node's own answer tells a
// missing udev rule (no rights) from a device that is gone or busy.
bool rightsRefused(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

} // namespace

// The handle is touched only on the I/O thread. Jobs hold it through a shared
// pointer, so it is closed there too, even when the device object is gone first.
struct HidApiDevice::Impl {
    struct Handle {
        HidHandle device;
        std::atomic<bool> denied{false}; // the last open was refused for lack of rights
    };
    std::shared_ptr<HidIoThread> io = HidIoThread::shared();
    std::shared_ptr<Handle> handle = std::make_shared<Handle>();
};

HidApiDevice::HidApiDevice(QString path, QString vendor)
    : m_path(std::move(path)), m_vendor(std::move(vendor)), m_impl(std::make_unique<Impl>()) {}

HidApiDevice::~HidApiDevice() {
    // Closed without waiting: a destructor must not run the event loop.
    m_impl->io->post([handle = std::move(m_impl->handle)]() mutable { handle.reset(); });
}

bool HidApiDevice::OpenFile() {
    const auto io = m_impl->io; // this object may go while we wait
    return io
        ->callWithin(kDeviceCallBoundMs,
                     [handle = m_impl->handle, path = QFile::encodeName(m_path)] {
                         if (!handle->device)
                             handle->device.reset(hid_open_path(path.constData()));
                         handle->denied = !handle->device && rightsRefused(path);
                         return handle->device != nullptr;
                     })
        .value_or(false);
}

bool HidApiDevice::AccessDenied() const {
    return m_impl->handle && m_impl->handle->denied;
}

void HidApiDevice::CloseFile() {
    const auto io = m_impl->io;
    io->callWithin(kDeviceCallBoundMs, [handle = m_impl->handle] {
        handle->device.reset();
        return true;
    });
}

bool HidApiDevice::SetFeature(const FeatureReport& report) {
    const auto io = m_impl->io;
    return io
        ->callWithin(kDeviceCallBoundMs,
                     [handle = m_impl->handle, report] {
                         if (!handle->device)
                             return false;
                         // hidapi answers with the number of bytes written, or -1.
                         return hid_send_feature_report(handle->device.get(), report.data(), report.size()) >=
                                0;
                     })
        .value_or(false);
}

bool HidApiDevice::GetFeature(FeatureReport& report) {
    const auto io = m_impl->io;
    const auto answer =
        io->callWithin(kDeviceCallBoundMs, [handle = m_impl->handle]() -> std::optional<FeatureReport> {
            if (!handle->device)
                return std::nullopt;
            unsigned char buffer[kReadBufferSize] = {}; // byte 0: report id 0
            const int length = hid_get_feature_report(handle->device.get(), buffer, sizeof buffer);
            if (length < static_cast<int>(FeatureReport{}.size()))
                return std::nullopt;
            FeatureReport read{};
            std::copy_n(buffer, read.size(), read.begin());
            return read;
        });
    // A call past its bound counts as a failed fetch, as does a short read.
    if (!answer || !*answer)
        return false;
    report = **answer;
    return true;
}
