#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class FileDownload;

// Fetches the installer the feed announced and hands it on only once it is safe to open. It
// lands in a folder only this user can enter (see PrivateFolder), in a file created afresh
// there, and its SHA-256, when the feed gives one, is taken over the bytes as they are
// written: no other user can put a link in its way or swap the file before the desktop opens
// it. The update window drives it and shows what it reports.
class InstallerDownload : public QObject {
    Q_OBJECT

public:
    // `location` is the folder to download into (defaultDownloadLocation() when empty);
    // `sha256`, when not empty, the hex digest the installer must have.
    InstallerDownload(QString address, QString location, bool useActualFilename, QString sha256,
                      QObject* parent = nullptr);
    ~InstallerDownload() override;

    // Starts the download, also again after a failure. Empty when it is under way; otherwise
    // why it cannot start (an address the program may not use, no private folder), and then
    // nothing more is reported.
    QString start();
    // Stops the transfer at once; nothing more is reported and no partial file stays.
    void cancel();
    bool isRunning() const;

    // How long the transfer may go without receiving anything.
    static constexpr std::chrono::milliseconds idleTimeout{60'000};

Q_SIGNALS:
    // `total` is 0 or less while the server has not said how long the installer is.
    void progress(qint64 received, qint64 total);
    // The installer arrived whole and is the one announced; `file` lies in the private folder.
    void ready(const QString& file);
    // No installer to open, with the reason in words for the user.
    void failed(const QString& reason);

private:
    void transferFinished(int status, const QString& file);

    QString mAddress;
    QString mLocation;
    bool mUseActualFilename;
    QString mSha256;
    FileDownload* mTransfer;
};
