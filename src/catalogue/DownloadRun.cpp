#include "DownloadRun.h"

#include "CatalogueLog.h"
#include "CatalogueTexts.h"
#include "DownloadQueue.h"
#include "FileDownload.h"
#include "UrlPolicy.h"

#include <QDir>
#include <QFile>

#include <chrono>

namespace {

// A transfer that receives nothing for this long has failed.
constexpr std::chrono::seconds downloadTimeout{60};

// The longest archive that can hold a release of `unpackLimit` bytes: the database stored
// as it is, deflate's few bytes per block where it cannot shrink it, and the headers and
// directory of a ZIP around it. The catalogue gives no archive's size, so this is what bounds
// a download: a server that sends more (an endless body fills no disk) is cut off there.
qint64 largestArchive(qint64 unpackLimit) {
    constexpr qint64 zipFraming = 1024 * 1024;
    return unpackLimit + unpackLimit / 1024 + zipFraming;
}

} // namespace

DownloadRun::DownloadRun(VersionsFolder versions, QObject* parent)
    : QObject(parent), mVersions(std::move(versions)) {}

DownloadRun::~DownloadRun() {
    replaceTransfer(nullptr);
}

void DownloadRun::download(const std::vector<ReleaseRecord>& selection) {
    if (selection.empty() || mRunning)
        return;
    mOpenFromRow = -1;
    begin(selection);
}

void DownloadRun::open(const std::vector<ReleaseRecord>& selection) {
    if (mRunning)
        return;
    QStringList onDisk;
    for (const ReleaseRecord& release : selection) {
        if (!mVersions.fileExists(release.filename)) {
            if (!onDisk.isEmpty())
                Q_EMIT openReleases(onDisk);
            mOpenFromRow = release.rowIndex;
            begin(selection);
            return;
        }
        onDisk.append(mVersions.localPath(release.filename));
    }
    if (!onDisk.isEmpty())
        Q_EMIT openReleases(onDisk);
}

void DownloadRun::begin(const std::vector<ReleaseRecord>& selection) {
    mSelection = selection;
    mQueue = releasesToFetch(
        selection, [this](const QString& filename) { return mVersions.fileExists(filename); });
    mRunning = true;
    Q_EMIT started();
    fetchNext();
}

void DownloadRun::fetchNext() {
    if (mQueue.empty()) {
        finish();
        return;
    }
    auto* transfer = new FileDownload(this);
    replaceTransfer(transfer);
    // Only the transfer in progress speaks: one that was replaced is disconnected, and a
    // report that was already on its way is dropped here.
    connect(transfer, &FileDownload::finished, this,
            [this, transfer](int status, const QString& file) {
                if (transfer == mTransfer)
                    onArrived(transfer->url().toString(), status, file);
            });
    connect(transfer, &FileDownload::progress, this,
            [this, transfer](qint64 received, qint64 total) {
                if (transfer == mTransfer)
                    onProgress(received, total);
            });
    connect(transfer, &FileDownload::failed, this,
            [this, transfer](const QString& message, int number) {
                if (transfer == mTransfer)
                    onTransferFailed(message, number);
            });
    const QString address = mQueue.front().url;
    QString problem;
    const QString folder = mVersions.downloadFolder(&problem);
    if (folder.isEmpty()) {
        // Told like any transfer that cannot start: the run ends and says why.
        onTransferFailed(problem, QFileDevice::OpenError);
        return;
    }
    transfer->setByteLimit(largestArchive(mUnpackByteLimit));
    transfer->start(QUrl(address), QDir(folder).filePath(UrlPolicy::lastPathSegment(address)),
                    downloadTimeout);
}

void DownloadRun::onArrived(const QString& address, int status, const QString& file) {
    if (mQueue.empty())
        return;
    const ReleaseRecord release = mQueue.front();
    mQueue.erase(mQueue.begin());
    const QString archiveName = UrlPolicy::lastPathSegment(address);
    QString failure;
    if (!file.isEmpty() && status == 200) {
        failure = unpack(file, archiveName, release);
        // The archive goes before anything is reported: a message waits for the user, who
        // may quit from it, and no outcome may leave an archive behind.
        QFile::remove(file);
    } else {
        failure = CatalogueTexts::downloadFailed(archiveName);
    }
    // A release that did not unpack keeps its place as it was: a remote one stays remote, so
    // choosing it again downloads it again rather than opening nothing.
    Q_EMIT rowFinished(int(release.rowIndex), failure.isEmpty());
    if (!failure.isEmpty())
        Q_EMIT failed(failure);
    fetchNext();
}

QString DownloadRun::unpack(const QString& archive, const QString& archiveName,
                            const ReleaseRecord& release) const {
    try {
        ReleaseUnpacker::unpackRelease(archive, release.filename, mVersions.path(),
                                       mUnpackByteLimit);
    } catch (const ArchiveContentError& unusable) {
        qCWarning(lcCatalogue).noquote() << "Unpacking failed:" << unusable.message();
        return CatalogueTexts::extractFailed(archiveName);
    } catch (const LorebookError& refused) {
        qCWarning(lcCatalogue).noquote() << "Unpacking failed:" << refused.message();
        return CatalogueTexts::extractFailed(archiveName, refused.message());
    }
    return {};
}

void DownloadRun::onProgress(qint64 received, qint64 total) {
    if (!mQueue.empty())
        Q_EMIT rowProgress(int(mQueue.front().rowIndex),
                           CatalogueTexts::progressPercent(received, total));
}

void DownloadRun::onTransferFailed(const QString& message, int number) {
    replaceTransfer(nullptr);
    // The run is over: nothing opens by itself later on the back of it.
    mOpenFromRow = -1;
    if (!mQueue.empty()) {
        const int row = int(mQueue.front().rowIndex);
        mQueue.clear();
        Q_EMIT rowFinished(row, false);
    }
    Q_EMIT failed(CatalogueTexts::retrieveFailed(message, number));
    mRunning = false;
    Q_EMIT ended();
}

void DownloadRun::finish() {
    replaceTransfer(nullptr);
    // Waits for the whole run, so that every release of the selection has had its chance.
    // The rows before the one that started the run were opened then; of the others, only
    // what is on disk now opens, so a release that failed is never fetched again on its own.
    if (mOpenFromRow != -1) {
        QStringList arrived;
        for (const ReleaseRecord& release : mSelection)
            if (release.rowIndex >= mOpenFromRow && mVersions.fileExists(release.filename))
                arrived.append(mVersions.localPath(release.filename));
        mOpenFromRow = -1;
        if (!arrived.isEmpty())
            Q_EMIT openReleases(arrived);
    }
    mRunning = false;
    Q_EMIT ended();
}

void DownloadRun::replaceTransfer(FileDownload* transfer) {
    if (FileDownload* previous = mTransfer.data(); previous && previous != transfer) {
        // An abandoned transfer stops at once and never reports again.
        previous->disconnect(this);
        previous->cancel();
        previous->deleteLater();
    }
    mTransfer = transfer;
}
