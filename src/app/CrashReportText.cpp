// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/CrashReportText.h"

#include "app/CrashReports.h"
#include "app/SettingsStore.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace tallux {

namespace {

constexpr char kEol[] = "\r\n";

// The conversion allocates, so it happens at preparation; at the fault only c_str() of the result
// is needed.
std::string bytesOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Ends the line, writes it and leaves the buffer empty, so the caller can start the next line in
// the same FixedText at once.
void writeLine(int fd, FixedText& line) {
    line.append(kEol);
    writeAll(fd, line.data(), line.size());
    line.clear();
}

// The stack's log as it is on disk: every line is written through at once.
void appendLog(int fd, const char* path) {
    // A log that cannot be opened ends the report without the blank line below.
    const int log = open(path, O_RDONLY | O_CLOEXEC);
    if (log < 0)
        return;
    // The report's last line already ended with CR LF, so this one gives an empty line before the
    // log. The 2 leaves out the terminating zero of kEol.
    writeAll(fd, kEol, 2);
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(log, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the log and a negative count a real read error, as EINTR was retried
        // above; a failed write also ends the copy.
        if (got <= 0 || !writeAll(fd, buffer, std::size_t(got)))
            break;
    }
    close(log);
}

} // namespace

CrashReportSetup prepareCrashReport(const SettingsStore& store) {
    CrashReportSetup setup;
    setup.reportPath = bytesOf(crashReportPath(store));
    setup.exePath = bytesOf(store.exePath);
    setup.logPath = bytesOf(store.logFilePath);
    // Only the address is kept, so the store must outlive the setup.
    setup.logEnabled = &store.enableLog;
    // The system line names the kernel the program ran on; the line before
    // keeps its place in the format and says that no compatibility layer ran.
    setup.fixedLines = std::string("Wine version: n/a") + kEol +
                       "Linux version: " + systemVersionText() + kEol + "Name: " + kBrandName +
                       kEol + "Version: " + std::string(kFileVersion) + kEol;
    setup.startTime = store.startTime;
    // Two years of daylight-saving changes ahead.
    setup.zone.prepare(std::time(nullptr), 2 * 366);
    return setup;
}

void writeCrashReport(int fd, const CrashReportSetup& setup, const CrashFacts& facts) {
    char buffer[1024];
    FixedText line(buffer, sizeof buffer);
    const CivilTime t = setup.zone.localTime(facts.time);
    // Padding keeps the columns fixed: month 3 comes out as 03. The raw seconds in brackets do not
    // depend on the zone table.
    line.append("Time: ").appendPadded(unsigned(t.year), 4).append("-");
    line.appendPadded(unsigned(t.month), 2).append("-").appendPadded(unsigned(t.day), 2);
    line.append(" ").appendPadded(unsigned(t.hour), 2).append(":");
    line.appendPadded(unsigned(t.minute), 2).append(":").appendPadded(unsigned(t.second), 2);
    line.append(" (").appendDecimal(facts.time).append(")");
    writeLine(fd, line);
    line.append("ExceptionCode: ").appendHex(unsigned(facts.signal));
    writeLine(fd, line);
    // The signal's parameters: its code and the faulting address.
    line.append("ExceptionInformation(0): ").appendHex(std::uint64_t(long(facts.code)));
    writeLine(fd, line);
    line.append("ExceptionInformation(1): ").appendHex(facts.address);
    writeLine(fd, line);
    for (int i = 0; i < facts.frameCount; ++i) {
        line.append("Frame(").appendDecimal(i).append("): ");
        appendFrame(line, facts.frames[i]);
        writeLine(fd, line);
    }
    // These lines carry their own CR LF, so they bypass writeLine.
    writeAll(fd, setup.fixedLines.data(), setup.fixedLines.size());
    // Without a probe the state is reported as 0.
    line.append("State: ").appendDecimal(setup.stackState ? setup.stackState() : 0);
    writeLine(fd, line);
    line.append("Video: no");
    writeLine(fd, line);
    const bool logEnabled = setup.logEnabled && *setup.logEnabled;
    line.append("Log enabled: ").appendDecimal(logEnabled ? 1 : 0);
    writeLine(fd, line);
    if (logEnabled && !setup.logPath.empty())
        appendLog(fd, setup.logPath.c_str());
}

// With a start at 1000, a fault at 1010 gives false and one at 1011 gives true. An engine that
// never started, or a missing probe, also gives false, whatever the time.
bool restartsAfterCrash(const CrashReportSetup& setup, const CrashFacts& facts) {
    return setup.engineStarted && setup.engineStarted->load() &&
           std::int64_t(facts.time) - setup.startTime >= kRestartAfterSeconds;
}

// Gives 15 characters for a four-digit year: 14 digits and the letter. crashMessageFor accepts at
// most 16 and splits off the last one, so the two must change together.
void appendTrackingInfo(FixedText& text, const CrashReportSetup& setup, const CrashFacts& facts) {
    const CivilTime t = setup.zone.localTime(facts.time);
    text.appendPadded(unsigned(t.year), 4).appendPadded(unsigned(t.month), 2);
    text.appendPadded(unsigned(t.day), 2).appendPadded(unsigned(t.hour), 2);
    text.appendPadded(unsigned(t.minute), 2).appendPadded(unsigned(t.second), 2).append("N");
}

} // namespace tallux
