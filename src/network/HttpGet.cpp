#include "HttpGet.h"

#include "Errors.h"
#include "SafeRequest.h"
#include "UrlPolicy.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

// A catalogue or a feed is a few kilobytes; anything this large is not one, and is not
// worth holding in memory.
constexpr qint64 largestAnswer = 32 * 1024 * 1024;

} // namespace

HttpResponse blockingGet(const QUrl& url, std::chrono::milliseconds wait) {
    if (const QString reason = UrlPolicy::refusalReason(url); !reason.isEmpty())
        throw NetworkError(reason);

    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(
        SafeRequest::get(manager, url, SafeRequest::Redirects::Follow));
    bool tooLarge = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64) {
                         if (received > largestAnswer) {
                             tooLarge = true;
                             loop.quit();
                         }
                     });
    deadline.start(wait);
    if (!reply->isFinished())
        loop.exec();

    if (!reply->isFinished() || tooLarge) {
        reply->abort();
        if (tooLarge)
            throw NetworkError(
                QStringLiteral("The answer from %1 is larger than expected.").arg(url.host()));
        const double seconds = std::chrono::duration<double>(wait).count();
        throw NetworkError(QStringLiteral("%1 did not answer within %2 s.")
                               .arg(url.host(), QString::number(seconds)));
    }
    if (const QString refusal = SafeRequest::refusedRedirect(*reply); !refusal.isEmpty())
        throw NetworkError(refusal);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP error status is still an answer; a request that got none, or a success whose
    // body broke off, is a failure.
    if (status == 0 || (reply->error() != QNetworkReply::NoError && status / 100 == 2))
        throw NetworkError(reply->errorString());
    return {status, reply->readAll()};
}
