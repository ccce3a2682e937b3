/*
 * Accepts connections on a local socket that only this user may open, and turns each connection's
 * first line into at most one request. listen creates the server. server_NewConnection checks each
 * pending peer's user and arms a single-shot deadline timer as a child of the peer's socket.
 * client_ReadyRead waits for a whole line or an overlong buffer, then stops the timer, replies
 * accepted or refused, closes, and only then hands a decoded request to the callback.
 */
#include "InstanceListener.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_UNIX)
#include <sys/types.h>
#include <unistd.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcInstance)

namespace {

// The folder already admits only this user; checking the peer's user as well keeps that true
// when the folder's rights were loosened by hand.
bool peerIsUser(qintptr descriptor, uint user) {
#if defined(Q_OS_LINUX)
    // SO_PEERCRED reports the peer process's credentials; a failed query counts as another user.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return uint(credentials.uid) == user;
#elif defined(Q_OS_UNIX)
    uid_t peer = 0;
    gid_t group = 0;
    if (getpeereid(int(descriptor), &peer, &group) != 0)
        return false;
    return uint(peer) == user;
#else
    // On these platforms there is no peer check, so every peer is heard.
    Q_UNUSED(descriptor);
    Q_UNUSED(user);
    return true;
#endif
}

// The timer that cuts a peer off when its request is late; a child of the peer's socket.
const char requestDeadlineName[] = "request deadline";

} // namespace

InstanceListener::InstanceListener(std::function<void(const InstanceRequest&)> onRequest,
                                   std::chrono::milliseconds requestTimeout, uint peerUser)
    : mOnRequest(std::move(onRequest)), mRequestTimeout(requestTimeout), mPeerUser(peerUser) {}

InstanceListener::~InstanceListener() = default;

bool InstanceListener::listen(const QString& path) {
    mServer = new QLocalServer(this);
    // Set before listen, which applies the option when it creates the socket.
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(path)) {
        qCWarning(lcInstance) << "cannot listen on" << path << ":" << mServer->errorString()
                              << "; this instance runs on its own";
        return false;
    }
    connect(mServer, &QLocalServer::newConnection, this, &InstanceListener::server_NewConnection);
    return true;
}

void InstanceListener::server_NewConnection() {
    // One newConnection signal may stand for several peers, so every pending one is taken.
    while (QLocalSocket* client = mServer->nextPendingConnection()) {
        // Connected before the user check so that a refused, aborted peer is freed as well.
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (!peerIsUser(client->socketDescriptor(), mPeerUser)) {
            qCWarning(lcInstance) << "refused a connection from another user";
            client->abort();
            continue;
        }
        auto* deadline = new QTimer(client);
        deadline->setObjectName(QLatin1String(requestDeadlineName));
        deadline->setSingleShot(true);
        // The timeout is copied into the lambda for the message; the abort then ends the
        // connection through the disconnected handlers.
        connect(deadline, &QTimer::timeout, client, [client, timeout = mRequestTimeout] {
            qCWarning(lcInstance) << "closed a connection that sent no whole request within"
                                  << timeout.count() << "ms";
            client->abort();
        });
        deadline->start(mRequestTimeout);
        connect(client, &QLocalSocket::readyRead, this,
                [this, client] { client_ReadyRead(client); });
        connect(client, &QLocalSocket::disconnected, this, [client] {
            // Bytes still unread here mean the peer closed before its newline arrived.
            if (client->bytesAvailable() > 0)
                qCWarning(lcInstance) << "ignored a request that ended before its line did";
        });
        // Bytes may have come with the connection itself.
        if (client->bytesAvailable() > 0)
            client_ReadyRead(client);
    }
}

void InstanceListener::client_ReadyRead(QLocalSocket* client) {
    constexpr qsizetype maximum = InstanceRequestFormat::maximumLineBytes;
    // A partial line waits for more, unless more than maximum bytes are buffered; such a line can
    // never become a valid request.
    if (!client->canReadLine() && client->bytesAvailable() <= maximum)
        return; // the rest of the line is still on its way
    // One request per connection: nothing after the first line is read.
    disconnect(client, &QLocalSocket::readyRead, this, nullptr);
    // Deleting the timer stops it, so the deadline can no longer cut off the reply below.
    delete client->findChild<QTimer*>(QLatin1String(requestDeadlineName));
    // readLine returns at most maximum + 1 bytes. A line of exactly 65536 bytes plus its newline
    // fits; a longer one comes back without its newline and keeps the length problem set below.
    QByteArray line = client->readLine(maximum + 2);
    client->readAll();
    std::optional<InstanceRequest> request;
    // Preset so that a line cut short by the length cap, which never reaches decode, still logs
    // why.
    QString problem = QStringLiteral("the request is longer than %1 bytes").arg(maximum);
    if (line.endsWith('\n')) {
        line.chop(1);
        request = InstanceRequestFormat::decode(line, &problem);
    }
    if (!request)
        qCWarning(lcInstance).noquote() << "ignored a request that is not valid:" << problem;
    client->write(request ? InstanceRequestFormat::acceptedReply
                          : InstanceRequestFormat::refusedReply);
    // disconnectFromServer sends the pending reply before closing, and the callback runs
    // afterwards, so the sender has its answer without waiting for it.
    client->disconnectFromServer();
    if (request)
        mOnRequest(*request);
}
