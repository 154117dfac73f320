// SPDX-License-Identifier: GPL-2.0-or-later
// The body of a message summary NOTIFY: whether messages are waiting, and
// their counts.
#include "FuzzInput.h"
#include "sip/SipEventTexts.h"

#include <cstdlib>

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    const MessageSummary summary = messageSummaryIn(QString::fromUtf8(fuzz::bytesOf(data, size)));
    if (summary.voice && (summary.voice->newCount < 0 || summary.voice->oldCount < 0 ||
                          summary.voice->urgentNew < 0 || summary.voice->urgentOld < 0))
        std::abort(); // a count is never negative
    return 0;
}
