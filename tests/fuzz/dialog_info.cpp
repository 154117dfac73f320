// SPDX-License-Identifier: GPL-2.0-or-later
// The body of a dialog event NOTIFY (application/dialog-info+xml): the dialogs
// and the lamp they make.
#include "FuzzInput.h"
#include "sip/DialogInfo.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (const std::optional<DialogDocument> parsed = parseDialogInfo(bytes)) {
        std::vector<DialogEntry> known;
        applyDialogDocument(known, *parsed);
        applyDialogDocument(known, *parsed);
        const LineSummary summary = summarizeDialogs(known);
        if (summary.shown) {
            (void)dialogParty(*summary.shown);
            (void)replacesForPickup(*summary.shown);
        }
    }
    return 0;
}
