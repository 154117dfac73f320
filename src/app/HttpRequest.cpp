// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/HttpRequest.h"

#include "app/SettingsStore.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace tallux {

namespace {

// Qt has no separate connect time-out; the transfer time-out is restarted
// by every byte that moves, so it bounds the connection attempt and any
// later stall alike, and no worker waits forever.
constexpr int kTimeoutMs = 10000;
// Requests run side by side, each on a thread of its own; the pool only
// saves creating a thread for every request.
constexpr int kMaxWorkers = 32;

// Never destroyed: its destructor would wait for every worker, and the exit
// waits for them a moment only (abortHttpRequests).
QThreadPool& workerThreads() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(kMaxWorkers);
        return made;
    }();
    return *pool;
}

// The replies in flight, so that the exit can end them; each lives on its
// worker thread and is ended there.
std::mutex g_flightLock;
std::set<QNetworkReply*> g_inFlight;
std::atomic<bool> g_aborted{false};

class InFlight {
public:
    explicit InFlight(QNetworkReply* reply) : m_reply(reply) {
        const std::lock_guard<std::mutex> guard(g_flightLock);
        g_inFlight.insert(reply);
    }
    ~InFlight() {
        const std::lock_guard<std::mutex> guard(g_flightLock);
        g_inFlight.erase(m_reply);
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    QNetworkReply* m_reply;
};

class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

// Errors of the connection itself (network layer 1-99, proxy 101-199), as
// opposed to answers that carry an HTTP error status.
bool noUsableAnswer(QNetworkReply::NetworkError error) {
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

void setRequestHeaders(QNetworkRequest& request, const QString& headers) {
    const QStringList lines = headers.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        const QString name = line.left(colon).trimmed();
        if (colon <= 0 || name.isEmpty())
            continue;
        request.setRawHeader(name.toLatin1(), line.mid(colon + 1).trimmed().toUtf8());
    }
}

// The status line and the headers as they came, one line each.
QString answerHeaders(const QNetworkReply& reply, int status) {
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    QString text = QStringLiteral("HTTP/%1 %2 %3\r\n")
                       .arg(http2 ? QStringLiteral("2") : QStringLiteral("1.1"))
                       .arg(status)
                       .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    for (const QNetworkReply::RawHeaderPair& header : reply.rawHeaderPairs()) {
        // Qt joins repeated headers into one value (Set-Cookie with line
        // breaks); give each its own line again.
        const QList<QByteArray> values = header.second.split('\n');
        for (const QByteArray& value : values) {
            text += QString::fromLatin1(header.first) + QStringLiteral(": ") +
                    QString::fromLatin1(value) + QStringLiteral("\r\n");
        }
    }
    return text + QStringLiteral("\r\n");
}

// Runs the request on the calling thread, with an event loop of its own.
void perform(HttpRequest& record) {
    const QString requestHeaders = std::exchange(record.headers, QString());
    if (record.url.isEmpty() || g_aborted)
        return;

    QString address = record.url;
    QByteArray body = record.body.toUtf8();
    if (record.method != HttpMethod::Get && body.isEmpty()) {
        // A form posted through its URL: the query becomes the body.
        const qsizetype query = address.indexOf(u'?');
        if (query >= 0) {
            body = address.mid(query + 1).toUtf8();
            address.truncate(query);
        }
    }
    QUrl url(address);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
        url.host().isEmpty())
        return;

    QString user = record.username;
    QString password = record.password;
    if (user.isEmpty() && !url.userName().isEmpty()) {
        user = url.userName(QUrl::FullyDecoded);
        password = url.password(QUrl::FullyDecoded);
    }
    url.setUserInfo(QString());

    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("%1/%2").arg(QString::fromLatin1(kBrandName),
                                                  QString::fromLatin1(kProgramVersion)));
    setRequestHeaders(request, requestHeaders);
    if (record.method != HttpMethod::Get && requestHeaders.trimmed().isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));

    {
        QNetworkAccessManager manager;
        manager.setProxyFactory(new SystemProxies);
        bool credentialsGiven = false;
        QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired,
                         [&](QNetworkReply*, QAuthenticator* authenticator) {
                             // Once only: a second request means they were refused.
                             if (credentialsGiven || user.isEmpty() || password.isEmpty())
                                 return;
                             credentialsGiven = true;
                             authenticator->setUser(user);
                             authenticator->setPassword(password);
                         });

        std::unique_ptr<QNetworkReply> reply;
        switch (record.method) {
        case HttpMethod::Get:
            reply.reset(manager.get(request));
            break;
        case HttpMethod::Post:
            reply.reset(manager.post(request, body));
            break;
        case HttpMethod::Put:
            reply.reset(manager.put(request, body));
            break;
        }
        QByteArray data;
        bool tooLarge = false;
        // The answer is taken as it comes, and no further than the limit.
        const auto take = [&] {
            data += reply->readAll();
            if (data.size() > kMaxAnswerBytes && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        };
        {
            const InFlight flight(reply.get());
            if (g_aborted)
                reply->abort();
            if (!reply->isFinished()) {
                QEventLoop loop;
                QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
                QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
            }
        }
        if (!tooLarge)
            take();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && !noUsableAnswer(reply->error()) && !tooLarge) {
            record.status = status.toInt();
            record.headers = answerHeaders(*reply, record.status);
            record.data = std::move(data);
        }
    }
    // What the network classes left for later deletion goes now: this pool
    // thread may not run an event loop again for a long time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes the event here, on the worker, and hands it to the window thread,
// where the receiver is looked up: only there can it not vanish between the
// look-up and the post.
void deliver(HttpRequest&& finished, const QPointer<QObject>& receiver,
             const detail::HttpEventFactory& makeEvent) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!makeEvent || !application)
        return;
    // Freed with the last copy of the call below unless it was posted.
    struct Pending {
        QEvent* event = nullptr;
        ~Pending() { delete event; }
    };
    auto pending = std::make_shared<Pending>();
    pending->event = makeEvent(std::move(finished));
    QMetaObject::invokeMethod(
        application,
        [receiver, pending] {
            if (receiver)
                QCoreApplication::postEvent(receiver, std::exchange(pending->event, nullptr));
        },
        Qt::QueuedConnection);
}

} // namespace

namespace detail {

void startHttpWorker(HttpRequest request, QObject* receiver, HttpEventFactory makeEvent) {
    auto record = std::make_shared<HttpRequest>(std::move(request));
    QPointer<QObject> target(receiver);
    workerThreads().start([record, target, makeEvent] {
        perform(*record);
        deliver(std::move(*record), target, makeEvent);
    });
}

} // namespace detail

bool waitForHttpRequests(int msecs) {
    return workerThreads().waitForDone(msecs);
}

void abortHttpRequests() {
    g_aborted = true;
    const std::lock_guard<std::mutex> guard(g_flightLock);
    // Each reply is ended on its own thread; one that finishes first takes
    // the queued call with it.
    for (QNetworkReply* reply : g_inFlight)
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void allowHttpRequests() {
    g_aborted = false;
}

} // namespace tallux
