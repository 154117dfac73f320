// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The interpreter of the program's command line: remote commands ("corv:"
// words), links ("tel:", "sip:", "callto:", "dialpad:", "dial:"), call-control
// and account options, and numbers to dial. It acts only through a
// CommandTarget and the dial pad's levels. A password ("/password:") counts
// only on a command line the user typed, never in a link. Window thread only.
#include <QString>

namespace tallux {

class CommandTarget;
class DialPadLevels;

class CommandProcessor {
public:
    // Either may be null. Without a target a command line is only recorded
    // for the tests; without levels the microphone and speaker words do nothing.
    void setTarget(CommandTarget* target) { m_target = target; }
    void setLevels(DialPadLevels* levels) { m_levels = levels; }

    // The start-up command line, a second instance's hand-over and links.
    void handleCommandLine(const QString& text);
    // Brings the dial pad forward and dials the text now, later (pending
    // target) or not at all, as the active account allows. Also used by
    // shortcuts that dial.
    void dialFromCommand(const QString& text);
    // The dialling step alone: the text up to its first space, with "%20"
    // and "%2B" decoded, unless a second word follows. Used for the pending
    // target once the account has registered.
    void dialTarget(const QString& text);
    // Dials the active account's voicemail number as above, when it has one.
    void dialVoicemail();

private:
    bool runRemoteWord(const QString& word);
    // `fromLink`: the text came as a link ("sip:", "corv:"...), which never
    // stores nor sets a password.
    void runCommandLine(QString text, bool fromLink);

    CommandTarget* m_target = nullptr;
    DialPadLevels* m_levels = nullptr;
};

} // namespace tallux
