// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/HttpRequest.h"

#include "TestHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tallux;
using namespace tallux::test;

namespace {

class HttpRequestTest : public ::testing::Test {
protected:
    TestHttpServer server;
    AnswerCollector<UM_DIRECTORY_RESPONSE> collector;

    // Runs before the server and the collector are destroyed, so that no request is still using
    // them.
    void TearDown() override { EXPECT_TRUE(waitForHttpRequests(30000)); }

    // Sends a request and waits for its completion event.
    HttpRequest fetch(HttpRequest request) {
        // The collector may already hold answers from earlier calls in the same test, so the new
        // one is found by its position. If none arrives, value() gives an empty record instead of
        // reading past the end.
        const qsizetype before = collector.answers.size();
        startHttpRequest<UM_DIRECTORY_RESPONSE>(std::move(request), &collector);
        EXPECT_TRUE(waitUntil([&] { return collector.answers.size() > before; }));
        return collector.answers.value(before);
    }

    HttpRequest request(HttpMethod method, const QString& pathAndQuery) const {
        HttpRequest r;
        r.method = method;
        r.url = server.url(pathAndQuery);
        return r;
    }
};

} // namespace

TEST_F(HttpRequestTest, RequestsArriveWithTheirMethodBodyAndHeaders) {
    const QByteArray form = "application/x-www-form-urlencoded";
    const struct {
        const char* name;
        HttpMethod method;
        QString pathAndQuery;
        QString body;
        QString headers;
        // The method's name as the server reads it, next to the enum value above that selects it.
        QByteArray method_;
        QByteArray target;
        QByteArray sentBody;
        QByteArray contentType;
    } cases[] = {
        {"GET keeps its query and sends the headers", HttpMethod::Get,
         QStringLiteral("/get?a=1&b=x%20y"), QString(),
         QStringLiteral("X-Test: one\r\nAccept: text/plain"), "GET", "/get?a=1&b=x%20y", "", ""},
        {"POST sends its body as UTF-8 form data", HttpMethod::Post, QStringLiteral("/post"),
         QStringLiteral("name=J%C3%B6rg&raw=ö"), QString(), "POST", "/post",
         "name=J%C3%B6rg&raw=\xc3\xb6", form},
        {"PUT with its own content type", HttpMethod::Put, QStringLiteral("/put"),
         QStringLiteral("{\"a\":1}"), QStringLiteral("Content-Type: application/json"), "PUT",
         "/put", "{\"a\":1}", "application/json"},
        {"POST without body sends the query as the form", HttpMethod::Post,
         QStringLiteral("/form?x=1&y=a%20b"), QString(), QString(), "POST", "/form", "x=1&y=a%20b",
         form},
        {"PUT without body sends the query as the form", HttpMethod::Put,
         QStringLiteral("/form?z=2"), QString(), QString(), "PUT", "/form", "z=2", form},
        {"POST with a body keeps its query", HttpMethod::Post, QStringLiteral("/post?keep=1"),
         QStringLiteral("a=1"), QString(), "POST", "/post?keep=1", "a=1", form},
    };
    // Without a body, POST and PUT move the query into the form: "/form?x=1&y=a%20b" arrives as
    // target "/form" with body "x=1&y=a%20b", its escapes untouched. With a body the query stays
    // in the target.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests of earlier rows are dropped, so that exactly one is expected below.
        server.received.clear();
        HttpRequest r = request(c.method, c.pathAndQuery);
        r.body = c.body;
        r.headers = c.headers;
        const HttpRequest answer = fetch(r);
        EXPECT_EQ(answer.status, 200);
        ASSERT_EQ(server.received.size(), 1);
        const ReceivedRequest& got = server.received[0];
        EXPECT_EQ(got.method, c.method_);
        EXPECT_EQ(got.target, c.target);
        EXPECT_EQ(got.body, c.sentBody);
        // A header that was not sent reads as empty, so the GET row expects no content type.
        EXPECT_EQ(got.headers.value("content-type"), c.contentType);
        if (c.method == HttpMethod::Get) {
            EXPECT_EQ(got.headers.value("x-test"), "one");
            EXPECT_EQ(got.headers.value("accept"), "text/plain");
        }
    }
}

