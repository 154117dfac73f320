// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the HTTP worker's tests, and the
// receiver that collects the worker's completion events. Both live on the
// test's thread; waitUntil runs its event loop.
#include "app/HttpRequest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>

namespace tallux::test {

// Runs the event loop until `done` holds; false when `timeoutMs` passed first.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    // The deadline is set once, so the timeout covers the whole wait and not each pass.
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Returns at once when nothing is pending; the short sleep below keeps the loop from
        // spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
    return true;
}

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;                    // path and query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// Each connection carries one request: acceptAll hooks up the socket, readFrom gathers bytes until
// the request is complete, and reply answers and closes. With holdAnswers set, the request waits
// in m_held until releaseHeld.
class TestHttpServer {
public:
    // Plain HTTP, or HTTPS with the given certificate and key.
    explicit TestHttpServer(const QSslConfiguration* tls = nullptr) {
        if (tls) {
            auto secure = std::make_unique<QSslServer>();
            secure->setSslConfiguration(*tls);
            m_server = std::move(secure);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        // No port is given, so the system picks a free one; port() and url() report it.
        m_server->listen(QHostAddress::LocalHost);
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable,
                         [this] { acceptAll(); });
    }

    // The answer to each request; by default 200 with the body "ok".
    std::function<QByteArray(const ReceivedRequest&)> answer = [](const ReceivedRequest&) {
        return response(200, "OK", {}, "ok");
    };
    // While set, requests are read but not answered.
    bool holdAnswers = false;
    // Filled as requests become complete, held ones included, so a test can wait for a request
    // before releasing its answer.
    QList<ReceivedRequest> received;

    quint16 port() const { return m_server->serverPort(); }
    QString url(const QString& pathAndQuery) const {
        // The path must go in last: a "%20" in it would look like a place marker to a later arg()
        // call.
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(qobject_cast<QSslServer*>(m_server.get()) ? QStringLiteral("https")
                                                           : QStringLiteral("http"))
            .arg(port())
            .arg(pathAndQuery);
    }

    // Headers are whole lines without their line ends. Content-Length is computed here, so callers
    // should not pass it.
    static QByteArray response(int status, const char* reason, const QList<QByteArray>& headers,
                               const QByteArray& body) {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        for (const QByteArray& header : headers)
            text += header + "\r\n";
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        text += "Connection: close\r\n\r\n";
        return text + body;
    }

    // Answers the requests held so far.
    void releaseHeld() {
        // Cleared first, so that requests completed from now on are answered directly.
        holdAnswers = false;
        for (const auto& [socket, request] : std::as_const(m_held)) {
            // The pointer is null when the socket was destroyed while its request was held.
            if (socket)
                reply(socket, request);
        }
        m_held.clear();
    }

private:
    void acceptAll() {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { readFrom(socket); });
        }
    }

    void readFrom(QTcpSocket* socket) {
        // TCP may deliver a request in pieces, so the bytes are kept per socket between calls.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        ReceivedRequest request;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
        // removes.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a colon, or starting with one, are skipped. A repeated header keeps
            // its last value.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Without the header the length is 0 and the request ends with its head. With headEnd 40
        // and length 5, 49 bytes are needed.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        // Ends the life of the buffer reference, so the body is copied out before this.
        m_buffers.remove(socket);
        received.append(request);
        if (holdAnswers)
            m_held.append({QPointer<QTcpSocket>(socket), request});
        else
            reply(socket, request);
    }

    void reply(QTcpSocket* socket, const ReceivedRequest& request) {
        socket->write(answer(request));
        // Closes only after the pending bytes are written, so the answer is not cut off.
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<std::pair<QPointer<QTcpSocket>, ReceivedRequest>> m_held;
};

// Collects the finished records posted as HttpResponseEvent<Number>.
template <EventNumber Number> class AnswerCollector : public QObject {
public:
    QList<HttpRequest> answers;

protected:
    // Events of another type go on to QObject. The cast below relies on this type check.
    bool event(QEvent* e) override {
        if (e->type() != HttpResponseEvent<Number>::kType)
            return QObject::event(e);
        answers.append(static_cast<HttpResponseEvent<Number>*>(e)->payload());
        return true;
    }
};

} // namespace tallux::test
