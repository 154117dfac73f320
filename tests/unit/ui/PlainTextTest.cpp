// SPDX-License-Identifier: GPL-2.0-or-later
// Texts that carry a peer's or a server's words are shown as they are, never
// as markup (a reason phrase holding "<img src=...>" must not load anything).
#include "app/SettingsStore.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace tallux;

namespace {
const QString kHostile = QStringLiteral("<b>Forbidden</b> <img src=\"http://x/a.png\"> & more");
}

TEST(PlainText, MessageBoxesShowTheirTextAsItIs) {
    std::unique_ptr<QMessageBox> box(createMessageBox(QMessageBox::Warning, kHostile));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), kHostile);
}

TEST(PlainText, StatusLineShowsItsTextAsItIs) {
    Desktop desktop(settingsStore());
    MainWindow window(desktop);
    window.showStatus(kHostile, 0);
    auto* label = window.findChild<QLabel*>(QStringLiteral("status"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.statusText(), kHostile);
}
