// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

namespace tallux {

namespace {

constexpr char kData = 'D';
constexpr char kRaise = 'R';
constexpr char kClose = 'C';
// A hand-over carries at most a command line; anything larger is refused.
constexpr std::uint32_t kMaxPayload = 1u << 20;
constexpr int kConnectTimeoutMs = 2000;

bool peerIsSameUser(QLocalSocket* socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == getuid();
}

QByteArray encodeReply(std::uint32_t reply) {
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << quint32(reply);
    return bytes;
}

bool readExactly(QLocalSocket* socket, char* target, qint64 size, int timeoutMs) {
    qint64 done = 0;
    while (done < size) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(timeoutMs))
            return false;
        const qint64 n = socket->read(target + done, size - done);
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString instanceSocketPath(const QString& exePath) {
    // The session's runtime folder, else a private folder of our own in /tmp.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        dir = QDir::tempPath() + QStringLiteral("/tallux-") + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Unix socket paths are short; a hash of the path keeps the name small.
    const QByteArray hash =
        QCryptographicHash::hash(exePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return dir + QStringLiteral("/tallux-") + QString::number(getuid()) + u'-' +
           QString::fromLatin1(hash) + QStringLiteral(".sock");
}

// --- sender -------------------------------------------------------------------

RunningInstance::RunningInstance(std::unique_ptr<QLocalSocket> socket)
    : m_socket(std::move(socket)) {}

RunningInstance::~RunningInstance() = default;

std::unique_ptr<RunningInstance> RunningInstance::find(const QString& exePath) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(instanceSocketPath(exePath));
    // Only an owner running as this user may receive our command line.
    if (!socket->waitForConnected(kConnectTimeoutMs) || !peerIsSameUser(socket.get()))
        return nullptr;
    return std::unique_ptr<RunningInstance>(new RunningInstance(std::move(socket)));
}

std::int64_t RunningInstance::request(const QByteArray& message) {
    m_socket->write(message);
    if (!m_socket->waitForBytesWritten(kConnectTimeoutMs) && m_socket->bytesToWrite() > 0)
        return -1;
    quint32 reply = 0;
    char bytes[4];
    // The owner may run a whole command or shut down first: wait as long as it
    // stays connected.
    if (!readExactly(m_socket.get(), bytes, 4, -1))
        return -1;
    QDataStream(QByteArray::fromRawData(bytes, 4)) >> reply;
    return reply;
}

std::int64_t RunningInstance::sendData(std::uint32_t tag, const QByteArray& payload) {
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << qint8(kData) << quint32(tag) << quint32(payload.size());
    message.append(payload);
    return request(message);
}

void RunningInstance::raise() {
    QByteArray message;
    QDataStream(&message, QIODevice::WriteOnly) << qint8(kRaise);
    request(message);
}

void RunningInstance::close() {
    QByteArray message;
    QDataStream(&message, QIODevice::WriteOnly) << qint8(kClose);
    request(message);
}

// --- owner --------------------------------------------------------------------

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() {
    stop();
}

InstanceServer::ListenResult InstanceServer::listen(const QString& exePath) {
    const QString path = instanceSocketPath(exePath);
    if (!m_server.listen(path)) {
        if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
            // A socket file left by an owner that died: nobody answers on it.
            QLocalSocket probe;
            probe.connectToServer(path);
            if (probe.waitForConnected(kConnectTimeoutMs))
                return ListenResult::OwnerRunning;
            QLocalServer::removeServer(path);
            m_server.listen(path);
        }
    }
    if (m_server.isListening())
        return ListenResult::Listening;
    qWarning("Later starts cannot hand over to this one: %s on %s",
             qPrintable(m_server.errorString()), qPrintable(path));
    return ListenResult::Failed;
}

QString InstanceServer::errorString() const {
    return m_server.errorString();
}

void InstanceServer::stop() {
    if (m_server.isListening())
        m_server.close();
}

void InstanceServer::accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        awaitNextMessage(socket);
    }
}

void InstanceServer::serve(QLocalSocket* socket) {
    // One message at a time; the sender waits for its reply before the next.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // A handler may run events (a message box): a sender that dies meanwhile
    // takes its connection object with it.
    const QPointer<QLocalSocket> connection(socket);
    constexpr int timeoutMs = 2000;
    char kind = 0;
    if (!readExactly(socket, &kind, 1, timeoutMs)) {
        socket->abort();
        return;
    }
    std::uint32_t reply = 1;
    if (kind == kData) {
        char header[8];
        if (!readExactly(socket, header, 8, timeoutMs)) {
            socket->abort();
            return;
        }
        quint32 tag = 0;
        quint32 size = 0;
        QDataStream(QByteArray::fromRawData(header, 8)) >> tag >> size;
        if (size > kMaxPayload) {
            socket->abort();
            return;
        }
        QByteArray payload(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && !readExactly(socket, payload.data(), size, timeoutMs)) {
            socket->abort();
            return;
        }
        reply = onData ? onData(tag, payload) : 1;
    } else if (kind == kRaise) {
        if (onRaise)
            onRaise();
        reply = 0;
    } else if (kind == kClose) {
        stop();
        if (onClose)
            onClose();
        reply = 0;
    }
    if (!connection)
        return;
    socket->write(encodeReply(reply));
    socket->waitForBytesWritten(timeoutMs);
    if (kind == kClose || !m_server.isListening()) {
        socket->disconnectFromServer();
        return;
    }
    // A refused command is followed by a raise on the same connection.
    awaitNextMessage(socket);
}

void InstanceServer::awaitNextMessage(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
    // Bytes that arrived while the reply was written announced themselves to nobody.
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(
            socket,
            [this, socket] {
                if (socket->bytesAvailable() > 0)
                    serve(socket);
            },
            Qt::QueuedConnection);
    }
}

} // namespace tallux
