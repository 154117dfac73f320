// SPDX-License-Identifier: GPL-2.0-or-later
// The running program driven from outside by second starts with links,
// numbers and remote commands; sipp is the far end of the calls.
#include "support/ProgramCopy.h"
#include "support/SippPeer.h"

#include "../unit/QtPrinters.h"

using namespace tallux::testing;

namespace {

// Tests follow one pattern: write settings for a program copy, start its owner, put sipp on this
// port, pass arguments through a second start, then look for the INVITE in sipp's messages. Where
// accounts or a registrar have to be told apart, the next port up is used for the other one, so
// the port a message reaches shows which address was chosen.
constexpr int kPeerPort = 15280;

// An account that does not register, on the peer's address.
QString account(int number, int port, const QString& extra = {}) {
    // Both the section name and the label take the number from %1. The text opens a new section,
    // so keys meant for the general settings must come before it, while `extra` comes last and
    // falls inside the account.
    return QStringLiteral("[Account%1]\r\nlabel=Line %1\r\ndomain=127.0.0.1:%2\r\n"
                          "username=alice\r\ntransport=udp\r\n")
               .arg(number)
               .arg(port) +
           extra;
}

QString sectionOf(const QString& ini, const QString& name) {
    const qsizetype start = ini.indexOf(QStringLiteral("[") + name + QStringLiteral("]"));
    // A missing section gives an empty string, so a positive check on the result fails.
    if (start < 0)
        return {};
    // Searching from start + 1 skips the section's own bracket. The last section has no following
    // one, and the length -1 then takes the rest of the text.
    const qsizetype end = ini.indexOf(u'[', start + 1);
    return ini.mid(start, end < 0 ? -1 : end - start);
}

// sipp answers one call; `middle` is what it expects during the call.
std::unique_ptr<SippPeer> callee(const QString& middle = {}, int port = kPeerPort) {
    return std::make_unique<SippPeer>(QStringLiteral("callee.xml"), port, QStringList{},
                                      QMap<QString, QString>{{QStringLiteral("middle"), middle}});
}

bool sawInvite(SippPeer& peer, const QString& user, int port = kPeerPort) {
    // The whole message text is searched for up to 8 seconds, so an INVITE that arrived before
    // this call counts too.
    return waitFor(
        [&] {
            return peer.messages().contains(
                QStringLiteral("INVITE sip:%1@127.0.0.1:%2").arg(user).arg(port));
        },
        8000);
}

// The folder belongs to the fixture, so it outlives the copies that the test bodies create in it.
class CommandLine : public ::testing::Test {
protected:
    QTemporaryDir root;
};

} // namespace

// One owner serves all the cases, so the history checked at the end builds up across them: three
// cases dial 200 yet leave one entry, and "20%2031" is kept as "20 31" although 2031 is dialled.
TEST_F(CommandLine, LinksAndNumbersAreDialled) {
    struct Case {
        const char* argument;
        const char* dialled; // nullptr: nothing is dialled
    } cases[] = {
        {"\"tel:+4930123\"", "+4930123"},
        {"callto://200/", "200"},
        {"dialpad:200", "200"},
        {"dial:200", "200"},
        {"20%2031", "2031"}, // one number with a space, whose separators go
        {"corv:transfer", "transfer"},
        {"200 extra", nullptr},
        {"/dtmf:", nullptr},
    };
    Copy copy(root, QStringLiteral("a"),
              account(1, kPeerPort).prepend(QStringLiteral("accountId=1\r\n")));
    // The settings say accountId=0 first; the later line wins.
    copy.startOwner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        auto peer = callee();
        EXPECT_EQ(copy.run({QString::fromUtf8(c.argument)}).exitCode, 0);
        if (c.dialled) {
            EXPECT_TRUE(sawInvite(*peer, QString::fromUtf8(c.dialled)))
                << peer->messages().toStdString();
            copy.run({QStringLiteral("/hangupall")});
            EXPECT_TRUE(peer->succeeded()) << peer->output().toStdString();
        } else {
            // An INVITE that must not come cannot be waited for, so a fixed time passes before the
            // look.
            QThread::msleep(1500);
            EXPECT_FALSE(peer->messages().contains(QStringLiteral("INVITE")));
        }
    }
    // Each went to the top of the dial pad's history, kept in the settings.
    EXPECT_EQ(sectionOf(iniText(copy.ini), QStringLiteral("Dialed"))
                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("[Dialed]"), QStringLiteral("0=transfer"),
                           QStringLiteral("1=20 31"), QStringLiteral("2=200"),
                           QStringLiteral("3=+4930123")}));
}

