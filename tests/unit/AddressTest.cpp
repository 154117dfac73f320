// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Address.h"
#include "QtPrinters.h"
#include "app/SettingsStore.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

class FakeEngine : public EngineAccountState {
public:
    bool running = true;
    // An id of -1 means there is no such account. 0 is a real id, so absence must not be tested as
    // zero.
    int sipId = 1;
    int localId = 0;
    bool tcp = true;
    bool tls = true;
    bool engineRunning() const override { return running; }
    int sipAccountId() const override { return sipId; }
    int localAccountId() const override { return localId; }
    bool hasTcpTransport() const override { return tcp; }
    bool hasTlsTransport() const override { return tls; }
};

// The settings store is process-wide; each test sets the accounts it needs.
class AddressTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so changes to these fields end with
    // the test. Changes made through the store reference below do not.
    FakeEngine engine;
    SettingsStore& store = settingsStore();

    void SetUp() override {
        // Only a pointer is handed over and the fixture keeps ownership, so it has to be withdrawn
        // before the fixture goes.
        setEngineAccountState(&engine);
        store.accountId = 1;
        // Replacing the whole account also drops a transport, prefix or dial plan set by an
        // earlier test. Store fields not named here keep their values, so a test that changes
        // another one must see to its reset.
        store.account = {};
        store.account.domain = QStringLiteral("example.org");
        store.localAccount = {};
    }
    // Runs before the engine member is destroyed; without it the process-wide state would keep
    // pointing at a dead object.
    void TearDown() override { setEngineAccountState(nullptr); }
};

