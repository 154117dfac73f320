// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Asks the project's web site whether a newer version exists: at engine start
// according to "updatesInterval", or when the user asks. The answer names a
// download address and a version; when it is newer the user is asked, and
// "yes" opens the address. Nothing is downloaded by the program itself.
// Window thread only.
#include "app/SettingsStore.h"
#include "app/VendorSite.h"

#include <QByteArray>
#include <QString>

namespace tallux {

// What the update check needs from the layers above. The application's user
// interface implements it (the request goes through the HTTP worker of the
// SIP layer, which this layer does not link); tests use a fake.
class UpdateCheckHost {
public:
    virtual ~UpdateCheckHost() = default;
    // Starts an HTTP GET of `url` in the background, without credentials,
    // headers or body. Its status and body come back through
    // UpdateCheck::handleResponse (the worker's UM_UPDATE_CHECK_RESPONSE).
    virtual void sendUpdateRequest(const QString& url) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    virtual void showInformation(const QString& text) = 0;
    virtual void openUrl(const QString& url) = 0;
};

class UpdateCheck {
public:
    UpdateCheck(UpdateCheckHost& host, SettingsStore& store);

    // Where the request goes and what this program calls itself; tests point
    // them elsewhere.
    QString siteAddress = QString::fromLatin1(kVendorSite);
    QString programVersion = QString::fromLatin1(kProgramVersion);

    // Sends the request. A manual check also reports when there is no update.
    void checkForUpdates(bool manual);
    // Runs a check when "updatesInterval" says one is due, then stores the
    // time of the check and saves the settings. Called before every start of
    // the SIP stack. `now` is in seconds since 1970.
    void autoCheckForUpdates();
    void autoCheckForUpdates(qint64 now);
    // The answer of the request: the HTTP status (0 when there was none) and
    // the body.
    void handleResponse(int status, const QByteArray& body);

    // "http[s]://<site host>/softphone-update.txt?version=...&client=...&lang=...&type=...&lite=1"
    QString requestUrl() const;

private:
    UpdateCheckHost& m_host;
    SettingsStore& m_store;
    bool m_manual = false;
};

// True when `offered` is a higher version than `current`. Versions have one
// to four dot-separated numbers of 0 to 255, missing parts counting as 0;
// anything else is never higher.
bool isNewerVersion(const QString& offered, const QString& current);

} // namespace tallux
