// SPDX-License-Identifier: GPL-2.0-or-later
// The program's command line, a second instance's hand-over and links
// ("corv:" words, "tel:", "sip:", "callto:" ...), interpreted against a
// target that only records what it was asked to do. The first byte sets how
// ready the account is to dial; then one command line per line.
#include "FuzzInput.h"
#include "app/SettingsStore.h"
#include "ui/dialpad/DialPadLevels.h"
#include "ui/shell/CommandProcessor.h"
#include "ui/shell/CommandTarget.h"

#include <QStringList>

using namespace tallux;

namespace {

// Stands in for the program that the command processor drives. Each action becomes one line of
// text in m_calls, and each question gets a fixed answer or the value of a member. Only m_active
// can change while the lines of an input are handled, so a later line can meet the effect of an
// earlier one.
class RecordingTarget : public CommandTarget {
public:
    void minimizeToTray() override { record(QStringLiteral("minimize")); }
    void answerRinging() override { record(QStringLiteral("answer")); }
    void hangupAll(bool keepHeld) override { record(QStringLiteral("hangup %1").arg(keepHeld)); }
    void hangupIncoming() override { record(QStringLiteral("hangup incoming")); }
    void hangupOutgoing() override { record(QStringLiteral("hangup outgoing")); }
    void toggleHold() override { record(QStringLiteral("hold")); }
    void transferCall(TransferMode mode, const QString& number) override {
        record(QStringLiteral("transfer %1 ").arg(int(mode)) + number);
    }
    void sendDtmf(const QString& digits) override { record(QStringLiteral("dtmf ") + digits); }
    // Accounts 1 to 3 exist, so an input can meet both answers: 3 is found, while 0 and 4 are not.
    bool accountExists(int number) const override { return number >= 1 && number <= 3; }
    int activeAccount() const override { return m_active; }
    // The number is taken as given, without asking accountExists(), and activeAccount() reports it
    // from then on.
    void switchAccount(int number) override {
        m_active = number;
        record(QStringLiteral("account %1").arg(number));
    }
    void storeAccountPassword(int number, const QString& password) override {
        record(QStringLiteral("password %1 ").arg(number) + password);
    }
    void reloadActiveAccount() override { record(QStringLiteral("reload")); }
    void setPasswordOverride(const QString& password) override {
        record(QStringLiteral("override ") + password);
    }
    void saveDiagnostics(const QString& path) override {
        record(QStringLiteral("diagnostics ") + path);
    }
    void selectPhoneTabAndRaise() override { record(QStringLiteral("raise")); }
    DialReadiness dialReadiness() const override { return m_readiness; }
    void setPendingDial(const QString& text) override { record(QStringLiteral("pending ") + text); }
    void addToHistory(const QString& number) override {
        record(QStringLiteral("history ") + number);
    }
    void placeCall(const QString& number, bool withVideo) override {
        // An abort is how a broken rule reaches libFuzzer, which then reports the input as a
        // crash.
        if (number.isEmpty())
            std::abort(); // the interpreter never dials nothing
        record(QStringLiteral("call %1 ").arg(withVideo) + number);
    }
    QString voicemailNumber() const override { return QStringLiteral("*97"); }

    void setReadiness(DialReadiness readiness) { m_readiness = readiness; }
    const QStringList& calls() const { return m_calls; }

private:
    void record(const QString& call) { m_calls.append(call); }
    int m_active = 1;
    DialReadiness m_readiness = DialReadiness::Now;
    QStringList m_calls;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer calls this function once per input in the same process. The comma expression sits
    // in the initialiser of a static, so the log handler is installed on the first call only.
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    // An empty input has no first byte to read, and size - 1 further down would wrap round to a
    // huge length.
    if (size == 0)
        return 0;
    // The first byte: how ready the account is to dial.
    constexpr DialReadiness kReadiness[] = {DialReadiness::Now, DialReadiness::Later,
                                            DialReadiness::Never};
    // The objects are made anew for each input, so nothing in them carries over to the next. The
    // target and the levels are declared before the processor that gets their addresses, and so
    // are destroyed after it.
    RecordingTarget target;
    // The remainder keeps the index within the table: the byte '1' is 49, and 49 % 3 = 1 picks
    // Later.
    target.setReadiness(kReadiness[data[0] % std::size(kReadiness)]);
    SettingsStore settings;
    DialPadLevels levels(settings);
    // Reports a running engine although none is started here.
    levels.engineRunning = [] {
        return true;
    };
    CommandProcessor processor;
    processor.setTarget(&target);
    processor.setLevels(&levels);
    // Each further line is one more hand-over, as a second instance sends.
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));
    // Empty parts are kept, so blank lines are handed over too, and an input of a single byte
    // still gives one empty command line.
    for (const QString& line : text.split(u'\n'))
        processor.handleCommandLine(line);
    // Whatever the lines did, both levels must end within 0 to 100, both ends included.
    for (AudioDirection direction : {AudioDirection::Speaker, AudioDirection::Microphone}) {
        const int level = levels.level(direction);
        if (level < 0 || level > 100)
            std::abort();
    }
    return 0;
}
