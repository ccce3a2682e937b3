#include "FileDownload.h"

#include "DeferredCalls.h"
#include "SafeRequest.h"
#include "UrlPolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

constexpr char idleTimeoutCall[] = "FileDownload::idleTimeout";

// Beside the target, hidden, so that a listing of the folder never shows half a file.
QString partialPathFor(const QString& target) {
    const QFileInfo info(target);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(".part"));
}

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

FileDownload::FileDownload(QObject* parent) : QObject(parent) {}

FileDownload::~FileDownload() {
    cancel();
}

void FileDownload::start(const QUrl& url, const QString& targetFile,
                         std::chrono::milliseconds timeout, Redirects redirects, Digest digest) {
    cancel();
    mUrl = url;
    mTarget = targetFile;
    mSha256.clear();
    mHash = digest == Digest::Sha256
                ? std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256)
                : nullptr;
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
    const QString partial = partialPathFor(targetFile);
    if (const QString reason = createPartial(partial); !reason.isEmpty()) {
        failSoon(cannotWrite(partial, reason), QFileDevice::OpenError);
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
    // Either report means bytes came in: the transfer is not quiet.
    // A length announced past the bound is refused as soon as the head is in, before any of
    // the body is read.
    connect(mReply, &QNetworkReply::metaDataChanged, this, [this] {
        if (mReply)
            refusedAsTooLarge(mReply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(mReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        restartIdleTimeout();
        Q_EMIT progress(received, total);
    });
    connect(mReply, &QNetworkReply::finished, this, &FileDownload::onFinished);
    mTimedOut = false;
    mWritten = 0;
    restartIdleTimeout();
}

QString FileDownload::createPartial(const QString& path) {
    const QByteArray nativePath = QFile::encodeName(path);
    // A partial file an earlier run left behind goes first. Whatever holds the name after that
    // (a link, a file someone slipped in) makes the exclusive creation fail instead of being
    // written through.
    ::unlink(nativePath.constData());
    const int descriptor =
        ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!mPartial.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        ::unlink(nativePath.constData());
        return mPartial.errorString();
    }
    mPartialPath = path;
    return {};
}

void FileDownload::restartIdleTimeout() {
    DeferredCalls::schedule(this, idleTimeoutCall, int(mTimeout.count()), [this] {
        mTimedOut = true;
        if (mReply)
            mReply->abort();
    });
}

void FileDownload::cancel() {
    ++mAttempt;
    DeferredCalls::cancel(this, idleTimeoutCall);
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
    restartIdleTimeout();
    if (!mReply->isOpen())
        return;
    const QByteArray data = mReply->readAll();
    if (refusedAsTooLarge(mWritten + data.size()))
        return;
    if (mPartial.write(data) != data.size()) {
        fail(cannotWrite(mTarget, mPartial.errorString()), mPartial.error());
        return;
    }
    mWritten += data.size();
    if (mHash)
        mHash->addData(data);
}

bool FileDownload::refusedAsTooLarge(qint64 bytes) {
    if (mByteLimit <= 0 || bytes <= mByteLimit)
        return false;
    fail(QStringLiteral("%1 sent a file larger than the %2 this download may take; it was "
                        "stopped.")
             .arg(mUrl.host(), QLocale::c().formattedDataSize(mByteLimit)),
         QNetworkReply::UnknownContentError);
    return true;
}

void FileDownload::onFinished() {
    if (!mReply)
        return;
    onReadyRead();
    if (!mReply)
        return; // the disk failed on the last piece
    DeferredCalls::cancel(this, idleTimeoutCall);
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
            fail(cannotWrite(mTarget, mPartial.errorString()), mPartial.error());
            return;
        }
        mPartial.close();
        // rename(2) replaces an existing target in one step, so a reader sees the old file or
        // the new one, never a mixture; a link at the target's name is replaced, not followed.
        std::error_code renameError;
        std::filesystem::rename(QFile::encodeName(mPartialPath).toStdString(),
                                QFile::encodeName(mTarget).toStdString(), renameError);
        if (renameError) {
            discardPartial();
            Q_EMIT failed(cannotWrite(mTarget, QString::fromStdString(renameError.message())),
                          QFileDevice::RenameError);
            return;
        }
        mPartialPath.clear();
        if (mHash)
            mSha256 = mHash->result();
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
    mPartial.close();
    if (mPartialPath.isEmpty())
        return;
    QFile::remove(mPartialPath);
    mPartialPath.clear();
}
