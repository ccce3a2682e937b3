#pragma once

#include "ReleaseRecord.h"
#include "ReleaseUnpacker.h"
#include "VersionsFolder.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class FileDownload;

// A download run of the catalogue: fetches the releases of a selection that are not on disk,
// one after another, each archive into the versions folder's private download folder, unpacks
// each into the versions folder and removes its archive, and says which releases to open.
//
// Releases are told apart by the row they have in the catalogue window (ReleaseRecord::rowIndex),
// which the reports name. A run reports, in this order: started(); for each release fetched
// rowProgress() while it arrives, then rowFinished(), then failed() when it did not arrive or
// unpack (the next release follows); openReleases(); ended(). A transfer that fails outright
// (refused address, no connection, time-out, the disk) ends the run at once: its row finishes,
// failed() tells why, nothing opens, ended(). Every archive is removed before failed() is
// raised: a message waits for the user, who may quit from it.
class DownloadRun : public QObject {
    Q_OBJECT

public:
    explicit DownloadRun(VersionsFolder versions, QObject* parent = nullptr);
    // Stops the transfer at once, reporting nothing more; its partial file goes with it.
    ~DownloadRun() override;

    // The most bytes an archive may unpack into; an archive's download is bounded by it too.
    void setUnpackByteLimit(qint64 bytes) { mUnpackByteLimit = bytes; }
    bool isRunning() const { return mRunning; }

    // Fetches the releases of the selection that are missing, and opens none. Nothing happens
    // for an empty selection or while a run is going.
    void download(const std::vector<ReleaseRecord>& selection);

    // Opens the selection: the releases on disk before the first missing one open at once; a
    // missing one starts a run, and once the whole run is over the releases from that one on
    // that are on disk then open. A release that failed is so never fetched again on its own,
    // and a run that failed outright opens nothing. Nothing happens while a run is going.
    void open(const std::vector<ReleaseRecord>& selection);

Q_SIGNALS:
    void started();
    // How far the release of that row has come, 0 to 100 (0 while the length is unknown).
    void rowProgress(int row, double percent);
    // The release of that row is done with: unpacked into the versions folder, or not.
    void rowFinished(int row, bool unpacked);
    // What went wrong, in the words the user is shown.
    void failed(const QString& message);
    // Release files to open, in the selection's order.
    void openReleases(const QStringList& files);
    void ended();

private:
    void begin(const std::vector<ReleaseRecord>& selection);
    void fetchNext();
    void onArrived(const QString& address, int status, const QString& file);
    void onProgress(qint64 received, qint64 total);
    void onTransferFailed(const QString& message, int number);
    void finish();
    // The run's current transfer becomes `transfer`; the one before stops and never reports.
    void replaceTransfer(FileDownload* transfer);
    // An unpacking failure in the user's words, empty when the release unpacked.
    QString unpack(const QString& archive, const QString& archiveName,
                   const ReleaseRecord& release) const;

    VersionsFolder mVersions;
    qint64 mUnpackByteLimit = ReleaseUnpacker::defaultByteLimit;
    bool mRunning = false;
    std::vector<ReleaseRecord> mSelection;
    // Still to fetch; the front one is arriving.
    std::vector<ReleaseRecord> mQueue;
    QPointer<FileDownload> mTransfer;
    // The row from which the selection opens once the run is over; -1 when nothing opens.
    qint64 mOpenFromRow = -1;
};
