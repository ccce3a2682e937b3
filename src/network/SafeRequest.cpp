#include "SafeRequest.h"

#include "UrlPolicy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace SafeRequest {

namespace {

constexpr char refusedRedirectProperty[] = "lorebookRefusedRedirect";

QString redirectRefusal(const QUrl& from, const QUrl& to) {
    if (QString reason = UrlPolicy::refusalReason(to); !reason.isEmpty())
        return QStringLiteral("The server redirected to a refused address. ") + reason;
    if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"))
        return QStringLiteral("The server redirected from HTTPS to %1, which is refused.")
            .arg(to.toDisplayString());
    return {};
}

} // namespace

QNetworkReply* get(QNetworkAccessManager& manager, const QUrl& url, Redirects redirects) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == Redirects::Follow
                             ? QNetworkRequest::UserVerifiedRedirectPolicy
                             : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    if (redirects == Redirects::Follow) {
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
            // The reply's url() is the address of the hop that answered with the redirect.
            const QString refusal = redirectRefusal(reply->url(), target);
            if (refusal.isEmpty()) {
                Q_EMIT reply->redirectAllowed();
                return;
            }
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
