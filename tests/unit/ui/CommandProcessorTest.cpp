// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/CommandProcessor.h"
#include "app/SettingsStore.h"
#include "ui/dialpad/DialPadLevels.h"
#include "ui/shell/CommandTarget.h"

#include "../QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace tallux;

namespace {

// Records every operation as one short text, in order.
class RecordingTarget : public CommandTarget {
public:
    // The operations in the order they came. The tests join them with "|" and compare the whole
    // text, so an extra, missing or reordered operation fails.
    QStringList calls;
    // The accounts that exist. Any other number, such as the 9 in the cases, is unknown to the
    // processor.
    std::set<int> accounts{1, 2};
    int active = 1;
    DialReadiness readiness = DialReadiness::Now;

    void minimizeToTray() override { record(u"minimize"); }
    void answerRinging() override { record(u"answer"); }
    // The flag is part of the recorded text, so a command that starts to keep held calls shows up
    // as a difference.
    void hangupAll(bool keepHeld) override {
        record(keepHeld ? u"hangupAll(true)" : u"hangupAll(false)");
    }
    void hangupIncoming() override { record(u"hangupIncoming"); }
    void hangupOutgoing() override { record(u"hangupOutgoing"); }
    void toggleHold() override { record(u"hold"); }
    // The mode is written as its number: a transfer to 200 is recorded as "transfer(0,200)".
    void transferCall(TransferMode mode, const QString& number) override {
        record(u"transfer(%1,%2)", int(mode), number);
    }
    void sendDtmf(const QString& digits) override { record(u"dtmf(%1)", digits); }
    // The questions, this one and those for the active account, the readiness and the voicemail,
    // record nothing. The processor may ask them as often as it likes without changing the
    // expected text.
    bool accountExists(int number) const override { return accounts.count(number) != 0; }
    int activeAccount() const override { return active; }
    void switchAccount(int number) override {
        // Takes effect at once, so a question about the active account later in the same command
        // line gets the new number.
        active = number;
        record(u"switch(%1)", number);
    }
    void storeAccountPassword(int number, const QString& password) override {
        record(u"password(%1,%2)", number, password);
    }
    void reloadActiveAccount() override { record(u"reload"); }
    void setPasswordOverride(const QString& password) override {
        record(u"override(%1)", password);
    }
    void saveDiagnostics(const QString& path) override { record(u"diagnostics(%1)", path); }
    void selectPhoneTabAndRaise() override { record(u"raise"); }
    DialReadiness dialReadiness() const override { return readiness; }
    void setPendingDial(const QString& text) override { record(u"pending(%1)", text); }
    void addToHistory(const QString& number) override { record(u"history(%1)", number); }
    void placeCall(const QString& number, bool withVideo) override {
        record(withVideo ? u"videoCall(%1)" : u"call(%1)", number);
    }
    QString voicemailNumber() const override { return voicemail; }
    QString voicemail = QStringLiteral("*97");

private:
    // Fills the markers of the format from left to right. With "transfer(%1,%2)" the first
    // argument replaces %1 and the second %2; without arguments the format is recorded as it is.
    template <typename... Args> void record(QStringView format, const Args&... args) {
        QString text = format.toString();
        ((text = text.arg(args)), ...);
        calls << text;
    }
};

// One command line and what it must do. The last three members have defaults, so a row names them
// just when its outcome depends on them.
struct CommandCase {
    const char16_t* input;
    const char16_t* expected; // recorded operations joined by "|"
    // Decides whether a switch is needed: "/account:2 300" records "switch(2)" with account 1 or
    // none (0) active, and no switch when 2 is active already.
    int active = 1;
    // Now records the number in the history and calls it. Later leaves it as pending with no
    // history entry. Never raises the window and does nothing more.
    DialReadiness readiness = DialReadiness::Now;
    const char16_t* voicemail = u"*97"; // the active account's voicemail number
};

// Accounts 1 and 2 exist; 1 is active unless the case says otherwise.
const CommandCase kCommandCases[] = {
    // Links.
    {u"\"tel:+493012345\"", u"raise|history(+493012345)|call(+493012345)"},
    {u"  200  ", u"raise|history(200)|call(200)"},
    {u"callto://200/", u"raise|history(200)|call(200)"},
    {u"dialpad:200", u"raise|history(200)|call(200)"},
    {u"dial:200", u"raise|history(200)|call(200)"},
    {u"SIP:200", u"raise|history(200)|call(200)"},
    {u"sip:alice@example.com", u"raise|history(alice@example.com)|call(alice@example.com)"},
    {u"//200/", u"raise|history(200)|call(200)"},
    // The closing "/" goes only together with a leading "//".
    {u"tel:200/", u"raise|history(200/)|call(200/)"},
    {u"20%2031", u"raise|history(20 31)|call(20 31)"},
    {u"200 extra", u"raise"},
    {u"", u""},
    {u"   ", u""},
    {u"\"\"", u""},

    // Remote commands.
    {u"corv:minimize", u"minimize"},
    {u"corv:answer", u"answer"},
    {u"corv:hangupall", u"hangupAll(false)"},
    {u"corv:hold", u"hold"},
    {u"corv:transfer_200", u"transfer(0,200)"},
    {u"corv:transfer", u"raise|history(transfer)|call(transfer)"},
    {u"corv:Answer", u"raise|history(Answer)|call(Answer)"},
    {u"CORV:answer", u"raise|history(CORV:answer)|call(CORV:answer)"},
    {u"corv:", u""},
    {u"corv:/answer", u"answer"},
    {u"corv:200", u"raise|history(200)|call(200)"},
    // Recognised even when there are no levels to act on: never dialled.
    {u"corv:micmute", u""},
    {u"corv:speakup", u""},

    // Call-control options.
    {u"/answer", u"answer"},
    {u"/hangupall", u"hangupAll(false)"},
    {u"/hangupincoming", u"hangupIncoming"},
    {u"/hangupcalling", u"hangupOutgoing"},
    {u"/dtmf:12#", u"dtmf(12#)"},
    {u"/dtmf:", u""},
    {u"/transfer:300", u"transfer(0,300)"},
    {u"/transfer:", u""},
    {u"/password:abc", u"override(abc)"},

    // Account selection.
    {u"/account:2 300", u"switch(2)|raise|history(300)|call(300)"},
    {u"300 /account:2", u"switch(2)|raise|history(300)|call(300)"},
    {u"/account:2 300", u"raise|history(300)|call(300)", 2},
    {u"/account:2 300", u"switch(2)|raise|history(300)|call(300)", 0},
    {u"/account:9 300", u""},
    {u"/account:0 300", u"raise|history(300)|call(300)"},
    {u"/account:x 300", u"raise|history(300)|call(300)"},
    {u"/account:2 /answer", u"switch(2)|answer"},
    {u"/account:2", u"switch(2)|raise"},
    {u"/account:2 /password:two words", u"password(2,two words)"},
    {u"/account:2 /password:pw 300", u"password(2,pw 300)|reload", 2},
    {u"/account:9 /password:pw", u""},
    {u"/diagnostics /tmp/support bundle.zip", u"diagnostics(/tmp/support bundle.zip)"},
    {u"/diagnostics \"/tmp/with space.zip\"", u"diagnostics(/tmp/with space.zip)"},
    {u"/diagnostics ", u""},
    // A link, clicked on a web page, never writes a file.
    {u"sip:/diagnostics /home/u/.profile", u""},
    {u"tel:/diagnostics /home/u/.profile", u""},
    // A link, clicked on a web page, never sets or stores a password.
    {u"sip:/account:1/password:evil", u""},
    {u"sip:/account:2 /password:evil", u""},
    {u"tel:/password:evil", u""},
    {u"corv:/password:evil", u""},
    {u"callto:/account:2 /password:evil", u""},
    {u"dialpad:/password:evil", u""},
    {u"dial:/account:2 /password:evil", u""},

    // Whether the number can be dialled now.
    {u"200", u"raise|pending(200)", 1, DialReadiness::Later},
    {u"tel:200", u"raise|pending(200)", 1, DialReadiness::Later},
    {u"200", u"raise", 0, DialReadiness::Never},

    // The voicemail, by its word, its option and in a link.
    {u"corv:voicemail", u"raise|history(*97)|call(*97)"},
    {u"/voicemail", u"raise|history(*97)|call(*97)"},
    {u"corv:/voicemail", u"raise|history(*97)|call(*97)"},
    {u"/account:2 /voicemail", u"switch(2)|raise|history(*97)|call(*97)"},
    {u"corv:voicemail", u"raise|pending(*97)", 1, DialReadiness::Later},
    {u"/voicemail", u"", 1, DialReadiness::Now, u""},
    {u"corv:voicemail", u"", 1, DialReadiness::Now, u""},
};

// Checks the outcome of whole command lines. An unknown account stops the line, so "/account:9
// 300" does nothing, while "/account:0 300" and "/account:x 300" dial with the account already
// active. A second word after the number raises the window but dials nothing. An account without a
// voicemail number does not even raise it.
TEST(CommandProcessor, InterpretsCommandLines) {
    for (const CommandCase& c : kCommandCases) {
        const QString input = QString::fromUtf16(c.input);
        // Printed with a failure inside this loop, since the rows have no names.
        SCOPED_TRACE(input.toStdString());
        // A new target for each row, because switching changes the active account and the record
        // grows.
        RecordingTarget target;
        target.active = c.active;
        target.readiness = c.readiness;
        target.voicemail = QString::fromUtf16(c.voicemail);
        CommandProcessor processor;
        processor.setTarget(&target);
        processor.handleCommandLine(input);
        EXPECT_EQ(target.calls.join(u'|'), QString::fromUtf16(c.expected));
    }
}

// The pending target goes through this step alone once the account has
// registered, so it is checked without the command-line stages in front.
TEST(CommandProcessor, DialTargetDecodesAndRefusesASecondWord) {
    // A space written as "%20" is part of the number, a plain one separates words: "%2B4930%20123"
    // dials "+4930 123", while "200 extra" is refused. Spaces at either end are dropped in both
    // forms, and if nothing is left nothing is dialled. No "raise" is expected, as raising the
    // window belongs to the command-line stage.
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"200", u"history(200)|call(200)"},
        {u"%2B4930%20123", u"history(+4930 123)|call(+4930 123)"},
        {u"200 ", u"history(200)|call(200)"},
        {u"%20200%20", u"history(200)|call(200)"},
        {u"200 extra", u""},
        {u"%20", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        RecordingTarget target;
        CommandProcessor processor;
        processor.setTarget(&target);
        // The target keeps its default readiness, Now, so an accepted number is called and not put
        // back as pending.
        processor.dialTarget(text);
        EXPECT_EQ(target.calls.join(u'|'), QString::fromUtf16(c.expected));
    }
}

