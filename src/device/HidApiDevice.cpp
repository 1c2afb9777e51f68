#include "device/HidApiDevice.h"

#include "device/HidIoThread.h"
#include "device/OpenRefusal.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <hidapi.h>

namespace {

struct HidCloser {
    void operator()(hid_device* device) const { hid_close(device); }
};
using HidHandle = std::unique_ptr<hid_device, HidCloser>;

// hidapi's buffers carry the report ID in byte 0: "The first byte of data[]
// must contain the Report ID. For devices which only support a single report,
// this must be set to 0x0" (hid_send_feature_report); a read likewise starts
// with byte 0 set to the ID, which "is still in the first byte" on return.
// That is exactly our FeatureReport: ID 0, then the receiver's eight bytes.
//
// A read returns "the number of bytes read plus one for the report ID", so a
// whole answer is 9; fewer is a short read and no answer at all. The buffer
// "can be longer than the actual report": a roomy one lets a firmware with a
// longer report answer, and we keep the first nine bytes.
constexpr int kReadBufferSize = 65;

} // namespace

// The handle is touched only on the I/O thread. Jobs hold it through a shared
// pointer, so it is closed there too, even when the device object is gone first.
struct HidApiDevice::Impl {
    struct Handle {
        HidHandle device;
        std::atomic<bool> denied{false};   // the last open was refused for lack of rights
        std::atomic<bool> timedOut{false}; // the last open outlived its bound
    };
    std::shared_ptr<HidIoThread> io = HidIoThread::shared();
    std::shared_ptr<Handle> handle = std::make_shared<Handle>();
};

HidApiDevice::HidApiDevice(QString path, QString vendor, int boundMs)
    : m_path(std::move(path)), m_vendor(std::move(vendor)), m_boundMs(boundMs),
      m_impl(std::make_unique<Impl>()) {}

HidApiDevice::~HidApiDevice() {
    // Closed without waiting: a destructor must not run the event loop.
    m_impl->io->post([handle = std::move(m_impl->handle)]() mutable { handle.reset(); });
}

bool HidApiDevice::OpenFile() noexcept {
    return deviceCallOr(false, [this] {
        const auto io = m_impl->io; // this object may go while we wait
        const auto handle = m_impl->handle;
        handle->timedOut = false;
        const auto opened = io->callWithin(m_boundMs, [handle, path = QFile::encodeName(m_path)] {
            int openErrno = 0;
            if (!handle->device) {
                errno = 0;
                handle->device.reset(hid_open_path(path.constData()));
                openErrno = errno;
            }
            handle->denied = !handle->device && openRefusedForRights(path, openErrno);
            return handle->device != nullptr;
        });
        // An open past its bound is a device that is there but does not answer.
        handle->timedOut = !opened;
        return opened.value_or(false);
    });
}

bool HidApiDevice::OpenTimedOut() const noexcept {
    return m_impl->handle && m_impl->handle->timedOut;
}

bool HidApiDevice::AccessDenied() const noexcept {
    return m_impl->handle && m_impl->handle->denied;
}

bool HidApiDevice::CloseFile() noexcept {
    // hid_close reports nothing; a close past its bound finishes on the thread.
    return deviceCallOr(false, [this] {
        const auto io = m_impl->io;
        io->callWithin(m_boundMs, [handle = m_impl->handle] {
            handle->device.reset();
            return true;
        });
        return true;
    });
}

bool HidApiDevice::SetFeature(const FeatureReport& report) noexcept {
    return deviceCallOr(false, [&] {
        const auto io = m_impl->io;
        return io
            ->callWithin(m_boundMs,
                         [handle = m_impl->handle, report] {
                             if (!handle->device)
                                 return false;
                             // "the actual number of bytes written and -1 on error",
                             // the report ID counted: all nine, or the report did
                             // not go out whole.
                             return hid_send_feature_report(handle->device.get(), report.data(),
                                                            report.size()) >= static_cast<int>(report.size());
                         })
            .value_or(false);
    });
}

bool HidApiDevice::GetFeature(FeatureReport& report) noexcept {
    return deviceCallOr(false, [&] {
        const auto io = m_impl->io;
        const auto answer =
            io->callWithin(m_boundMs, [handle = m_impl->handle]() -> std::optional<FeatureReport> {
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
    });
}
