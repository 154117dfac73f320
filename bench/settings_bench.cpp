// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up costs of the settings store: loading a full settings file with
// accounts, saving it, and protecting a password.
#include "app/Crypto.h"
#include "app/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tallux;

namespace {

// All paths lie below one temporary directory, which disappears with this object. environment()
// gives the same paths on every call, so a store loaded later finds what prepare() saved.
struct Folder {
    QTemporaryDir root;
    StoreEnvironment environment() const {
        return {root.filePath(QStringLiteral("tallux")),
                root.filePath(QStringLiteral("c/")),
                root.filePath(QStringLiteral("d/")),
                {},
                root.path()};
    }
};

// Writes a settings file with the given number of accounts, numbered from 1, all with the same
// content. load() comes first because it is the call that receives the folder's paths; save()
// takes none.
void prepare(const Folder& folder, int accounts) {
    SettingsStore store;
    store.load(folder.environment());
    AccountRecord account;
    account.domain = QStringLiteral("example.org");
    account.username = QStringLiteral("user");
    account.password = QStringLiteral("password");
    account.hasCredentials = true;
    for (int n = 1; n <= accounts; ++n)
        store.saveAccount(n, account);
    store.accountId = 1;
    store.save();
}

void loadSettings(benchmark::State& state) {
    Folder folder;
    prepare(folder, int(state.range(0)));
    for (auto _ : state) {
        // A new store for each pass, so nothing read by the previous one is still in memory.
        SettingsStore store;
        benchmark::DoNotOptimize(store.load(folder.environment()));
    }
}
BENCHMARK(loadSettings)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void saveSettings(benchmark::State& state) {
    Folder folder;
    prepare(folder, 1);
    SettingsStore store;
    // Loaded once outside the timing; no setting changes between the passes, so every save has the
    // same values to write.
    store.load(folder.environment());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.save());
}
BENCHMARK(saveSettings)->Unit(benchmark::kMicrosecond);

void protectPassword(benchmark::State& state) {
    for (auto _ : state) {
        // One pass is a round trip: the figure covers enciphering and deciphering together.
        QString stored = encipherPassword(QStringLiteral("correct horse battery staple"));
        benchmark::DoNotOptimize(decipherPassword(stored));
    }
}
BENCHMARK(protectPassword)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
