/*
 * Sends every GET through the given manager and, when redirects are followed, checks each hop
 * before Qt may take it. The reply itself carries the state between hops, as two dynamic
 * properties: whether any hop so far went over HTTPS, and the reason for a refused redirect. The
 * redirect handler writes these properties, and refusedRedirect reads the reason back once the
 * reply has finished.
 */
#include "SafeRequest.h"

#include "UrlPolicy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace SafeRequest {

namespace {

constexpr char refusedRedirectProperty[] = "lorebookRefusedRedirect";
// Set once any hop of the request went over HTTPS: from then on every hop must, also after a
// detour (HTTP, then HTTPS, then HTTP again).
constexpr char securedProperty[] = "lorebookSecured";

bool isHttps(const QUrl& url) {
    return url.scheme() == QLatin1String("https");
}

QString redirectRefusal(bool secured, const QUrl& to) {
    if (QString reason = UrlPolicy::refusalReason(to); !reason.isEmpty())
        return QStringLiteral("The server redirected to a refused address. ") + reason;
    if (secured && !isHttps(to))
        return QStringLiteral("The server redirected from HTTPS to %1, which is refused.")
            .arg(to.toDisplayString());
    return {};
}

} // namespace

QNetworkReply* get(QNetworkAccessManager& manager, const QUrl& url, Redirects redirects) {
    QNetworkRequest request(url);
    // With the manual policy a 3xx answer comes back as it stands. With the user-verified policy a
    // redirect goes ahead only once redirectAllowed() is emitted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == Redirects::Follow
                             ? QNetworkRequest::UserVerifiedRedirectPolicy
                             : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    reply->setProperty(securedProperty, isHttps(url));
    if (redirects == Redirects::Follow) {
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
            const bool secured = reply->property(securedProperty).toBool() || isHttps(reply->url());
            const QString refusal = redirectRefusal(secured, target);
            if (refusal.isEmpty()) {
                reply->setProperty(securedProperty, secured || isHttps(target));
                Q_EMIT reply->redirectAllowed();
                return;
            }
            // The reason is stored before abort(), so the finished handler that the abort triggers
            // can already read it.
            reply->setProperty(refusedRedirectProperty, refusal);
            reply->abort();
        });
    }
    return reply;
}

QString refusedRedirect(const QNetworkReply& reply) {
    return reply.property(refusedRedirectProperty).toString();
}

} // namespace SafeRequest
