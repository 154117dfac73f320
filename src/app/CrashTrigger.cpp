// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/CrashTrigger.h"

#ifdef TALLUX_CRASH_TRIGGER

#include <QStringList>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <thread>

namespace tallux {

namespace {

struct CrashPlan {
    CrashMoment moment = CrashMoment::Start;
    int seconds = 0;
    QString fault;
};

std::optional<CrashPlan> readPlan() {
    static constexpr char kVariable[] = "TALLUX_TEST_CRASH";
    const QStringList parts = qEnvironmentVariable(kVariable).split(u',');
    qunsetenv(kVariable);
    if (parts.size() != 3)
        return std::nullopt;
    CrashPlan plan;
    if (parts[0] == u"running")
        plan.moment = CrashMoment::Running;
    else if (parts[0] != u"start")
        return std::nullopt;
    plan.seconds = parts[1].toInt();
    plan.fault = parts[2];
    return plan;
}

// Deeper until the stack runs out.
int exhaustStack(int depth) {
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth < 0)
        return 0;
    return exhaustStack(depth + 1) + frame[0];
}

// Real faults, each raised by the processor or the kernel as a program's bug would.
// The undefined-behaviour checker is kept out: it would report the fault and exit
// before the signal the crash report is made for.
[[noreturn]] __attribute__((no_sanitize("undefined"))) void fault(const QString& kind) {
    if (kind == u"segv") {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == u"fpe") {
        volatile int dividend = 7;
        volatile int zero = 0;
        volatile int quotient = dividend / zero;
        (void)quotient;
    } else if (kind == u"ill") {
        __builtin_trap();
    } else if (kind == u"stack") {
        exhaustStack(0);
    } else if (kind == u"thread-stack") {
        std::thread([] { exhaustStack(0); }).join();
    } else if (kind == u"loader-lock") {
        // Another thread holds the loader's lock (a library's constructor
        // runs) while this one faults.
        const QByteArray library = qgetenv("TALLUX_TEST_SLOW_LIBRARY");
        std::thread([library] { dlopen(library.constData(), RTLD_NOW); }).detach();
        usleep(300 * 1000);
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == u"bus") {
        // A mapping past the end of an empty file.
        const int fd = memfd_create("tallux-crash", 0);
        auto* page = static_cast<volatile char*>(
            mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        if (page != MAP_FAILED)
            page[0] = 1;
    }
    std::abort();
}

} // namespace

void crashIfTestAsks(CrashMoment moment) {
    static const std::optional<CrashPlan> plan = readPlan();
    if (!plan || plan->moment != moment)
        return;
    const QString kind = plan->fault;
    if (moment == CrashMoment::Start) {
        QThread::sleep(plan->seconds);
        fault(kind);
    }
    QTimer::singleShot(plan->seconds * 1000, [kind] { fault(kind); });
}

} // namespace tallux

#else

namespace tallux {

void crashIfTestAsks(CrashMoment) {}

} // namespace tallux

#endif
