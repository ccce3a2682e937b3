/*
 * Decides at start-up whether this process hands its request to a running instance or becomes the
 * one that listens. claimOrHandOver takes a lock file beside the socket and tries handOver. Only
 * when nobody accepts the connection does it call listen, which clears a stale socket and starts
 * an InstanceListener on its own thread. Requests from later starts reach deliver on this object's
 * thread and wait in mPending until setHandler supplies a handler.
 */
#include "InstanceChannel.h"

#include "InstanceListener.h"
#include "PrivateFolder.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcInstance, "lorebook.instance")

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), mSocketPath(std::move(socketPath)), mPeerUser(PrivateFolder::currentUser()) {
}

InstanceChannel::~InstanceChannel() {
    close();
}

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
    // The lock is released when it goes out of scope at return, after listen has made the socket,
    // so a second start waiting on it then finds a listener.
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
    // Counts from the moment of connecting, so writing and reading the reply share one budget:
    // with 3000 ms and 2200 spent, 800 remain.
    const auto remaining = [&] {
        return int(std::max<qint64>(0, waitMilliseconds - elapsed.elapsed()));
    };
    socket.write(InstanceRequestFormat::encode(request));
    // Loops because one wait may return after only part of the request has been written.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining()))
            return HandOver::NotAccepted;
    const QByteArray accepted(InstanceRequestFormat::acceptedReply);
    // On a timeout it stops waiting, and the comparison below sees whatever has arrived.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(remaining()))
            break;
    // Anything but exactly the accepted reply, no reply included, counts as not accepted.
    return socket.readLine(accepted.size() + 1) == accepted ? HandOver::Accepted
                                                            : HandOver::NotAccepted;
}

bool InstanceChannel::listen() {
    // Nobody answered, so a file still there is what a crashed instance left behind.
    QLocalServer::removeServer(mSocketPath);
    // Runs on the listener's thread and only queues deliver onto this object's thread, so mHandler
    // and mPending are touched from one thread.
    auto* listener = new InstanceListener(
        [this](const InstanceRequest& request) {
            // From the listener's thread to this object's.
            QMetaObject::invokeMethod(
                this, [this, request] { deliver(request); }, Qt::QueuedConnection);
        },
        mRequestTimeout, mPeerUser);
    mListenerThread = new QThread(this);
    mListenerThread->setObjectName(QStringLiteral("Instance channel"));
    listener->moveToThread(mListenerThread);
    connect(mListenerThread, &QThread::finished, listener, &QObject::deleteLater);
    mListenerThread->start();
    bool listening = false;
    // Blocking: this thread waits while listen runs on the listener's thread, which is why
    // capturing the local by reference holds.
    QMetaObject::invokeMethod(
        listener, [&] { listening = listener->listen(mSocketPath); }, Qt::BlockingQueuedConnection);
    // A failed listen tears the thread down again and leaves mListenerThread null.
    if (!listening)
        close();
    return listening;
}

void InstanceChannel::close() {
    // The listener goes with its thread, and its socket file with it.
    if (!mListenerThread)
        return;
    mListenerThread->quit();
    mListenerThread->wait();
    delete mListenerThread;
    mListenerThread = nullptr;
}

void InstanceChannel::setHandler(std::function<void(const InstanceRequest&)> handler) {
    mHandler = std::move(handler);
    // The queue is emptied first, then the held requests are replayed in their order of arrival.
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
