// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Accounts.h"
#include "app/ProfileFile.h"
#include "app/SettingsStore.h"
#include "sip/EngineState.h"

#include "../QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// These tests check how buildAccountConfig turns an account record into a pjsua account
// configuration, and how deleteSipAccount renumbers the accounts that are stored. The fixture
// works on two process-wide objects, the settings store and the engine state. It resets both
// before a test and points the store at an ini file in a temporary folder. A test then sets the
// engine's transport ids or password override, builds a configuration from a sample record and
// reads its fields. The str helper passes the length along because a pj_str_t need not end in a
// zero byte.
QString str(const pj_str_t& s) {
    return QString::fromUtf8(s.ptr, int(s.slen));
}

class AccountsTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so each one gets its own folder and
    // starts without an ini file.
    QTemporaryDir folder;
    // A reference, not a copy: deleteSipAccount takes only a number and works on this shared
    // store, so its effect shows up here.
    SettingsStore& store = settingsStore();

    void SetUp() override {
        // The fresh store must be assigned before the path is set, as the assignment would
        // overwrite the path.
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        engineState() = EngineState();
    }
    // Transport ids and the password override would otherwise stay set for later tests in the same
    // process.
    void TearDown() override { engineState() = EngineState(); }

    static AccountRecord record(const char* domain) {
        AccountRecord a;
        a.domain = QString::fromUtf8(domain);
        a.username = QStringLiteral("alice");
        a.password = QStringLiteral("pw");
        a.hasCredentials = true;
        a.transport = QStringLiteral("udp");
        return a;
    }
};

} // namespace

TEST_F(AccountsTest, ConfigurationFromTheRecord) {
    EngineState& state = engineState();
    // Four different ids, so the number in a configuration tells which transport was picked. 0 is
    // a valid id here; PJSUA_INVALID_ID means the account is bound to no particular transport, as
    // for "tcp" when the account is not local.
    state.udpTransportId = 0;
    state.localUdpTransportId = 1;
    state.tcpTransportId = 2;
    state.tlsTransportId = 3;
    struct Case {
        const char* transport;
        bool local;
        int transportId;
        const char* proxy;
    } cases[] = {
        {"udp", false, 0, "sip:p1.example"},
        {"udp", true, 1, "sip:p1.example"},
        {"tcp", false, PJSUA_INVALID_ID, "sip:p1.example;transport=tcp"},
        {"tcp", true, 2, "sip:p1.example;transport=tcp"},
        {"tls", true, 3, "sip:p1.example;transport=tls"},
        {"", false, PJSUA_INVALID_ID, "sip:p1.example"},
    };
    for (const Case& c : cases) {
        AccountRecord a = record("example.org");
        a.transport = QString::fromUtf8(c.transport);
        // Two blanks between the names: the empty piece must be dropped, or the count below would
        // be 3 instead of 2.
        a.proxy = QStringLiteral("p1.example  p2.example");
        // The configuration lives in the holder and a pj_str_t owns no text, so the holder has to
        // stay alive while cfg is read.
        const auto holder = buildAccountConfig(a, c.local);
        const pjsua_acc_config& cfg = holder->config;
        EXPECT_EQ(cfg.transport_id, c.transportId) << c.transport << " local " << c.local;
        // ASSERT, because the next check reads proxy[0].
        ASSERT_EQ(cfg.proxy_cnt, 2u);
        EXPECT_EQ(str(cfg.proxy[0]), QString::fromUtf8(c.proxy)) << c.transport;
        // STUN is disabled for the local account and for no other case in the table.
        EXPECT_EQ(cfg.sip_stun_use == PJSUA_STUN_USE_DISABLED, c.local);
    }
}