TEST_F(HttpRequestTest, TheAnswerComesBackWholeWithItsRawHeaders) {
    QByteArray big;
    // 7 and 256 have no common factor, so every 256 bytes run through all byte values: i = 0 gives
    // NUL and i = 38 gives 266 % 256 = 10, a line feed. A body treated as text or as a C string
    // would come back changed.
    for (int i = 0; i < 300000; ++i)
        big += char(i * 7 % 256); // NUL bytes and line breaks included
    const struct {
        int status;
        const char* reason;
        QByteArray body;
    } cases[] = {{201, "Created", big}, {404, "Not Found", "no such list"}};
    for (const auto& c : cases) {
        // The lambda refers to the current row, which is enough because fetch returns only after
        // the answer has come.
        server.answer = [&](const ReceivedRequest&) {
            return TestHttpServer::response(
                c.status, c.reason, {"Content-Type: text/csv", "Cache-Control: max-age=120"},
                c.body);
        };
        HttpRequest r = request(HttpMethod::Get, QStringLiteral("/list"));
        // An arbitrary value that has to come back unchanged, as does the URL, so that a receiver
        // can tell its requests apart.
        r.tag = 0xC0FFEE;
        const HttpRequest answer = fetch(r);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.data, c.body);
        EXPECT_EQ(answer.tag, quintptr(0xC0FFEE));
        EXPECT_EQ(answer.url, r.url);
        const QString headers = answer.headers;
        EXPECT_TRUE(headers.startsWith(
            QStringLiteral("HTTP/1.1 %1 %2\r\n").arg(c.status).arg(QString::fromLatin1(c.reason))))
            << headers.toStdString();
        EXPECT_TRUE(headers.contains(u"\r\nContent-Type: text/csv\r\n"));
        EXPECT_TRUE(headers.contains(u"\r\nCache-Control: max-age=120\r\n"));
        EXPECT_TRUE(headers.endsWith(u"\r\n\r\n"));
        // Equal counts mean that no line feed stands without a carriage return before it.
        EXPECT_EQ(headers.count(u'\n'), headers.count(u"\r\n")) << "every line ends in CR LF";
    }
}

TEST_F(HttpRequestTest, CredentialsAnswerTheServersChallenge) {
    QByteArray authorization;
    server.answer = [&](const ReceivedRequest& got) {
        // Overwritten by each request, so after fetch it holds what the last one sent. The server
        // goes on answering 401 until a request carries the header.
        authorization = got.headers.value("authorization");
        if (authorization.isEmpty())
            return TestHttpServer::response(401, "Unauthorized",
                                            {"WWW-Authenticate: Basic realm=\"test\""}, "who?");
        return TestHttpServer::response(200, "OK", {}, "welcome");
    };
    // Kept without its scheme, so that the rows can put a user name and password in front of the
    // host.
    const QString base = QStringLiteral("127.0.0.1:%1/private").arg(server.port());
    const struct {
        const char* name;
        QString url;
        QString username;
        QString password;
        int status;
        QByteArray credentials;
    } cases[] = {
        {"from the URL", QStringLiteral("http://alice:s%40cret@") + base, QString(), QString(), 200,
         "alice:s@cret"},
        {"the record's before the URL's", QStringLiteral("http://alice:s%40cret@") + base,
         QStringLiteral("bob"), QStringLiteral("pw 2"), 200, "bob:pw 2"},
        {"none", QStringLiteral("http://") + base, QString(), QString(), 401, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the header from an earlier row could satisfy this one.
        authorization.clear();
        HttpRequest r;
        r.url = c.url;
        r.username = c.username;
        r.password = c.password;
        const HttpRequest answer = fetch(r);
        EXPECT_EQ(answer.status, c.status);
        // Without credentials the 401 is the final answer, and its body is still delivered.
        if (c.credentials.isEmpty()) {
            EXPECT_EQ(answer.data, "who?");
        } else {
            // The URL's password is decoded before use: "s%40cret" is sent as "s@cret", joined to
            // the name with a colon and encoded in Base64.
            EXPECT_EQ(authorization, "Basic " + c.credentials.toBase64());
            EXPECT_EQ(answer.data, "welcome");
        }
    }
}

TEST_F(HttpRequestTest, FailuresStillCompleteWithStatusZero) {
    quint16 closedPort = 0;
    {
        // Listening makes the system assign a free port. The socket closes at the end of the
        // block, so a connection to that number is then refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        closedPort = closed.serverPort();
    }
    const QString urls[] = {
        QStringLiteral("http://127.0.0.1:%1/refused").arg(closedPort),
        QStringLiteral("ftp://127.0.0.1/file"),
        QStringLiteral("http:///no-host"),
        QString(),
    };
    // Only the first URL names a port to connect to; the others fail by their scheme, a missing
    // host or no text at all. They still have to send a completion event, or fetch would report a
    // time-out.
    for (const QString& url : urls) {
        HttpRequest r;
        r.url = url;
        r.headers = QStringLiteral("X-In: request headers do not come back");
        const HttpRequest answer = fetch(r);
        EXPECT_EQ(answer.status, 0) << url.toStdString();
        EXPECT_TRUE(answer.data.isEmpty());
        EXPECT_TRUE(answer.headers.isEmpty());
    }
}

TEST_F(HttpRequestTest, HttpsAcceptsOnlyServersWithATrustedCertificate) {
    // A file that cannot be read gives empty bytes and so a null certificate, which the ASSERT
    // below catches before the server is used.
    const auto readFixture = [](const char* name) {
        QFile file(QStringLiteral(TALLUX_FIXTURES "/https/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QSslCertificate certificate(readFixture("self-signed.crt"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(readFixture("self-signed.key"), QSsl::Rsa));
    ASSERT_FALSE(certificate.isNull());
    TestHttpServer tlsServer(&tls);

    HttpRequest r;
    r.url = tlsServer.url(QStringLiteral("/secret"));
    const HttpRequest refused = fetch(r);
    // Status 0 alone would also fit a failed connection, which is why the same request is repeated
    // below with the certificate trusted.
    EXPECT_EQ(refused.status, 0);
    EXPECT_TRUE(refused.data.isEmpty());
    EXPECT_TRUE(tlsServer.received.isEmpty()) << "nothing was sent to the unverified server";

    // The same server once its certificate is trusted: the refusal above was
    // the certificate check and nothing else.
    const QSslConfiguration systemDefault = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = systemDefault;
    trusting.addCaCertificate(certificate);
    // The default configuration applies to the whole process, so it is put back right after the
    // one request that needs it, before any check.
    QSslConfiguration::setDefaultConfiguration(trusting);
    const HttpRequest accepted = fetch(r);
    QSslConfiguration::setDefaultConfiguration(systemDefault);
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.data, "ok");
}

TEST_F(HttpRequestTest, AnswersWithoutAReceiverAreFreed) {
    server.holdAnswers = true;
    auto gone = std::make_unique<AnswerCollector<UM_UPDATE_CHECK_RESPONSE>>();
    startHttpRequest<UM_UPDATE_CHECK_RESPONSE>(request(HttpMethod::Get, QStringLiteral("/a")),
                                               gone.get());
    // With neither an event type nor a receiver, nobody is told when this request ends.
    startHttpRequest(request(HttpMethod::Post, QStringLiteral("/fire?and=forget")));
    startHttpRequest<UM_DIRECTORY_RESPONSE>(request(HttpMethod::Get, QStringLiteral("/c")),
                                            &collector);
    // All three requests must have reached the server before the receiver is deleted, so that the
    // answer finds it already gone.
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 3; }));
    gone.reset();
    server.releaseHeld();

    ASSERT_TRUE(waitUntil([&] { return collector.answers.size() == 1; }));
    EXPECT_TRUE(waitForHttpRequests(30000));
    QCoreApplication::processEvents(); // deliveries to the gone receiver are dropped here
    EXPECT_EQ(collector.answers[0].status, 200);
}

