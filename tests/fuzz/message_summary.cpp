// The body of a message summary NOTIFY: whether messages are waiting.
#include "FuzzInput.h"
#include "sip/MessageSummary.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    // The stack hands over a counted buffer, not a C string.
    (void)messagesWaiting(reinterpret_cast<const char*>(data), long(size));
    return 0;
}
