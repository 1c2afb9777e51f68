#include "device/OpenRefusal.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// A refusal for lack of rights is what a missing udev rule causes. hidapi has
// no code for it; its hidraw backend fails only when open(2) on the node fails
// and then adds strerror(errno) to its error text, leaving errno as open(2)
// set it. Where errno says neither "no rights" nor "gone", the node is asked
// once more itself.
bool openRefusedForRights(const QByteArray& path, int openErrno) {
    if (openErrno == EACCES || openErrno == EPERM)
        return true;
    if (openErrno == ENOENT || openErrno == ENODEV || openErrno == ENXIO)
        return false;
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}
