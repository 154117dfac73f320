// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Placeholders.h"

#include <QDateTime>

#include "../QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Expands templates with the two placeholder sets and compares the whole result. The general set
// knows the account alone; the call set adds the remote party and the call's facts. Both share
// some names but not their values: {server} loses its port in the general set and keeps it in the
// call set, and {domain} is the account's in one and the remote party's in the other. The stores
// below are shared constants that differ just in account id and server.
const QString kMd5OfSecret = QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");

// Fills the same account whatever the id, so that a difference between two results comes from the
// id or the server. An id of 0 means that no account is active.
SettingsStore accountStore(int accountId, const QString& server) {
    SettingsStore store;
    store.accountId = accountId;
    store.account.label = QStringLiteral("Home Office");
    store.account.server = server;
    store.account.username = QStringLiteral("a b");
    store.account.domain = QStringLiteral("example.com");
    // The MD5 constant above belongs to this password; change them together.
    store.account.password = QStringLiteral("secret");
    return store;
}

const SettingsStore kActive = accountStore(1, QStringLiteral("sip.example.com:5080"));
// Tells "no server" from "no account": the general set expands {server} to nothing here but to
// localhost without an active account. The call set gives localhost for both.
const SettingsStore kNoServer = accountStore(1, QString());
// The account's fields are still filled in; without an active account they must not show.
const SettingsStore kInactive = accountStore(0, QStringLiteral("sip.example.com:5080"));

} // namespace

