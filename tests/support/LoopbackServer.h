#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QHttpServerRequest;
class QTcpSocket;

// A real HTTP(S) server on 127.0.0.1, on a port the system picks, for tests of everything that
// talks to the update server. Answers are registered by path: whole bodies, files of a folder,
// raw bytes (a body without a length, one cut off mid-way), a body sent slowly, or silence.
class LoopbackServer : public QAbstractHttpServer {
public:
    enum class Security { Plain, TrustedTls, UntrustedTls };
    using Handler = std::function<void(const QHttpServerRequest&, QTcpSocket*)>;

    explicit LoopbackServer(Security security = Security::Plain);

    // The address of a path on this server, "http://127.0.0.1:PORT/path" (https with TLS).
    QUrl url(const QString& path) const;
    quint16 port() const { return mPort; }

    void handle(const QString& path, Handler handler);
    void serve(const QString& path, const QByteArray& body, int status = 200,
               const QByteArray& contentType = "application/octet-stream");
    // Every file below `folder`, under `prefix` ("/updater/lorebook/databases/").
    void serveFolder(const QString& prefix, const QString& folder);
    // Writes the bytes as they are (status line and headers included); closes afterwards
    // when asked, which ends a body that has no length or cuts one off.
    void serveRaw(const QString& path, const QByteArray& bytes, bool closeAfterwards);
    // Accepts the request and never answers.
    void serveSilence(const QString& path);
    enum class Length { Sent, Unsent };
    // Sends the body in pieces, one piece every `intervalMilliseconds`. Without its length the
    // end of the body is the end of the connection.
    void serveSlowly(const QString& path, const QByteArray& body, int pieceSize,
                     int intervalMilliseconds, Length length = Length::Sent);

    // Sends `head` (status line and headers, as they are), then `piece` over and over until
    // `total` bytes of body have gone or the client has gone. Each piece is written only once
    // the client has taken the last ones in, so a huge answer never sits in this process.
    void serveStream(const QString& path, const QByteArray& head, const QByteArray& piece,
                     qint64 total);
    // Body bytes sent by serveStream answers so far.
    qint64 streamedBytes() const { return *mStreamed; }

    // Requests that reached a path (any method).
    int requests(const QString& path) const { return mRequests.value(path); }
    // Slow answers whose client went away before the last piece.
    int abandonedAnswers() const { return *mAbandoned; }

    // An address on loopback where nothing listens: connecting is refused.
    static QUrl refusedUrl(const QString& path);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Security mSecurity;
    quint16 mPort = 0;
    QHash<QString, Handler> mHandlers;
    QList<QPair<QString, QString>> mFolders;
    QHash<QString, int> mRequests;
    // Shared with the sockets' handlers, which may still run while the server is destroyed
    // (closing its sockets reports their disconnection).
    std::shared_ptr<int> mAbandoned = std::make_shared<int>(0);
    std::shared_ptr<qint64> mStreamed = std::make_shared<qint64>(0);
};

// Points the program at `base` as its update server while it lives, then puts back the address
// the tests otherwise run with, also when a check fails half-way.
class UpdateServerOverride {
public:
    explicit UpdateServerOverride(const QUrl& base);
    ~UpdateServerOverride();
    Q_DISABLE_COPY_MOVE(UpdateServerOverride)

private:
    QByteArray mUsual;
};

namespace TestTls {

// Makes this process trust the test authority that signed the server certificate of
// LoopbackServer::Security::TrustedTls. The untrusted one stays untrusted.
void trustTestCertificate();

} // namespace TestTls
