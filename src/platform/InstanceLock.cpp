#include "platform/InstanceLock.h"

#include "platform/InstanceSocket.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>


namespace {

constexpr quint32 kRequestTag = 0x564C4B52; // "VLKR"
constexpr char kAnswer = 'A';
// A request is a few short arguments; anything larger is not one of ours.
constexpr qint64 kMaxRequestBytes = qint64{64} * 1024;
// More arguments than any command line of ours; the rest is not passed on.
constexpr quint32 kMaxArguments = 1024;
// A client that connects and then says nothing is dropped after this long.
constexpr int kClientPatienceMs = 5000;
// How often a later start looks again for a holder that has no socket to ask.
constexpr int kLookAgainMs = 100;

QString lockFolder(const QString& folder) {
    if (!folder.isEmpty())
        return folder;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QByteArray request(const QStringList& arguments) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kRequestTag << static_cast<quint32>(qMin<qsizetype>(arguments.size(), kMaxArguments));
    for (qsizetype i = 0; i < qMin<qsizetype>(arguments.size(), kMaxArguments); ++i)
        out << arguments[i];
    return bytes;
}

// Answers one later start: reads its request whole, hands the arguments on,
// confirms and hangs up.
void serve(QLocalSocket* socket, const std::function<void(const QStringList&)>& onRequest) {
    QTimer::singleShot(kClientPatienceMs, socket, &QLocalSocket::abort);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto readRequest = [socket, onRequest] {
        if (socket->bytesAvailable() > kMaxRequestBytes) {
            socket->abort();
            return;
        }
        QDataStream in(socket);
        in.setVersion(QDataStream::Qt_6_4);
        in.startTransaction();
        quint32 tag = 0;
        quint32 count = 0;
        in >> tag >> count;
        // The count is checked before anything is read by it: a stranger's
        // bytes must not make this copy reserve room for billions of strings.
        if (in.status() == QDataStream::Ok && (tag != kRequestTag || count > kMaxArguments)) {
            socket->abort();
            return;
        }
        QStringList arguments;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString argument;
            in >> argument;
            arguments << argument;
        }
        if (!in.commitTransaction())
            return; // wait for the rest
        QPointer<QLocalSocket> alive(socket);
        if (onRequest)
            onRequest(arguments);
        if (!alive)
            return;
        socket->write(&kAnswer, 1);
        socket->disconnectFromServer();
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, readRequest);
    if (socket->bytesAvailable() > 0)
        readRequest();
}

} // namespace

InstanceLock::InstanceLock(const QString& name, const QString& folder)
    : m_path(QDir(lockFolder(folder)).filePath(name + ".lock")),
      m_socketPath(instanceSocketName(lockFolder(folder), name)), m_lock(std::make_unique<QLockFile>(m_path)) {
    // A running copy holds its lock however long it runs; only a lock whose
    // owner has died counts as stale.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() {
    // The socket goes before the lock: a copy that takes the lock over must
    // never find a file this one would remove after it.
    m_server.reset();
}

bool InstanceLock::tryLock() {
    return m_lock->isLocked() || m_lock->tryLock(0);
}

bool InstanceLock::isLocked() const {
    return m_lock->isLocked();
}

void InstanceLock::stopListening() {
    m_server.reset();
}

void InstanceLock::unlock() {
    stopListening();
    m_lock->unlock();
}

bool InstanceLock::listen(std::function<void(const QStringList&)> onRequest) {
    if (!isLocked())
        return false;
    if (m_server)
        return true;
    if (!clearStaleInstanceSocket(m_socketPath))
        return false;
    auto server = std::make_unique<QLocalServer>();
    QLocalServer* raw = server.get();
    keepToThisUser(*raw);
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw, onRequest = std::move(onRequest)] {
        while (QLocalSocket* socket = raw->nextPendingConnection())
            serve(socket, onRequest);
    });
    if (!raw->listen(m_socketPath))
        return false;
    m_server = std::move(server);
    return true;
}

bool InstanceLock::isListening() const {
    return m_server && m_server->isListening();
}

bool InstanceLock::askHolder(const QStringList& arguments, int timeoutMs) const {
    QLocalSocket socket;
    QEventLoop loop;
    bool answered = false;
    bool over = false;
    auto finish = [&] {
        over = true;
        loop.quit();
    };
    auto readAnswer = [&] {
        if (socket.read(1) == QByteArray(1, kAnswer))
            answered = true;
        finish();
    };
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(request(arguments)); });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, readAnswer);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
        if (socket.bytesAvailable() > 0)
            readAnswer();
        else
            finish();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
        if (socket.bytesAvailable() > 0)
            readAnswer();
        else
            finish();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, finish);
    timeout.start(timeoutMs);
    socket.connectToServer(m_socketPath);
    // A missing or refusing socket is known at once, before the loop runs.
    if (!over)
        loop.exec();
    socket.abort();
    return answered;
}

InstanceLock::Reply InstanceLock::reachHolder(const QStringList& arguments, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // A busy holder's socket still takes the request; its answer comes
        // once its event loop runs, so the whole rest of the time is given.
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0)
            return Reply::NoAnswer;
        if (askHolder(arguments, static_cast<int>(left)))
            return Reply::Answered;
        if (tryLock())
            return Reply::LockTaken;
        // No socket yet, or none any more: the holder is starting or closing.
        const qint64 rest = timeoutMs - waited.elapsed();
        if (rest <= 0)
            return Reply::NoAnswer;
        QEventLoop pause;
        QTimer::singleShot(static_cast<int>(qMin<qint64>(kLookAgainMs, rest)), &pause, &QEventLoop::quit);
        pause.exec();
    }
}

InstanceLock::Ending InstanceLock::endHolder(const QStringList& arguments, int timeoutMs) {
    if (tryLock()) {
        unlock();
        return Ending::NoneRunning;
    }
    QElapsedTimer waited;
    waited.start();
    Ending ending = Ending::StillRunning;
    switch (reachHolder(arguments, timeoutMs)) {
    case Reply::LockTaken:
        ending = Ending::Ended;
        break;
    case Reply::NoAnswer:
        ending = Ending::NoAnswer;
        break;
    case Reply::Answered:
        // The holder closes after its answer; the lock is the last thing it lets go.
        for (;;) {
            if (tryLock()) {
                ending = Ending::Ended;
                break;
            }
            const qint64 rest = timeoutMs - waited.elapsed();
            if (rest <= 0)
                break;
            QEventLoop pause;
            QTimer::singleShot(static_cast<int>(qMin<qint64>(kLookAgainMs, rest)), &pause, &QEventLoop::quit);
            pause.exec();
        }
        break;
    }
    // Taken only to learn that the holder has gone: a start after this one
    // must find it free.
    if (isLocked())
        unlock();
    return ending;
}
