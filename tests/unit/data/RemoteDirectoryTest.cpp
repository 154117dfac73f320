// SPDX-License-Identifier: GPL-2.0-or-later
// The remote directory against HTTP servers of the test's own: every answer
// format merged as directory contacts and removed by a later empty answer,
// the refresh interval, retries, messages, presence from the answer, and a
// TLS server whose certificate is not trusted.
#include "data/RemoteDirectory.h"

#include "../TestHttpServer.h"
#include "app/SettingsStore.h"
#include "data/ContactsStore.h"

#include "../QtPrinters.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Each test gets an empty folder, reset settings, a store with one contact added by hand, and a
// directory that reports into balloons and answers. Members are destroyed in reverse order of
// declaration, so the directory goes before the store it was given and the store before its
// folder; keep that order when adding members.
class RemoteDirectoryTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<ContactsStore> store;
    std::unique_ptr<RemoteDirectory> directory;
    QStringList balloons;
    // Counts answerHandled, which fires for a failed connection as well as for an answer from a
    // server, so fetch can wait for either.
    int answers = 0;

    void SetUp() override {
        // The settings are shared by the whole process, so an address or account left by an
        // earlier test is cleared before the store and the directory are made.
        settingsStore() = SettingsStore();
        settingsStore().iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        store = std::make_unique<ContactsStore>(folder.path() + u'/', settingsStore().iniFilePath);
        store->loadContacts();
        // Number 900 has no directory mark. It stands first in the expected lists and shows that
        // neither an empty answer nor a failure takes away what was entered by hand.
        Contact hand;
        hand.number = QStringLiteral("900");
        hand.name = QStringLiteral("By hand");
        store->addContact(hand, true, false);
        DirectoryHooks hooks;
        hooks.showBalloon = [this](const QString& title, const QString& text) {
            balloons << title + QStringLiteral(": ") + text;
        };
        directory = std::make_unique<RemoteDirectory>(*store, std::move(hooks));
        QObject::connect(directory.get(), &RemoteDirectory::answerHandled, [this] { ++answers; });
    }
    // Runs while the directory and the store still exist, so a request still under way ends here
    // and not in the middle of the next test.
    void TearDown() override { EXPECT_TRUE(waitForHttpRequests(30000)); }

    // Requests and waits for the answer to be handled.
    void fetch(bool refreshOnly) {
        // Taken before the request, so an answer handled before requestDirectory returns still
        // counts.
        const int before = answers;
        directory->requestDirectory(refreshOnly);
        ASSERT_TRUE(waitUntil([&] { return answers > before; }));
    }

    // "number name D" per contact, D for the directory mark, in store order.
    QStringList contacts() const {
        QStringList lines;
        for (const auto& c : store->contacts())
            lines << c->number + u' ' + c->name + (c->directory ? QStringLiteral(" D") : QString());
        return lines;
    }
};

QByteArray ok(const QByteArray& body, const QList<QByteArray>& headers = {}) {
    return TestHttpServer::response(200, "OK", headers, body);
}

} // namespace