TEST_F(HttpRequestTest, AServerThatNeverAnswersEndsInStatusZero) {
    server.holdAnswers = true;
    const HttpRequest answer = fetch(request(HttpMethod::Get, QStringLiteral("/silent")));
    // The request did arrive, and only once, so the status 0 comes from the missing answer and not
    // from a failed connection or a repeat.
    EXPECT_EQ(server.received.size(), 1);
    EXPECT_EQ(answer.status, 0);
}

// The exit ends what is in flight: a held request fails at once, and one
// started afterwards never reaches the server, until requests are allowed again.
TEST_F(HttpRequestTest, AbortEndsRequestsInFlightAndThoseThatFollow) {
    server.holdAnswers = true;
    startHttpRequest<UM_DIRECTORY_RESPONSE>(request(HttpMethod::Get, QStringLiteral("/held")),
                                            &collector);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    QElapsedTimer clock;
    clock.start();
    abortHttpRequests();
    EXPECT_TRUE(waitForHttpRequests(2000));
    EXPECT_LT(clock.elapsed(), 2000) << "the 10 s time-out was not waited for";
    ASSERT_TRUE(waitUntil([&] { return collector.answers.size() == 1; }));
    EXPECT_EQ(collector.answers[0].status, 0);

    startHttpRequest<UM_DIRECTORY_RESPONSE>(request(HttpMethod::Get, QStringLiteral("/later")),
                                            &collector);
    ASSERT_TRUE(waitUntil([&] { return collector.answers.size() == 2; }));
    EXPECT_EQ(collector.answers[1].status, 0);
    EXPECT_EQ(server.received.size(), 1);
    allowHttpRequests();
    server.holdAnswers = false;
    EXPECT_EQ(fetch(request(HttpMethod::Get, QStringLiteral("/again"))).status, 200);
}

TEST_F(HttpRequestTest, AnAnswerLargerThanTheLimitFails) {
    const struct Case {
        const char* name;
        qint64 size;
        int status;
    } cases[] = {
        {"at the limit", kMaxAnswerBytes, 200},
        {"one byte over", kMaxAnswerBytes + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body(c.size, 'x');
        server.answer = [&](const ReceivedRequest&) {
            return TestHttpServer::response(200, "OK", {}, body);
        };
        const HttpRequest answer = fetch(request(HttpMethod::Get, QStringLiteral("/big")));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.data.size(), c.status ? c.size : 0);
    }
}
