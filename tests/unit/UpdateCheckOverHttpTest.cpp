// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/HttpRequest.h"
#include "app/UpdateCheck.h"

#include "TestHttpServer.h"

#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Wired the way the main window does it: the request through the HTTP
// worker, its completion event back into the update check.
class HttpUpdateHost : public QObject, public UpdateCheckHost {
public:
    UpdateCheck* check = nullptr;
    // Raised after the check has dealt with the answer, so a test that waits for it finds the
    // questions and messages already recorded.
    int answers = 0;
    QStringList questions, information;

    // Sends the request with this object as its receiver, so the answer comes back later through
    // event() and not as a return value.
    void sendUpdateRequest(const QString& url) override {
        HttpRequest request;
        request.url = url;
        startHttpRequest<UM_UPDATE_CHECK_RESPONSE>(std::move(request), this);
    }
    bool askYesNo(const QString& title, const QString& text) override {
        questions << title + u'|' + text;
        return false;
    }
    void showInformation(const QString& text) override { information << text; }
    void openUrl(const QString&) override {}

protected:
    // Takes the update answer alone and passes its status and body to the check; other events go
    // on to QObject, which needs them for its own work.
    bool event(QEvent* e) override {
        if (e->type() != UpdateCheckResponseEvent::kType)
            return QObject::event(e);
        const HttpRequest& answer = static_cast<UpdateCheckResponseEvent*>(e)->payload();
        check->handleResponse(answer.status, answer.data);
        ++answers;
        return true;
    }
};

class UpdateCheckOverHttpTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    HttpUpdateHost host;
    SettingsStore store;
    // Declared after the host and the store it is built from: members are constructed in this
    // order and destroyed in reverse.
    UpdateCheck check{host, store};

    void SetUp() override {
        // The check and its host need each other, so this pointer can be set only once both exist.
        host.check = &check;
        check.programVersion = QStringLiteral("3.22.5");
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        store.portable = true;
    }
    // Runs before the members are destroyed, since a request still under way has the host as its
    // receiver.
    void TearDown() override { EXPECT_TRUE(waitForHttpRequests(30000)); }
};

} // namespace

TEST_F(UpdateCheckOverHttpTest, AManualCheckWithTheSiteUnreachableSaysItFailed) {
    {
        // Listening obtains a free port from the system, and the end of the block closes it again.
        // The address then names a port where nothing listens, so the connection is refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        check.siteAddress = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }
    check.checkForUpdates(true);
    ASSERT_TRUE(waitUntil([&] { return host.answers == 1; }));
    EXPECT_EQ(host.information,
              QStringList{QStringLiteral(
                  "The check for updates failed: the update server could not be reached.")});
    EXPECT_TRUE(host.questions.isEmpty());
}

TEST_F(UpdateCheckOverHttpTest, TheSiteIsAskedAndANewerVersionOffered) {
    TestHttpServer site;
    site.answer = [](const ReceivedRequest&) {
        return TestHttpServer::response(200, "OK", {"Content-Type: text/plain"},
                                        "https://dl.example/tallux-3.23.0.deb\n3.23.0\nNotes\n");
    };
    check.siteAddress = site.url(QString());
    check.checkForUpdates(true);
    ASSERT_TRUE(waitUntil([&] { return host.answers == 1; }));
    ASSERT_EQ(site.received.size(), 1);
    EXPECT_EQ(site.received[0].method, "GET");
    EXPECT_TRUE(site.received[0].target.startsWith(
        "/softphone-update.txt?version=3.22.5&client=TALLUX&lang="));
    // SetUp marks the store as portable, hence the type. The language between the two compared
    // ends is left open.
    EXPECT_TRUE(site.received[0].target.endsWith("&type=portable&lite=1"));
    // The host answers no, so the test ends with the question and no address is opened.
    EXPECT_EQ(host.questions, QStringList{QStringLiteral("TALLUX Update Available|"
                                                         "Do you want to update now?\n\nNotes")});
    EXPECT_TRUE(host.information.isEmpty());
}
