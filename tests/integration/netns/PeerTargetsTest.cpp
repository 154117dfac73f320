// SPDX-License-Identifier: GPL-2.0-or-later
// A peer cannot make the phone call where it likes: REFERs are followed only
// to the peer's own host (the local account), one at a time, and a 3xx only
// once and within the same rule. The program runs in a network namespace in
// which only loopback is up, so a target outside 127.0.0.0/8 could never be
// reached even if the program tried.
#include "CallFixture.h"

#include "app/Translate.h"

#include <QRegularExpression>
#include <QSet>

#include <sys/socket.h>
#include <unistd.h>

#include <netinet/in.h>

using namespace tallux;
using namespace tallux::testing;

namespace {

// True when an address outside loopback has no route from here.
bool onlyLoopback() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_port = htons(5099);
    far.sin_addr.s_addr = htonl(0xC000020A); // 192.0.2.10
    const bool unreachable = ::connect(s, reinterpret_cast<sockaddr*>(&far), sizeof far) != 0;
    close(s);
    return unreachable;
}

// The calls a peer was asked to take: INVITEs of distinct Call-IDs
// (retransmissions are the same call).
int invitesIn(const QString& messages) {
    static const QRegularExpression invite(
        QStringLiteral("^INVITE sip:[^\\n]*\\n(?:[^\\n]+\\n)*?Call-ID: *(\\S+)"),
        QRegularExpression::MultilineOption);
    QSet<QString> calls;
    for (auto it = invite.globalMatch(messages); it.hasNext();)
        calls.insert(it.next().captured(1));
    return int(calls.size());
}

QStringList allHistory() {
    QStringList lines;
    for (int i = 0; i < callTabs().count(); ++i)
        lines += callTabs().at(i).history;
    return lines;
}

} // namespace

TEST_F(CallTest, APeerTransfersOnlyToItsOwnHostAndOneTransferAtATime) {
    ASSERT_TRUE(onlyLoopback()) << "the test must run in a network of its own";
    settingsStore().autoAnswer = QStringLiteral("all");
    settingsStore().AC = true; // the transfer's call does not put bob on hold
    ASSERT_TRUE(startEngine());
    // Carol answers late, so the first transfer is still under way at the second REFER.
    SippPeer carol(QStringLiteral("callee_answers_late.xml"), 15081, {},
                   {{QStringLiteral("delay"), QStringLiteral("1500")}});
    const QString far = QStringLiteral("sip:0900555@192.0.2.10:5099");
    const QString otherHost = QStringLiteral("sip:0900556@127.0.0.2:15081");
    SippPeer bob(QStringLiteral("caller_transfer_requests.xml"), 15080, callerArgs(),
                 {{QStringLiteral("far"), far},
                  {QStringLiteral("otherhost"), otherHost},
                  {QStringLiteral("allowed"), QStringLiteral("sip:carol@127.0.0.1:15081")},
                  {QStringLiteral("second"), QStringLiteral("sip:dave@127.0.0.1:15081")}});
    // 603, 603, 202, 603: the allowed one is followed, the second is refused.
    EXPECT_TRUE(finished(bob)) << bob.output().toStdString();
    ASSERT_TRUE(processUntil([&] { return invitesIn(carol.messages()) > 0; }))
        << carol.messages().toStdString();
    processFor(300);
    EXPECT_EQ(invitesIn(carol.messages()), 1) << carol.messages().toStdString();
    EXPECT_TRUE(carol.messages().contains(QStringLiteral("INVITE sip:carol@127.0.0.1:15081")));
    EXPECT_TRUE(carol.messages().contains(QStringLiteral("Referred-By: <sip:bob@127.0.0.1")));

    // The call's tab names every target refused, and why.
    const QStringList history = allHistory();
    const QString notAllowed =
        translate(QStringLiteral("Call transfer refused, the target is not allowed"));
    for (const QString& refused : {far, otherHost})
        EXPECT_EQ(history.filter(notAllowed + QStringLiteral(": <") + refused + u'>').size(), 1)
            << history.join(u'\n').toStdString();
    EXPECT_EQ(history
                  .filter(translate(QStringLiteral(
                              "Call transfer refused, another transfer is under way")) +
                          QStringLiteral(": <sip:dave@127.0.0.1:15081>"))
                  .size(),
              1)
        << history.join(u'\n').toStdString();
    hangupAllCalls();
    EXPECT_TRUE(finished(carol)) << carol.output().toStdString();
}

TEST_F(CallTest, ARedirectionIsFollowedOnceAndOnlyToThePeersHost) {
    ASSERT_TRUE(onlyLoopback()) << "the test must run in a network of its own";
    settingsStore().enableLog = true;
    ASSERT_TRUE(startEngine());
    {
        // Moved far away: not followed, and the call ends.
        SippPeer moved(QStringLiteral("callee_redirect.xml"), 15080, {},
                       {{QStringLiteral("target"), QStringLiteral("sip:300@192.0.2.10:5099")}});
        ASSERT_TRUE(placeCall(QStringLiteral("200@127.0.0.1:15080")));
        EXPECT_TRUE(finished(moved)) << moved.output().toStdString();
        ASSERT_TRUE(processUntil([] { return callCount() == 0; }));
    }
    // Moved on the same host, then moved again: the second is not followed.
    SippPeer first(QStringLiteral("callee_redirect.xml"), 15080, {},
                   {{QStringLiteral("target"), QStringLiteral("sip:300@127.0.0.1:15081")}});
    SippPeer second(QStringLiteral("callee_redirect.xml"), 15081, {},
                    {{QStringLiteral("target"), QStringLiteral("sip:400@127.0.0.1:15082")}});
    SippPeer third(QStringLiteral("callee.xml"), 15082, {}, {{QStringLiteral("middle"), {}}});
    ASSERT_TRUE(placeCall(QStringLiteral("200@127.0.0.1:15080")));
    EXPECT_TRUE(finished(first)) << first.output().toStdString();
    EXPECT_TRUE(finished(second)) << second.output().toStdString();
    ASSERT_TRUE(processUntil([] { return callCount() == 0; }));
    processFor(300);
    EXPECT_EQ(invitesIn(third.messages()), 0) << third.messages().toStdString();
    stopEngine();
    QFile stackLog(settingsStore().logFilePath);
    ASSERT_TRUE(stackLog.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(stackLog.readAll());
    EXPECT_TRUE(lines.contains(QRegularExpression(
        QStringLiteral("sip:300@192.0.2.10:5099>? not followed: not an allowed target"))));
    EXPECT_TRUE(lines.contains(QRegularExpression(
        QStringLiteral("sip:400@127.0.0.1:15082>? not followed: it was redirected once"))));
}
