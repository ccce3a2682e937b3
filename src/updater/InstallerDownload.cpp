/*
 * Drives one installer download. start() checks the address against UrlPolicy, makes the target
 * folder private through PrivateFolder and hands the transfer to FileDownload. transferFinished()
 * then checks the status and, when the offer carried a SHA-256 digest, the file's digest, before
 * passing the file to the opener. Failures at any stage reach listeners through failed(), and
 * success through handedOver() with the file's path.
 */
#include "InstallerDownload.h"

#include "FileDownload.h"
#include "InstallerFile.h"
#include "PrivateFolder.h"
#include "UpdateOffer.h"
#include "UrlPolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

InstallerDownload::InstallerDownload(const UpdateOffer& offer, QString location,
                                     bool useActualFilename, Opener open, QObject* parent)
    : QObject(parent), mAddress(offer.downloadAddress), mSha256(offer.downloadSha256),
      mLocation(location.isEmpty() ? InstallerFile::defaultDownloadLocation()
                                   : QDir::cleanPath(location)),
      mUseActualFilename(useActualFilename), mOpen(std::move(open)),
      mTransfer(new FileDownload(this)) {
    // The byte limit is set here, before any start; setByteLimit may lower or raise it later.
    mTransfer->setByteLimit(largestInstaller);
    connect(mTransfer, &FileDownload::progress, this, &InstallerDownload::progress);
    connect(mTransfer, &FileDownload::finished, this, &InstallerDownload::transferFinished);
    connect(mTransfer, &FileDownload::failed, this,
            [this](const QString& message) { Q_EMIT failed(message); });
}

InstallerDownload::~InstallerDownload() = default;

QString InstallerDownload::start() {
    // A second start while a transfer runs returns an empty reason: nothing new starts, and no
    // error is reported.
    if (mTransfer->isRunning())
        return {};
    const QUrl url(mAddress);
    if (!url.isValid())
        return tr("The address \"%1\" is not a valid web address.").arg(mAddress);
    if (const QString reason = UrlPolicy::refusalReason(url); !reason.isEmpty())
        return reason;
    // Made private again at every start: the folder may have been cleared away, or its name
    // taken, since the last one.
    const QFileInfo wanted(mLocation);
    QString error;
    // prepare may return a fresh folder beside the wanted one when that name is not ours, so the
    // target is built from the returned folder, not from mLocation.
    const QString folder = PrivateFolder::prepare(wanted.path(), wanted.fileName(), &error);
    if (folder.isEmpty())
        return error;
    const QString target =
        QDir(folder).filePath(InstallerFile::fileName(mAddress, mUseActualFilename));
    // A redirect is reported as an answer that is not 200, never followed to another host.
    mTransfer->start(url, target, idleTimeout, FileDownload::Redirects::Refuse,
                     mSha256.isEmpty() ? FileDownload::Digest::None : FileDownload::Digest::Sha256);
    return {};
}

void InstallerDownload::setByteLimit(qint64 bytes) {
    mTransfer->setByteLimit(bytes);
}

void InstallerDownload::cancel() {
    mTransfer->cancel();
}

bool InstallerDownload::isRunning() const {
    return mTransfer->isRunning();
}

void InstallerDownload::transferFinished(int status, const QString& file) {
    if (status != 200 || file.isEmpty()) {
        Q_EMIT failed(
            tr("The server answered with status %1 instead of the installer.").arg(status));
        return;
    }
    if (!mSha256.isEmpty() && !InstallerFile::digestMatches(mTransfer->sha256(), mSha256)) {
        // Not the installer the feed announced: it is neither opened nor kept.
        QFile::remove(file);
        Q_EMIT failed(tr("The file that arrived is not the installer the update server "
                         "announced."));
        return;
    }
    // When the opener refuses, the downloaded file stays where it is; only failed() is emitted.
    if (!mOpen(file)) {
        Q_EMIT failed(tr("The desktop could not open %1.").arg(file));
        return;
    }
    Q_EMIT handedOver(file);
}
