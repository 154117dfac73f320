// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/ListChoices.h"

#include "app/Translate.h"

namespace tallux {

namespace {

// clang-format off
const ListChoice kDtmfMethods[] = {
    {u"Auto", u"0"}, {u"In-band", u"1"}, {u"RFC2833", u"2"}, {u"SIP-INFO", u"3"},
};
// "No" is stored as the empty text, so an empty setting selects it.
const ListChoice kAutoAnswer[] = {
    {u"No", u""}, {u"SIP Header", u"header"}, {u"All Calls", u"all"},
};
const ListChoice kForwarding[] = {
    {u"No", u""}, {u"All Calls", u"all"},
};
const ListChoice kBlfMode[] = {
    {u"Presence", u"presence"},
    {u"Call state (dialog)", u"dialog"},
};
const ListChoice kDenyIncoming[] = {
    {u"No", u""},
    {u"Different User", u"user"},
    {u"Different Domain", u"domain"},
    {u"Different User or Domain", u"userdomain"},
    {u"Different Remote Domain", u"remotedomain"},
    {u"All Calls", u"all"},
};
// The empty value belongs to "Weekly", the second entry, so an empty setting gives index 1 and not
// the first entry.
const ListChoice kUpdatesInterval[] = {
    {u"Daily", u"daily"}, {u"Weekly", u""}, {u"Monthly", u"monthly"},
    {u"Quarterly", u"quarterly"}, {u"Never", u"never"},
};
const ListChoice kActiveCalls[] = {
    {u"No", u""}, {u"Hold", u"hold"}, {u"All Calls", u"all"},
};
const ListChoice kHideCallerId[] = {
    {u"Disabled", u""}, {u"Soft", u"soft"}, {u"Hard", u"hard"},
};
// In two labels "%s" stands for the third text: the first of them reads "Optional SRTP (RTP/AVP)"
// in English.
const ListChoice kMediaEncryption[] = {
    {u"Disabled", u""},
    {u"%s SRTP (RTP/AVP)", u"optional", u"Optional"},
    {u"%s SRTP (RTP/SAVP)", u"mandatory", u"Mandatory"},
    {u"DTLS-SRTP/SRTP", u"dtls-sdes"},
    {u"DTLS-SRTP", u"dtls"},
};
// Here the empty value means both UDP and TCP and sits at index 2.
const ListChoice kTransport[] = {
    {u"UDP", u"udp"}, {u"TCP", u"tcp"}, {u"UDP+TCP", u""}, {u"TLS", u"tls"},
};
// clang-format on

} // namespace

// This and the functions below return a view of a constant array that lasts as long as the
// program, so callers may keep it.
ChoiceTable dtmfMethodChoices() {
    return kDtmfMethods;
}
ChoiceTable autoAnswerChoices() {
    return kAutoAnswer;
}
ChoiceTable forwardingChoices() {
    return kForwarding;
}
ChoiceTable blfModeChoices() {
    return kBlfMode;
}
ChoiceTable denyIncomingChoices() {
    return kDenyIncoming;
}
ChoiceTable updatesIntervalChoices() {
    return kUpdatesInterval;
}
ChoiceTable activeCallsChoices() {
    return kActiveCalls;
}
ChoiceTable hideCallerIdChoices() {
    return kHideCallerId;
}
ChoiceTable mediaEncryptionChoices() {
    return kMediaEncryption;
}
ChoiceTable transportChoices() {
    return kTransport;
}

// The comparison is exact, case included: "tls" in the transport table gives 3, "TLS" gives -1.
int choiceIndex(ChoiceTable table, const QString& value) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (value == QStringView(table[i].value))
            return int(i);
    }
    return -1;
}

// Empty is also the value of real entries such as "No", so the result does not tell a bad index
// from one of those.
QString choiceValue(ChoiceTable table, int index) {
    return index >= 0 && std::size_t(index) < table.size() ? QString::fromUtf16(table[index].value)
                                                           : QString();
}

QString choiceText(const ListChoice& choice) {
    // Translated with "%s" still in place, so that a translation can put the inner word where its
    // grammar wants it.
    QString text = translate(QString::fromUtf16(choice.label));
    if (choice.inner)
        text.replace(QStringLiteral("%s"), translate(QString::fromUtf16(choice.inner)));
    return text;
}

} // namespace tallux
