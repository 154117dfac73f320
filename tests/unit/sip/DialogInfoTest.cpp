// SPDX-License-Identifier: GPL-2.0-or-later
// Busy lamps by call state: what a dialog-info document says, what a partial
// one changes, which lamp the dialogs make, and the Replaces header a pickup
// sends.
#include "sip/DialogInfo.h"

#include "sip/Buddies.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Small XML documents are built by document and dialog, read by parseDialogInfo, merged into a
// list of known dialogs by applyDialogDocument, and summed up by summarizeDialogs or
// dialogPresence. The list carries the state between documents: a full one replaces it, a partial
// one touches only the dialogs it names. Other checks cover the fields of a parsed dialog, the
// name shown for its party and the Replaces value built from its tags.
QByteArray document(const QByteArray& dialogs, const QByteArray& state = "full") {
    return "<?xml version=\"1.0\"?>\n<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" "
           "version=\"3\" state=\"" +
           state + "\" entity=\"sip:carol@example.org\">" + dialogs + "</dialog-info>";
}

// The identifiers derive from the id, so "a" gives c-a, l-a and r-a, and a mixed-up field shows at
// once. The display name holds an escaped ampersand, which the parser must turn back into "&".
QByteArray dialog(const char* id, const char* state, const char* direction = "recipient") {
    return QByteArray("<dialog id=\"") + id + "\" call-id=\"c-" + id + "\" local-tag=\"l-" + id +
           "\" remote-tag=\"r-" + id + "\" direction=\"" + direction + "\"><state>" + state +
           "</state><remote><identity display=\"Bob &amp; Co\">sip:bob@example.org</identity>"
           "<target uri=\"sip:bob@192.0.2.7:5062\"/></remote></dialog>";
}

// Takes one document from text to lamp, starting with no known dialogs. A document that cannot be
// parsed gives Idle, the same as one without dialogs, so a test that needs to tell them apart must
// call parseDialogInfo itself.
LineState lampOf(const QByteArray& xml) {
    std::vector<DialogEntry> known;
    const std::optional<DialogDocument> parsed = parseDialogInfo(xml);
    if (!parsed)
        return LineState::Idle;
    applyDialogDocument(known, *parsed);
    return summarizeDialogs(known).state;
}

} // namespace

TEST(DialogInfo, ReadsEachDialogWithItsIdentifiersAndParty) {
    const std::optional<DialogDocument> parsed = parseDialogInfo(document(dialog("a", "early")));
    // ASSERT, as the lines below dereference the optional.
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->partial);
    ASSERT_EQ(parsed->dialogs.size(), 1u);
    const DialogEntry& d = parsed->dialogs.front();
    EXPECT_EQ(d.id, QStringLiteral("a"));
    EXPECT_EQ(d.callId, QStringLiteral("c-a"));
    EXPECT_EQ(d.localTag, QStringLiteral("l-a"));
    EXPECT_EQ(d.remoteTag, QStringLiteral("r-a"));
    EXPECT_EQ(d.direction, QStringLiteral("recipient"));
    EXPECT_EQ(d.state, QStringLiteral("early"));
    EXPECT_EQ(d.remoteIdentity, QStringLiteral("sip:bob@example.org"));
    EXPECT_EQ(d.remoteTarget, QStringLiteral("sip:bob@192.0.2.7:5062"));
    // The display name is preferred to the address when there is one.
    EXPECT_EQ(dialogParty(d), QStringLiteral("Bob & Co"));
    // In a Replaces header the to-tag is the tag of the side that receives it, here the remote
    // party, hence r-a. With early-only the call is taken over only while it is still unanswered.
    EXPECT_EQ(replacesForPickup(d), QStringLiteral("c-a;to-tag=r-a;from-tag=l-a;early-only"));
    // A copy, so that fields can be removed one after the other.
    DialogEntry anonymous = d;
    anonymous.remoteDisplay.clear();
    // Without a display name the identity is used, less its "sip:" scheme.
    EXPECT_EQ(dialogParty(anonymous), QStringLiteral("bob@example.org"));
    // The call id and the local tag are still there; one missing tag is enough for an empty
    // result.
    anonymous.remoteTag.clear();
    EXPECT_EQ(replacesForPickup(anonymous), QString()) << "no tags: the feature code instead";
}

