// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/Diagnostics.h"

#include "app/DiagnosticsArchive.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "data/CallLog.h"
#include "data/CallLogEntry.h"
#include "devices/DeviceChoice.h"
#include "platform/CrashHandler.h"
#include "ui/shell/Desktop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QSysInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <pjlib.h>

#include <memory>

namespace tallux {

namespace {

// Collects seven entries in memory and hands them to writeDiagnosticsArchive, whose result and
// error text become those of the whole run. The helpers turn sources such as the settings store,
// the SIP log and the call log database into text, and saveDiagnostics calls them in turn. A log
// that is off or a call log that did not open becomes a sentence in its own entry, so it does not
// stop the bundle. Progress goes to 20 while collecting and from there up to 100 while the archive
// is written.
constexpr qint64 kLogTailBytes = 5 * 1024 * 1024;
constexpr int kCallRows = 100;
constexpr int kProgressAfterMs = 500;

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

QString versionText() {
    // One arg call with several strings fills the markers in a single pass, so a percent sign
    // inside a value is not taken for a marker.
    return QStringLiteral("%1 %2\nSIP stack: pjproject %3\nQt: %4\n")
        .arg(QString::fromLatin1(kBrandName), QString::fromLatin1(kProgramVersion),
             QString::fromLatin1(pj_get_version()), QString::fromLatin1(qVersion()));
}

QString systemText() {
    return QStringLiteral("System: %1\nKernel: %2\nDesktop: %3\nSession: %4\nWindow system: %5\n")
        .arg(QSysInfo::prettyProductName(), QString::fromStdString(systemVersionText()),
             qEnvironmentVariable("XDG_CURRENT_DESKTOP", QStringLiteral("unknown")),
             qEnvironmentVariable("XDG_SESSION_TYPE", QStringLiteral("unknown")),
             QGuiApplication::platformName());
}

QString devicesText(const SettingsStore& store) {
    QString text = QStringLiteral("Chosen: microphone \"%1\", speakers \"%2\", ringer \"%3\"\n\n")
                       .arg(store.audioInputDevice, store.audioOutputDevice, store.audioRingDevice);
    const std::vector<StackDevice> devices = stackDevices();
    // The chosen names come from the settings, so they stay in the text even when the stack lists
    // nothing.
    if (devices.empty())
        return text + QStringLiteral("The SIP stack does not run: no devices listed.\n");
    for (const StackDevice& device : devices)
        text += QStringLiteral("%1 (in %2, out %3)\n")
                    .arg(device.name)
                    .arg(device.inputs)
                    .arg(device.outputs);
    return text;
}

QByteArray logText(const SettingsStore& store) {
    // With logging off, a log file left from earlier is not read.
    if (!store.enableLog)
        return "The SIP log is off. Turn on \"Enable Log\" in the settings (enableLog=1), "
               "repeat what failed, and save the diagnostics again.\n";
    const QByteArray tail = fileTail(store.logFilePath, kLogTailBytes);
    return tail.isEmpty() ? QByteArray("The SIP log is empty.\n") : tail;
}

QByteArray crashReportText(const SettingsStore& store) {
    // QDir::Time sorts the newest first, so first() below is the latest report.
    const QFileInfoList reports =
        QDir(store.localDataDir)
            .entryInfoList({QStringLiteral("crash-dump_*.txt")}, QDir::Files, QDir::Time);
    if (reports.isEmpty())
        return "No crash report.\n";
    QFile file(reports.first().filePath());
    // Reads at most the first 1 MiB. A report that cannot be opened gives an empty entry, which
    // differs from the sentence for no report.
    return file.open(QIODevice::ReadOnly) ? file.read(1024 * 1024) : QByteArray();
}

// Quotes a field only when it holds a comma, a quote or a line feed, and doubles the quotes
// inside: a"b becomes "a""b". The replacement works on a copy because replace changes its string.
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The newest rows, oldest first, without the names people gave.
QByteArray callLogText(Desktop& desktop) {
    QString text = QStringLiteral("time,type,number,duration,info\n");
    if (!desktop.callLog)
        return utf8(text + QStringLiteral("(the call log did not open)\n"));
    try {
        // The descending order makes LIMIT keep the newest rows, and prepend below turns them
        // round. With ids 1 to 250 it reads 250 down to 151 and writes 151 to 250.
        SQLite::Statement rows(desktop.callLog->database(),
                               "SELECT time, type, number, duration, info FROM call_log "
                               "ORDER BY id DESC LIMIT ?;");
        rows.bind(1, kCallRows);
        // Rows are held here until the loop ends, so an exception halfway leaves the header and
        // the error line but no partial list.
        QStringList lines;
        while (rows.executeStep()) {
            lines.prepend(
                QStringLiteral("%1,%2,%3,%4,%5")
                    .arg(QDateTime::fromSecsSinceEpoch(rows.getColumn(0).getInt64())
                             .toUTC()
                             .toString(Qt::ISODate),
                         callTypeWord(CallType(rows.getColumn(1).getInt())),
                         csvField(QString::fromStdString(rows.getColumn(2).getString())))
                    .arg(rows.getColumn(3).getInt())
                    .arg(csvField(QString::fromStdString(rows.getColumn(4).getString()))));
        }
        text += lines.join(u'\n') + u'\n';
    } catch (const std::exception& e) {
        text += QStringLiteral("(the call log could not be read: %1)\n")
                    .arg(QString::fromUtf8(e.what()));
    }
    return utf8(text);
}

} // namespace

bool saveDiagnostics(Desktop& desktop, const QString& path, QWidget* parent, QString& error) {
    std::unique_ptr<QProgressDialog> progress;
    if (parent) {
        // The null button text leaves the dialog without a cancel button, since nothing here could
        // stop the work.
        progress = std::make_unique<QProgressDialog>(
            translate(QStringLiteral("Saving diagnostics...")), QString(), 0, 100, parent);
        progress->setWindowTitle(QString::fromLatin1(kBrandName));
        progress->setMinimumDuration(kProgressAfterMs);
        // A modal progress dialog processes pending events in setValue. That lets it paint while
        // this thread is busy, but other handlers can also run inside step.
        progress->setWindowModality(Qt::WindowModal);
        progress->setValue(0);
    }
    const auto step = [&](int value) {
        if (progress)
            progress->setValue(value);
    };
    const SettingsStore& store = settingsStore();
    QFile settings(store.iniFilePath);
    // Read from the file on disk, so changes not yet saved do not appear. A file that cannot be
    // opened counts as empty.
    const QByteArray settingsBytes =
        settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
    std::vector<DiagnosticsFile> files;
    files.push_back({QStringLiteral("version.txt"), utf8(versionText())});
    files.push_back({QStringLiteral("system.txt"), utf8(systemText())});
    files.push_back({QStringLiteral("sound-devices.txt"), utf8(devicesText(store))});
    files.push_back({QStringLiteral("settings.ini"),
                     utf8(settingsWithoutSecrets(settingsFileText(settingsBytes)))});
    step(10);
    files.push_back({QStringLiteral("sip-log.txt"), logText(store)});
    files.push_back({QStringLiteral("crash-report.txt"), crashReportText(store)});
    files.push_back({QStringLiteral("call-log.csv"), callLogText(desktop)});
    step(20);
    // Maps the writer's 0 to 100 onto the remaining 20 to 100: 50 gives 20 + 4000 / 100 = 60.
    return writeDiagnosticsArchive(
        path, files, [&](int value) { step(20 + value * 80 / 100); }, error);
}

} // namespace tallux
