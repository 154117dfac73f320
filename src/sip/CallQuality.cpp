// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallQuality.h"

#include "sip/CallData.h"

#include <cmath>

namespace tallux {

// Rates a call by what it received since the previous estimate. estimateCallQuality keeps the last
// counters in the call's record and passes the differences to qualityScore. With no loss, 40000 us
// round trip and 10000 us jitter, delay is 20 + 270 + 10 = 300, r about 73.5 and the score about
// 3.76.
double qualityScore(unsigned newPackets, unsigned newLost, unsigned rttMicros,
                    unsigned jitterMicros) {
    // An interval without a single packet counts as full loss; 95 received and 5 lost give 0.05.
    const double loss = newPackets == 0 ? 1.0 : double(newLost) / double(newPackets + newLost);
    const double delay = rttMicros / 2000.0 + 30 + 140 + 100 + jitterMicros / 1000.0;
    const double id = delay >= 177.3 ? 0.024 * delay + 0.11 * (delay - 177.3) : 0.024 * delay;
    const double ie = 19.8 * std::log(1 + 29.7 * loss);
    const double r = 94.2 - id - ie;
    if (r < 0)
        return 1.0;
    if (r > 100)
        return 4.5;
    return 1 + 0.035 * r + 0.0000071 * r * (r - 60) * (100 - r);
}

std::optional<double> estimateCallQuality(CallData& data) {
    int callId = -1;
    {
        CallDataLock guard(data.lock);
        callId = data.callId;
    }
    // Not under the record's lock: the stack's lock is taken here.
    if (callId < 0 || !pjsua_call_has_media(callId))
        return std::nullopt;
    pjsua_stream_stat stat;
    if (pjsua_call_get_stream_stat(callId, 0, &stat) != PJ_SUCCESS)
        return std::nullopt;
    CallDataLock guard(data.lock);
    const unsigned received = stat.rtcp.rx.pkt;
    const unsigned lost = stat.rtcp.rx.loss;
    // The stored counters must be read before they are replaced below, both under the lock.
    const unsigned newPackets = received - data.lastRxPackets;
    const unsigned newLost = lost - data.lastRxLost;
    data.lastRxPackets = received;
    data.lastRxLost = lost;
    return qualityScore(newPackets, newLost, stat.rtcp.rtt.last, stat.rtcp.rx.jitter.last);
}

} // namespace tallux
