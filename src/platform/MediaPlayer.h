// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop's media keys reach the program through an MPRIS player of its
// own on the session bus ("org.mpris.MediaPlayer2.TALLUX"): the desktop hands
// play, pause and stop to the players it knows. Without a session bus, or
// when the name is taken, there is no player and the log says so.
// Window thread only.
#include <QObject>

#include <functional>

namespace tallux {

enum class MediaKey { PlayPause, Play, Pause, Stop };

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    static const QString kServiceName;

    explicit MediaPlayer(std::function<void(MediaKey)> onKey, QObject* parent = nullptr);
    ~MediaPlayer() override;

    // On the bus and answering.
    bool registered() const { return m_registered; }
    void press(MediaKey key);

private:
    std::function<void(MediaKey)> m_onKey;
    bool m_registered = false;
};

} // namespace tallux