// Two requests per format: the first brings contact 100, the second an empty JSON array, whatever
// the format was before. A marked contact then goes and leaves 900; the contact from the CSV
// without a Directory column is kept like one entered by hand.
TEST_F(RemoteDirectoryTest, EachFormatMergesAndALaterEmptyAnswerRemovesDirectoryContacts) {
    struct Case {
        const char* name;
        QByteArray body;
        QList<QByteArray> headers;
        bool marked; // the contact is a directory contact, so the empty answer removes it
    } cases[] = {
        {"json array", R"([{"name":"A","number":"100"}])", {}, true},
        {"json items", R"({"items":[{"name":"A","number":"100"}]})", {}, true},
        {"xml contacts", R"(<contacts><contact name="A" number="100"/></contacts>)", {}, true},
        {"xml phone book",
         R"(<YealinkIPPhoneBook><Menu><Unit Name="A" Phone1="100"/></Menu></YealinkIPPhoneBook>)",
         {},
         true},
        {"xml entries",
         R"(<Directory><DirectoryEntry><Name>A</Name><Telephone>100</Telephone></DirectoryEntry></Directory>)",
         {},
         true},
        {"csv", "Name,Number\nA,100\n", {"Content-Type: text/csv"}, false},
        {"csv marked", "Name,Number,Directory\nA,100,1\n", {"Content-Type: text/csv"}, true},
    };
    TestHttpServer server;
    settingsStore().usersDirectory = server.url(QStringLiteral("/directory"));
    for (const Case& c : cases) {
        server.answer = [&c](const ReceivedRequest&) {
            return ok(c.body, c.headers);
        };
        fetch(false);
        EXPECT_EQ(contacts(),
                  (QStringList{QStringLiteral("900 By hand"),
                               c.marked ? QStringLiteral("100 A D") : QStringLiteral("100 A")}))
            << c.name;

        server.answer = [](const ReceivedRequest&) {
            return ok("[]");
        };
        fetch(true);
        EXPECT_EQ(contacts(),
                  c.marked ? QStringList{QStringLiteral("900 By hand")}
                           : (QStringList{QStringLiteral("900 By hand"), QStringLiteral("100 A")}))
            << c.name;
        EXPECT_TRUE(balloons.isEmpty()) << c.name << balloons.join(u'\n').toStdString();
        // Back to the hand-made contact alone for the next format.
        for (const auto& contact : store->contacts())
            if (contact->number == u"100") {
                // Deleting changes the list the loop walks, so the loop has to end at once. After
                // a marked case there is nothing left to find here.
                store->deleteContact(contact.get());
                break;
            }
    }
    // The file holds what the list holds.
    QFile file(folder.filePath(QStringLiteral("Contacts.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("number=\"900\""));
    EXPECT_FALSE(saved.contains("number=\"100\""));
}

// The answer's own refresh value, in seconds, beats max-age: 300 against 100 gives 300000 ms.
// Without it max-age counts, held between one minute and one day: 10 becomes 60 s, 100000 becomes
// 86400 s, and 900 passes unchanged, even behind another directive. With neither, no reload is
// set, and the one scheduled by the case before is gone too.
TEST_F(RemoteDirectoryTest, TheRefreshFollowsTheAnswerThenCacheControl) {
    struct Case {
        QByteArray body;
        QList<QByteArray> headers;
        int intervalMs; // 0: no reload scheduled
    } cases[] = {
        {R"({"refresh":300,"items":[]})", {"Cache-Control: max-age=100"}, 300000},
        {"[]", {"Cache-Control: max-age=10"}, 60000},
        {"[]", {"Cache-Control: max-age=100000"}, 86400000},
        {"[]", {"Cache-Control: private, max-age=900"}, 900000},
        {"[]", {}, 0},
    };
    TestHttpServer server;
    settingsStore().usersDirectory = server.url(QStringLiteral("/directory"));
    for (const Case& c : cases) {
        server.answer = [&c](const ReceivedRequest&) {
            return ok(c.body, c.headers);
        };
        fetch(false);
        EXPECT_EQ(directory->reloadScheduled(), c.intervalMs != 0) << c.body.constData();
        if (c.intervalMs != 0) {
            EXPECT_EQ(directory->reloadInterval(), c.intervalMs) << c.body.constData();
        }
    }
}

// A refresh of 1 brings the second request about a second later: the one-minute floor seen for
// max-age does not hold for the answer's own value. The address already has a query, so the
// sequence number is joined to it with &.
TEST_F(RemoteDirectoryTest, TheReloadSendsTheNextSequenceNumber) {
    TestHttpServer server;
    server.answer = [](const ReceivedRequest&) {
        return ok(R"({"refresh":1,"items":[]})");
    };
    settingsStore().usersDirectory = server.url(QStringLiteral("/d?list=all"));
    fetch(false);
    ASSERT_TRUE(waitUntil([&] { return answers == 2; }, 10000));
    ASSERT_EQ(server.received.size(), 2);
    EXPECT_EQ(server.received[0].target, "/d?list=all&sequence=0");
    EXPECT_EQ(server.received[1].target, "/d?list=all&sequence=1");
    // A fresh start begins again at 0.
    fetch(false);
    ASSERT_EQ(server.received.size(), 3);
    EXPECT_EQ(server.received[2].target, "/d?list=all&sequence=0");
}

TEST_F(RemoteDirectoryTest, TheAccountValuesGoIntoTheAddress) {
    TestHttpServer server;
    server.answer = [](const ReceivedRequest&) {
        return ok("[]");
    };
    settingsStore().account.username = QStringLiteral("alice");
    settingsStore().account.password = QStringLiteral("s3 cret");
    // The first %s takes the user name and the second the password, percent-encoded to fit into a
    // query: "s3 cret" becomes s3%20cret. The %20 already in the address is neither taken as a
    // placeholder nor encoded again to %2520.
    settingsStore().usersDirectory = server.url(QStringLiteral("/d?u=%s&p=%s&x=%20"));
    fetch(false);
    ASSERT_EQ(server.received.size(), 1);
    EXPECT_EQ(server.received[0].target, "/d?u=alice&p=s3%20cret&x=%20&sequence=0");
}

TEST_F(RemoteDirectoryTest, FailuresRetryLaterAndOnlyTheFirstAnswerIsTold) {
    quint16 closedPort = 0;
    {
        // The system picks a free port, and closing the server at the end of the block leaves
        // nothing listening there, so the connection is refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        closedPort = closed.serverPort();
    }
    settingsStore().usersDirectory = QStringLiteral("http://127.0.0.1:%1/d").arg(closedPort);
    fetch(false);
    EXPECT_EQ(directory->failures(), 1);
    EXPECT_EQ(directory->reloadInterval(), 10000);
    EXPECT_TRUE(directory->reloadScheduled());
    fetch(true); // as the timer does
    EXPECT_EQ(directory->failures(), 2);
    EXPECT_EQ(directory->reloadInterval(), 80000) << "80 s after the second failure in a row";
    EXPECT_EQ(balloons, QStringList{QStringLiteral("Directory of Users: Connection Failed")});
    EXPECT_EQ(contacts(), QStringList{QStringLiteral("900 By hand")});

    // An answer ends the run of failures.
    TestHttpServer server;
    server.answer = [](const ReceivedRequest&) {
        return ok("[]");
    };
    // The address is read from the settings again for the next request, so the same directory
    // object now reaches the working server.
    settingsStore().usersDirectory = server.url(QStringLiteral("/d"));
    fetch(true);
    EXPECT_EQ(directory->failures(), 0);
    EXPECT_FALSE(directory->reloadScheduled());
}

// Each answer is given twice, to a first request and to a refresh, and the refresh has to stay
// quiet whatever the first did. An object with nothing but an empty presence list is as unreadable
// as plain text, while one with silent passes; 204 has no body and passes without a word too.
TEST_F(RemoteDirectoryTest, ErrorsOfTheFirstAnswerAreToldUnlessSilent) {
    struct Case {
        QByteArray response;
        QString balloon; // empty: none
    } cases[] = {
        {TestHttpServer::response(404, "Not Found", {}, "gone"),
         QStringLiteral("Directory of Users: The server returned an error code: 404")},
        {ok("what is this"),
         QStringLiteral("Directory of Users: The received data cannot be recognized")},
        {ok(R"({"presence":[]})"),
         QStringLiteral("Directory of Users: The received data cannot be recognized")},
        {ok(R"({"silent":1})"), {}},
        {TestHttpServer::response(204, "No Content", {}, {}), {}},
    };
    TestHttpServer server;
    settingsStore().usersDirectory = server.url(QStringLiteral("/d"));
    for (const Case& c : cases) {
        balloons.clear();
        server.answer = [&c](const ReceivedRequest&) {
            return c.response;
        };
        fetch(false);
        EXPECT_EQ(balloons, c.balloon.isEmpty() ? QStringList() : QStringList{c.balloon})
            << c.response.constData();
        // The same answer to a later request says nothing.
        balloons.clear();
        fetch(true);
        EXPECT_TRUE(balloons.isEmpty()) << c.response.constData();
    }
}

TEST_F(RemoteDirectoryTest, ThePresenceListReachesContactsByNumber) {
    TestHttpServer server;
    server.answer = [](const ReceivedRequest&) {
        return ok(R"({"presence":[{"number":"900","status":"ring","info":"Ringing"}]})");
    };
    settingsStore().usersDirectory = server.url(QStringLiteral("/d"));
    fetch(false);
    const Contact& hand = *store->contacts().front();
    // The entry found its contact by number. The status ring turns into two things, image 5 and
    // the ringing flag, while info is taken over as it came.
    EXPECT_EQ(hand.presenceImage, 5);
    EXPECT_TRUE(hand.ringing);
    EXPECT_EQ(hand.info, QStringLiteral("Ringing"));
    EXPECT_EQ(contacts(), QStringList{QStringLiteral("900 By hand")})
        << "a presence list alone does not touch the contacts";
}

// The refusal comes in the TLS handshake, before the request is written, so the server records
// nothing and the contact it offers stays out of the list. To the user it is a failed connection
// like any other, with the same message and the same count of failures.
TEST_F(RemoteDirectoryTest, AServerWithAnUntrustedCertificateIsRefused) {
    const auto readFixture = [](const char* name) {
        QFile file(QStringLiteral(TALLUX_FIXTURES "/https/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFixture("self-signed.crt")));
    tls.setPrivateKey(QSslKey(readFixture("self-signed.key"), QSsl::Rsa));
    TestHttpServer server(&tls);
    server.answer = [](const ReceivedRequest&) {
        return ok(R"([{"name":"Mallory","number":"666"}])");
    };
    settingsStore().usersDirectory = server.url(QStringLiteral("/d"));
    // Guards the test itself: over plain HTTP the request would pass, and the checks below would
    // say nothing about certificates.
    ASSERT_TRUE(settingsStore().usersDirectory.startsWith(u"https://"));
    fetch(false);
    EXPECT_TRUE(server.received.isEmpty());
    EXPECT_EQ(directory->failures(), 1);
    EXPECT_EQ(contacts(), QStringList{QStringLiteral("900 By hand")});
    EXPECT_EQ(balloons, QStringList{QStringLiteral("Directory of Users: Connection Failed")});
}

TEST_F(RemoteDirectoryTest, NothingIsRequestedWithoutAnAddress) {
    TestHttpServer server;
    settingsStore().usersDirectory.clear();
    directory->requestDirectory(false);
    // fetch would wait for an answer that is not coming, so the test gives a stray request 200 ms
    // to show up instead.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(server.received.isEmpty());
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(directory->reloadScheduled());
}
