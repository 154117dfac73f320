// SPDX-License-Identifier: GPL-2.0-or-later
#include <QApplication>

#include <gtest/gtest.h>

// Widget tests never need a screen; the offscreen platform also lets the
// test list be read at build time on machines without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