// The levels and mutes are the state after the last command of the row, not after each one.
struct LevelCase {
    const char16_t* commands; // command lines separated by "|"
    int initialLevel;         // of both directions
    bool micMuted;
    bool speakerMuted;
    int micLevel;
    int speakerLevel;
};

// One step is 5 and the result stays within 0 and 100: from 98 up twice gives 100, and from 3 down
// gives 0. The plain mute words set a state, so saying them twice changes nothing more; the
// "click" words toggle, so two of them end unmuted.
const LevelCase kLevelCases[] = {
    {u"corv:micmute|corv:micmute", 50, true, false, 50, 50},
    {u"corv:micmuteclick", 50, true, false, 50, 50},
    {u"corv:micmuteclick|corv:micmuteclick", 50, false, false, 50, 50},
    {u"corv:micunmute", 50, false, false, 50, 50},
    {u"corv:micmute|corv:micunmute", 50, false, false, 50, 50},
    {u"corv:speakmute|corv:speakmute", 50, false, true, 50, 50},
    {u"corv:speakmuteclick", 50, false, true, 50, 50},
    {u"corv:speakmute|corv:speakunmute", 50, false, false, 50, 50},
    {u"corv:micup", 50, false, false, 55, 50},
    {u"corv:micdown", 50, false, false, 45, 50},
    {u"corv:speakup", 50, false, false, 50, 55},
    {u"corv:speakdown", 50, false, false, 50, 45},
    {u"corv:micup|corv:micup", 98, false, false, 100, 98},
    {u"corv:speakdown", 3, false, false, 3, 0},
    // Changing the level of a muted direction unmutes it.
    {u"corv:speakmute|corv:speakup", 50, false, false, 50, 55},
};

