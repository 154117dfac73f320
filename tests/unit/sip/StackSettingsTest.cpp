// SPDX-License-Identifier: GPL-2.0-or-later
// The stack's threads read a copy of the settings: a copy once taken never
// changes under its reader, and the window thread's next publication is
// what later readers see.
#include "sip/StackSettings.h"
#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tallux;

TEST(StackSettings, ACopyHeldStaysAsItWasWhileTheStoreChanges) {
    SettingsStore& store = settingsStore();
    store = SettingsStore();
    store.autoAnswerNumber = QStringLiteral("100;200");
    store.account.domain = QStringLiteral("pbx.example.org");
    publishStackSettings();
    const std::shared_ptr<const StackSettings> held = stackSettings();

    // A stack thread reads on while the window thread writes and publishes.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            const std::shared_ptr<const StackSettings> now = stackSettings();
            if (now->autoAnswerNumber.size() + now->accountDomain.size() > 0)
                ++reads;
        }
    });
    for (int i = 0; i < 20000; ++i) {
        store.autoAnswerNumber = QStringLiteral("%1").arg(i);
        store.account.domain = QStringLiteral("host%1.example.org").arg(i);
        publishStackSettings();
    }
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(held->autoAnswerNumber, QStringLiteral("100;200"));
    EXPECT_EQ(held->accountDomain, QStringLiteral("pbx.example.org"));
    EXPECT_EQ(stackSettings()->autoAnswerNumber, QStringLiteral("19999"));
    EXPECT_EQ(stackSettings()->accountDomain, QStringLiteral("host19999.example.org"));
    store = SettingsStore();
    publishStackSettings();
}
