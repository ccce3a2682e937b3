#include "StaticSiteServer.h"

#include "Errors.h"
#include "SitePath.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

StaticSiteServer::StaticSiteServer(QString siteRoot, QObject* parent)
    : QAbstractHttpServer(parent), mRoot(std::move(siteRoot)) {}

std::optional<quint16> StaticSiteServer::start(const QHostAddress& host, quint16 port) {
    const quint16 bound = listen(host, port);
    return bound == 0 ? std::nullopt : std::optional<quint16>(bound);
}

void StaticSiteServer::useTls(const QString& certificateFile, const QString& keyFile) {
    const auto read = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw IOError(QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
        return file.readAll();
    };
    const QList<QSslCertificate> chain = QSslCertificate::fromData(read(certificateFile));
    const QSslKey key(read(keyFile), QSsl::Rsa);
    const QSslKey ecKey = key.isNull() ? QSslKey(read(keyFile), QSsl::Ec) : QSslKey();
    if (chain.isEmpty())
        throw IOError(QStringLiteral("\"%1\" holds no PEM certificate.").arg(certificateFile));
    if (key.isNull() && ecKey.isNull())
        throw IOError(QStringLiteral("\"%1\" holds no PEM private key.").arg(keyFile));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key.isNull() ? ecKey : key);
    sslSetup(configuration);
}

bool StaticSiteServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    answer(request, socket);
    return true;
}

void StaticSiteServer::answer(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    const QString method = head ? QStringLiteral("HEAD") : QStringLiteral("GET");
    const QString requested = request.url().path(QUrl::FullyEncoded);
    if (!head && request.method() != QHttpServerRequest::Method::Get) {
        responder.write({{"Allow", "GET, HEAD"}},
                        QHttpServerResponder::StatusCode::MethodNotAllowed);
        Q_EMIT answered(QStringLiteral("other"), requested, 405);
        return;
    }
    const std::optional<QString> path = siteFile(mRoot, requested);
    auto file = path ? std::make_unique<QFile>(*path) : nullptr;
    const bool found = file && file->open(QIODevice::ReadOnly);
    const QByteArray notFound = QByteArrayLiteral("Not found\n");
    if (head || !found) {
        // A HEAD answer carries the headers of the GET answer and never a body.
        using Status = QHttpServerResponder::StatusCode;
        responder.writeStatusLine(found ? Status::Ok : Status::NotFound);
        responder.writeHeader("Content-Type",
                              found ? contentTypeFor(*path) : QByteArrayLiteral("text/plain"));
        responder.writeHeader("Content-Length",
                              QByteArray::number(found ? file->size() : notFound.size()));
        responder.writeBody(head ? QByteArray() : notFound);
        Q_EMIT answered(method, requested, found ? 200 : 404);
        return;
    }
    // The responder reads the file in pieces as the socket drains, so a large release is
    // never held in memory whole; it sends the length of the (non-sequential) file.
    responder.write(file.release(), {{"Content-Type", contentTypeFor(*path)}});
    Q_EMIT answered(method, requested, 200);
}

void StaticSiteServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
