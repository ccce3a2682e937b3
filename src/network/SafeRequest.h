#pragma once

#include <QNetworkRequest>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// The one way the program sends a GET: redirects, when followed at all, may lead only to an
// address the program may talk to (see UrlPolicy), never from HTTPS to anything else; TLS
// certificates are always checked (Qt's default, never switched off here).
namespace SafeRequest {

enum class Redirects { Follow, Refuse };

// Throws nothing; the caller checks UrlPolicy::refusalReason first.
QNetworkReply* get(QNetworkAccessManager& manager, const QUrl& url, Redirects redirects);

// Why a redirect of this reply was refused (the reply was then aborted), or empty.
QString refusedRedirect(const QNetworkReply& reply);

} // namespace SafeRequest
