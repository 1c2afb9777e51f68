#include "platform/FileStamp.h"

#include <QDir>
#include <windows.h>

namespace {

// Windows counts file times in 100 ns steps from 1601; the stamp counts
// nanoseconds from 1970, as the system clock does.
constexpr qint64 kFrom1601To1970 = 116444736000000000LL;
qint64 nanoseconds(LARGE_INTEGER time) {
    return (time.QuadPart - kFrom1601To1970) * 100;
}

struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() { ::CloseHandle(handle); }
};

} // namespace

std::optional<FileStamp> fileStampOf(const QString& path) {
    // Opened for its attributes only, sharing everything, so that nobody
    // else's open or rename is held up.
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE handle = ::CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const HandleCloser closer{handle};
    BY_HANDLE_FILE_INFORMATION identity{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(handle, &identity) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    FileStamp stamp;
    stamp.regular =
        !(identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ::GetFileType(handle) == FILE_TYPE_DISK;
    stamp.device = identity.dwVolumeSerialNumber;
    stamp.inode = (quint64{identity.nFileIndexHigh} << 32) | identity.nFileIndexLow;
    stamp.size = static_cast<qint64>((quint64{identity.nFileSizeHigh} << 32) | identity.nFileSizeLow);
    stamp.modifiedNs = nanoseconds(times.LastWriteTime);
    stamp.changedNs = nanoseconds(times.ChangeTime);
    return stamp;
}
