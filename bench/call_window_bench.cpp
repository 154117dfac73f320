// SPDX-License-Identifier: GPL-2.0-or-later
// The call window's cost of one call event with many tabs open, as the
// window thread pays it: a status line added to one tab (a REFER, a digit, a
// state change) and the refresh that follows, and a new call's tab added
// beside 200 others. Widgets on the offscreen platform; each event counts
// until the window has been laid out and painted.
#include "app/SettingsStore.h"
#include "sip/CallTabs.h"
#include "ui/calls/CallWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tallux;

namespace {

struct Windows {
    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<CallWindow> window;

    explicit Windows(int tabs) {
        SettingsStore& store = settingsStore();
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        callTabs().clear();
        desktop = std::make_unique<Desktop>(store);
        main = std::make_unique<MainWindow>(*desktop);
        desktop->window = main.get();
        main->place();
        main->show();
        window = std::make_unique<CallWindow>(*desktop);
        desktop->callWindow = window.get();
        // Ended calls of earlier callers, each with its lines: nobody closed them.
        for (int n = 0; n < tabs; ++n) {
            CallTab& tab =
                callTabs().addFor(parseUri(QStringLiteral("sip:%1@192.0.2.10").arg(1000 + n)),
                                  QStringLiteral("Caller %1").arg(n), true);
            for (const char* line : {"Calling...", "Connected", "Call Ended"})
                CallTabs::addStatusLine(tab, QString::fromLatin1(line));
        }
        window->refresh();
        window->resize(700, 450);
        window->showWindow(true);
        QCoreApplication::processEvents();
    }
    ~Windows() { callTabs().clear(); }
};

// A line on the current tab and one on another, each followed by the refresh.
void statusLineWithManyTabs(benchmark::State& state) {
    Windows windows(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        CallTab& tab = callTabs().at(n++ % callTabs().count());
        CallTabs::addStatusLine(tab, QStringLiteral("Call Transfer: %1").arg(n));
        windows.window->scheduleRefresh();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(statusLineWithManyTabs)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A new caller's tab beside the others (one call's first event).
void newTabWithManyTabs(benchmark::State& state) {
    Windows windows(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        ++n;
        callTabs().addFor(parseUri(QStringLiteral("sip:%1@192.0.2.20").arg(n)),
                          QStringLiteral("New %1").arg(n), false);
        windows.window->scheduleRefresh();
        QCoreApplication::processEvents();
        state.PauseTiming();
        callTabs().remove(callTabs().count() - 1);
        windows.window->refresh();
        state.ResumeTiming();
    }
}
BENCHMARK(newTabWithManyTabs)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
