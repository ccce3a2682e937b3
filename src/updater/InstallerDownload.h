#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class FileDownload;
struct UpdateOffer;

// Fetches the installer an offer names and hands it to the desktop only once it is safe to
// open. It lands in a folder only this user can enter (see PrivateFolder), in a file created
// afresh there, and its SHA-256, when the offer gives one, is taken over the bytes as they are
// written: no other user can put a link in its way or swap the file before the desktop opens
// it. The update window drives it and shows what it reports.
class InstallerDownload : public QObject {
    Q_OBJECT

public:
    // Gives the installer file to the desktop's default handler; false when nothing opened it.
    using Opener = std::function<bool(const QString& file)>;

    // `location` is the folder to download into (defaultDownloadLocation() when empty);
    // `useActualFilename` keeps the address's own file name where it is a safe one.
    InstallerDownload(const UpdateOffer& offer, QString location, bool useActualFilename,
                      Opener open, QObject* parent = nullptr);
    ~InstallerDownload() override;

    // Starts the download, also again after a failure. Empty when it is under way (a start
    // while one runs changes nothing); otherwise why it cannot start (an address the program
    // may not use, no private folder), and then nothing more is reported.
    QString start();
    // Stops the transfer at once; nothing more is reported and no partial file stays.
    void cancel();
    bool isRunning() const;

    // How long the transfer may go without receiving anything.
    static constexpr std::chrono::milliseconds idleTimeout{60'000};
    // The longest installer taken: several times any this program has had, so that only a
    // server that sends without end (which the idle time-out never stops) is cut off.
    static constexpr qint64 largestInstaller = qint64(2) << 30;
    // Another bound for the next start(), for tests.
    void setByteLimit(qint64 bytes);

Q_SIGNALS:
    // `total` is 0 or less while the server has not said how long the installer is.
    void progress(qint64 received, qint64 total);
    // The installer arrived whole, is the one announced, and the desktop has opened it. `file`
    // lies in the private folder.
    void handedOver(const QString& file);
    // No installer was opened, with the reason in words for the user.
    void failed(const QString& reason);

private:
    void transferFinished(int status, const QString& file);

    QString mAddress;
    QString mSha256;
    QString mLocation;
    bool mUseActualFilename;
    Opener mOpen;
    FileDownload* mTransfer;
};
