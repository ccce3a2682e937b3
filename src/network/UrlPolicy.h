#pragma once

#include <QString>

class QUrl;

// Which addresses the program may talk to. Everything goes over HTTPS with the certificate
// checked, since anything else would let the network rewrite what the program downloads.
// Plain HTTP is allowed only to this machine, and only when the update server itself is a
// plain-HTTP address on this machine (the local demo server, tests): a server on HTTPS could
// otherwise name a local service and make the program send it requests.
namespace UrlPolicy {

// 127.0.0.0/8, ::1 and "localhost" (any letter case).
bool isLoopbackHost(const QString& host);

// Whether `server`, as the update server, lets plain HTTP to this machine through: it is
// itself a plain-HTTP address on this machine.
bool allowsPlainLoopback(const QUrl& server);

// Empty when the address may be requested while `server` is the update server; otherwise the
// reason it is refused, phrased for the user ("Plain HTTP is refused for ...").
QString refusalReason(const QUrl& url, const QUrl& server);

// The same with the update server the program is pointed at (updateServerBaseUrl()).
QString refusalReason(const QUrl& url);

// The text after the address path's last "/", as the catalogue and the updater name their
// downloads; empty when the path ends in "/".
QString lastPathSegment(const QString& address);

// A plain file name: not empty, no "/" or "\\", not "." or "..", no control characters.
// Names from the network become file names only when this holds.
bool isPlainFileName(const QString& name);

} // namespace UrlPolicy
