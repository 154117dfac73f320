#include "sip/EngineLog.h"

#include <pjlib.h>

#include <atomic>

namespace tallux {

namespace {

std::atomic<bool> g_available{false};

// The stack's log names the writing thread, so threads it has not seen must
// introduce themselves first.
bool prepareThread() {
    if (!g_available)
        return false;
    if (!pj_thread_is_registered()) {
        thread_local pj_thread_desc desc;
        thread_local pj_thread_t* thread = nullptr;
        if (pj_thread_register("tallux", desc, &thread) != PJ_SUCCESS)
            return false;
    }
    return true;
}

} // namespace

void setStackLogAvailable(bool available) {
    g_available = available;
}

void logInfo(const QString& text) {
    if (prepareThread())
        PJ_LOG(3, ("tallux", "%s", text.toUtf8().constData()));
}

void logError(const QString& text) {
    if (prepareThread())
        PJ_LOG(1, ("tallux", "%s", text.toUtf8().constData()));
}

} // namespace tallux
