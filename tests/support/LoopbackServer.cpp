/*
 * Runs an HTTP or HTTPS server on the loopback address for tests. Each request is answered by the
 * handler registered for its exact path, then by the first folder whose prefix matches, and
 * otherwise with a 404 from missingHandler. Each serve function wraps one style of answer in a
 * Handler stored in mHandlers. Handlers get the raw socket, so they may write a full response,
 * stay silent, or drip bytes under a timer. Counters for requests per path, abandoned slow answers
 * and streamed bytes grow as requests arrive, and tests read them back. UpdateServerOverride swaps
 * an environment variable for its lifetime, and TestTls adds the test authority to the default TLS
 * configuration.
 */
#include "LoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Reads a certificate or key from the test TLS folder fixed at build time; a missing file stops
// the whole run with qFatal instead of yielding empty data.
QByteArray readTlsFile(const QString& name) {
    QFile file(QStringLiteral(LOREBOOK_TEST_TLS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test TLS file %s", qPrintable(file.fileName()));
    return file.readAll();
}

} // namespace

LoopbackServer::LoopbackServer(Security security) : mSecurity(security) {
    // Plain skips TLS entirely; the two TLS modes differ only in the file prefix, so TrustedTls
    // reads trusted-server.pem and trusted-server.key.
    if (security != Security::Plain) {
        const QString prefix = security == Security::TrustedTls ? QStringLiteral("trusted")
                                                                : QStringLiteral("untrusted");
        sslSetup(QSslCertificate(readTlsFile(prefix + QLatin1String("-server.pem"))),
                 QSslKey(readTlsFile(prefix + QLatin1String("-server.key")), QSsl::Rsa));
    }
    // Port 0 lets the system pick a free port; listen gives 0 on failure, which aborts the run
    // since no url() could reach the server.
    mPort = listen(QHostAddress::LocalHost, 0);
    if (mPort == 0)
        qFatal("the loopback test server could not listen");
}

QUrl LoopbackServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(mSecurity == Security::Plain ? QStringLiteral("http") : QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(mPort);
    url.setPath(path);
    return url;
}

void LoopbackServer::handle(const QString& path, Handler handler) {
    // QHash::insert overwrites, so registering a path again replaces its earlier answer.
    mHandlers.insert(path, std::move(handler));
}

void LoopbackServer::serve(const QString& path, const QByteArray& body, int status,
                           const QByteArray& contentType) {
    // Body, status and content type are captured by value, so the caller's buffers need not
    // outlive the registration.
    handle(path,
           [body, status, contentType](const QHttpServerRequest& request, QTcpSocket* socket) {
               makeResponder(request, socket)
                   .write(body, contentType, static_cast<QHttpServerResponder::StatusCode>(status));
           });
}

void LoopbackServer::serveFolder(const QString& prefix, const QString& folder) {
    // Folders are tried in registration order and only after the exact-path handlers, so an exact
    // path takes precedence over a folder.
    mFolders.append({prefix, folder});
}

void LoopbackServer::serveRaw(const QString& path, const QByteArray& bytes, bool closeAfterwards) {
    // The socket is written directly, bypassing the responder, so no status line or header is
    // added to the bytes.
    handle(path, [bytes, closeAfterwards](const QHttpServerRequest&, QTcpSocket* socket) {
        socket->write(bytes);
        if (closeAfterwards)
            socket->disconnectFromHost();
    });
}

void LoopbackServer::serveSilence(const QString& path) {
    // The empty handler still makes handleRequest return true, so no 404 is sent and the
    // connection stays open with no reply.
    handle(path, [](const QHttpServerRequest&, QTcpSocket*) {});
}

void LoopbackServer::serveSlowly(const QString& path, const QByteArray& body, int pieceSize,
                                 int intervalMilliseconds, Length length) {
    // mAbandoned is captured as a shared pointer so the disconnect lambda can still count after
    // the server itself is destroyed.
    handle(path, [abandoned = mAbandoned, body, pieceSize, intervalMilliseconds,
                  length](const QHttpServerRequest&, QTcpSocket* socket) {
        // With Length::Sent the header announces the size, e.g. Content-Length: 10 for a ten-byte
        // body; with Unsent only the later disconnect marks the end of the body.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" +
                      (length == Length::Sent
                           ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                           : QByteArray("Connection: close\r\n\r\n")));
        // The timer is a child of the socket and goes with it; both lambdas share one sent counter
        // through make_shared.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QPointer<QTcpSocket> guarded(socket);
        // A disconnect before the whole body went counts as abandoned, e.g. 4 of 10 bytes sent.
        connect(socket, &QTcpSocket::disconnected, timer, [abandoned, timer, sent, body] {
            if (*sent < body.size())
                ++*abandoned;
            timer->stop();
        });
        connect(timer, &QTimer::timeout, socket, [guarded, timer, sent, body, pieceSize, length] {
            // QPointer becomes null once the socket is deleted, so the tick stops instead of
            // touching it.
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            // mid clamps at the end, so a 10-byte body in pieces of 4 goes out as 4, 4, then 2
            // bytes.
            const QByteArray piece = body.mid(*sent, pieceSize);
            guarded->write(piece);
            *sent += piece.size();
            if (*sent >= body.size()) {
                timer->stop();
                // Without an announced length, closing the connection is what tells the client the
                // body is complete.
                if (length == Length::Unsent)
                    guarded->disconnectFromHost();
            }
        });
        timer->start(intervalMilliseconds);
    });
}