TEST(CommandProcessor, MicrophoneAndSpeakerWordsActOnTheLevels) {
    for (const LevelCase& c : kLevelCases) {
        const QString commands = QString::fromUtf16(c.commands);
        SCOPED_TRACE(commands.toStdString());
        // A store of the row's own, so neither the program's shared settings nor the row before
        // affect the levels.
        SettingsStore settings;
        settings.volumeInput = settings.volumeOutput = c.initialLevel;
        DialPadLevels levels(settings);
        RecordingTarget target;
        CommandProcessor processor;
        processor.setTarget(&target);
        // Without levels these words are still recognised but do nothing, as the rows for micmute
        // and speakup in the table of command lines expect.
        processor.setLevels(&levels);
        // The commands of a row run through the same processor and levels, so a later one meets
        // the mute left by an earlier one.
        for (const QString& command : commands.split(u'|'))
            processor.handleCommandLine(command);
        EXPECT_EQ(levels.muted(AudioDirection::Microphone), c.micMuted);
        EXPECT_EQ(levels.muted(AudioDirection::Speaker), c.speakerMuted);
        EXPECT_EQ(levels.level(AudioDirection::Microphone), c.micLevel);
        EXPECT_EQ(levels.level(AudioDirection::Speaker), c.speakerLevel);
        // The words must act on the levels alone. A word that was not recognised would be taken as
        // a number and leave a "raise" and a call here.
        EXPECT_TRUE(target.calls.isEmpty()) << target.calls.join(u'|').toStdString();
    }
}

// The integration tests read this record to see that a command line arrived;
// it is written even when nothing can act on the command yet.
TEST(CommandProcessor, RecordsEveryCommandLineForTheTests) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("commands.log"));
    // The variable is set before either processor exists and names a file in the temporary folder,
    // which is removed when the test ends.
    qputenv("TALLUX_TEST_COMMAND_LOG", path.toLocal8Bit());
    // Has no target, so its command can have no effect beyond the record.
    CommandProcessor detached;
    detached.handleCommandLine(QStringLiteral("corv:answer"));
    RecordingTarget target;
    CommandProcessor attached;
    attached.setTarget(&target);
    // Account 9 does not exist, so this line is refused, and it must be recorded all the same.
    attached.handleCommandLine(QStringLiteral("/account:9 300"));
    // Cleared before the first check on the file. A failed ASSERT leaves the function, and the
    // variable would otherwise stay set for the tests that follow in this process.
    qunsetenv("TALLUX_TEST_COMMAND_LOG");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared: one line per command, in order, as it was given. The second
    // processor must add to the file and not start it anew.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("command: corv:answer\ncommand: /account:9 300\n"));
}

} // namespace