TEST_F(AccountsTest, CredentialsSrtpAndTimers) {
    engineState().passwordOverride = QStringLiteral("override");
    AccountRecord a = record("example.org");
    a.authID = QStringLiteral("login");
    a.registerRefresh = 600;
    a.keepAlive = 25;
    a.SRTP = QStringLiteral("dtls-sdes");
    a.disableSessionTimer = true;
    a.allowRewrite = true;
    auto holder = buildAccountConfig(a, false);
    // Refers to the first holder's configuration; after the second build below, the checks go
    // through holder again.
    const pjsua_acc_config& cfg = holder->config;
    ASSERT_EQ(cfg.cred_count, 1u);
    EXPECT_EQ(str(cfg.cred_info[0].username), QStringLiteral("login"));
    // pjsip takes the realm "*" as a match for whatever realm the server names.
    EXPECT_EQ(str(cfg.cred_info[0].realm), QStringLiteral("*"));
    EXPECT_EQ(str(cfg.cred_info[0].data), QStringLiteral("override"));
    EXPECT_EQ(cfg.reg_timeout, 600u);
    EXPECT_EQ(cfg.ka_interval, 25u);
    EXPECT_EQ(cfg.use_srtp, PJMEDIA_SRTP_MANDATORY);
    // "dtls-sdes" stands for two keying methods in that order, so DTLS must come first.
    ASSERT_EQ(cfg.srtp_opt.keying_count, 2u);
    EXPECT_EQ(cfg.srtp_opt.keying[0], PJMEDIA_SRTP_KEYING_DTLS_SRTP);
    EXPECT_EQ(cfg.use_timer, PJSUA_SIP_TIMER_INACTIVE);
    EXPECT_EQ(cfg.allow_contact_rewrite, 2);
    EXPECT_EQ(cfg.contact_rewrite_method, 5);

    // The override is for the SIP account only; the login falls back to the user name.
    a.authID.clear();
    // The override is still set at this point, yet the local account gets "pw" from its own
    // record.
    holder = buildAccountConfig(a, true);
    EXPECT_EQ(str(holder->config.cred_info[0].data), QStringLiteral("pw"));
    EXPECT_EQ(str(holder->config.cred_info[0].username), QStringLiteral("alice"));
}

// A voicemail number or the option subscribes the SIP account to its box;
// the local account registers nowhere and never does.
TEST_F(AccountsTest, MessageWaitingSubscription) {
    // The last row sets both the number and the option, so only the local flag can be what turns
    // the subscription off.
    const struct {
        const char* voicemailNumber;
        bool subscribe;
        bool local;
        bool subscribes;
    } cases[] = {
        {"", false, false, false},   {"8000", false, false, true}, {"", true, false, true},
        {"8000", true, false, true}, {"8000", true, true, false},
    };
    for (const auto& c : cases) {
        AccountRecord a = record("example.org");
        a.voicemailNumber = QString::fromLatin1(c.voicemailNumber);
        a.subscribeMWI = c.subscribe;
        EXPECT_EQ(bool(buildAccountConfig(a, c.local)->config.mwi_enabled), c.subscribes)
            << c.voicemailNumber << c.subscribe << c.local;
    }
}

TEST_F(AccountsTest, DeletingAnAccountMovesTheLaterOnesDown) {
    for (int n = 1; n <= 3; ++n) {
        AccountRecord a = record("example.org");
        // The label keeps the number an account started with, so it shows which account ended up
        // in which section.
        a.label = QStringLiteral("Account %1").arg(n);
        store.saveAccount(n, a);
    }
    // The active number and the loaded record belong together, so both are set before the deletion
    // has to move them.
    store.accountId = 3;
    store.loadAccount(3, store.account);
    deleteSipAccount(1);
    // Read from the file itself, which shows that the move was saved and not only made in memory.
    const ProfileFile file = ProfileFile::load(store.iniFilePath);
    EXPECT_EQ(file.read(u"Account1", u"label"), QStringLiteral("Account 2"));
    EXPECT_EQ(file.read(u"Account2", u"label"), QStringLiteral("Account 3"));
    EXPECT_FALSE(file.hasSection(u"Account3"));
    EXPECT_EQ(store.accountId, 2) << "the active account keeps going under its new number";
    EXPECT_EQ(store.account.label, QStringLiteral("Account 3"));
    AccountRecord moved;
    // Loading through the store shows that the password can still be read from the section it
    // moved to.
    ASSERT_TRUE(store.loadAccount(2, moved));
    EXPECT_EQ(moved.password, QStringLiteral("pw"));

    // Section 1 now holds "Account 2" and section 2 the active "Account 3". Once that is gone, the
    // remaining account becomes the active one.
    deleteSipAccount(2); // the active one
    EXPECT_EQ(store.accountId, 1);
    EXPECT_EQ(store.account.label, QStringLiteral("Account 2"));
    deleteSipAccount(1);
    // 0 means that no account is active, as none is left.
    EXPECT_EQ(store.accountId, 0);
}
