#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One GET whose body streams into a file, never held whole in memory. The body lands in a hidden
// partial file beside the target (".NAME.part") and takes the target's name only when the server
// answered 200 and every byte arrived, so a target file is never half-written. The partial file
// is always created afresh, never through a link or into a file that was already there, and
// the target's name is taken over by rename(2), which replaces a link instead of following it.
//
// Exactly one of finished() or failed() is raised per start(), on the thread that started it,
// unless cancel() came first: after cancel() nothing is raised and the partial file is gone.
class FileDownload : public QObject {
    Q_OBJECT

public:
    enum class Redirects { Follow, Refuse };
    enum class Digest { None, Sha256 };

    explicit FileDownload(QObject* parent = nullptr);
    ~FileDownload() override;

    // `timeout` ends a transfer that receives nothing for that long (measured by the platform
    // clock). With Redirects::Refuse a redirect answer is reported as finished() with its 3xx
    // status and no file. With Digest::Sha256 the body's SHA-256 is taken as it is written;
    // see sha256().
    void start(const QUrl& url, const QString& targetFile,
               std::chrono::milliseconds timeout = std::chrono::seconds(60),
               Redirects redirects = Redirects::Follow, Digest digest = Digest::None);

    // The most bytes the body may have; 0 for no bound. A server that announces a longer body
    // is refused before its body, and one that sends more than this (with a length or without
    // one, however steadily the bytes come) is cut off there: failed() says so and the partial
    // file goes. Applies to the next start().
    void setByteLimit(qint64 bytes) { mByteLimit = bytes; }
    qint64 byteLimit() const { return mByteLimit; }

    // Stops the transfer at once, also before its first progress report, and removes the
    // partial file. Safe to call at any time, also twice.
    void cancel();

    bool isRunning() const { return !mReply.isNull(); }
    QUrl url() const { return mUrl; }
    // The SHA-256 of the bytes written into the file, once finished() has reported status 200
    // for a start with Digest::Sha256; empty otherwise. It describes what was written, not what
    // a file at that name may hold later.
    QByteArray sha256() const { return mSha256; }

Q_SIGNALS:
    // `total` is -1 (or 0) when the server did not say how long the body is.
    void progress(qint64 received, qint64 total);
    // The answer came whole. `file` is the target path for status 200, empty for any other
    // status (the body of an error page is not kept).
    void finished(int status, const QString& file);
    // The transfer failed: refused address, no connection, time-out, TLS, or the disk. The
    // number is the network error code, or for a disk failure the file error code.
    void failed(const QString& message, int number);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString& message, int number);
    // Empty when the partial file was created; otherwise why not.
    QString createPartial(const QString& path);
    void discardPartial();
    void restartIdleTimeout();
    // Fails the transfer when `bytes` of body would pass the byte limit; whether it did.
    bool refusedAsTooLarge(qint64 bytes);

    QNetworkAccessManager* mManager = nullptr;
    QUrl mUrl;
    QString mTarget;
    // Opened from a descriptor, so the file keeps no name of its own: the path is kept here.
    QFile mPartial;
    QString mPartialPath;
    QPointer<QNetworkReply> mReply;
    // Counts starts and cancels, so a failure reported late belongs to the attempt that made it.
    quint64 mAttempt = 0;
    // A transfer that goes quiet this long ends; every piece of the body starts the wait anew.
    std::chrono::milliseconds mTimeout{0};
    bool mTimedOut = false;
    qint64 mByteLimit = 0;
    qint64 mWritten = 0;
    std::unique_ptr<QCryptographicHash> mHash;
    QByteArray mSha256;
};
