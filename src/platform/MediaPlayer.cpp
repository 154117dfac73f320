// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/MediaPlayer.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QStringList>

namespace tallux {

const QString MediaPlayer::kServiceName = QStringLiteral("org.mpris.MediaPlayer2.TALLUX");

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

// org.mpris.MediaPlayer2: who the player is; it can neither raise nor quit.
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    explicit RootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("TALLUX"); }
    QString desktopEntry() const { return QStringLiteral("tallux"); }
    // Serves both list properties: no address schemes and no file types are offered.
    QStringList none() const { return {}; }
public slots:
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player: the keys; nothing plays, nothing to seek.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(double Volume READ rate)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    PlayerAdaptor(MediaPlayer* player) : QDBusAbstractAdaptor(player), m_player(player) {}
    // Fixed, whatever keys arrive: the state is not updated by Play or Pause.
    QString playbackStatus() const { return QStringLiteral("Stopped"); }
    // Shared by Rate, its two limits and Volume. Equal limits of 1.0 tell clients that the speed
    // cannot be changed.
    double rate() const { return 1.0; }
    qlonglong position() const { return 0; }
    // Clients read these flags to decide which controls to offer, so play and pause must be
    // announced as possible for their keys to be sent here.
    bool yes() const { return true; }
    bool no() const { return false; }
public slots:
    void PlayPause() { m_player->press(MediaKey::PlayPause); }
    void Play() { m_player->press(MediaKey::Play); }
    void Pause() { m_player->press(MediaKey::Pause); }
    void Stop() { m_player->press(MediaKey::Stop); }
    // These and the methods below belong to the interface and must exist for callers, but they are
    // not passed on as keys.
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

private:
    // Also the adaptor's parent, which deletes it, so the pointer stays valid as long as calls can
    // arrive.
    MediaPlayer* m_player;
};

} // namespace

MediaPlayer::MediaPlayer(std::function<void(MediaKey)> onKey, QObject* parent)
    : QObject(parent), m_onKey(std::move(onKey)) {
    // The adaptors belong to this object as children and need no delete. They come before
    // registerObject, which exports what they offer.
    new RootAdaptor(this);
    new PlayerAdaptor(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qInfo("Media keys are not followed: no session bus");
        return;
    }
    // The object goes first, so a client that sees the name appear already finds something behind
    // it. If the name is refused, the object is withdrawn again and nothing half registered
    // remains.
    if (!bus.registerObject(kObjectPath, this) || !bus.registerService(kServiceName)) {
        bus.unregisterObject(kObjectPath);
        qInfo("Media keys are not followed: %s is taken on the session bus",
              qPrintable(kServiceName));
        return;
    }
    m_registered = true;
}

MediaPlayer::~MediaPlayer() {
    // After a failed registration the name may belong to another process and there is nothing to
    // take back.
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Reverse order of the registration: the name disappears before the object behind it.
    bus.unregisterService(kServiceName);
    bus.unregisterObject(kObjectPath);
}

void MediaPlayer::press(MediaKey key) {
    // Calling an empty std::function would throw, so a player without a handler ignores its keys.
    if (m_onKey)
        m_onKey(key);
}

} // namespace tallux

#include "MediaPlayer.moc"
