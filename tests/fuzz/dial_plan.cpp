// SPDX-License-Identifier: GPL-2.0-or-later
// A number the user types or a link hands over, turned into a SIP address
// under an account's dial plan and dialing prefix from the settings file.
// Input lines: the dial plan, the dialing prefix, the number.
#include "FuzzInput.h"
#include "app/Address.h"
#include "app/SettingsStore.h"

using namespace tallux;

namespace {

class FakeEngine : public EngineAccountState {
public:
    bool engineRunning() const override { return true; }
    int sipAccountId() const override { return 1; }
    int localAccountId() const override { return 0; }
    bool hasTcpTransport() const override { return true; }
    bool hasTlsTransport() const override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    static const FakeEngine engine;
    setEngineAccountState(&engine);
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto [planBytes, rest] = fuzz::splitAt(bytes, "\n");
    const auto [prefixBytes, numberBytes] = fuzz::splitAt(rest, "\n");
    const QString plan = QString::fromUtf8(planBytes);
    const QString number = QString::fromUtf8(numberBytes);

    (void)applyDialPlan(plan, number);

    SettingsStore& store = settingsStore();
    store.accountId = 1;
    store.account = {};
    store.account.domain = QStringLiteral("example.org");
    store.account.dialPlan = plan;
    store.account.dialingPrefix = QString::fromUtf8(prefixBytes);
    store.localAccount = {};
    store.localAccount.domain = QStringLiteral("lan");
    (void)prepareCall(number);
    (void)prepareCall(number, true);
    (void)chooseAccount(number);
    // The compiled plan is kept for the next number; an empty plan lets it go,
    // so that what an input allocates is freed within it and a real leak
    // stands out.
    (void)applyDialPlan(QString(), QString());
    return 0;
}
