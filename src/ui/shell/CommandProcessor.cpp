// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/CommandProcessor.h"

#include "app/SettingsStore.h"
#include "ui/dialpad/DialPadLevels.h"
#include "ui/shell/CommandTarget.h"
#include "ui/shell/TestSeams.h"

#include <algorithm>
#include <optional>

namespace tallux {

namespace {

// Turns one line of text into calls on the CommandTarget or the dial pad's levels.
// handleCommandLine() cleans the line and sorts it: a "corv:" word goes to runRemoteWord(), and
// what that does not know, like any other text, goes to runCommandLine(). There the scheme and the
// account option are cut off before the rest is matched as an option or dialled. Dialling passes
// through dialFromCommand(), which asks for the account's readiness before dialTarget() places the
// call.
constexpr QStringView kRemotePrefix = u"corv:";
constexpr QStringView kTransferWord = u"transfer_";
// Removed in this order, the first that matches; ignoring case.
constexpr QStringView kSchemes[] = {u"tel:", u"sip:", u"callto:", u"dialpad:", u"dial:"};
constexpr QStringView kAccountOption = u"/account:";
constexpr QStringView kPasswordOption = u"/password:";
constexpr QStringView kDtmfOption = u"/dtmf:";
constexpr QStringView kDiagnosticsOption = u"/diagnostics";
constexpr QStringView kTransferOption = u"/transfer:";
constexpr QStringView kVoicemailWord = u"voicemail";
constexpr QStringView kVoicemailOption = u"/voicemail";

enum class LevelAction { Mute, Unmute, Click, Up, Down };

struct LevelWord {
    QStringView word;
    AudioDirection direction;
    LevelAction action;
};

// Words are compared whole, so "micmute" does not catch "micmuteclick" and the order of the rows
// is free.
constexpr LevelWord kLevelWords[] = {
    {u"micmute", AudioDirection::Microphone, LevelAction::Mute},
    {u"micunmute", AudioDirection::Microphone, LevelAction::Unmute},
    {u"speakmute", AudioDirection::Speaker, LevelAction::Mute},
    {u"speakunmute", AudioDirection::Speaker, LevelAction::Unmute},
    {u"micmuteclick", AudioDirection::Microphone, LevelAction::Click},
    {u"speakmuteclick", AudioDirection::Speaker, LevelAction::Click},
    {u"micup", AudioDirection::Microphone, LevelAction::Up},
    {u"micdown", AudioDirection::Microphone, LevelAction::Down},
    {u"speakup", AudioDirection::Speaker, LevelAction::Up},
    {u"speakdown", AudioDirection::Speaker, LevelAction::Down},
};

// The text after `prefix` when `text` begins with it (case-sensitive).
std::optional<QString> textAfter(const QString& text, QStringView prefix) {
    if (!text.startsWith(prefix))
        return std::nullopt;
    return text.mid(prefix.size());
}

// For "micmute" the button is first set to unmuted, then clicked, which ends muted. Repeating the
// word therefore ends in the same state, while "micmuteclick" flips it each time.
void runLevelAction(DialPadLevels& levels, const LevelWord& entry) {
    switch (entry.action) {
    case LevelAction::Mute:
    case LevelAction::Unmute:
        // As a remote click on the button: it is first shown in the opposite
        // state, so the click always lands on the state asked for.
        levels.setMuteState(entry.direction, entry.action == LevelAction::Unmute);
        levels.clickMute(entry.direction);
        break;
    case LevelAction::Click:
        levels.clickMute(entry.direction);
        break;
    case LevelAction::Up:
    case LevelAction::Down:
        levels.stepLevel(entry.direction, entry.action == LevelAction::Up);
        break;
    }
}

} // namespace

void CommandProcessor::handleCommandLine(const QString& text) {
    appendTestRecord(QStringLiteral("command: ") + text);
    throwIfTestAsks(text);
    if (!m_target)
        return;
    QString line = text.trimmed();
    if (line.startsWith(u'"') && line.endsWith(u'"'))
        line = line.mid(1, line.size() - 2); // a lone quote leaves nothing
    if (line.isEmpty())
        return;
    // Unlike the link schemes, this prefix is matched with its case.
    if (const auto word = textAfter(line, kRemotePrefix)) {
        // Unknown words are command lines of their own ("corv:200" dials).
        if (!word->isEmpty() && !runRemoteWord(*word))
            runCommandLine(*word, true);
        return;
    }
    // Must be found out before runCommandLine() cuts the scheme off, since the remaining text no
    // longer shows where it came from.
    const bool link =
        std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](QStringView scheme) {
            return line.startsWith(scheme, Qt::CaseInsensitive);
        });
    runCommandLine(line, link);
}

// Returns false only for a word it does not know, which the caller then runs as a command line.
bool CommandProcessor::runRemoteWord(const QString& word) {
    if (word == u"minimize") {
        m_target->minimizeToTray();
    } else if (word == u"answer") {
        m_target->answerRinging();
    } else if (word == u"hangupall") {
        m_target->hangupAll(false);
    } else if (word == u"hold") {
        m_target->toggleHold();
    } else if (word == kVoicemailWord) {
        dialVoicemail();
    } else if (const auto number = textAfter(word, kTransferWord)) {
        m_target->transferCall(TransferMode::Blind, *number);
    } else {
        const auto entry = std::find_if(std::begin(kLevelWords), std::end(kLevelWords),
                                        [&](const LevelWord& e) { return word == e.word; });
        if (entry == std::end(kLevelWords))
            return false;
        // Without levels the word still counts as known; returning false here would get it dialled
        // as if it were a number.
        if (m_levels)
            runLevelAction(*m_levels, *entry);
    }
    return true;
}

