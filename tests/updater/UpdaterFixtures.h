#pragma once

#include "InstallerDownload.h"
#include "LoopbackServer.h"
#include "RunningVersion.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

// What the tests of the version check, the installer download and the update window share: the
// running program, a feed as the update server writes it, an installer, and waiting for what a
// download reports.
namespace UpdaterFixtures {

inline const QString appName = QStringLiteral("Tesselware Documentation Viewer");
inline const RunningVersion running{1, 0, 1, 15, 3};
inline const QString serverFolder = QStringLiteral("/updater/lorebook");
inline const QString feedPath = QStringLiteral("/updater/lorebook/applications.xml");
inline const QString betaFeedPath = QStringLiteral("/updater/lorebook/beta/applications.xml");
inline const QString installerPath =
    QStringLiteral("/updater/lorebook/installer/Lorebook-1.2.3.deb");

// A feed with one entry per element list, each for `name`.
inline QByteArray feed(const QList<QByteArray>& entries,
                       const QByteArray& name = appName.toUtf8()) {
    QByteArray text = "<?xml version=\"1.0\"?>\n<Applications>\n";
    for (const QByteArray& elements : entries)
        text += "  <Application AppName=\"" + name + "\">\n" + elements + "\n  </Application>\n";
    return text + "</Applications>\n";
}

inline QByteArray versionElements(const QByteArray& build) {
    return "<CurrentMajorVersion>1</CurrentMajorVersion><CurrentMinorVersion>2"
           "</CurrentMinorVersion><CurrentBugVersion>3</CurrentBugVersion>"
           "<CurrentBuildVersion>" +
           build + "</CurrentBuildVersion><Changes>Faster search.</Changes>";
}

inline QByteArray linuxDownload(const LoopbackServer& server) {
    return "<LinuxDownload>" + server.url(installerPath).toEncoded() + "</LinuxDownload>";
}

inline QByteArray installerBytes() {
    QByteArray bytes;
    for (int index = 0; index < 96 * 1024; ++index)
        bytes.append(char('a' + index % 26));
    return bytes;
}

inline QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until done() is called. The guard only keeps a broken test from hanging:
// it is far longer than anything waited for here takes.
class EventWait {
public:
    void done() {
        mDone = true;
        mLoop.quit();
    }
    // Whether done() came (also before the wait began).
    [[nodiscard]] bool wait(int guardMilliseconds = 20'000) {
        if (!mDone) {
            QTimer::singleShot(guardMilliseconds, &mLoop, &QEventLoop::quit);
            mLoop.exec();
        }
        return mDone;
    }

private:
    QEventLoop mLoop;
    bool mDone = false;
};

// Everything a download reported, in order.
class DownloadRecord {
public:
    explicit DownloadRecord(InstallerDownload& download) : mDownload(download) {
        QObject::connect(&download, &InstallerDownload::handedOver, &mContext,
                         [this](const QString& file) { mHandedOver.append(file); });
        QObject::connect(&download, &InstallerDownload::failed, &mContext,
                         [this](const QString& reason) { mFailures.append(reason); });
        QObject::connect(&download, &InstallerDownload::progress, &mContext,
                         [this](qint64 received, qint64 total) {
                             mProgress.append({received, total});
                         });
    }

    const QStringList& handedOver() const { return mHandedOver; }
    const QStringList& failures() const { return mFailures; }
    const QList<std::pair<qint64, qint64>>& progress() const { return mProgress; }
    qsizetype endings() const { return mHandedOver.size() + mFailures.size(); }

    // Runs the event loop until the download has ended `count` times in all (handed over or
    // failed); false when it did not.
    [[nodiscard]] bool waitForEndings(qsizetype count) {
        EventWait ended;
        QObject context;
        const auto check = [&] {
            if (endings() >= count)
                ended.done();
        };
        // Connected after the recording, so the check sees the ending recorded.
        QObject::connect(&mDownload, &InstallerDownload::handedOver, &context, check);
        QObject::connect(&mDownload, &InstallerDownload::failed, &context, check);
        check();
        return ended.wait();
    }

private:
    InstallerDownload& mDownload;
    QObject mContext;
    QStringList mHandedOver;
    QStringList mFailures;
    QList<std::pair<qint64, qint64>> mProgress;
};

} // namespace UpdaterFixtures
