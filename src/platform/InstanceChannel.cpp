#include "InstanceChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_UNIX)
#include <sys/types.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcInstance, "lorebook.instance")

namespace {

const QByteArray acceptedReply = QByteArrayLiteral("accepted\n");
const QByteArray refusedReply = QByteArrayLiteral("refused\n");

// The folder already admits only this user; checking the peer's user as well keeps that true
// when the folder's rights were loosened by hand.
bool peerIsThisUser(qintptr descriptor) {
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
#elif defined(Q_OS_UNIX)
    uid_t user = 0;
    gid_t group = 0;
    if (getpeereid(int(descriptor), &user, &group) != 0)
        return false;
    return user == geteuid();
#else
    Q_UNUSED(descriptor);
    return true;
#endif
}

} // namespace

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), mSocketPath(std::move(socketPath)) {}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::userSocketPath(const QString& applicationId) {
    // Qt checks that the runtime folder belongs to this user with mode 0700 (and makes a
    // private one when the variable is missing); it answers empty when it cannot.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + applicationId + QStringLiteral(".instance");
}

InstanceChannel::Outcome InstanceChannel::claimOrHandOver(const InstanceRequest& request,
                                                          int waitMilliseconds) {
    if (mSocketPath.isEmpty()) {
        qCWarning(lcInstance) << "no private runtime folder; this instance runs on its own";
        return Outcome::Unavailable;
    }
    QLockFile lock(mSocketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(waitMilliseconds)) {
        qCWarning(lcInstance) << "the start-up lock" << lock.error()
                              << "cannot be taken; this instance runs on its own";
        return Outcome::Unavailable;
    }
    switch (handOver(request, waitMilliseconds)) {
    case HandOver::Accepted:
        return Outcome::HandedOver;
    case HandOver::NotAccepted:
        qCWarning(lcInstance) << "the running instance did not take the request; this instance "
                                 "runs on its own";
        return Outcome::Unavailable;
    case HandOver::NobodyListens:
        break;
    }
    return listen() ? Outcome::Listening : Outcome::Unavailable;
}

InstanceChannel::HandOver InstanceChannel::handOver(const InstanceRequest& request,
                                                    int waitMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(mSocketPath);
    if (!socket.waitForConnected(waitMilliseconds))
        return HandOver::NobodyListens;

    QElapsedTimer elapsed;
    elapsed.start();
    const auto remaining = [&] {
        return int(std::max<qint64>(0, waitMilliseconds - elapsed.elapsed()));
    };
    socket.write(InstanceRequestFormat::encode(request));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining()))
            return HandOver::NotAccepted;
    while (!socket.canReadLine() && socket.bytesAvailable() < acceptedReply.size())
        if (!socket.waitForReadyRead(remaining()))
            break;
    return socket.readLine(acceptedReply.size() + 1) == acceptedReply ? HandOver::Accepted
                                                                      : HandOver::NotAccepted;
}

bool InstanceChannel::listen() {
    // Nobody answered, so a file still there is what a crashed instance left behind.
    QLocalServer::removeServer(mSocketPath);
    mServer = new QLocalServer(this);
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(mSocketPath)) {
        qCWarning(lcInstance) << "cannot listen on" << mSocketPath << ":" << mServer->errorString()
                              << "; this instance runs on its own";
        delete mServer;
        mServer = nullptr;
        return false;
    }
    connect(mServer, &QLocalServer::newConnection, this, &InstanceChannel::server_NewConnection);
    return true;
}

void InstanceChannel::server_NewConnection() {
    while (QLocalSocket* client = mServer->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (!peerIsThisUser(client->socketDescriptor())) {
            qCWarning(lcInstance) << "refused a connection from another user";
            client->abort();
            continue;
        }
        connect(client, &QLocalSocket::readyRead, this,
                [this, client] { client_ReadyRead(client); });
        connect(client, &QLocalSocket::disconnected, this, [client] {
            if (client->bytesAvailable() > 0)
                qCWarning(lcInstance) << "ignored a request that ended before its line did";
        });
        // Bytes may have come with the connection itself.
        if (client->bytesAvailable() > 0)
            client_ReadyRead(client);
    }
}

void InstanceChannel::client_ReadyRead(QLocalSocket* client) {
    constexpr qsizetype maximum = InstanceRequestFormat::maximumLineBytes;
    if (!client->canReadLine() && client->bytesAvailable() <= maximum)
        return; // the rest of the line is still on its way
    // One request per connection: nothing after the first line is read.
    disconnect(client, &QLocalSocket::readyRead, this, nullptr);
    QByteArray line = client->readLine(maximum + 2);
    client->readAll();
    std::optional<InstanceRequest> request;
    QString problem = QStringLiteral("the request is longer than %1 bytes").arg(maximum);
    if (line.endsWith('\n')) {
        line.chop(1);
        request = InstanceRequestFormat::decode(line, &problem);
    }
    if (!request)
        qCWarning(lcInstance).noquote() << "ignored a request that is not valid:" << problem;
    client->write(request ? acceptedReply : refusedReply);
    client->disconnectFromServer();
    if (request)
        deliver(*request);
}

void InstanceChannel::setHandler(std::function<void(const InstanceRequest&)> handler) {
    mHandler = std::move(handler);
    std::vector<InstanceRequest> pending = std::exchange(mPending, {});
    for (const InstanceRequest& request : pending)
        deliver(request);
}

void InstanceChannel::deliver(const InstanceRequest& request) {
    if (mHandler)
        mHandler(request);
    else
        mPending.push_back(request);
}
