// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/StackWake.h"

#include <atomic>

namespace tallux {

namespace {
// One process-wide wake function, atomic because any thread may call it; until one is installed,
// wakeStack does nothing.
std::atomic<void (*)()> g_wake{nullptr};
} // namespace

void setStackWake(void (*wake)()) {
    g_wake = wake;
}

void wakeStack() {
    if (void (*wake)() = g_wake.load())
        wake();
}

} // namespace tallux
