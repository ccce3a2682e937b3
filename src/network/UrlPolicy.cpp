/*
 * Decides which addresses may be requested: HTTPS always, and plain HTTP only to a loopback host
 * while the update server is itself plain HTTP on loopback. The one-argument refusalReason reads
 * the server address afresh on each call. The file also turns download addresses into file names
 * that the caller checks before use.
 */
#include "UrlPolicy.h"

#include "ServerAddress.h"

#include <QHostAddress>
#include <QUrl>

namespace UrlPolicy {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool allowsPlainLoopback(const QUrl& server) {
    return server.isValid() && server.scheme() == QLatin1String("http") &&
           isLoopbackHost(server.host());
}

QString refusalReason(const QUrl& url, const QUrl& server) {
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The address \"%1\" is not a valid web address.")
            .arg(url.toDisplayString());
    const QString scheme = url.scheme();
    // HTTPS is accepted for any host, loopback included.
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http")) {
        if (!isLoopbackHost(url.host()))
            return QStringLiteral("Plain HTTP is refused for %1: downloads from other computers "
                                  "must use HTTPS.")
                .arg(url.host());
        if (allowsPlainLoopback(server))
            return {};
        return QStringLiteral("Plain HTTP is refused for %1: the update server uses HTTPS, so "
                              "everything it names must too.")
            .arg(url.host());
    }
    // Any other scheme, ftp for instance, is refused.
    return QStringLiteral("The address \"%1\" is not an HTTPS address.").arg(url.toDisplayString());
}

QString refusalReason(const QUrl& url) {
    return refusalReason(url, QUrl(updateServerBaseUrl()));
}

QString lastPathSegment(const QString& address) {
    // Query and fragment are not part of the name, and an encoded slash stays encoded so it
    // cannot split the name; a text that is no address at all still gives what follows its
    // last slash.
    const QUrl url(address);
    const QString path =
        url.isValid() && !url.scheme().isEmpty() ? url.path(QUrl::PrettyDecoded) : address;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar character : name) {
        const char16_t code = character.unicode();
        // Rejects codes below 0x20 and 0x7f, the DEL character.
        if (code == u'/' || code == u'\\' || code < 0x20 || code == 0x7f)
            return false;
    }
    return true;
}

} // namespace UrlPolicy
