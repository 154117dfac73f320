// The body of a message summary NOTIFY: whether messages are waiting.
#include "FuzzInput.h"
#include "sip/SipEventTexts.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    (void)messagesWaitingIn(QString::fromUtf8(fuzz::bytesOf(data, size)));
    return 0;
}
