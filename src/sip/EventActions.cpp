// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EventActions.h"

#include "app/HttpRequest.h"
#include "app/Translate.h"
#include "platform/RunProgram.h"
#include "sip/ActionShell.h"

namespace tallux {

// Turns call events and shortcut texts into started programs and web requests. The call events
// pick a command from the settings, strip leading dashes from the peer's values and mostly go
// through runCallCommand, which waits for the program; a new incoming call and the batch shortcut
// use runCommand without waiting. The URL shortcuts expand their text and then send a request or
// open the browser.
bool runCommand(const QString& command, const QString& parameter, bool noWait) {
    std::optional<QStringList> pieces = splitCommandLine(command.trimmed());
    if (!pieces || pieces->isEmpty() || pieces->first().isEmpty()) {
        showActionMessage(translate(QStringLiteral("Wrong command: ")) + command);
        return false;
    }
    // Appended after the split, so spaces or quotes in the parameter stay inside one argument.
    if (const QString argument = parameter.trimmed(); !argument.isEmpty())
        pieces->append(argument);
    return runProgram(*pieces, noWait);
}

// "--x-1" becomes "x-1"; a value of dashes only becomes empty, and runCommand then adds no
// argument for it.
QString withoutLeadingDashes(const QString& peerValue) {
    qsizetype dashes = 0;
    while (dashes < peerValue.size() && peerValue[dashes] == u'-')
        ++dashes;
    return peerValue.mid(dashes);
}

namespace {

// A peer's user part is its to choose: it must never become an option.
void runCallCommand(const QString& command, const QString& remoteUser) {
    if (!command.isEmpty())
        runCommand(command, withoutLeadingDashes(remoteUser), false);
}

ParsedUri partyWithoutLeadingDashes(ParsedUri remote) {
    remote.user = withoutLeadingDashes(remote.user);
    remote.host = withoutLeadingDashes(remote.host);
    remote.displayName = withoutLeadingDashes(remote.displayName);
    return remote;
}

} // namespace

void runIncomingCallCommand(const QString& callerUser, const QString& command) {
    // On the stack thread: waiting for the program here would stall every call.
    if (!command.isEmpty())
        runCommand(command, withoutLeadingDashes(callerUser), true);
}

void runCallRingCommand(const QString& callerUser, const SettingsStore& store) {
    runCallCommand(store.cmdCallRing, callerUser);
}

void runOutgoingCallCommand(const ParsedUri& callee, const CallFacts& call,
                            const SettingsStore& store) {
    if (store.cmdOutgoingCall.isEmpty())
        return;
    // The placeholders go into the command's own text: their values too.
    CallFacts facts = call;
    if (!facts.assertedIdentity.isEmpty()) {
        ParsedUri identity = parseUri(facts.assertedIdentity);
        // With the user part "-a" and the host "h" the identity becomes "a@h"; one without a
        // leading dash stays as received.
        if (identity.user.startsWith(u'-'))
            facts.assertedIdentity = withoutLeadingDashes(identity.user) + u'@' + identity.host;
    }
    const ParsedUri party = partyWithoutLeadingDashes(callee);
    runCallCommand(expandCallPlaceholders(store.cmdOutgoingCall, &party, &facts, store),
                   party.user);
}

void runCallConfirmedCommands(const QString& remoteUser, bool incoming, bool offersVideo,
                              const SettingsStore& store) {
    // An incoming video call can run three programs in turn, each waited for before the next
    // starts, so this may block for up to 30 s.
    if (incoming) {
        runCallCommand(store.cmdCallAnswer, remoteUser);
        if (offersVideo)
            runCallCommand(store.cmdCallAnswerVideo, remoteUser);
    }
    runCallCommand(store.cmdCallStart, remoteUser);
}

void runCallEndedCommand(const QString& remoteUser, int lastStatus, const SettingsStore& store) {
    // Busy Here, Busy Everywhere and Decline: a declined call counts as busy, while a cancelled
    // one (487) runs cmdCallEnd.
    const bool busy = lastStatus == 486 || lastStatus == 600 || lastStatus == 603;
    runCallCommand(busy ? store.cmdCallBusy : store.cmdCallEnd, remoteUser);
}

void runBatchAction(const QString& text, const ParsedUri* currentRemote) {
    // "-" itself stands for no call.
    runCommand(text,
               currentRemote ? withoutLeadingDashes(currentRemote->user) : QStringLiteral("-"),
               true);
}

QString expandActionUrl(const QString& text, const ParsedUri* currentRemote,
                        const SettingsStore& store) {
    // The general placeholders go first, so the text they insert is itself searched for call
    // placeholders.
    return expandCallPlaceholders(expandGeneralPlaceholders(text, store), currentRemote, nullptr,
                                  store);
}

void callUrlAction(const QString& text, const ParsedUri* currentRemote,
                   const SettingsStore& store) {
    HttpRequest request;
    request.url = expandActionUrl(text, currentRemote, store);
    startHttpRequest(std::move(request));
}

void popUrlAction(const QString& text, const ParsedUri* currentRemote, const SettingsStore& store) {
    openUrl(expandActionUrl(text, currentRemote, store));
}

} // namespace tallux
