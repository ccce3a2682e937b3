#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

// Serves a folder read-only over HTTP(S): GET and HEAD of its regular files, sent from disk
// with their length and type; anything else is 404 (or 405 for other methods, 413 for a
// request that carries a body). It runs on a thread of its own and holds against clients that
// try to exhaust it: see Limits.
class StaticSiteServer : public QObject {
    Q_OBJECT

public:
    // What clients may take of the server. The defaults suit previews and tests on loopback.
    struct Limits {
        // The request line and headers must fit in this; a longer request line is answered
        // 414, longer headers 431, and neither is read further.
        std::size_t requestHeadBytes = 32 * 1024;
        // Connections open at once; more are refused. Once the server is nearly full, each new
        // connection closes the oldest one still sending its request, so half-sent requests
        // never lock the others out.
        unsigned connections = 256;
        // Connections open at once from one client address; more are closed as they come. A
        // browser opens six at a time to a host, and each answer here ends its connection, so
        // a preview's users stay well under this, while one client that opens hundreds (and
        // reads nothing) holds only this many of the slots above and can starve nobody else.
        unsigned connectionsPerAddress = 32;
        // From connecting (the TLS handshake included) until the request's head has arrived,
        // however slowly its bytes come.
        std::chrono::milliseconds headTimeout{10'000};
        // Silence in either direction after which a connection is closed: a client that stops
        // reading its answer gives its connection up after this long.
        std::chrono::seconds idleTimeout{30};
    };

    explicit StaticSiteServer(QString siteRoot, QObject* parent = nullptr);
    StaticSiteServer(QString siteRoot, Limits limits, QObject* parent = nullptr);
    ~StaticSiteServer() override;

    // Starts listening; port 0 picks a free one. Returns the port, or nothing on failure.
    std::optional<quint16> start(const QHostAddress& host, quint16 port);
    // Serves over TLS with this certificate and key (files in PEM form). Call before start().
    // Throws IOError.
    void useTls(const QString& certificateFile, const QString& keyFile);

    // The connections open now, for tests and diagnostics.
    unsigned connectionCount() const;

Q_SIGNALS:
    // After each answer, for an access log: the method, the path as requested, the status.
    // Emitted on the server's thread.
    void answered(const QString& method, const QString& path, int status);

private:
    struct Connections;
    struct Daemon;

    QString mRoot;
    Limits mLimits;
    QByteArray mCertificate;
    QByteArray mKey;
    std::unique_ptr<Connections> mConnections;
    std::unique_ptr<Daemon> mDaemon;
};
