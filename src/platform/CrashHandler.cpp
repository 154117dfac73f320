#include "platform/CrashHandler.h"

#include "platform/CrashText.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tallux {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
// Room for the unwinder and the report's formatting; a stack overflow leaves
// nothing of the thread's own stack.
constexpr std::size_t kAltStackSize = 256 * 1024;
constexpr long kParentPollNs = 20 * 1000 * 1000;

std::atomic<CrashCallback> g_callback{nullptr};
std::atomic<long> g_reportingThread{0};
alignas(16) char g_altStack[kAltStackSize];
void* g_frames[kMaxFrames];

long threadId() {
    return syscall(SYS_gettid);
}

std::uintptr_t faultingPc(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return std::uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return std::uintptr_t(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return std::uintptr_t(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void setDefaultAction(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void handleFatalSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    long expected = 0;
    if (!g_reportingThread.compare_exchange_strong(expected, threadId())) {
        // Another thread reports and then ends the process.
        for (;;)
            pause();
    }
    CrashFacts facts;
    facts.signal = signal;
    facts.code = info ? info->si_code : 0;
    facts.address = info ? std::uintptr_t(info->si_addr) : 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    facts.time = now.tv_sec;

    // The calls of this handler come first; the report starts at the fault.
    const int count = backtrace(g_frames, kMaxFrames);
    const std::uintptr_t pc = faultingPc(context);
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (std::uintptr_t(g_frames[i]) == pc) {
            first = i;
            break;
        }
    }
    facts.frames = g_frames + first;
    facts.frameCount = count - first;

    if (CrashCallback callback = g_callback.load())
        callback(facts);

    // Delivered with the default action as soon as the handler returns.
    setDefaultAction(signal);
    raise(signal);
    errno = savedErrno;
}

} // namespace

bool installCrashHandler(CrashCallback callback) {
    const bool first = g_callback.exchange(callback) == nullptr;
    if (!first)
        return true;
    // The unwinder loads its library on first use, which a signal handler
    // must not do.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A fault inside the handler ends the process at once.
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    bool ok = true;
    for (const int signal : kFatalSignals)
        ok = sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

std::string systemVersionText() {
    utsname name{};
    if (uname(&name) != 0)
        return "unknown";
    const bool bits64 = std::strstr(name.machine, "64") != nullptr;
    return std::string(name.release) + " (" + name.machine + ") " + (bits64 ? "64" : "32") + "-bit";
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

void appendFrame(FixedText& text, void* address) {
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname) {
        text.append(info.dli_fname).append("(");
        if (info.dli_sname && info.dli_saddr) {
            text.append(info.dli_sname)
                .append("+0x")
                .appendHex(std::uintptr_t(address) - std::uintptr_t(info.dli_saddr));
        } else {
            text.append("+0x").appendHex(std::uintptr_t(address) - std::uintptr_t(info.dli_fbase));
        }
        text.append(") ");
    }
    text.append("[0x").appendHex(std::uintptr_t(address)).append("]");
}

bool startAfterCrash(const char* const* argv, bool afterExit) {
    const pid_t parent = getpid();
    const pid_t child = _Fork();
    if (child != 0)
        return child > 0;
    // The child: a fault here ends it plainly, and the program it starts
    // begins with no signal blocked (the handled ones are blocked now).
    for (const int signal : kFatalSignals)
        setDefaultAction(signal);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Sockets the stack opened without close-on-exec would keep its ports.
    if (close_range(3, ~0U, 0) != 0) {
        for (int fd = 3; fd < 4096; ++fd)
            close(fd);
    }
    if (afterExit) {
        const timespec pause{0, kParentPollNs};
        while (getppid() == parent)
            nanosleep(&pause, nullptr);
    }
    execve(argv[0], const_cast<char* const*>(argv), environ);
    _exit(127);
}

} // namespace tallux
