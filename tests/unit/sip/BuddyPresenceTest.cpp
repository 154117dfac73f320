// SPDX-License-Identifier: GPL-2.0-or-later
// What a buddy's reported state shows: the icon for status, activity and
// status text, and the activity read from the presence document.
#include "sip/Buddies.h"

#include <gtest/gtest.h>

using namespace tallux;

// Two tables run through two functions that need no engine. buddyPresenceImage turns status,
// activity and status text into an image number and a ringing flag, while presenceDocumentActivity
// finds the activity in the XML that a presence notification carries. In the first table the text
// can outrank the activity: "Ringing" with Busy gives image 5 and not 6. Texts are compared with
// regard to case, so "ringing" stays at the plain online image 4.
TEST(BuddyPresenceTest, StatusActivityAndTextGiveTheIcon) {
    struct Case {
        pjsua_buddy_status status;
        BuddyActivity activity;
        const char* text;
        int image;
        bool ringing;
    } cases[] = {
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::Other, "Online", 4, false},
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::Away, "Away", 3, false},
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::Busy, "Busy", 6, false},
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::OnThePhone, "Online", 5, false},
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::Other, "On the phone", 5, false},
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::Busy, "Ringing", 5, true},
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::Other, "Ring ring", 5, true},
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::Other, "ringing", 4, false},
        {PJSUA_BUDDY_STATUS_ONLINE, BuddyActivity::Other, "on the phone", 4, false},
        // Texts and activities count only while online.
        {PJSUA_BUDDY_STATUS_OFFLINE, BuddyActivity::Busy, "Ringing", 2, false},
        {PJSUA_BUDDY_STATUS_UNKNOWN, BuddyActivity::OnThePhone, "?", 1, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that never writes the flag fails
        // the check below.
        bool ringing = !c.ringing;
        EXPECT_EQ(buddyPresenceImage(c.status, c.activity, QString::fromUtf8(c.text), &ringing),
                  c.image)
            << c.text;
        EXPECT_EQ(ringing, c.ringing) << c.text;
    }
}

// An activity counts only as an element inside an activities element, whatever the namespace
// prefix: "rpid:", "r:" or none. The text "busy" inside rpid:other is content and not an element
// name, so it gives Other.
TEST(BuddyPresenceTest, TheDocumentsActivity) {
    struct Case {
        const char* document;
        BuddyActivity activity;
    } cases[] = {
        {R"(<presence xmlns:rpid="urn:ietf:params:xml:ns:pidf:rpid"><dm:person><rpid:activities><rpid:on-the-phone/></rpid:activities></dm:person></presence>)",
         BuddyActivity::OnThePhone},
        {R"(<presence><person><activities><busy/></activities></person></presence>)",
         BuddyActivity::Busy},
        {R"(<p><r:activities>
              <r:away />
            </r:activities></p>)",
         BuddyActivity::Away},
        {R"(<p><rpid:activities><rpid:meal/></rpid:activities></p>)", BuddyActivity::Other},
        // Words elsewhere in the document are no activity.
        {R"(<p><note>on-the-phone</note><on-the-phone/><rpid:activities/><busy/></p>)",
         BuddyActivity::Other},
        {R"(<p><rpid:activities><rpid:other>busy</rpid:other></rpid:activities></p>)",
         BuddyActivity::Other},
        {"", BuddyActivity::Other},
        {"<rpid:activities><rpid:on-the-phone", BuddyActivity::Other}, // cut short
        {"<<<>", BuddyActivity::Other},
    };
    // Empty, truncated and malformed input ends as Other as well, so the caller gets a usable
    // value for it.
    for (const Case& c : cases)
        EXPECT_EQ(presenceDocumentActivity(QByteArrayView(c.document)), c.activity) << c.document;
}
