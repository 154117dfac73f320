// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Network.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "sip/Accounts.h"
#include "sip/EngineState.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <pjsua-lib/pjsua.h>

#include <limits>

namespace tallux {

namespace {

std::function<void()> g_networkAction;

// Addresses are in host byte order, the first octet on top. 172.20.x.x and 172.31.x.x match as one
// private block although their second octets differ; 172.32.x.x is outside it and needs equal
// first two octets.
bool sameRange(quint32 local, quint32 remote) {
    const quint32 l1 = local >> 24, l2 = (local >> 16) & 0xFF;
    const quint32 p1 = remote >> 24, p2 = (remote >> 16) & 0xFF;
    if (l1 == 10)
        return p1 == 10;
    if (l1 == 192 && l2 == 168)
        return p1 == 192 && p2 == 168;
    if (l1 == 172 && l2 >= 16 && l2 <= 31)
        return p1 == 172 && p2 >= 16 && p2 <= 31;
    return l1 == p1 && l2 == p2;
}

QTimer& networkTimer() {
    static QTimer* timer = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        t->setInterval(1000);
        // The action is looked up when the timer fires, so one set during the wait already
        // applies.
        QObject::connect(t, &QTimer::timeout, [] {
            if (g_networkAction)
                g_networkAction();
            else
                handleNetworkChange();
        });
        return t;
    }();
    return *timer;
}

} // namespace

void portKnock() {
    const SettingsStore& store = settingsStore();
    if (store.portKnockerPorts.isEmpty())
        return;
    const QString host = store.portKnockerHost.isEmpty() ? hostWithoutPort(store.account.server)
                                                         : store.portKnockerHost;
    if (host.isEmpty())
        return;
    QHostAddress address;
    if (isIpv4Address(host)) {
        address = QHostAddress(host);
    } else {
        // Blocks until the lookup ends; a host with no IPv4 address leaves `address` null and
        // nothing is sent.
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress& candidate : info.addresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                address = candidate;
                break;
            }
        }
    }
    if (address.isNull())
        return;
    QUdpSocket socket;
    static const QByteArray knock("knock", 6); // the text and its terminating zero
    for (const QString& piece : store.portKnockerPorts.split(u',')) {
        bool ok = false;
        // Unusable pieces are skipped without the pause: "7000, x, 8000" sends two datagrams and
        // takes about 400 ms.
        const int port = piece.trimmed().toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535)
            continue;
        socket.writeDatagram(knock, address, quint16(port));
        QThread::msleep(200);
    }
}

// For a target ending in 1.10, locals ending in 5.3 and 1.20 within the same range lie 1017 and 10
// apart, so the second wins. On a tie the first one listed stays.
QString closestAddress(const QString& publicAddress, const QStringList& localAddresses) {
    if (publicAddress.isEmpty())
        return {};
    bool ok = false;
    const quint32 target = QHostAddress(publicAddress).toIPv4Address(&ok);
    if (!ok)
        return publicAddress;
    QString best;
    quint64 bestDistance = std::numeric_limits<quint64>::max();
    for (const QString& local : localAddresses) {
        bool valid = false;
        const quint32 value = QHostAddress(local).toIPv4Address(&valid);
        if (!valid || !sameRange(value, target))
            continue;
        // Larger minus smaller, because an unsigned difference would wrap round below zero.
        const quint64 distance = value > target ? value - target : target - value;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = local;
            if (distance == 0)
                break;
        }
    }
    return best.isEmpty() ? publicAddress : best;
}

QString closestLocalAddress(const QString& publicAddress) {
    QStringList locals;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            locals << address.toString();
    }
    return closestAddress(publicAddress, locals);
}

bool isNetworkConnected() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

void handleNetworkChange() {
    if (!engineStarted || !isNetworkConnected())
        return;
    portKnock();
    if (!settingsStore().networkChanges)
        return;
    pjsua_ip_change_param param;
    pjsua_ip_change_param_default(&param);
    pjsua_handle_ip_change(&param);
    // The stack registers again by itself only where it may rewrite the
    // Contact; otherwise the binding at the server keeps the old address, and
    // calls no longer arrive. The account registers anew from the new one.
    const SettingsStore& store = settingsStore();
    const int mainAccount = engineState().mainAccountId;
    if (mainAccount >= 0 && pjsua_acc_is_valid(mainAccount) && !store.account.server.isEmpty() &&
        !store.account.allowRewrite) {
        removeAccount();
        registerAccount();
    }

    pjsua_acc_id ids[50];
    unsigned count = PJ_ARRAY_SIZE(ids);
    if (pjsua_enum_accs(ids, &count) != PJ_SUCCESS)
        return;
    for (unsigned i = 0; i < count; ++i) {
        pj_pool_t* pool = pjsua_pool_create("corv_ipch", 256, 256);
        pjsua_acc_config config;
        if (pool && pjsua_acc_get_config(ids[i], pool, &config) == PJ_SUCCESS &&
            config.rtp_cfg.public_addr.slen > 0) {
            const QString current =
                fromStackString(config.rtp_cfg.public_addr.ptr, config.rtp_cfg.public_addr.slen);
            const QString nearest = closestLocalAddress(current);
            if (nearest != current) {
                const QByteArray bytes = nearest.toUtf8();
                pj_strdup2_with_null(pool, &config.rtp_cfg.public_addr, bytes.constData());
                pjsua_acc_modify(ids[i], &config);
            }
        }
        if (pool)
            pj_pool_release(pool);
    }
}

void onNetworkChanged() {
    networkTimer().start();
}

void setNetworkChangeAction(std::function<void()> action) {
    g_networkAction = std::move(action);
}

} // namespace tallux
