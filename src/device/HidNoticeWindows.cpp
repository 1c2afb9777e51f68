/*
 * Registers a window for device notices of the HID interface class and decodes the messages that
 * follow. Decoding narrows step by step, from event to device type, size, interface class and
 * finally the IDs in the path, and each step makes the next read valid. It keeps no state, and the
 * returned path is a copy, so it outlives the message.
 */
#include "device/HidNotice.h"

// clang-format off
#include <windows.h>
#include <dbt.h>
// clang-format on

#include <QRegularExpression>
#include <cstddef>
#include <cwchar>

namespace {

// The HID interface class every notice of ours names.
constexpr GUID kHidInterface = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

bool namesIds(const QString& path, unsigned short vendorId, unsigned short productId) {
    // "\\?\HID#VID_16C0&PID_05DF#...": the IDs as four hexadecimal digits each.
    static const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = ids.match(path);
    // Base 16 makes "16c0" and "16C0" both 0x16C0, and four digits always fit an unsigned short.
    return match.hasMatch() && match.captured(1).toUShort(nullptr, 16) == vendorId &&
           match.captured(2).toUShort(nullptr, 16) == productId;
}

} // namespace

std::optional<HidNotice> decodeHidNotice(quintptr wParam, qintptr lParam, unsigned short vendorId,
                                         unsigned short productId) {
    HidNotice notice;
    if (wParam == DBT_DEVICEARRIVAL)
        notice.kind = HidNotice::Kind::Arrival;
    else if (wParam == DBT_DEVICEREMOVECOMPLETE)
        notice.kind = HidNotice::Kind::Removal;
    else
        return std::nullopt;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the message carries the broadcast's address
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    // The type is read from the header all broadcasts share; other types lay out differently what
    // follows it, so this must come before the cast.
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
        return std::nullopt;
    constexpr std::size_t nameAt = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    // A size of exactly nameAt passes: the name is then empty and namesIds turns it down.
    if (header->dbch_size < nameAt)
        return std::nullopt;
    const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
    if (!IsEqualGUID(broadcast->dbcc_classguid, kHidInterface))
        return std::nullopt;
    // The name ends at its null or at the end the size gives, whichever comes first.
    const std::size_t room = (header->dbch_size - nameAt) / sizeof(wchar_t);
    // With the name at byte 28, a size of 49 gives (49 - 28) / 2 = 10 characters at most; the odd
    // byte is dropped.
    const std::size_t length = wcsnlen(static_cast<const wchar_t*>(broadcast->dbcc_name), room);
    notice.path = QString::fromWCharArray(static_cast<const wchar_t*>(broadcast->dbcc_name),
                                          static_cast<qsizetype>(length));
    if (!namesIds(notice.path, vendorId, productId))
        return std::nullopt;
    return notice;
}

void* registerHidNotices(quintptr window) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterface;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the window's handle
    return RegisterDeviceNotificationW(reinterpret_cast<HWND>(window), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void unregisterHidNotices(void* registration) {
    // Null is what a refused registration returned, so callers may pass it on unchecked.
    if (registration)
        UnregisterDeviceNotification(registration);
}