// Values are percent-encoded as they are filled in, with a dot in the domain becoming %2e, while
// the server's dots stay. A repeated placeholder is replaced each time, and an unknown one is left
// as written.
TEST(Placeholders, GeneralOnesDescribeTheActiveAccount) {
    const struct {
        // Refers to the constants above, which outlive the table.
        const SettingsStore& store;
        QString text;
        QString expanded;
    } cases[] = {
        {kActive, QStringLiteral("https://crm/?u={username}&l={label}"),
         QStringLiteral("https://crm/?u=a%20b&l=Home%20Office")},
        {kActive, QStringLiteral("{server}|{domain}"),
         QStringLiteral("sip.example.com|example%2ecom")},
        {kActive, QStringLiteral("{password}|{md5_password}"),
         QStringLiteral("secret|") + kMd5OfSecret},
        {kActive, QStringLiteral("{username}{username}{unknown}"),
         QStringLiteral("a%20ba%20b{unknown}")},
        {kActive, QStringLiteral("v={version}"),
         QStringLiteral("v=") + QString::fromLatin1(kProgramVersion)},
        {kNoServer, QStringLiteral("[{server}]"), QStringLiteral("[]")},
        {kInactive,
         QStringLiteral("{server}|{label}|{domain}|{username}|{password}|{md5_password}"),
         QStringLiteral("localhost|||||")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandGeneralPlaceholders(c.text, c.store), c.expanded) << c.text.toStdString();
}

TEST(Placeholders, CallOnesDescribeTheAccountTheRemotePartyAndTheCall) {
    // The host carries a port so that the colon is seen to be encoded too: pbx%2eexample%3a5060.
    const ParsedUri bob{QStringLiteral("Bob Smith"),
                        QStringLiteral("1 2"),
                        QStringLiteral("pbx.example:5060"),
                        {},
                        {}};
    // With no display name, {callerid} falls back to the user.
    const ParsedUri nameless{
        QString(), QStringLiteral("1 2"), QStringLiteral("pbx.example"), {}, {}};
    CallFacts ended;
    ended.durationSeconds = 42;
    // Holds an @ and a space, both of which must come out encoded: a%40b%20c.
    ended.sipCallId = QStringLiteral("a@b c");
    ended.direction = QStringLiteral("incoming");
    CallFacts asserted;
    // The user part, 7771, becomes the caller id and goes before the remote party's own name; the
    // display name "Front Desk" is not used.
    asserted.assertedIdentity = QStringLiteral("\"Front Desk\" <sip:7771@pbx.example>");
    CallFacts assertedHostOnly;
    // An identity without a user gives no caller id, so the remote party's name is used again.
    assertedHostOnly.assertedIdentity = QStringLiteral("<sip:pbx.example>");
    const CallFacts running; // duration still -1

    const struct {
        const char* name;
        const SettingsStore& store;
        QString text;
        // When null, the placeholders for the remote party stay in the text instead of becoming
        // empty. {callerid} is still filled in if the call has an asserted identity with a user.
        const ParsedUri* remote;
        // Null gives a duration of 0, unlike a running call, whose -1 is passed on. The call id
        // and direction are empty in both cases.
        const CallFacts* call;
        QString expanded;
    } cases[] = {
        {"server keeps its port", kActive, QStringLiteral("{server}"), &bob, nullptr,
         QStringLiteral("sip.example.com:5080")},
        {"no server", kNoServer, QStringLiteral("{server}"), &bob, nullptr,
         QStringLiteral("localhost")},
        {"no account", kInactive, QStringLiteral("{server}|{extension}|{password}|{md5_password}"),
         &bob, nullptr, QStringLiteral("localhost|||")},
        {"account values", kActive, QStringLiteral("{extension}|{password}|{md5_password}"), &bob,
         nullptr, QStringLiteral("a b|secret|") + kMd5OfSecret},
        {"remote party, encoded", kActive, QStringLiteral("{number}|{user}|{domain}|{name}"), &bob,
         nullptr, QStringLiteral("1%202|1%202|pbx%2eexample%3a5060|Bob%20Smith")},
        {"call values", kActive, QStringLiteral("{duration}|{callid}|{direction}"), &bob, &ended,
         QStringLiteral("42|a%40b%20c|incoming")},
        {"a running call", kActive, QStringLiteral("{duration}|{callid}|{direction}"), &bob,
         &running, QStringLiteral("-1||")},
        {"no call record", kActive, QStringLiteral("{duration}|{callid}|{direction}"), &bob,
         nullptr, QStringLiteral("0||")},
        {"caller id from the name", kActive, QStringLiteral("{callerid}"), &bob, nullptr,
         QStringLiteral("Bob%20Smith")},
        {"caller id from the user", kActive, QStringLiteral("{callerid}"), &nameless, nullptr,
         QStringLiteral("1%202")},
        {"caller id from the asserted identity", kActive, QStringLiteral("{callerid}"), &bob,
         &asserted, QStringLiteral("7771")},
        {"an identity without user", kActive, QStringLiteral("{callerid}"), &bob, &assertedHostOnly,
         QStringLiteral("Bob%20Smith")},
        {"no remote party", kActive, QStringLiteral("{user}{number}{domain}{name}{callerid}"),
         nullptr, nullptr, QStringLiteral("{user}{number}{domain}{name}{callerid}")},
        {"no remote party, asserted identity", kActive, QStringLiteral("{user}|{callerid}"),
         nullptr, &asserted, QStringLiteral("{user}|7771")},
    };
    for (const auto& c : cases) {
        // Account values are put in unencoded by this set: {extension} gives "a b", where the
        // general {username} gives a%20b.
        EXPECT_EQ(expandCallPlaceholders(c.text, c.remote, c.call, c.store), c.expanded) << c.name;
    }
}

TEST(Placeholders, TimeIsTheCurrentSecondInBothSets) {
    // The clock is read before and after both expansions, so the test holds even if the second
    // changes in between.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const qint64 general =
        expandGeneralPlaceholders(QStringLiteral("{time}"), kActive).toLongLong();
    const qint64 call =
        expandCallPlaceholders(QStringLiteral("{time}"), nullptr, nullptr, kActive).toLongLong();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // Text that is not a number converts to 0, so a {time} left unexpanded fails the lower bound.
    for (const qint64 value : {general, call}) {
        EXPECT_GE(value, before);
        EXPECT_LE(value, after);
    }
}
