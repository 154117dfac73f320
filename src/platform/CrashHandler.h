// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The handler of the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT). It runs a callback with the fault's facts on a stack of its own,
// which every thread of the process has (a stack overflow on any thread
// still gets its report), then lets the signal end the process as it would
// have without the handler: a core dump where the system's limits allow one
// is the memory dump this platform offers. A fault in a second thread while
// the first is reported waits for the end.
//
// The facts hold raw addresses: the fault's, then the return addresses found
// on the thread's stack, each with its module and offset from the module's
// load address, as the modules were when last noted. Names are for a
// symbolizer to add later; the loader's look-ups are not safe in a handler.
//
// The callback and the helpers below run inside the signal handler: they
// are async-signal-safe (no allocation, no locks, no stdio). Everything they
// need is prepared before.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace tallux {

class FixedText;

struct CrashFacts {
    int signal = 0;
    int code = 0;               // the signal's si_code
    std::uintptr_t address = 0; // the faulting address (si_addr)
    std::time_t time = 0;
    // The faulting thread's calls, innermost first, from the fault on.
    void* const* frames = nullptr;
    int frameCount = 0;
};

using CrashCallback = void (*)(const CrashFacts& facts);

// Installs the handlers and the alternate stack of the calling thread
// (later calls only replace the callback). False when a handler could not be
// installed. Not in a signal handler.
bool installCrashHandler(CrashCallback callback);

// "<kernel release> (<machine>) <bits>-bit", the bits of the system (a
// 32-bit program on a 64-bit kernel says 64). Not in a signal handler.
std::string systemVersionText();

// --- for the callback ---

// Writes all of it; false on an error.
bool writeAll(int fd, const char* data, std::size_t size);
// One call of a backtrace: "module(+0x1a2b) [0x7f...]", the offset from the
// module's load address; "[0x...]" alone outside the modules noted.
void appendFrame(FixedText& text, void* address);
// Notes the modules loaded now (the program's start-up loads plugins after
// the handler is installed). Not in a signal handler.
void noteLoadedModules();
// Starts the program `argv[0]` with `argv` and this process's environment,
// no signals blocked and only the standard streams open. With `afterExit`
// it starts only once this process has ended (its sockets are closed).
bool startAfterCrash(const char* const* argv, bool afterExit);

} // namespace tallux
