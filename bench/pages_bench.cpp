// SPDX-License-Identifier: GPL-2.0-or-later
// Costs of the call log and contacts pages and the remote directory: filling
// the call log page with 1 000 rows and a filter keystroke on it; the contacts
// page with 10 000 contacts shown and filtered; a 50 000-entry JSON directory
// answer parsed and merged (first into an empty list, then again unchanged,
// as each refresh does). Widgets on the offscreen platform; a keystroke
// counts until the list has been laid out and painted.
#include "data/CallLog.h"
#include "data/ContactsStore.h"
#include "data/DirectoryAnswer.h"
#include "ui/pages/CallLogPage.h"
#include "ui/pages/ContactsPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tallux;

namespace {

// The texts typed into the filter, one keystroke each, and wiped again.
const QStringList kKeystrokes = {QStringLiteral("c"),      QStringLiteral("ca"),
                                 QStringLiteral("cal"),    QStringLiteral("call"),
                                 QStringLiteral("call 1"), QString()};

// Fills a fresh log with rows that differ in caller, time and length: the type cycles through the
// values 0 to 3, start times lie 60 seconds apart, and n % 300 keeps the durations between 0 and
// 299. Row 999 thus starts 59940 seconds after row 0, which spreads 1000 rows over more than 16
// hours.
std::unique_ptr<CallLog> callLogOf(const QTemporaryDir& dir, int rows) {
    auto log = CallLog::open(dir.path() + u'/', dir.filePath(QStringLiteral("tallux.ini")));
    ICallsRepository& repository = log->repository();
    // One transaction around all inserts, so that the database does not commit each row by itself.
    repository.beginTransaction();
    for (int n = 0; n < rows; ++n)
        repository.insert({0, QStringLiteral("call-%1@192.0.2.10").arg(n), QString::number(n),
                           QStringLiteral("Caller %1").arg(n), CallType(n % 4), 1700000000 + n * 60,
                           n % 300, QStringLiteral("Normal call clearing")});
    repository.commit();
    return log;
}

// show() leaves layout and painting to posted events, so the figure would miss them without the
// processEvents() call, which delivers them before returning.
void showAndPaint(QWidget& page) {
    page.resize(600, 500);
    page.show();
    QCoreApplication::processEvents();
}

void callLogPageFill(benchmark::State& state) {
    QTemporaryDir dir;
    auto log = callLogOf(dir, 1000);
    for (auto _ : state) {
        // The page is a local of the loop body: building, filling, painting and destroying it all
        // belong to the measured time, while the log is filled once beforehand.
        CallLogPage page(*log, nullptr);
        showAndPaint(page);
        benchmark::DoNotOptimize(page.model().rowCount());
    }
}
BENCHMARK(callLogPageFill)->Unit(benchmark::kMillisecond);

void callLogFilterKeystroke(benchmark::State& state) {
    QTemporaryDir dir;
    auto log = callLogOf(dir, 1000);
    CallLogPage page(*log, nullptr);
    showAndPaint(page);
    qsizetype key = 0;
    for (auto _ : state) {
        // The index wraps after the sixth text, the empty one, so each round ends with the filter
        // cleared and the next starts at "c" again. Neighbouring texts always differ, also across
        // the wrap; QLineEdit reports no change for a text it already holds.
        page.filterField()->setText(kKeystrokes[key++ % kKeystrokes.size()]);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(callLogFilterKeystroke)->Unit(benchmark::kMillisecond);

// Each number is unique within a store. Of 10000 contacts, 200 are starred (0, 50, 100 and so on)
// and 1429 have presence set (0, 7, 14 and so on).
Contact sampleContact(int n) {
    Contact contact;
    contact.number = QString::number(100000000 + n);
    contact.name = QStringLiteral("Contact %1").arg(n);
    contact.starred = n % 50 == 0;
    contact.presence = n % 7 == 0;
    return contact;
}

// The folder belongs to the caller and has to be declared before the returned store: locals are
// destroyed in reverse, so the store goes first and its directory last.
std::unique_ptr<ContactsStore> storeOf(const QTemporaryDir& dir, int count) {
    auto store = std::make_unique<ContactsStore>(dir.path() + u'/',
                                                 dir.filePath(QStringLiteral("tallux.ini")));
    for (int n = 0; n < count; ++n)
        store->addContact(sampleContact(n), false, true);
    return store;
}

void contactsPageShow(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = storeOf(dir, 10000);
    for (auto _ : state) {
        ContactsPage page(*store);
        showAndPaint(page);
        benchmark::DoNotOptimize(page.model().rowCount());
    }
}
BENCHMARK(contactsPageShow)->Unit(benchmark::kMillisecond);

void contactsFilterKeystroke(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = storeOf(dir, 10000);
    ContactsPage page(*store);
    showAndPaint(page);
    // The texts go from a single letter to a phrase, then to digits, and end with the empty text
    // that clears the filter before the round repeats.
    const QStringList keys = {QStringLiteral("c"), QStringLiteral("co"),
                              QStringLiteral("contact 1"), QStringLiteral("1000"), QString()};
    qsizetype key = 0;
    for (auto _ : state) {
        page.filterField()->setText(keys[key++ % keys.size()]);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(contactsFilterKeystroke)->Unit(benchmark::kMillisecond);

QByteArray directoryJson(int entries) {
    QByteArray json = "{\"refresh\":300,\"items\":[";
    for (int n = 0; n < entries; ++n) {
        // The comma goes before every entry but the first, because JSON allows none after the
        // last.
        if (n > 0)
            json += ',';
        json += "{\"name\":\"Directory " + QByteArray::number(n) + "\",\"number\":\"" +
                QByteArray::number(200000000 + n) + "\",\"email\":\"d" + QByteArray::number(n) +
                "@example.org\",\"presence\":0,\"starred\":0}";
    }
    return json + "]}";
}

// The answer of a first download: every entry is new.
void directoryFirstMerge(benchmark::State& state) {
    const QByteArray json = directoryJson(50000);
    for (auto _ : state) {
        // Each pass needs a store that has not seen the directory yet. Setting up the folder, the
        // 1000 contacts and the page would distort the figure, so the clock stands still for it.
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = storeOf(dir, 1000);
        ContactsPage page(*store);
        state.ResumeTiming();
        // Parsing and merging are timed together. No events are processed here, so work that is
        // merely queued for the event loop does not count.
        DirectoryAnswer answer = parseDirectoryBody(json);
        store->mergeContacts(answer.contacts, true);
        benchmark::DoNotOptimize(store->contacts().size());
    }
}
// Exactly three passes, instead of the library repeating until enough time was measured: it would
// not take the paused setup into account.
BENCHMARK(directoryFirstMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

// A refresh with the same answer: everything matches, nothing changes.
void directoryRefreshMerge(benchmark::State& state) {
    const QByteArray json = directoryJson(50000);
    QTemporaryDir dir;
    auto store = storeOf(dir, 1000);
    ContactsPage page(*store);
    DirectoryAnswer first = parseDirectoryBody(json);
    // This untimed merge puts the 50000 entries in place, so that even the first measured pass
    // finds all of them present.
    store->mergeContacts(first.contacts, true);
    for (auto _ : state) {
        DirectoryAnswer answer = parseDirectoryBody(json);
        store->mergeContacts(answer.contacts, true);
        benchmark::DoNotOptimize(store->contacts().size());
    }
}
BENCHMARK(directoryRefreshMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Has to happen before QApplication is constructed, which is when the platform plugin is
    // chosen. A value that is already set wins, so the pages can also be measured on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
