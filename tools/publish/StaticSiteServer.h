#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QString>

#include <optional>

class QSslConfiguration;

// Serves a folder read-only over HTTP(S): GET and HEAD of its regular files, streamed from
// disk with their length and type; anything else is 404 (or 405 for other methods).
class StaticSiteServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit StaticSiteServer(QString siteRoot, QObject* parent = nullptr);

    // Starts listening; port 0 picks a free one. Returns the port, or nothing on failure.
    std::optional<quint16> start(const QHostAddress& host, quint16 port);
    // Serves over TLS with this certificate and key (files in PEM form). Throws IOError.
    void useTls(const QString& certificateFile, const QString& keyFile);

Q_SIGNALS:
    // After each answer, for an access log: the method, the path as requested, the status.
    void answered(const QString& method, const QString& path, int status);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void answer(const QHttpServerRequest& request, QTcpSocket* socket);

    QString mRoot;
};