TEST_F(CommandLine, RemoteTransferSendsRefer) {
    Copy copy(root, QStringLiteral("a"), QStringLiteral("accountId=1\r\n") + account(1, kPeerPort));
    copy.startOwner();
    // During the call the peer expects a REFER and accepts it with 202. The [last_...] keywords
    // copy the headers of the request just received, which ties the response to it.
    auto peer = callee(QStringLiteral(R"(  <recv request="REFER"/>
  <send>
    <![CDATA[
      SIP/2.0 202 Accepted
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Content-Length: 0

    ]]>
  </send>
)"));
    copy.run({QStringLiteral("300")});
    // The transfer needs a call to act on, so the test stops here without one.
    ASSERT_TRUE(sawInvite(*peer, QStringLiteral("300")));
    QThread::msleep(500); // the call is confirmed
    copy.run({QStringLiteral("corv:transfer_200")});
    EXPECT_TRUE(
        waitFor([&] { return peer->messages().contains(QStringLiteral("REFER sip:")); }, 8000));
    copy.run({QStringLiteral("/hangupall")});
    EXPECT_TRUE(peer->succeeded()) << peer->output().toStdString();
    EXPECT_TRUE(
        peer->messages().contains(QStringLiteral("Refer-To: <sip:200@127.0.0.1:%1").arg(kPeerPort)))
        << peer->messages().toStdString();
}

// Account 1 points at 15281 and account 2 at the peer's 15280, so an INVITE seen by the peer shows
// that account 2 placed the call. Account 9 does not exist: nothing is dialled and account 1 stays
// active.
TEST_F(CommandLine, AccountOptionSwitchesAccountsOrStoresTheirPassword) {
    struct Case {
        const char* argument;
        bool dials;
        int activeAfter;
    } cases[] = {
        {"/account:2 300", true, 2},
        {"300 /account:2", true, 2},
        {"/account:9 300", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // The selected account is stored in the settings, so a new folder per case keeps one case
        // from affecting the next.
        QTemporaryDir folder;
        Copy copy(folder, QStringLiteral("a"),
                  QStringLiteral("accountId=1\r\n") + account(1, kPeerPort + 1) +
                      account(2, kPeerPort));
        copy.startOwner();
        auto peer = callee();
        copy.run({QString::fromUtf8(c.argument)});
        if (c.dials) {
            EXPECT_TRUE(sawInvite(*peer, QStringLiteral("300")));
            copy.run({QStringLiteral("/hangupall")});
            EXPECT_TRUE(peer->succeeded()) << peer->output().toStdString();
        } else {
            QThread::msleep(1500);
            EXPECT_FALSE(peer->messages().contains(QStringLiteral("INVITE")));
        }
        copy.run({QStringLiteral("/exit")});
        // The line breaks on both sides make the whole line match, so accountId=1 is not found in
        // accountId=10.
        EXPECT_TRUE(
            iniText(copy.ini).contains(QStringLiteral("\r\naccountId=%1\r\n").arg(c.activeAfter)));
    }
}

TEST_F(CommandLine, PasswordOfASelectedAccountIsStoredProtected) {
    Copy copy(root, QStringLiteral("a"),
              QStringLiteral("accountId=1\r\n") + account(1, kPeerPort + 1) +
                  account(2, kPeerPort));
    copy.startOwner();
    auto peer = callee();
    // This is a single argument, and the password in it contains a space.
    copy.run({QStringLiteral("/account:2 /password:two words")});
    QThread::msleep(1000);
    EXPECT_FALSE(peer->messages().contains(QStringLiteral("INVITE"))) << "nothing is dialled";
    copy.run({QStringLiteral("/exit")});
    const QString section = sectionOf(iniText(copy.ini), QStringLiteral("Account2"));
    EXPECT_TRUE(section.contains(QStringLiteral("\r\npassword="))) << section.toStdString();
    EXPECT_FALSE(section.contains(QStringLiteral("two words"))) << "never in the clear";
    // Naming an account to store its password leaves the active account as it was.
    EXPECT_TRUE(iniText(copy.ini).contains(QStringLiteral("\r\naccountId=1\r\n")));
}

// The account's server is the registrar on 15281 while its domain is the peer on 15280, so
// REGISTER and INVITE arrive at different sipp processes.
TEST_F(CommandLine, NumberWaitsForTheRegistration) {
    SippPeer registrar(QStringLiteral("registrar_slow.xml"), kPeerPort + 1);
    auto peer = callee();
    Copy copy(
        root, QStringLiteral("a"),
        QStringLiteral("accountId=1\r\n") +
            account(1, kPeerPort, QStringLiteral("server=127.0.0.1:%1\r\n").arg(kPeerPort + 1)));
    copy.startOwner();
    copy.run({QStringLiteral("200")});
    // This look has to come before the registrar's result is asked for, because the number may be
    // dialled as soon as the registration ends.
    EXPECT_FALSE(peer->messages().contains(QStringLiteral("INVITE"))) << "not before it ends";
    EXPECT_TRUE(registrar.succeeded()) << registrar.output().toStdString();
    EXPECT_TRUE(sawInvite(*peer, QStringLiteral("200")));
    copy.run({QStringLiteral("/hangupall")});
    EXPECT_TRUE(peer->succeeded()) << peer->output().toStdString();
}
