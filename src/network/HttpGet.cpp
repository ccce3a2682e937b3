#include "HttpGet.h"

#include "DeferredCalls.h"
#include "Errors.h"
#include "SafeRequest.h"
#include "UrlPolicy.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {

// What the network layer may hold for the reply before it is read: the answer is taken in
// piece by piece, so it never holds much more than the cap allows.
constexpr qint64 readBuffer = 64 * 1024;

constexpr char deadlineCall[] = "blockingGetDeadline";

NetworkError tooLargeFrom(const QUrl& url) {
    return NetworkError(
        QStringLiteral("The answer from %1 is larger than expected.").arg(url.host()));
}

} // namespace

HttpResponse blockingGet(const QUrl& url, std::chrono::milliseconds wait) {
    if (const QString reason = UrlPolicy::refusalReason(url); !reason.isEmpty())
        throw NetworkError(reason);

    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(
        SafeRequest::get(manager, url, SafeRequest::Redirects::Follow));
    reply->setReadBufferSize(readBuffer);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Taken in as it comes, so the network layer never holds more than its read buffer, and
    // refused as soon as it passes the cap, whatever length it announced.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (tooLarge)
            return;
        body += reply->read(largestAnswer + 1 - body.size());
        if (body.size() > largestAnswer) {
            tooLarge = true;
            body.clear();
            loop.quit();
        }
    });
    // The bound runs on the program's clock, so a test steps past it instead of waiting. Each
    // wait has its own loop, so a wait begun inside another keeps its own bound.
    DeferredCalls::schedule(&loop, deadlineCall, int(wait.count()), [&loop] { loop.quit(); });
    if (!reply->isFinished())
        loop.exec();
    DeferredCalls::cancel(&loop, deadlineCall);

    if (!reply->isFinished() || tooLarge) {
        reply->abort();
        if (tooLarge)
            throw tooLargeFrom(url);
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
    body += reply->read(largestAnswer + 1 - body.size());
    if (body.size() > largestAnswer)
        throw tooLargeFrom(url);
    return {status, body};
}
