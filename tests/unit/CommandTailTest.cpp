// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/CommandTail.h"

#include <gtest/gtest.h>

using tallux::commandTail;

// Checks that commandTail joins arguments with single spaces and puts double quotes round one that
// contains spaces or is empty, so a, an empty string and b give a "" b, while an empty list gives
// an empty tail.
TEST(CommandTail, JoinsArgumentsAndQuotesThoseWithSpaces) {
    struct Case {
        QStringList arguments;
        QString tail;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("/exit")}, QStringLiteral("/exit")},
        {{QStringLiteral("/account:2"), QStringLiteral("300")}, QStringLiteral("/account:2 300")},
        {{QStringLiteral("tel:+49 30 1234")}, QStringLiteral("\"tel:+49 30 1234\"")},
        {{QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("a \"\" b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandTail(c.arguments), c.tail) << c.arguments.join(u'|').toStdString();
}
