#include "FileDownload.h"

#include "SafeRequest.h"
#include "UrlPolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace {

// Beside the target, hidden, so that a listing of the folder never shows half a file.
QString partialPathFor(const QString& target) {
    const QFileInfo info(target);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(".part"));
}

} // namespace

FileDownload::FileDownload(QObject* parent) : QObject(parent) {}

FileDownload::~FileDownload() {
    cancel();
}

void FileDownload::start(const QUrl& url, const QString& targetFile,
                         std::chrono::milliseconds timeout, Redirects redirects) {
    cancel();
    mUrl = url;
    mTarget = targetFile;
    const quint64 attempt = ++mAttempt;
    // Failures found before any traffic are reported from the event loop, like every other
    // outcome, so a caller that starts the next download from its handler never recurses.
    const auto failSoon = [this, attempt](const QString& message, int number) {
        QTimer::singleShot(0, this, [this, attempt, message, number] {
            if (attempt == mAttempt)
                Q_EMIT failed(message, number);
        });
    };
    if (const QString reason = UrlPolicy::refusalReason(url); !reason.isEmpty()) {
        failSoon(reason, QNetworkReply::ProtocolUnknownError);
        return;
    }
    mPartial.setFileName(partialPathFor(targetFile));
    if (!mPartial.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failSoon(QStringLiteral("Cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(mPartial.fileName()), mPartial.errorString()),
                 mPartial.error());
        return;
    }
    if (!mManager)
        mManager = new QNetworkAccessManager(this);
    mReply = SafeRequest::get(*mManager, url,
                              redirects == Redirects::Follow ? SafeRequest::Redirects::Follow
                                                             : SafeRequest::Redirects::Refuse);
    mReply->setReadBufferSize(1024 * 1024);
    mTimeout = timeout;
    connect(mReply, &QNetworkReply::readyRead, this, &FileDownload::onReadyRead);
    connect(mReply, &QNetworkReply::downloadProgress, this, &FileDownload::progress);
    connect(mReply, &QNetworkReply::finished, this, &FileDownload::onFinished);
    mIdle.setSingleShot(true);
    mIdle.disconnect();
    connect(&mIdle, &QTimer::timeout, this, [this] {
        mTimedOut = true;
        if (mReply)
            mReply->abort();
    });
    mTimedOut = false;
    mIdle.start(mTimeout);
}

void FileDownload::cancel() {
    ++mAttempt;
    mIdle.stop();
    if (mReply) {
        QNetworkReply* reply = mReply;
        mReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    discardPartial();
}

void FileDownload::onReadyRead() {
    if (!mReply)
        return;
    mIdle.start(mTimeout);
    if (!mReply->isOpen())
        return;
    const QByteArray data = mReply->readAll();
    if (mPartial.write(data) != data.size()) {
        const QString message = QStringLiteral("Cannot write %1: %2")
                                    .arg(QDir::toNativeSeparators(mTarget), mPartial.errorString());
        const int number = mPartial.error();
        fail(message, number);
    }
}

void FileDownload::onFinished() {
    if (!mReply)
        return;
    mIdle.stop();
    onReadyRead();
    if (!mReply)
        return; // the disk failed on the last piece
    QNetworkReply* reply = mReply;
    mReply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();

    if (const QString refusal = SafeRequest::refusedRedirect(*reply); !refusal.isEmpty()) {
        discardPartial();
        Q_EMIT failed(refusal, QNetworkReply::InsecureRedirectError);
        return;
    }
    if (mTimedOut) {
        discardPartial();
        const double seconds = std::chrono::duration<double>(mTimeout).count();
        Q_EMIT failed(
            QStringLiteral("%1 sent nothing for %2 s.").arg(mUrl.host(), QString::number(seconds)),
            QNetworkReply::TimeoutError);
        return;
    }
    if (status == 200 && error == QNetworkReply::NoError) {
        if (!mPartial.flush()) {
            fail(QStringLiteral("Cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(mTarget), mPartial.errorString()),
                 mPartial.error());
            return;
        }
        mPartial.close();
        // rename(2) replaces an existing target in one step, so a reader sees the old file or
        // the new one, never a mixture.
        std::error_code renameError;
        std::filesystem::rename(mPartial.fileName().toStdString(), mTarget.toStdString(),
                                renameError);
        if (renameError) {
            discardPartial();
            Q_EMIT failed(QStringLiteral("Cannot write %1: %2")
                              .arg(QDir::toNativeSeparators(mTarget),
                                   QString::fromStdString(renameError.message())),
                          QFileDevice::RenameError);
            return;
        }
        Q_EMIT finished(status, mTarget);
        return;
    }
    discardPartial();
    // Any status but a success is the server's answer; a success that broke off, or no
    // answer at all, is a failed transfer.
    if (status != 0 && !(status / 100 == 2 && error != QNetworkReply::NoError)) {
        Q_EMIT finished(status, QString());
        return;
    }
    Q_EMIT failed(reply->errorString(),
                  error == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : error);
}

void FileDownload::fail(const QString& message, int number) {
    cancel();
    Q_EMIT failed(message, number);
}

void FileDownload::discardPartial() {
    if (mPartial.fileName().isEmpty())
        return;
    mPartial.close();
    mPartial.remove();
    mPartial.setFileName(QString());
}
