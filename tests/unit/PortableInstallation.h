// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What tests of the settings file share: a portable installation of the
// test's own (an empty UTF-16 settings file beside the program, the other
// folders inside the same temporary folder), and an account with every field
// set.
#include "app/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tallux::testing {

struct PortableInstallation {
    QTemporaryDir root;

    PortableInstallation() {
        QDir().mkpath(root.filePath(QStringLiteral("app")));
        QFile ini(iniPath());
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("\xFF\xFE", 2);
    }
    QString iniPath() const { return root.filePath(QStringLiteral("app/tallux.ini")); }
    StoreEnvironment environment() const {
        return {root.filePath(QStringLiteral("app/tallux")),
                root.filePath(QStringLiteral("roaming/")), root.filePath(QStringLiteral("local/")),
                root.filePath(QStringLiteral("elsewhere")),
                root.filePath(QStringLiteral("Desktop"))};
    }
};

inline AccountRecord accountWithEveryField(const char* user, const char* password,
                                           const char* label = "") {
    AccountRecord a;
    a.label = QString::fromUtf8(label);
    a.server = QStringLiteral("sip.example.org:5080");
    a.proxy = QStringLiteral("proxy.example.org");
    a.username = QString::fromUtf8(user);
    a.domain = QStringLiteral("example.org");
    a.authID = a.username + QStringLiteral("-login");
    a.password = QString::fromUtf8(password);
    a.hasCredentials = true;
    a.displayName = QStringLiteral("Ana Souza");
    a.dialingPrefix = QStringLiteral("0");
    a.dialPlan = QStringLiteral("(1xx|2xx)");
    a.hideCID = QStringLiteral("soft");
    a.SRTP = QStringLiteral("optional");
    a.transport = QStringLiteral("tcp");
    // The account dialog shows the nearest local address; the loopback one
    // is its own on every machine, whatever networks it sits on.
    a.publicAddr = QStringLiteral("127.0.0.1");
    a.registerRefresh = 120;
    a.keepAlive = 30;
    a.publish = true;
    a.ICE = true;
    a.allowRewrite = true;
    a.disableSessionTimer = true;
    a.tlsCertificate = QStringLiteral("0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:"
                                      "0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:0F:A9");
    a.voicemailNumber = QStringLiteral("8000");
    a.subscribeMWI = true;
    return a;
}

} // namespace tallux::testing
