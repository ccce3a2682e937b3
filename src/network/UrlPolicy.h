#pragma once

#include <QString>

class QUrl;

// Which addresses the program may talk to. Everything goes over HTTPS with the certificate
// checked; plain HTTP is allowed only to this machine (the local demo server and tests), since
// anything else would let the network rewrite what the program downloads.
namespace UrlPolicy {

// 127.0.0.0/8, ::1 and "localhost" (any letter case).
bool isLoopbackHost(const QString& host);

// Empty when the address may be requested; otherwise the reason it is refused, phrased for the
// user ("Plain HTTP is refused for ...").
QString refusalReason(const QUrl& url);

// The text after the address path's last "/", as the catalogue and the updater name their
// downloads; empty when the path ends in "/".
QString lastPathSegment(const QString& address);

// A plain file name: not empty, no "/" or "\\", not "." or "..", no control characters.
// Names from the network become file names only when this holds.
bool isPlainFileName(const QString& name);

} // namespace UrlPolicy
