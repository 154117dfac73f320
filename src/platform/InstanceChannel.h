// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Hand-over between two processes of the same executable. The owner listens on
// a local socket whose name is derived from its executable's full path and the
// user, so copies at other paths and other users' copies never see it. Only
// peers running as the same user are served.
//
// Messages (all synchronous for the sender, any number on one connection):
//   data   a tag and a payload; the owner answers with a 32-bit reply
//   raise  show the owner's main window and bring it to the front
//   close  the owner shuts down completely, then answers
#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLocalSocket;

namespace tallux {

// Socket path used by every copy of the executable at this path for this user.
QString instanceSocketPath(const QString& exePath);

// The sender's side: a running owner found at start.
class RunningInstance {
public:
    // The owner listening for this executable path, or nullptr when none runs.
    static std::unique_ptr<RunningInstance> find(const QString& exePath);
    ~RunningInstance();

    // Sends tag and payload; returns the owner's reply, or -1 if it went away
    // without answering.
    std::int64_t sendData(std::uint32_t tag, const QByteArray& payload);
    void raise();
    // Returns once the owner has shut down (or the connection is gone).
    void close();

private:
    explicit RunningInstance(std::unique_ptr<QLocalSocket> socket);
    std::int64_t request(const QByteArray& message);
    std::unique_ptr<QLocalSocket> m_socket;
};

// The owner's side. Handlers run on the thread that owns the object (the
// window thread), one message at a time.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    enum class ListenResult {
        Listening,
        OwnerRunning, // another owner already listens for this path
        Failed,       // any other reason; errorString() says which
    };
    ListenResult listen(const QString& exePath);
    QString errorString() const;
    void stop();

    std::function<std::uint32_t(std::uint32_t tag, const QByteArray& payload)> onData;
    std::function<void()> onRaise;
    // Must finish the whole shutdown before it returns; the reply follows it.
    std::function<void()> onClose;

private:
    void accept();
    void serve(QLocalSocket* socket);
    void awaitNextMessage(QLocalSocket* socket);
    QLocalServer m_server{this};
};

} // namespace tallux
