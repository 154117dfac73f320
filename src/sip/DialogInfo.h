// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dialog event package (RFC 4235): the calls of a watched extension as
// its server reports them in application/dialog-info+xml, and the busy lamp
// they make. Any thread.
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace tallux {

// One dialog of the watched extension, from its side: local is the
// extension, remote the other party.
struct DialogEntry {
    QString id;
    QString callId;
    QString localTag;
    QString remoteTag;
    QString direction; // "initiator", "recipient" or empty
    QString state;     // trying, proceeding, early, confirmed, terminated
    QString remoteIdentity;
    QString remoteDisplay;
    QString remoteTarget;

    bool operator==(const DialogEntry&) const = default;
};

struct DialogDocument {
    bool partial = false; // state="partial": changes to what was known
    std::vector<DialogEntry> dialogs;
};

// The document, or nothing when it is no dialog-info document.
std::optional<DialogDocument> parseDialogInfo(QByteArrayView xml);

// What is known after a document: a full one replaces it, a partial one
// changes its dialogs by id; terminated dialogs go.
void applyDialogDocument(std::vector<DialogEntry>& known, const DialogDocument& document);

enum class LineState { Idle, Ringing, Busy };

// The lamp for the dialogs: ringing (an incoming call not yet answered)
// wins over busy (an answered call, or one the extension places), busy over
// idle. `shown` points at the dialog that decided it, or is null when idle.
struct LineSummary {
    LineState state = LineState::Idle;
    const DialogEntry* shown = nullptr;
};
LineSummary summarizeDialogs(const std::vector<DialogEntry>& dialogs);

// The party of a dialog as a lamp's tooltip names it: the display name,
// else the identity without "sip:".
QString dialogParty(const DialogEntry& dialog);

// The Replaces header (RFC 3891) that takes a ringing dialog over from the
// caller's side, or empty when the dialog lacks its identifiers.
QString replacesForPickup(const DialogEntry& dialog);

} // namespace tallux