QString s(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Without an @ the text is taken as the host, so sip:1001 has no user. The name "unknown" is
// dropped in either case, but the scheme is matched in lower case only: SIP:200@pbx keeps SIP:200
// as its user. A comma tail after the host goes to the extra part with its comma (,123#), while
// after a parameter it stays there (;user=phone,1).
TEST(ParseUri, SplitsAddressesIntoTheirParts) {
    struct Case {
        const char* text;
        ParsedUri expected; // display name, user, host, parameters, extra
    } cases[] = {
        {"John Doe <sip:1001@pbx;transport=tcp>",
         {s("John Doe"), s("1001"), s("pbx"), s(";transport=tcp"), {}}},
        {"\"Jane\" <sip:jane@example.org:5070>",
         {s("Jane"), s("jane"), s("example.org:5070"), {}, {}}},
        {"UNKNOWN <sip:200@pbx>", {{}, s("200"), s("pbx"), {}, {}}},
        {"\"unknown\" <sip:200@pbx>", {{}, s("200"), s("pbx"), {}, {}}},
        {"sip:1001", {{}, {}, s("1001"), {}, {}}},
        {"sip:200@pbx?subject=x", {{}, s("200"), s("pbx"), s("?subject=x"), {}}},
        {"sip:200@pbx,123#", {{}, s("200"), s("pbx"), {}, s(",123#")}},
        {"sip:200@pbx;user=phone,1", {{}, s("200"), s("pbx"), s(";user=phone,1"), {}}},
        {"200@pbx", {{}, s("200"), s("pbx"), {}, {}}},
        {"SIP:200@pbx", {{}, s("SIP:200"), s("pbx"), {}, {}}},
        {"", {}},
        {">", {}},
        {"<<\"a\" <sip:b@c", {{}, s("b"), s("c"), {}, {}}},
        // A quote that never closes leaves no address to trust.
        {"\"open <sip:x@y>>", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseUri(s(c.text)), c.expected) << c.text;
}

// Only the address in angle brackets decides who is calling: a display name
// may hold anything a caller likes.
TEST(ParseUri, DisplayNamesNeverChooseTheAddress) {
    // A quoted name ends at its first unescaped quote, and backslash pairs are undone. In the Bob
    // row the inner <sip:1@x> therefore stays in the name and the address is 100 at pbx. Whatever
    // follows the closing bracket is dropped, header parameters included.
    struct Case {
        const char* text;
        ParsedUri expected;
    } cases[] = {
        {"\"sip:666@evil.example\" <sip:100@pbx>",
         {s("sip:666@evil.example"), s("100"), s("pbx"), {}, {}}},
        {"\"Bob \\\"the boss\\\" <sip:1@x>\" <sip:100@pbx>",
         {s("Bob \"the boss\" <sip:1@x>"), s("100"), s("pbx"), {}, {}}},
        {"\"back\\\\slash\" <sip:100@pbx>", {s("back\\slash"), s("100"), s("pbx"), {}, {}}},
        {"\"a@b.example\" <sip:100@pbx;transport=tcp>",
         {s("a@b.example"), s("100"), s("pbx"), s(";transport=tcp"), {}}},
        {"\">>\" <sip:100@pbx>", {s(">>"), s("100"), s("pbx"), {}, {}}},
        {"\"x\" <sip:100@pbx>;tag=sip:666@evil", {s("x"), s("100"), s("pbx"), {}, {}}},
        {"Bob <sip:100@pbx> sip:666@evil", {s("Bob"), s("100"), s("pbx"), {}, {}}},
        {"  \"Ann\"<sip:100@pbx>", {s("Ann"), s("100"), s("pbx"), {}, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseUri(s(c.text)), c.expected) << c.text;
}

TEST(ParseUri, LongAndUnbalancedInputsGiveDefinedResults) {
    // The closing bracket is left out on purpose: the user must come back whole, all 5000 digits,
    // and the host must still be found.
    const QString longUser(5000, u'1');
    const ParsedUri parsed = parseUri(QStringLiteral("<sip:") + longUser + QStringLiteral("@h"));
    EXPECT_EQ(parsed.user, longUser);
    EXPECT_EQ(parsed.host, QStringLiteral("h"));
    // 4000 is even, so the quotes close in pairs and the address behind them is still read. A
    // single open quote, as in the first table, gives an empty result instead.
    const ParsedUri quotes = parseUri(QString(4000, u'"') + QStringLiteral("sip:a@b"));
    EXPECT_EQ(quotes.displayName, QString());
    EXPECT_EQ(quotes.user, QStringLiteral("a"));
}

// The quotes around the name, the separator before the parameters and the comma before the extra
// part are added by formatUri, so 123 becomes ,123 behind the closing bracket.
TEST(FormatUri, BuildsTheBracketedForm) {
    struct Case {
        ParsedUri uri;
        const char* text;
    } cases[] = {
        {{{}, s("200"), s("pbx"), {}, {}}, "<sip:200@pbx>"},
        {{s("Bob"), s("200"), s("pbx"), {}, {}}, "\"Bob\" <sip:200@pbx>"},
        // The stored parameters keep their separator, so it comes out twice.
        {{{}, s("200"), s("pbx"), s(";user=phone"), {}}, "<sip:200@pbx;;user=phone>"},
        {{{}, s("200"), s("pbx"), {}, s("123")}, "<sip:200@pbx>,123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatUri(c.uri), s(c.text));
}

// The transport parameter goes behind the host but ahead of any ?x=1 headers, and udp adds none. A
// domain override wins over the account's domain, and a target that already has a host keeps it. A
// scheme is recognised in any case and kept as typed, as in Sip:200.
TEST_F(AddressTest, BuildUriAddsDomainAndTransport) {
    struct Case {
        const char* target;
        bool local;
        const char* domainOverride;
        bool noTransport;
        const char* transport;
        int accountId;
        const char* expected;
    } cases[] = {
        {"200", false, "", false, "udp", 1, "<sip:200@example.org>"},
        {"200", false, "other.org", false, "udp", 1, "<sip:200@other.org>"},
        {"sip:200@pbx", false, "", false, "tcp", 1, "<sip:200@pbx;transport=tcp>"},
        {"<sip:200@pbx>", false, "", false, "tls", 1, "<sip:200@pbx;transport=tls>"},
        {"sip:200@pbx?x=1", false, "", false, "tcp", 1, "<sip:200@pbx;transport=tcp?x=1>"},
        {"200", false, "", true, "tcp", 1, "<sip:200@example.org>"},
        {"200", false, "", false, "udp", 0, "<sip:200>"}, // no active account
        {"Sip:200", false, "", false, "udp", 1, "<Sip:200@example.org>"},
        {"192.0.2.5", true, "", false, "tcp", 1, "<sip:192.0.2.5;transport=tcp>"},
    };
    for (const Case& c : cases) {
        store.accountId = c.accountId;
        // Both accounts get the row's transport, so the result does not hinge on which of them the
        // local flag selects.
        store.account.transport = s(c.transport);
        store.localAccount.transport = s(c.transport);
        EXPECT_EQ(buildUri(s(c.target), c.local, s(c.domainOverride), c.noTransport), s(c.expected))
            << c.target;
    }
    // The last row leaves account 1 active and the local account on tcp, so both calls below show
    // that a transport the engine lacks is not written into the address.
    engine.tcp = false;
    store.account.transport = QStringLiteral("tcp");
    EXPECT_EQ(buildUri(QStringLiteral("200")), QStringLiteral("<sip:200@example.org>"))
        << "no TCP transport, no parameter";
    store.localAccount.domain = QStringLiteral("lan");
    EXPECT_EQ(buildUri(QStringLiteral("200"), true), QStringLiteral("<sip:200@lan>"));
}

// A comma between digits splits off the tones, comma included; at either end it stays in the user.
// Punctuation is removed before the prefix is added: (030) 123-4567 becomes 0301234567, then
// 90301234567. A leading + is replaced by the prefix. Short numbers such as 123 and names get no
// prefix, and full addresses, IP addresses and localhost skip both prefix and plan. A number no
// rule matches leaves an empty user, as in sip:@example.org.
TEST_F(AddressTest, PrepareCallAppliesTheDialingRules) {
    struct Case {
        const char* typed;
        const char* prefix;
        const char* plan;
        const char* uri;
        const char* dtmf;
    } cases[] = {
        {"1001,123#", "", "", "<sip:1001@example.org>", ",123#"},
        {",123", "", "", "<sip:,123@example.org>", ""},
        {"1001,", "", "", "<sip:1001,@example.org>", ""},
        {"(030) 123-4567", "9", "", "<sip:90301234567@example.org>", ""},
        {"+4930123", "00", "", "<sip:004930123@example.org>", ""},
        {"123", "9", "", "<sip:123@example.org>", ""},
        {"1.2/3", "9", "", "<sip:123@example.org>", ""}, // three characters once cleaned
        {"alice", "9", "", "<sip:alice@example.org>", ""},
        {"0301234567", "", "<0:+49>xxxxxxx.", "<sip:+49301234567@example.org>", ""},
        {"0301234567", "", "(1xx|<0:+49>xxxxxxx.)", "<sip:+49301234567@example.org>", ""},
        {"0301234567", "", "1xx|2xx", "<sip:@example.org>", ""},
        {"<sip:0301234567@pbx>", "9", "1xx", "<sip:0301234567@pbx>", ""},
        {"192.168.1.20", "9", "1xx", "<sip:192.168.1.20>", ""},
        {"localhost:5070", "9", "", "<sip:localhost:5070>", ""},
    };
    for (const Case& c : cases) {
        // Prefix and plan are both set for each row, so neither carries over from the row before.
        store.account.dialingPrefix = s(c.prefix);
        store.account.dialPlan = s(c.plan);
        const PreparedCall call = prepareCall(s(c.typed));
        EXPECT_EQ(call.uri, s(c.uri)) << c.typed << " plan " << c.plan;
        EXPECT_EQ(call.dtmfSuffix, s(c.dtmf)) << c.typed;
    }
    // The last row left the plan empty, so only the prefix is in play: seven digits would
    // otherwise be dialed with the 9 in front.
    store.account.dialingPrefix = QStringLiteral("9");
    EXPECT_EQ(prepareCall(QStringLiteral("0301234"), true).uri,
              QStringLiteral("<sip:0301234@example.org>"))
        << "skip flag";
}

TEST_F(AddressTest, NoActiveAccountAndNoLocalDomainGivesBareUri) {
    // SetUp left the local account without a domain, so with no active account there is nothing to
    // put behind an @.
    store.accountId = 0;
    engine.sipId = -1;
    EXPECT_EQ(prepareCall(QStringLiteral("1001")).uri, QStringLiteral("<sip:1001>"));
}

TEST_F(AddressTest, ChooseAccountPicksLocalForAddressesByIp) {
    struct Case {
        int sipId;
        int localId;
        const char* target;
        // Empty means no account can place the call. 0 could not say that, being the local
        // account's id in these rows.
        std::optional<int> account;
    } cases[] = {
        {3, 0, "200", 3},
        {3, 0, "192.168.1.20", 0},
        {3, 0, "sip:200@192.168.1.20:5060", 0},
        {3, 0, "sip:200@LOCALHOST", 0},
        {3, 0, "sip:200@pbx.example.org", 3},
        {3, -1, "192.168.1.20", 3},
        {-1, 0, "200", 0},
        {-1, -1, "200", std::nullopt},
    };
    for (const Case& c : cases) {
        engine.sipId = c.sipId;
        engine.localId = c.localId;
        const auto chosen = chooseAccount(s(c.target));
        // Must be an ASSERT: the comparison below reads c.account, which would be empty if only
        // the result held a value.
        ASSERT_EQ(chosen.has_value(), c.account.has_value()) << c.target;
        if (chosen) {
            EXPECT_EQ(chosen->accountId, *c.account) << c.target;
        }
    }
    store.account.domain = QStringLiteral("192.168.1.20");
    engine.sipId = 3;
    EXPECT_EQ(chooseAccount(QStringLiteral("sip:200@192.168.1.20"))->accountId, 3)
        << "the account's own domain stays on the account";
    // The SIP account's id is still 3 here, so the empty result comes from the stopped engine
    // alone.
    engine.running = false;
    EXPECT_FALSE(chooseAccount(QStringLiteral("200")));
}

// In a rule, <a:b> replaces a with b, and <9:> deletes, so 9123 becomes 123; <11> without a colon
// keeps its digits. Rules are separated by | and a number that fits none gives an empty result.
// 030 fails the first plan because only two digits remain after the 0, too few for the run of x.
TEST(DialPlan, RulesAndTheirEdges) {
    struct Case {
        const char* plan;
        const char* number;
        const char* result;
    } cases[] = {
        {"<0:+49>xxxxxxx.", "0301234567", "+49301234567"},
        {"<0:+49>xxxxxxx.", "030", ""},
        {"<00:+>x.", "004930", "+4930"},
        {"<9:>xxx|<0:+49>x.", "9123", "123"},
        {"xxx", "123", "123"},
        {"+49x.", "+4930", "+4930"},
        {"<*:>x.", "*123", ""}, // "*" alone does not compile: skipped
        {"  ", "123", ""},
        {"[12]xx", "155", "155"},
        {"<1:a><2:b>x", "123", "ab3"},
        {"<11>x", "113", "113"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyDialPlan(s(c.plan), s(c.number)), s(c.result)) << c.plan << " " << c.number;
}

TEST(NumberChecks, PhoneNumbersAndIpAddresses) {
    struct Case {
        const char* text;
        bool phone;
        bool ipv4;
    } cases[] = {
        {"0301234567", true, false},  {"+49 (30) 1234-56/7", true, false},
        {"*21#", true, false},        {"12a", false, false},
        {"+49a", false, false},       {"", false, false},
        {"192.168.1.20", true, true}, {"0.0.0.0", true, false},
        {"01.2.3.4", true, false},    {"256.1.1.1", true, false},
        {"1.2.3", true, false},       {"1.2.3.4.5", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPhoneNumber(s(c.text)), c.phone) << c.text;
        EXPECT_EQ(isIpv4Address(s(c.text)), c.ipv4) << c.text;
    }
    EXPECT_EQ(hostWithoutPort(QStringLiteral("pbx:5060")), QStringLiteral("pbx"));
}

TEST(Identity, AssertedIdentityAndRemoteParty) {
    const QString pai = QStringLiteral("\"Reception\" <sip:100@pbx.example.org>;party=calling");
    const QString rpid = QStringLiteral("<sip:555@other.org>;screen=yes");
    EXPECT_EQ(assertedIdentity(pai, rpid),
              QStringLiteral("\"Reception\" <sip:100@pbx.example.org>"));
    // The second header is used only when the first is absent, and its parameters behind the
    // bracket are cut off.
    EXPECT_EQ(assertedIdentity(std::nullopt, rpid), QStringLiteral("<sip:555@other.org>"));
    EXPECT_EQ(assertedIdentity(QStringLiteral("tel:+4930"), rpid), QString())
        << "the first header counts even without an address";
    EXPECT_EQ(assertedIdentity(std::nullopt, std::nullopt), QString());

    // The asserted identity replaces the address and, when it carries one, the name.
    const ParsedUri party = remoteParty(QStringLiteral("\"Gateway\" <sip:trunk@gw.example.org>"),
                                        QStringLiteral("\"Reception\" <sip:100@pbx.example.org>"));
    EXPECT_EQ(party, (ParsedUri{s("Reception"), s("100"), s("pbx.example.org"), {}, {}}));
    // This asserted identity has no name, so the name from the first argument must survive.
    const ParsedUri kept =
        remoteParty(QStringLiteral("\"Gateway\" <sip:trunk@gw>"), QStringLiteral("<sip:100@pbx>"));
    EXPECT_EQ(kept.displayName, QStringLiteral("Gateway"));

    // The length counts bytes, not characters: five bytes are c, a, f and the two of é, and xyz
    // behind them must not be read.
    EXPECT_EQ(fromStackString("caf\xc3\xa9xyz", 5), QStringLiteral("café"));
    // A lone E9 byte is not valid UTF-8, so this passes only if the false flag selects another
    // decoding.
    EXPECT_EQ(fromStackString("caf\xe9", 4, false), QStringLiteral("café"));
    // A null pointer gives an empty string even with a length of 3.
    EXPECT_EQ(fromStackString(nullptr, 3), QString());
}
