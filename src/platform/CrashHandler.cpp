// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/CrashHandler.h"

#include "platform/CrashText.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

// The sanitizers' builds keep their own pthread_create.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALLUX_SANITIZER_THREADS 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) &&                             \
    !defined(TALLUX_SANITIZER_THREADS)
#define TALLUX_OWN_THREAD_START 1
#else
#define TALLUX_OWN_THREAD_START 0
#endif

namespace tallux {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
// Room for the report's formatting; a stack overflow leaves nothing of the
// thread's own stack.
constexpr std::size_t kAltStackSize = 256 * 1024;
constexpr std::size_t kThreadAltStackSize = 64 * 1024;
// How far above the fault the stack is searched for return addresses when
// the thread's stack top is not known.
constexpr std::uintptr_t kScanWithoutTop = 64 * 1024;
constexpr long kParentPollNs = 20 * 1000 * 1000;

std::atomic<CrashCallback> g_callback{nullptr};
std::atomic<long> g_reportingThread{0};
alignas(16) char g_altStack[kAltStackSize];
void* g_frames[kMaxFrames];

// The program's modules and where their code lies, taken outside the handler
// (the loader's own look-ups take its lock, which a faulting thread may hold).
struct Module {
    std::uintptr_t base = 0; // where it was loaded
    std::uintptr_t codeStart = 0;
    std::uintptr_t codeEnd = 0;
    char path[240] = {};
};
constexpr int kMaxModules = 256;
struct ModuleTable {
    Module modules[kMaxModules];
    int count = 0;
};
ModuleTable g_tables[2];
std::atomic<int> g_currentTable{-1};

// The top of the calling thread's stack, recorded as the thread starts.
__attribute__((tls_model("initial-exec"))) thread_local std::uintptr_t t_stackTop = 0;

long threadId() {
    return syscall(SYS_gettid);
}

std::uintptr_t stackTopOfThisThread() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* low = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &low, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? std::uintptr_t(low) + size : 0;
}

int addModule(dl_phdr_info* info, std::size_t, void* data) {
    auto* table = static_cast<ModuleTable*>(data);
    if (table->count >= kMaxModules)
        return 1;
    Module& module = table->modules[table->count];
    module = Module{};
    module.base = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || !(header.p_flags & PF_X))
            continue;
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        const std::uintptr_t end = start + header.p_memsz;
        module.codeStart = module.codeStart ? std::min(module.codeStart, start) : start;
        module.codeEnd = std::max(module.codeEnd, end);
    }
    if (module.codeEnd == 0)
        return 0;
    const char* name = info->dlpi_name;
    if (!name || !*name) {
        // The program itself.
        const ssize_t length = readlink("/proc/self/exe", module.path, sizeof module.path - 1);
        module.path[length > 0 ? length : 0] = '\0';
    } else {
        std::strncpy(module.path, name, sizeof module.path - 1);
    }
    ++table->count;
    return 0;
}

void captureModules() {
    const int next = g_currentTable.load() == 0 ? 1 : 0;
    g_tables[next].count = 0;
    dl_iterate_phdr(addModule, &g_tables[next]);
    g_currentTable = next;
}

const Module* moduleOf(std::uintptr_t address) {
    const int current = g_currentTable.load();
    if (current < 0)
        return nullptr;
    const ModuleTable& table = g_tables[current];
    for (int i = 0; i < table.count; ++i) {
        const Module& module = table.modules[i];
        if (address >= module.codeStart && address < module.codeEnd)
            return &module;
    }
    return nullptr;
}

// Reads memory that may not be there without faulting.
bool readMemory(std::uintptr_t address, void* into, std::size_t size) {
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == ssize_t(size);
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

std::uintptr_t faultingSp(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return std::uintptr_t(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return std::uintptr_t(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    return std::uintptr_t(uc->uc_mcontext.sp);
#else
    (void)uc;
    return 0;
#endif
}

// The fault's address, then what looks like return addresses on the
// faulting thread's stack: words that point into a module's code, from the
// fault to the stack's top. No unwinder (it is not safe in a handler); a
// word may be a stale one, which the reader of the report tells apart.
int collectFrames(void* context, void** frames, int capacity) {
    int count = 0;
    if (const std::uintptr_t pc = context ? faultingPc(context) : 0; pc && count < capacity)
        frames[count++] = reinterpret_cast<void*>(pc);
    const std::uintptr_t sp =
        context ? faultingSp(context) & ~std::uintptr_t(sizeof(void*) - 1) : 0;
    if (!sp)
        return count;
    const std::uintptr_t top = t_stackTop > sp ? t_stackTop : sp + kScanWithoutTop;
    std::uintptr_t words[512];
    for (std::uintptr_t at = sp; at < top && count < capacity;) {
        const std::size_t bytes = std::min<std::uintptr_t>(sizeof words, top - at);
        if (!readMemory(at, words, bytes))
            break;
        for (std::size_t i = 0; i < bytes / sizeof(void*) && count < capacity; ++i) {
            if (moduleOf(words[i]))
                frames[count++] = reinterpret_cast<void*>(words[i]);
        }
        at += bytes;
    }
    return count;
}

#if TALLUX_OWN_THREAD_START
// Every thread gets a stack of its own for the handler, so that a stack
// overflow on any thread is reported: thread starts pass through here.
struct ThreadStart {
    void* (*start)(void*);
    void* argument;
};

void* startThread(void* data) {
    const ThreadStart start = *static_cast<ThreadStart*>(data);
    delete static_cast<ThreadStart*>(data);
    t_stackTop = stackTopOfThisThread();
    void* const memory = mmap(nullptr, kThreadAltStackSize, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    struct AltStack {
        void* memory;
        ~AltStack() {
            if (memory == MAP_FAILED)
                return;
            stack_t none{};
            none.ss_flags = SS_DISABLE;
            sigaltstack(&none, nullptr);
            munmap(memory, kThreadAltStackSize);
        }
    } own{memory};
    if (memory != MAP_FAILED) {
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kThreadAltStackSize;
        sigaltstack(&stack, nullptr);
    }
    return start.start(start.argument);
}
#endif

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

    facts.frames = g_frames;
    facts.frameCount = collectFrames(context, g_frames, kMaxFrames);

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
    captureModules();
    if (!first)
        return true;
    t_stackTop = stackTopOfThisThread();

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

void noteLoadedModules() {
    captureModules();
}

void appendFrame(FixedText& text, void* address) {
    if (const Module* module = moduleOf(std::uintptr_t(address))) {
        text.append(module->path).append("(+0x");
        text.appendHex(std::uintptr_t(address) - module->base).append(") ");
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

#if TALLUX_OWN_THREAD_START
// The program's own pthread_create, in front of the C library's: every
// thread, whoever starts it (the stack, Qt, the sound server's client),
// begins in startThread. The sanitizers' builds keep theirs.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!create)
        return EAGAIN;
    auto* data = new (std::nothrow) tallux::ThreadStart{start, argument};
    if (!data)
        return create(thread, attributes, start, argument);
    const int result = create(thread, attributes, tallux::startThread, data);
    if (result != 0)
        delete data;
    return result;
}
#endif
