// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/CrashReports.h"

#include "app/CrashReportText.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tallux {

namespace {

// Both probes wait here until installCrashReports copies them into g_setup; setting them later
// does not reach a handler already installed.
const std::atomic<bool>* g_engineStarted = nullptr;
int (*g_stackState)() = nullptr;

// Prepared at installation; the handler only reads it.
CrashReportSetup g_setup;
// Static because g_messageArgs points at it; the text is filled in only at the fault.
char g_tracking[32];
// Both lists end with a null pointer, and their first slot gets the program's path at
// installation.
const char* g_restartArgs[2] = {nullptr, nullptr};
const char* g_messageArgs[4] = {nullptr, kCrashMessageCommand, g_tracking, nullptr};

// Inside the signal handler: nothing here may allocate or lock.
void reportCrash(const CrashFacts& facts) {
    const int fd = open(g_setup.reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    // Without a report file the program still restarts or shows the message.
    if (fd >= 0) {
        writeCrashReport(fd, g_setup, facts);
        close(fd);
    }
    if (restartsAfterCrash(g_setup, facts)) {
        startAfterCrash(g_restartArgs, true);
        return;
    }
    // One byte is held back for the terminating zero written below, which the argument list needs.
    FixedText tracking(g_tracking, sizeof g_tracking - 1);
    appendTrackingInfo(tracking, g_setup, facts);
    g_tracking[tracking.size()] = '\0';
    startAfterCrash(g_messageArgs, false);
}

} // namespace

void setCrashEngineProbe(const std::atomic<bool>* engineStarted, int (*stackState)()) {
    g_engineStarted = engineStarted;
    g_stackState = stackState;
}

bool installCrashReports(const SettingsStore& store) {
    // This assignment replaces the whole setup, so the probes and the path pointer have to be set
    // after it.
    g_setup = prepareCrashReport(store);
    g_setup.engineStarted = g_engineStarted;
    g_setup.stackState = g_stackState;
    // The pointers lead into g_setup.exePath, which must not change from here on. The handler is
    // installed last, when all it reads is in place.
    g_restartArgs[0] = g_messageArgs[0] = g_setup.exePath.c_str();
    return installCrashHandler(reportCrash);
}

QString crashReportPath(const SettingsStore& store) {
    return store.localDataDir + QStringLiteral("crash-dump_") +
           QString::fromLatin1(kFileVersion.data(), qsizetype(kFileVersion.size())) +
           QStringLiteral(".txt");
}

std::optional<QString> crashMessageFor(const QString& commandTail) {
    // The space belongs to the match, so the command without anything after it gives nullopt.
    const QString command = QString::fromLatin1(kCrashMessageCommand) + u' ';
    if (!commandTail.startsWith(command))
        return std::nullopt;
    QString tracking = commandTail.mid(command.size()).trimmed();
    // Only what the handler writes: digits and a letter.
    static constexpr qsizetype kMaxTracking = 16;
    // Tracking info that does not fit is dropped, but the message is still shown.
    if (tracking.size() > kMaxTracking ||
        !std::all_of(tracking.cbegin(), tracking.cend(),
                     [](QChar c) { return c.isDigit() || (c >= u'A' && c <= u'Z'); }))
        tracking.clear();
    loadEmbeddedLanguagePack();
    QString text = translate(QStringLiteral(
        "A crash happened. Make sure your system is working properly and that you have enough "
        "free memory and hard disk space. Check your sound device driver, antivirus software. "
        "Try disabling additional softphone features. Tracking info: %s%s"));
    // The two placeholders: the fault's time, then the letter after it.
    const QString parts[2] = {tracking.chopped(tracking.isEmpty() ? 0 : 1), tracking.right(1)};
    // For "20240102030405N" the first placeholder becomes the 14 digits and the second the N;
    // empty tracking info removes both. Each search starts behind the text just inserted, and a
    // translation with fewer placeholders ends the loop early.
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, part);
        from = at + part.size();
    }
    return text;
}

} // namespace tallux
