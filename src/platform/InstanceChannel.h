#pragma once

#include "InstanceRequest.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class QThread;

// Keeps the program to one running instance per user. The first start listens on a local
// socket in the user's private runtime folder; a later start hands its request to it over that
// socket and ends. Only the user can reach the folder, the peer's user is checked as well, and
// every request is decoded strictly; what fails is logged and dropped.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        // This process is the first instance and now listens.
        Listening,
        // The running instance accepted the request; this process has nothing left to do.
        HandedOver,
        // No channel here (no private runtime folder, or the socket could not be made, or the
        // running instance did not answer): this process runs on its own, unreachable.
        Unavailable,
    };

    // `socketPath` is the socket's full path; userSocketPath() gives the usual one.
    explicit InstanceChannel(QString socketPath, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket in the user's runtime folder ($XDG_RUNTIME_DIR), named after the application;
    // empty when there is no runtime folder that only this user can reach.
    static QString userSocketPath(const QString& applicationId);

    // Hands `request` to a running instance, or, when none answers on the socket, removes what
    // a crashed one left there and listens. A lock file beside the socket keeps two starts at
    // the same moment from both becoming the first. Blocks for at most about `waitMilliseconds`
    // while the running instance answers.
    Outcome claimOrHandOver(const InstanceRequest& request, int waitMilliseconds = 3000);

    // How long a later start may take to send its whole request once connected before the
    // listening instance cuts it off. Set before claimOrHandOver().
    void setRequestTimeout(std::chrono::milliseconds timeout) { mRequestTimeout = timeout; }
    // The user whose later starts are heard: this process's user. Another only in tests, which
    // run as root and cannot start as anyone else. Set before claimOrHandOver().
    void setPeerUser(uint user) { mPeerUser = user; }

    // Receives the requests of later starts. Requests that arrived before a handler was set
    // (while the program was still starting) are passed to it now, in order.
    void setHandler(std::function<void(const InstanceRequest&)> handler);

    // Stops answering later starts; the next start then runs as the first instance. For the
    // time between a quit and the end of the process, when nothing could open a request.
    void close();

    QString socketPath() const { return mSocketPath; }

private:
    enum class HandOver { Accepted, NobodyListens, NotAccepted };
    HandOver handOver(const InstanceRequest& request, int waitMilliseconds);
    bool listen();
    void deliver(const InstanceRequest& request);

    QString mSocketPath;
    // A later start writes its request as soon as it is connected: a few seconds are plenty.
    std::chrono::milliseconds mRequestTimeout{3000};
    uint mPeerUser;
    QThread* mListenerThread = nullptr;
    std::function<void(const InstanceRequest&)> mHandler;
    std::vector<InstanceRequest> mPending;
};