// The text is a copy because it is cut down step by step: scheme, slashes, account option. Each
// later step relies on the earlier cuts.
void CommandProcessor::runCommandLine(QString text, bool fromLink) {
    // Needed for "corv:" lines too, whose rest may begin with a scheme. Only one is removed:
    // "tel:sip:200" leaves "sip:200".
    for (QStringView scheme : kSchemes) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            text.remove(0, scheme.size());
            break;
        }
    }
    // "callto://200/" carries the number between "//" and "/".
    if (text.startsWith(u"//")) {
        text.remove(0, 2);
        if (text.endsWith(u'/'))
            text.chop(1);
    }

    // The option may stand anywhere in the text. Its number runs to the next space, or to the end
    // when there is none.
    if (const qsizetype at = text.indexOf(kAccountOption); at >= 0) {
        const qsizetype numberAt = at + kAccountOption.size();
        const qsizetype space = text.indexOf(u' ', numberAt);
        const int number =
            parseProfileInt(QStringView(text).mid(numberAt, space < 0 ? -1 : space - numberAt));
        // A number below 1 selects no account, but the option is still cut out below.
        if (number > 0) {
            if (!m_target->accountExists(number))
                return;
            // A password handed over for an account ends the command: it may
            // contain spaces, so nothing after it can be told apart from it.
            // Only a command line the user typed may store one: a link
            // clicked on a web page could lock the account out.
            if (const qsizetype passwordAt = text.indexOf(kPasswordOption); passwordAt >= 0) {
                if (fromLink)
                    return;
                m_target->storeAccountPassword(number,
                                               text.mid(passwordAt + kPasswordOption.size()));
                // Only the active account is on the stack, so a password stored for another one
                // needs no reload.
                if (number == m_target->activeAccount())
                    m_target->reloadActiveAccount();
                return;
            }
            // Switching takes the current account off the stack, so it is skipped when the right
            // one is already active.
            if (number != m_target->activeAccount())
                m_target->switchAccount(number);
        }
        // "/account:2 200" has the option at 0 and the space at 10, so 11 characters go and "200"
        // is left. "200 /account:2" has it at 4 and no space after it, so the text is cut to 3
        // characters, again "200".
        if (space >= 0)
            text.remove(at, space - at + 1);
        else
            text.truncate(std::max<qsizetype>(at - 1, 0)); // with the space before it
    }

    if (text == u"/answer") {
        m_target->answerRinging();
    } else if (text == u"/hangupall") {
        m_target->hangupAll(false);
    } else if (text == u"/hangupincoming") {
        m_target->hangupIncoming();
    } else if (text == u"/hangupcalling") {
        m_target->hangupOutgoing();
    } else if (text == kVoicemailOption) {
        dialVoicemail();
    } else if (const auto digits = textAfter(text, kDtmfOption)) {
        // An empty value ends here instead of falling through to the dialling branch.
        if (!digits->isEmpty())
            m_target->sendDtmf(*digits);
    } else if (const auto path = textAfter(text, kDiagnosticsOption);
               path && (path->isEmpty() || path->front() == u' ')) {
        // A link never writes files. A path with spaces comes quoted.
        QString file = path->trimmed();
        // A lone quote is both first and last character, so the size is checked before two
        // characters are taken off.
        if (file.size() >= 2 && file.startsWith(u'"') && file.endsWith(u'"'))
            file = file.mid(1, file.size() - 2);
        if (!fromLink && !file.isEmpty())
            m_target->saveDiagnostics(file);
    } else if (const auto password = textAfter(text, kPasswordOption)) {
        // The branch is taken for links as well, so a refused password is dropped and never
        // reaches the dialling branch as a number.
        if (!fromLink)
            m_target->setPasswordOverride(*password);
    } else if (const auto number = textAfter(text, kTransferOption)) {
        if (!number->isEmpty())
            m_target->transferCall(TransferMode::Blind, *number);
    } else {
        dialFromCommand(text);
    }
}

void CommandProcessor::dialFromCommand(const QString& text) {
    if (!m_target)
        return;
    // Comes before the readiness check, so the window is brought forward even when nothing can be
    // dialled.
    m_target->selectPhoneTabAndRaise();
    switch (m_target->dialReadiness()) {
    case DialReadiness::Now:
        dialTarget(text);
        break;
    case DialReadiness::Later:
        // Kept undecoded, as dialTarget() does the splitting and decoding when the target is
        // finally dialled.
        m_target->setPendingDial(text);
        break;
    case DialReadiness::Never:
        break;
    }
}

void CommandProcessor::dialVoicemail() {
    // Without a voicemail number there is nothing to call; the word is no number.
    const QString number = m_target->voicemailNumber();
    if (!number.isEmpty())
        dialFromCommand(number);
}

void CommandProcessor::dialTarget(const QString& text) {
    if (!m_target)
        return;
    const qsizetype space = text.indexOf(u' ');
    // A trailing space is harmless: "200 " dials "200", but "200 300" is dropped whole.
    if (space >= 0 && !QStringView(text).mid(space + 1).trimmed().isEmpty())
        return;
    QString target = space < 0 ? text : text.left(space);
    // Decoded only after the split, so an encoded space does not count as the start of a second
    // word: "12%2034" becomes "12 34".
    target.replace(QStringLiteral("%20"), QStringLiteral(" "));
    target.replace(QStringLiteral("%2B"), QStringLiteral("+"));
    target = target.trimmed();
    if (target.isEmpty())
        return;
    // Entered before the call is placed, so the history does not depend on how the call turns out.
    m_target->addToHistory(target);
    m_target->placeCall(target, false);
}

} // namespace tallux
