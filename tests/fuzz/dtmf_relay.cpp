// SPDX-License-Identifier: GPL-2.0-or-later
// The application/dtmf-relay body of an INFO inside a call, and the Reason
// header of a CANCEL: the digit and the text the peer sent.
#include "FuzzInput.h"
#include "sip/SipEventTexts.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    (void)dtmfRelaySignal(text);
    (void)reasonText(text);
    return 0;
}
