/*
 * Forks the test process, prepares the child, runs the work there and hands its bytes back to the
 * parent through a pipe. The parent drains the pipe to end of file and only then reaps the child.
 * The exit status decides whether the bytes count: 2 means the setup failed, 3 that the result
 * could not be written in full, and either gives nullopt.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// In the child: everything it needs before `work` runs. False: give up.
bool prepare(const ChildSetup& setup) {
    if (setup.mountKiB > 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        // Mounts made from here on stay in this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        const QByteArray options = "size=" + QByteArray::number(setup.mountKiB) + "k,mode=0755";
        if (::mount("tmpfs", setup.mountPoint.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) !=
            0)
            return false;
    }
    // Mounting comes first because it needs the rights given up here. The group changes before the
    // user for the same reason: once setuid has dropped root, setgid would be refused.
    if (setup.uid && runningAsRoot()) {
        if (::setgid(*setup.uid) != 0 || ::setuid(*setup.uid) != 0)
            return false;
    }
    return true;
}

} // namespace

bool runningAsRoot() {
    return ::geteuid() == 0;
}

std::optional<QByteArray> runInChild(const ChildSetup& setup, const std::function<QByteArray()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!prepare(setup))
            ::_exit(2);
        const bool sent = writeAll(pipeFds[1], work());
        ::close(pipeFds[1]);
        // No exit handlers or static destructors of the test process run here.
        ::_exit(sent ? 0 : 3);
    }
    ::close(pipeFds[1]);
    // Reading has to come before waitpid: a child whose result exceeds the pipe's capacity blocks
    // in write until someone reads.
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Bytes already received are dropped here, so a caller never gets a truncated result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}