void LoopbackServer::serveStream(const QString& path, const QByteArray& head,
                                 const QByteArray& piece, qint64 total) {
    // Writing continues only while less than four pieces' worth is queued; bytesWritten calls more
    // again as the queue drains, so memory stays bounded whatever total is.
    handle(path, [streamed = mStreamed, head, piece, total](const QHttpServerRequest&,
                                                            QTcpSocket* socket) {
        socket->write(head);
        auto sent = std::make_shared<qint64>(0);
        QPointer<QTcpSocket> guarded(socket);
        const auto more = [guarded, streamed, sent, piece, total] {
            // A few pieces in flight at most: the rest waits until the client reads.
            while (guarded && guarded->state() == QAbstractSocket::ConnectedState &&
                   guarded->bytesToWrite() < 4 * piece.size() && *sent < total) {
                // The last piece is trimmed to what remains: total 10 with a 4-byte piece sends 4,
                // 4, 2.
                const QByteArray next =
                    piece.left(int(std::min<qint64>(piece.size(), total - *sent)));
                guarded->write(next);
                *sent += next.size();
                *streamed += next.size();
            }
            // Closing waits until the final bytes have left the write buffer, which the
            // bytesWritten call after the last write observes.
            if (guarded && *sent >= total && guarded->bytesToWrite() == 0)
                guarded->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        // This first call fills the initial window; every later call comes from bytesWritten.
        more();
    });
}

QUrl LoopbackServer::refusedUrl(const QString& path) {
    // The probe binds a free port and releases it at once, so the returned address names a port
    // that had no listener once the probe closed.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

bool LoopbackServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QString path = request.url().path();
    // Every request is counted under its path before lookup, including those that end in a 404.
    ++mRequests[path];
    if (const auto handler = mHandlers.constFind(path); handler != mHandlers.constEnd()) {
        (*handler)(request, socket);
        return true;
    }
    // The prefix is stripped and the rest resolved inside the folder: prefix /db/ with path
    // /db/a.bin gives folder/a.bin; a rest containing .. or naming no regular file moves on to the
    // next folder.
    for (const auto& [prefix, folder] : mFolders) {
        if (!path.startsWith(prefix))
            continue;
        const QString relative = path.mid(prefix.size());
        const QFileInfo file(QDir(folder).filePath(relative));
        if (relative.contains(QLatin1String("..")) || !file.isFile())
            continue;
        auto* device = new QFile(file.absoluteFilePath());
        // An unreadable file falls through to the next folder rather than failing the request.
        if (!device->open(QIODevice::ReadOnly)) {
            delete device;
            continue;
        }
        makeResponder(request, socket).write(device, "application/octet-stream");
        return true;
    }
    // False makes the base class answer with missingHandler.
    return false;
}

void LoopbackServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

UpdateServerOverride::UpdateServerOverride(const QUrl& base)
    : mUsual(qgetenv("LOREBOOK_SERVER_URL")) {
    qputenv("LOREBOOK_SERVER_URL", base.toEncoded());
}

UpdateServerOverride::~UpdateServerOverride() {
    qputenv("LOREBOOK_SERVER_URL", mUsual);
}

namespace TestTls {

void trustTestCertificate() {
    // Reads the process-wide default, adds the test authority, and installs the result; it belongs
    // before the sockets that need it are set up.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(
        QSslCertificate::fromData(readTlsFile(QStringLiteral("trusted-ca.pem"))));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace TestTls
