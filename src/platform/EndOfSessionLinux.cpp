/*
 * Turns SIGTERM and SIGINT into a call of onEnd on the event loop: the handler writes one byte to
 * a socket pair, whose other end wakes a notifier.
 */
#include "platform/EndOfSession.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[0], &c, 1);
}

} // namespace

void closeOnSessionEnd(QObject* owner, const std::function<void()>& onEnd) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [onEnd] {
        char c;
        // Unless the byte is taken out, the notifier fires again.
        [[maybe_unused]] auto n = ::read(g_signalPipe[1], &c, 1);
        onEnd();
    });
    // The handlers come last, once the pair they write to exists.
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
