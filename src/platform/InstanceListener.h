#pragma once

#include "InstanceRequest.h"

#include <QObject>

#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The listening end of the instance channel. It lives on a thread of its own, so a later start
// gets its answer at once even while the user-interface thread is busy (starting the web view,
// waiting for the update check); accepted requests go to `onRequest` on that thread. A peer
// that has not sent its whole request within `requestTimeout` is cut off, so connections left
// open can never pile up and lock later starts out.
class InstanceListener : public QObject {
    Q_OBJECT

public:
    // Only peers running as `peerUser` are heard.
    InstanceListener(std::function<void(const InstanceRequest&)> onRequest,
                     std::chrono::milliseconds requestTimeout, uint peerUser);
    ~InstanceListener() override;

    // Listens on the socket `path`, which only this user may open.
    bool listen(const QString& path);

private:
    void server_NewConnection();
    void client_ReadyRead(QLocalSocket* client);

    std::function<void(const InstanceRequest&)> mOnRequest;
    std::chrono::milliseconds mRequestTimeout;
    uint mPeerUser;
    QLocalServer* mServer = nullptr;
};
