// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/DialogInfo.h"

#include <pugixml.hpp>

#include <cstring>

namespace tallux {

namespace {

// Element names without their namespace prefix ("d:dialog" is "dialog").
const char* localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Returns the first match, or a null node. pugixml accepts calls on a null node and gives empty
// results, so lookups can be chained without checks.
pugi::xml_node child(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(localName(c), name) == 0)
            return c;
    return {};
}

QString text(const char* value) {
    return QString::fromUtf8(value).trimmed();
}

// The states before an answer. The comparison is case-sensitive and relies on parseDialogInfo()
// having lower-cased the state.
bool ringingState(const QString& state) {
    return state == u"trying" || state == u"proceeding" || state == u"early";
}

} // namespace

// Malformed XML or another root element gives nullopt, while a dialog-info without dialogs gives a
// valid, empty document. The strings are copied, so the result outlives the XML.
std::optional<DialogDocument> parseDialogInfo(QByteArrayView xml) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), size_t(xml.size()), pugi::parse_default);
    if (!parsed)
        return std::nullopt;
    pugi::xml_node root = document.document_element();
    if (!root || std::strcmp(localName(root), "dialog-info") != 0)
        return std::nullopt;
    DialogDocument result;
    // Anything but exactly "partial", a missing attribute included, counts as a full document.
    result.partial = std::strcmp(root.attribute("state").value(), "partial") == 0;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || std::strcmp(localName(node), "dialog") != 0)
            continue;
        DialogEntry entry;
        entry.id = text(node.attribute("id").value());
        entry.callId = text(node.attribute("call-id").value());
        entry.localTag = text(node.attribute("local-tag").value());
        entry.remoteTag = text(node.attribute("remote-tag").value());
        entry.direction = text(node.attribute("direction").value());
        entry.state = text(child(node, "state").child_value()).toLower();
        // When the remote element is missing, the three remote fields below simply stay empty.
        const pugi::xml_node remote = child(node, "remote");
        const pugi::xml_node identity = child(remote, "identity");
        entry.remoteIdentity = text(identity.child_value());
        entry.remoteDisplay = text(identity.attribute("display").value());
        entry.remoteTarget = text(child(remote, "target").attribute("uri").value());
        result.dialogs.push_back(std::move(entry));
    }
    return result;
}

// An entry is replaced by removing the old one and appending the new one, so a changed dialog
// moves to the end, and of two with the same id the later wins. With a early and b confirmed, a
// partial document saying a is terminated leaves only b.
void applyDialogDocument(std::vector<DialogEntry>& known, const DialogDocument& document) {
    if (!document.partial)
        known.clear();
    for (const DialogEntry& dialog : document.dialogs) {
        std::erase_if(known, [&](const DialogEntry& held) { return held.id == dialog.id; });
        if (dialog.state != u"terminated")
            known.push_back(dialog);
    }
}

// Among dialogs of equal rank the first one is shown. For a confirmed, then two incoming early
// dialogs, the lamp goes busy, then ringing for the second, and the third changes nothing.
LineSummary summarizeDialogs(const std::vector<DialogEntry>& dialogs) {
    LineSummary summary;
    for (const DialogEntry& dialog : dialogs) {
        // Terminated and unknown states stay idle and are skipped. An early dialog without a
        // direction counts as ringing.
        LineState state = LineState::Idle;
        if (dialog.state == u"confirmed")
            state = LineState::Busy;
        else if (ringingState(dialog.state))
            state = dialog.direction == u"initiator" ? LineState::Busy : LineState::Ringing;
        if (state == LineState::Idle)
            continue;
        const bool wins = summary.state == LineState::Idle ||
                          (state == LineState::Ringing && summary.state == LineState::Busy);
        if (wins) {
            summary.state = state;
            // Points into the caller's vector, so it is valid only until that vector changes, for
            // example through applyDialogDocument().
            summary.shown = &dialog;
        }
    }
    return summary;
}

QString dialogParty(const DialogEntry& dialog) {
    if (!dialog.remoteDisplay.isEmpty())
        return dialog.remoteDisplay;
    // The scheme is matched in any case: "SIP:201@host" becomes "201@host". An identity with
    // another scheme is returned whole.
    QString identity = dialog.remoteIdentity;
    for (const QString& scheme : {QStringLiteral("sip:"), QStringLiteral("sips:")})
        if (identity.startsWith(scheme, Qt::CaseInsensitive))
            return identity.mid(scheme.size());
    return identity;
}

// For call id c1, local tag L and remote tag R the result is "c1;to-tag=R;from-tag=L;early-only".
// With early-only, a call answered in the meantime is not taken over.
QString replacesForPickup(const DialogEntry& dialog) {
    if (dialog.callId.isEmpty() || dialog.localTag.isEmpty() || dialog.remoteTag.isEmpty())
        return {};
    // The caller's dialog: its local tag is the remote one reported here.
    return QStringLiteral("%1;to-tag=%2;from-tag=%3;early-only")
        .arg(dialog.callId, dialog.remoteTag, dialog.localTag);
}

} // namespace tallux
