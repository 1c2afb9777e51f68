/*
 * Answers HTTP requests on loopback with canned responses, chosen by request path, including ones
 * that stall, break off or run on. Each accepted socket feeds its bytes into a buffer of its own
 * until the blank line after the headers arrives; the request is then recorded and answered.
 * Everything is driven by signals, so an event loop must run while a client waits.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {
// An endless body still ends somewhere, so the server stops by itself.
constexpr qint64 kEndlessBound = 64LL * 1024 * 1024;
} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent) {
    // Port 0 lets the system pick a free port, so base() has to ask the socket for the number.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_server.close();
}

QString LoopbackHttpServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackHttpServer::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::onReadable(QTcpSocket* socket) {
    // A request may arrive in several pieces, so the bytes are kept per socket until the headers
    // are complete.
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // This ends the life of what `buffer` refers to; only the copies in `lines` may be used from
    // here on.
    m_pending.remove(socket);
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // "GET /a HTTP/1.1" gives "/a"; a line without a second word gives an empty path, not an
    // out-of-range read.
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    requests << request;
    respond(socket, request);
}

void LoopbackHttpServer::respond(QTcpSocket* socket, const Request& request) {
    const auto it = m_answers.constFind(request.path);
    const Answer a = it == m_answers.constEnd() ? Answer{Answer::NotFound, {}, {}} : *it;
    switch (a.kind) {
    case Answer::Body:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
        // Bytes already written are still sent before the connection closes.
        socket->disconnectFromHost();
        break;
    case Answer::NotFound: {
        const QByteArray page = "<html>Not Found</html>";
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: " + QByteArray::number(page.size()) +
                      "\r\nConnection: close\r\n\r\n" + page);
        socket->disconnectFromHost();
        break;
    }
    case Answer::Stall:
        // The connection stays open, so a client given a body shorter than 100000 bytes keeps
        // waiting for the rest.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + a.body);
        break;
    case Answer::Redirect:
        socket->write("HTTP/1.1 302 Found\r\nLocation: " + a.location +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        break;
    case Answer::Endless: {
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        // As a child of the socket, the timer goes when the socket is deleted.
        auto* pump = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        connect(pump, &QTimer::timeout, socket, [socket, pump, sent] {
            if (socket->state() != QAbstractSocket::ConnectedState || *sent >= kEndlessBound) {
                pump->stop();
                socket->disconnectFromHost();
                return;
            }
            // Topping up only below 1 MiB of unsent data keeps a slow reader from filling memory;
            // the bound is reached after 1024 chunks of 64 KiB.
            if (socket->bytesToWrite() < 1024 * 1024) {
                const QByteArray chunk(64 * 1024, 'x');
                socket->write(chunk);
                *sent += chunk.size();
            }
        });
        pump->start(1);
        break;
    }
    case Answer::CloseEarly:
        // Promises 1000 bytes more than it sends: a 200-byte body is announced as 1200, then the
        // connection closes.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(a.body.size() + 1000) +
                      "\r\nConnection: close\r\n\r\n" + a.body);
        socket->disconnectFromHost();
        break;
    }
}
