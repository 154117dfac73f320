// SPDX-License-Identifier: GPL-2.0-or-later
// Costs of the call log, the CSV files and the contact list: recording calls
// into a full log, reading it, CSV files of 100 000 rows, loading, merging and
// searching large contact lists.
#include "app/AccountRecord.h"
#include "app/SettingsStore.h"
#include "data/CallLog.h"
#include "data/CallLogWriter.h"
#include "data/ContactsStore.h"
#include "data/CsvFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tallux;

namespace {

QString dataDir(const QTemporaryDir& dir) {
    return dir.path() + u'/';
}

std::unique_ptr<CallLog> fullLog(const QTemporaryDir& dir) {
    auto log = CallLog::open(dataDir(dir), dir.filePath(QStringLiteral("tallux.ini")));
    ICallsRepository& repository = log->repository();
    repository.beginTransaction();
    for (int n = 0; n < 1000; ++n)
        repository.insert({0, QStringLiteral("call-%1@192.0.2.10").arg(n), QString::number(n),
                           QStringLiteral("Caller %1").arg(n), CallType(n % 4), 1700000000 + n,
                           n % 300, QStringLiteral("Normal call clearing")});
    repository.commit();
    return log;
}

AccountRecord account() {
    AccountRecord record;
    record.domain = QStringLiteral("192.0.2.10");
    return record;
}

// A new call each time: a look-up and an insert into a log of 1000 rows and more.
void recordNewCall(benchmark::State& state) {
    QTemporaryDir dir;
    auto log = fullLog(dir);
    const AccountRecord active = account();
    int n = 0;
    for (auto _ : state)
        recordCall(*log, active, QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"),
                   CallType::Incoming, QStringLiteral("new-%1").arg(n++), 1700000000);
}
BENCHMARK(recordNewCall)->Unit(benchmark::kMicrosecond);

// A later report of a known call that changes nothing: the look-up alone.
void recordKnownCall(benchmark::State& state) {
    QTemporaryDir dir;
    auto log = fullLog(dir);
    const AccountRecord active = account();
    for (auto _ : state)
        recordCall(*log, active, QStringLiteral("sip:500@192.0.2.10"), QStringLiteral("Caller 500"),
                   CallType::Outgoing, QStringLiteral("call-500@192.0.2.10"), 1700000000);
}
BENCHMARK(recordKnownCall)->Unit(benchmark::kMicrosecond);

void findAllCalls(benchmark::State& state) {
    QTemporaryDir dir;
    auto log = fullLog(dir);
    for (auto _ : state)
        benchmark::DoNotOptimize(log->repository().findAll(0));
}
BENCHMARK(findAllCalls)->Unit(benchmark::kMicrosecond);

QStringList csvRow(int n) {
    return {QStringLiteral("call-%1@192.0.2.10").arg(n),
            QStringLiteral("incoming"),
            QStringLiteral("Zoë \"Z\" Caller, %1").arg(n),
            QStringLiteral("+49 30 %1").arg(n),
            QString::number(1700000000 + n),
            QStringLiteral("2023-11-14T22:13:20Z"),
            QStringLiteral("2023-11-14 23:13:20"),
            QString::number(n % 300),
            QStringLiteral("Normal call clearing")};
}

void writeCsvRows(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    std::vector<QStringList> rows;
    for (int n = 0; n < 100000; ++n)
        rows.push_back(csvRow(n));
    for (auto _ : state) {
        CsvFile file;
        file.open(path, TextFile::Mode::Write);
        for (const QStringList& row : rows)
            file.writeRecord(row);
        benchmark::DoNotOptimize(file.close());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(writeCsvRows)->Unit(benchmark::kMillisecond);

void readCsvRows(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    {
        CsvFile file;
        file.open(path, TextFile::Mode::Write);
        for (int n = 0; n < 100000; ++n)
            file.writeRecord(csvRow(n));
    }
    for (auto _ : state) {
        CsvFile file;
        file.open(path, TextFile::Mode::Read);
        QStringList record;
        int rows = 0;
        while (file.readRecord(record))
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(readCsvRows)->Unit(benchmark::kMillisecond);

Contact sampleContact(int n) {
    Contact contact;
    contact.number = QString::number(100000000 + n);
    contact.name = QStringLiteral("Contact %1").arg(n);
    contact.firstname = QStringLiteral("First %1").arg(n);
    contact.lastname = QStringLiteral("Last %1").arg(n);
    contact.email = QStringLiteral("contact%1@example.org").arg(n);
    contact.city = QStringLiteral("Berlin");
    contact.directory = n % 2 == 0;
    return contact;
}

void fillStore(ContactsStore& store, int count) {
    for (int n = 0; n < count; ++n)
        store.addContact(sampleContact(n), false, true);
}

void loadContacts(benchmark::State& state) {
    QTemporaryDir dir;
    {
        ContactsStore store(dataDir(dir), dir.filePath(QStringLiteral("tallux.ini")));
        store.loadContacts();
        fillStore(store, int(state.range(0)));
        store.saveContacts();
    }
    for (auto _ : state) {
        ContactsStore store(dataDir(dir), dir.filePath(QStringLiteral("tallux.ini")));
        store.loadContacts();
        benchmark::DoNotOptimize(store.contacts().size());
    }
}
BENCHMARK(loadContacts)->Arg(10000)->Unit(benchmark::kMillisecond);

// Rewriting Contacts.xml, which every change of the list does.
void saveContacts(benchmark::State& state) {
    QTemporaryDir dir;
    ContactsStore store(dataDir(dir), dir.filePath(QStringLiteral("tallux.ini")));
    fillStore(store, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.saveContacts());
}
BENCHMARK(saveContacts)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A directory refresh of N records into N contacts: every record matches its
// contact and brings a new e-mail address, so everything is merged and saved.
void mergeContacts(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    // Built and destroyed outside the timed part.
    std::unique_ptr<ContactsStore> store;
    std::vector<ContactWithFields> records;
    for (auto _ : state) {
        state.PauseTiming();
        store.reset();
        store = std::make_unique<ContactsStore>(dataDir(dir),
                                                dir.filePath(QStringLiteral("tallux.ini")));
        fillStore(*store, count);
        records.assign(size_t(count), {});
        for (int n = 0; n < count; ++n) {
            static_cast<Contact&>(records[size_t(n)]) = sampleContact(count - 1 - n);
            records[size_t(n)].email = QStringLiteral("new%1@example.org").arg(n);
            records[size_t(n)].fieldNames = {QStringLiteral("name"), QStringLiteral("number"),
                                             QStringLiteral("email")};
        }
        state.ResumeTiming();
        store->mergeContacts(records, true);
    }
    state.SetComplexityN(count);
}
BENCHMARK(mergeContacts)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The dialling rules of an account with a dial plan of a few rules, as the
// look-ups below see them; put back afterwards.
class DialRules {
public:
    DialRules() : m_saved(settingsStore().account) {
        AccountRecord& account = settingsStore().account;
        account.domain = QStringLiteral("192.0.2.10");
        account.dialPlan = QStringLiteral("(<00:+>x.|<0:+49>[1-9]x.|1xxxxxxxx|[2-9]xx)");
    }
    ~DialRules() { settingsStore().account = m_saved; }
    // Another plan that dials these contacts alike, to make the kept forms stale.
    void change(int n) {
        settingsStore().account.dialPlan =
            QStringLiteral("(<00:+>x.|<0:+49>[1-9]x.|1xxxxxxxx|[2-9]xx|9%1x)").arg(n % 2);
    }

private:
    AccountRecord m_saved;
};

// An unknown caller: every contact is compared in the form a call to it
// would take (cleaned, dialing prefix, dial plan). This is the look-up on
// every incoming call.
void findContactName(benchmark::State& state) {
    QTemporaryDir dir;
    DialRules rules;
    ContactsStore store(dataDir(dir), dir.filePath(QStringLiteral("tallux.ini")));
    fillStore(store, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.findContactNameByNumber(QStringLiteral("0301234567")));
}
BENCHMARK(findContactName)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first look-up after the rules changed (another dial plan, the engine
// started): every contact goes through the rules again.
void findContactNameAfterRulesChanged(benchmark::State& state) {
    QTemporaryDir dir;
    DialRules rules;
    ContactsStore store(dataDir(dir), dir.filePath(QStringLiteral("tallux.ini")));
    fillStore(store, int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        rules.change(n++);
        benchmark::DoNotOptimize(store.findContactNameByNumber(QStringLiteral("0301234567")));
    }
}
BENCHMARK(findContactNameAfterRulesChanged)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
