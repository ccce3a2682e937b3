#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// One GET whose body streams into a file, never held whole in memory. The body lands in a hidden
// partial file beside the target (".NAME.part") and takes the target's name only when the server
// answered 200 and every byte arrived, so a target file is never half-written.
//
// Exactly one of finished() or failed() is raised per start(), on the thread that started it,
// unless cancel() came first: after cancel() nothing is raised and the partial file is gone.
class FileDownload : public QObject {
    Q_OBJECT

public:
    enum class Redirects { Follow, Refuse };

    explicit FileDownload(QObject* parent = nullptr);
    ~FileDownload() override;

    // `timeout` ends a transfer that receives nothing for that long. With Redirects::Refuse a
    // redirect answer is reported as finished() with its 3xx status and no file.
    void start(const QUrl& url, const QString& targetFile,
               std::chrono::milliseconds timeout = std::chrono::seconds(60),
               Redirects redirects = Redirects::Follow);

    // Stops the transfer at once, also before its first progress report, and removes the
    // partial file. Safe to call at any time, also twice.
    void cancel();

    bool isRunning() const { return !mReply.isNull(); }
    QUrl url() const { return mUrl; }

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
    void discardPartial();

    QNetworkAccessManager* mManager = nullptr;
    QUrl mUrl;
    QString mTarget;
    QFile mPartial;
    QPointer<QNetworkReply> mReply;
    // Counts starts and cancels, so a failure reported late belongs to the attempt that made it.
    quint64 mAttempt = 0;
    // Restarted by every piece of the body: a transfer that goes quiet this long ends.
    QTimer mIdle;
    std::chrono::milliseconds mTimeout{0};
    bool mTimedOut = false;
};