TEST(DialogInfo, TheLampFollowsTheDialogs) {
    // An unanswered dialog rings when it is incoming but counts as busy when the watched phone is
    // the initiator. An empty direction is treated as incoming. "Confirmed" with a capital shows
    // that the state is read without regard to case, and an unknown state such as "parked" lights
    // nothing.
    const struct {
        const char* what;
        QByteArray xml;
        LineState lamp;
    } cases[] = {
        {"no dialog", document(""), LineState::Idle},
        {"terminated", document(dialog("a", "terminated")), LineState::Idle},
        {"trying, incoming", document(dialog("a", "trying")), LineState::Ringing},
        {"proceeding, incoming", document(dialog("a", "proceeding")), LineState::Ringing},
        {"early, incoming", document(dialog("a", "early")), LineState::Ringing},
        {"early, outgoing", document(dialog("a", "early", "initiator")), LineState::Busy},
        {"confirmed", document(dialog("a", "confirmed")), LineState::Busy},
        {"confirmed, outgoing", document(dialog("a", "Confirmed", "initiator")), LineState::Busy},
        {"no direction, early", document(dialog("a", "early", "")), LineState::Ringing},
        {"ringing wins over busy", document(dialog("a", "confirmed") + dialog("b", "early")),
         LineState::Ringing},
        {"busy wins over idle", document(dialog("a", "terminated") + dialog("b", "confirmed")),
         LineState::Busy},
        {"a prefixed namespace",
         "<d:dialog-info xmlns:d=\"urn:ietf:params:xml:ns:dialog-info\" state=\"full\">"
         "<d:dialog id=\"x\" direction=\"recipient\"><d:state>early</d:state></d:dialog>"
         "</d:dialog-info>",
         LineState::Ringing},
        {"another document", "<presence><tuple/></presence>", LineState::Idle},
        {"not XML", "<dialog-info><dialog", LineState::Idle},
        {"empty", "", LineState::Idle},
        {"unknown state", document(dialog("a", "parked")), LineState::Idle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lampOf(c.xml), c.lamp) << c.what;
    // lampOf hides whether parsing failed, so the refusal of another root element is checked
    // directly.
    EXPECT_FALSE(parseDialogInfo("<presence/>"));
}

TEST(DialogInfo, APartialDocumentChangesOnlyItsDialogs) {
    std::vector<DialogEntry> known;
    applyDialogDocument(known, *parseDialogInfo(document(dialog("a", "confirmed"))));
    // Dialog b joins a, which the partial document does not mention and which therefore stays. The
    // ringing b then decides the lamp over the confirmed a.
    applyDialogDocument(known, *parseDialogInfo(document(dialog("b", "early"), "partial")));
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(summarizeDialogs(known).state, LineState::Ringing);
    EXPECT_EQ(summarizeDialogs(known).shown->id, QStringLiteral("b"));
    // A terminated dialog is taken out of the list and not kept with that state, so the size drops
    // from 2 to 1.
    applyDialogDocument(known, *parseDialogInfo(document(dialog("b", "terminated"), "partial")));
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(summarizeDialogs(known).state, LineState::Busy);
    // A full document says everything there is.
    applyDialogDocument(known, *parseDialogInfo(document("")));
    EXPECT_TRUE(known.empty());
    // With no dialog to show the pointer is null, so callers must check it before use.
    EXPECT_EQ(summarizeDialogs(known).shown, nullptr);
}

TEST(DialogLamp, IconsAndTextsOfTheStates) {
    // The image numbers match those of ordinary buddies: 4 when idle as for online, 5 for ringing
    // and for busy, with the flag telling these two apart. The party's name comes along only while
    // a dialog is shown.
    const struct {
        const char* what;
        QByteArray xml;
        // When set it outweighs the known dialogs: the last row has a ringing one, yet gives image
        // 1, no ringing and no name.
        bool ended;
        BuddyPresence lamp;
    } cases[] = {
        {"idle", document(""), false, {{}, 4, false, {}}},
        {"ringing",
         document(dialog("a", "early")),
         false,
         {{}, 5, true, QStringLiteral("Bob & Co")}},
        {"busy",
         document(dialog("a", "confirmed")),
         false,
         {{}, 5, false, QStringLiteral("Bob & Co")}},
        {"refused or ended", document(dialog("a", "early")), true, {{}, 1, false, {}}},
    };
    for (const auto& c : cases) {
        std::vector<DialogEntry> known;
        applyDialogDocument(known, *parseDialogInfo(c.xml));
        // Compares the whole presence at once, including the first field, which stays empty here.
        EXPECT_EQ(dialogPresence(known, c.ended), c.lamp) << c.what;
    }
}
