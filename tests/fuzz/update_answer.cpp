// SPDX-License-Identifier: GPL-2.0-or-later
// The web site's answer to the update check: a download address, a version
// and notes, each on its own line; asked about once, nothing is opened.
#include "FuzzInput.h"
#include "app/SettingsStore.h"
#include "app/UpdateCheck.h"

using namespace tallux;

namespace {

class SilentHost : public UpdateCheckHost {
public:
    void sendUpdateRequest(const QString&) override {}
    bool askYesNo(const QString&, const QString&) override {
        ++questions;
        return false;
    }
    void showInformation(const QString&) override {}
    void openUrl(const QString&) override { std::abort(); } // the answer was No
    int questions = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    const QByteArray body = fuzz::bytesOf(data, size);
    SilentHost host;
    SettingsStore store;
    UpdateCheck check(host, store);
    check.programVersion = QStringLiteral("3.22.5");
    check.handleResponse(200, body);
    if (host.questions > 1)
        std::abort();
    // The version line alone, against itself: never newer than itself.
    const QString version = QString::fromUtf8(fuzz::splitAt(body, "\n").first);
    if (isNewerVersion(version, version))
        std::abort();
    return 0;
}
