#include "app/AppShell.h"
#include "app/CcorvifonApp.h"
#include "app/SettingsStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

class FakeShell : public AppShell {
public:
    bool askYesNo(const QString&, bool) override { return false; }
    void showError(const QString& text) override { errors << text; }
    void showNotice(const QString& text) override { notices << text; }
    bool createMainWindow() override { return true; }
    void showMainWindow() override {}
    void raiseMainWindow() override { ++raises; }
    void destroyMainWindow() override {}
    void startEngine() override { running = true; }
    void stopEngine() override { running = false; }
    bool engineRunning() const override { return running; }
    void startAccounts() override {}
    void handleCommandLine(const QString& text) override { commands << text; }

    bool running = true;
    int raises = 0;
    QStringList commands;
    QStringList errors;
    QStringList notices;
};

QByteArray utf16(const QString& text, bool terminator = true) {
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (terminator)
        bytes.append(2, '\0');
    return bytes;
}

} // namespace

TEST(HandOver, RepliesAndExecutesByTag) {
    struct Case {
        const char* name;
        bool engineRunning;
        std::uint32_t tag;
        QByteArray payload;
        std::uint32_t reply;
        QStringList executedAtOnce;
        QStringList executedLater;
    } cases[] = {
        {"tag 1 runs at once",
         true,
         1,
         utf16(QStringLiteral("tel:200")),
         0,
         {QStringLiteral("tel:200")},
         {}},
        {"tag 2 is posted",
         true,
         2,
         utf16(QStringLiteral("corv:answer")),
         0,
         {},
         {QStringLiteral("corv:answer")}},
        {"text ends at the first NUL",
         true,
         1,
         utf16(QStringLiteral("200")) + utf16(QStringLiteral("x")),
         0,
         {QStringLiteral("200")},
         {}},
        {"unknown tag", true, 3, utf16(QStringLiteral("200")), 1, {}, {}},
        {"no payload", true, 1, {}, 1, {}, {}},
        {"engine not running", false, 1, utf16(QStringLiteral("200")), 1, {}, {}},
    };
    for (const Case& c : cases) {
        FakeShell shell;
        shell.running = c.engineRunning;
        SettingsStore store;
        CcorvifonApp app(shell, store);
        EXPECT_EQ(app.receiveHandOver(c.tag, c.payload), c.reply) << c.name;
        EXPECT_EQ(shell.commands, c.executedAtOnce) << c.name;
        QCoreApplication::sendPostedEvents(&app);
        EXPECT_EQ(shell.commands, c.executedAtOnce + c.executedLater) << c.name;
    }
}

TEST(HandOver, PostedCommandIsFreedWhenTheTargetIsGone) {
    FakeShell shell;
    SettingsStore store;
    {
        CcorvifonApp app(shell, store);
        EXPECT_EQ(app.receiveHandOver(2, utf16(QStringLiteral("200"))), 0u);
    } // the queued event dies with its target; the sanitizer build checks the leak
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shell.commands.isEmpty());
}
