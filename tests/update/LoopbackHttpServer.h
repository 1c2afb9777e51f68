#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP server on 127.0.0.1 for the update's tests. Each path answers
// in one of a few ways, good and bad; every request is recorded.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        enum Kind {
            Body,       // 200 and the body
            NotFound,   // 404 with a small page
            Stall,      // headers and a little of the body, then silence
            Redirect,   // 302 to `location`
            Endless,    // 200 and a body that never ends (until a bound)
            CloseEarly, // 200, a body shorter than announced, then the connection closes
        };
        Kind kind = Body;
        QByteArray body;
        QByteArray location;
    };
    struct Request {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>"
    QString base() const;
    void answer(const QByteArray& path, const Answer& a) { m_answers[path] = a; }
    void serve(const QByteArray& path, const QByteArray& body) { answer(path, {Answer::Body, body, {}}); }
    QList<Request> requests;

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
