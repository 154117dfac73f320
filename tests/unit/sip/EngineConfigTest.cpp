// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EngineConfig.h"
#include "app/SettingsStore.h"
#include "sip/Network.h"

#include "../QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

// The functions under test derive engine settings from what the user entered: server lists, the
// media format, the codec list and its order, the user agent, and the local address nearest to a
// given one. They take their input as arguments, so no engine has to run. Common to many rows is
// the fallback: input that cannot be used leads to a working default, or comes back unchanged in
// the case of addresses. In server lists, empty pieces between separators are dropped.
TEST(EngineConfig, ServerListsAreSplitTrimmedAndCut) {
    EXPECT_EQ(splitServerList(QStringLiteral("a.example; b.example,,c.example"), 8),
              QStringList({QStringLiteral("a.example"), QStringLiteral("b.example"),
                           QStringLiteral("c.example")}));
    // The second argument is the maximum: of five entries the first four are kept, so "4" is the
    // last.
    EXPECT_EQ(splitServerList(QStringLiteral("1;2;3;4;5"), 4).size(), 4);
    EXPECT_EQ(splitServerList(QStringLiteral("1;2;3;4;5"), 4).last(), QStringLiteral("4"));
    EXPECT_TRUE(splitServerList(QStringLiteral(" ; , "), 8).isEmpty());
}

// The format is not always a copy of the codec id: opus/48000/2 runs at 24000 with one channel.
// L16/44100/2 keeps its two channels only while ec is off. An id without a channel part counts as
// mono, and a list without a usable rate gives 8000 and one channel.
TEST(EngineConfig, ClockRateAndChannelsFollowTheCodecList) {
    struct Case {
        const char* codecs;
        bool ec;
        unsigned rate;
        unsigned channels;
    } cases[] = {
        {"PCMA/8000/1 PCMU/8000/1", true, 8000, 1},
        {"opus/48000/2 PCMA/8000/1", false, 24000, 1},
        {"L16/44100/2", false, 44100, 2},
        {"L16/44100/2", true, 44100, 1},
        {"G722/16000", false, 16000, 1},
        {"weird", false, 8000, 1},
        {"", true, 8000, 1},
    };
    for (const Case& c : cases) {
        const MediaFormat format = mediaFormatFor(QString::fromUtf8(c.codecs), c.ec);
        EXPECT_EQ(format.clockRate, c.rate) << c.codecs;
        EXPECT_EQ(format.channelCount, c.channels) << c.codecs;
    }
}

TEST(EngineConfig, CodecListFallsBackToTheDefaultWhenItNamesNoCodecOfTheStack) {
    // Stands in for the codecs the stack reports, so the result does not depend on which ones are
    // built in.
    const QStringList stack = {QStringLiteral("opus/48000/2"), QStringLiteral("G722/16000/1"),
                               QStringLiteral("PCMA/8000/1"), QStringLiteral("PCMU/8000/1")};
    // One entry known to the stack is enough to keep the whole list as written; it is not filtered
    // or reordered. Only when none is known does the default PCMA and PCMU list replace it.
    struct Case {
        const char* list;
        const char* effective;
    } cases[] = {
        {"opus/48000/2 PCMA/8000/1", "opus/48000/2 PCMA/8000/1"},
        {"g722/16000/1", "g722/16000/1"},                     // the stack ignores case
        {"AMR/8000/1 PCMU/8000/1", "AMR/8000/1 PCMU/8000/1"}, // one known id is enough
        {"PCMU/8000/1 AMR/8000/1", "PCMU/8000/1 AMR/8000/1"}, // unknown ones keep their place
        {"AMR/8000/1 PCMU/8000", "PCMA/8000/1 PCMU/8000/1"},  // not an id: one "/"
        {"AMR/8000/1 iLBC/8000/1", "PCMA/8000/1 PCMU/8000/1"},
        {"PCMA PCMU", "PCMA/8000/1 PCMU/8000/1"}, // not ids: no second "/"
        {"/8000/1", "PCMA/8000/1 PCMU/8000/1"},
        {"", "PCMA/8000/1 PCMU/8000/1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(effectiveCodecList(QString::fromUtf8(c.list), stack),
                  QString::fromUtf8(c.effective))
            << c.list;
    // With nothing to compare against, even a well-formed id counts as unknown and the default
    // applies.
    EXPECT_EQ(effectiveCodecList(QStringLiteral("opus/48000/2"), {}),
              QStringLiteral("PCMA/8000/1 PCMU/8000/1"))
        << "a stack without codecs";
}

// Opus moves from fourth place to first and G722 from second place to second again, now behind
// opus. The other codecs must keep their order among themselves: PCMA, PCMU, speex.
TEST(EngineConfig, HdVoiceFirstMovesOpusThenG722BeforeTheRest) {
    EXPECT_EQ(hdVoiceFirst({QStringLiteral("PCMA/8000/1"), QStringLiteral("G722/16000/1"),
                            QStringLiteral("PCMU/8000/1"), QStringLiteral("opus/48000/2"),
                            QStringLiteral("speex/8000/1")}),
              (QStringList{QStringLiteral("opus/48000/2"), QStringLiteral("G722/16000/1"),
                           QStringLiteral("PCMA/8000/1"), QStringLiteral("PCMU/8000/1"),
                           QStringLiteral("speex/8000/1")}));
}

TEST(EngineConfig, UserAgentDefaultsToBrandAndVersion) {
    // A store of its own, so settings left in the shared one cannot affect the result.
    SettingsStore store;
    // The version is written out here, so this line has to change along with it.
    EXPECT_EQ(userAgentFor(store), QStringLiteral("TALLUX/3.22.5"));
    store.userAgent = QStringLiteral("Desk 7");
    EXPECT_EQ(userAgentFor(store), QStringLiteral("Desk 7"));
}

TEST(Network, ClosestLocalAddress) {
    const QStringList locals = {QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20"),
                                QStringLiteral("192.168.1.60"), QStringLiteral("172.20.0.9"),
                                QStringLiteral("203.0.113.7")};
    struct Case {
        const char* address;
        QStringList locals;
        const char* expected;
    } cases[] = {
        {"192.168.1.50", locals, "192.168.1.60"},
        {"192.168.1.50", {QStringLiteral("10.0.0.5")}, "192.168.1.50"},
        {"10.9.9.9", locals, "10.0.0.5"},
        {"172.31.0.1", locals, "172.20.0.9"},
        {"172.32.0.1", locals, "172.32.0.1"},
        {"203.0.200.1", locals, "203.0.113.7"},
        {"192.168.1.20", locals, "192.168.1.20"},
        {"", locals, ""},
        {"not an address", locals, "not an address"},
    };
    // Empty text and text that is no address must also come back unchanged, so the caller can pass
    // on whatever it has.
    for (const Case& c : cases)
        EXPECT_EQ(closestAddress(QString::fromUtf8(c.address), c.locals),
                  QString::fromUtf8(c.expected))
            << c.address;
    // Equal distance: the first in enumeration order wins.
    EXPECT_EQ(closestAddress(QStringLiteral("192.168.1.40"),
                             {QStringLiteral("192.168.1.30"), QStringLiteral("192.168.1.50")}),
              QStringLiteral("192.168.1.30"));
}
