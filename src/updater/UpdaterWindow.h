#pragma once

#include "RunningVersion.h"

#include <QDialog>
#include <QImage>
#include <QString>

class InstallerDownload;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class TesselBadge;

// The offer of a newer version: the running and the new version, the change notes, and
// Download and Cancel. Download fetches the installer into the download folder, opens it with
// the desktop's default handler and asks the application to quit. Shown modally by the
// version check, which goes on when the window closes.
class UpdaterWindow : public QDialog {
    Q_OBJECT

public:
    // `downloadLocation` is the folder for the installer (the usual private download folder
    // when empty); `downloadSha256`, when not empty, the hex SHA-256 the installer must have
    // before it is opened.
    UpdaterWindow(const QString& newVersion, const QString& changes, const QString& downloadURL,
                  const QString& appName, const QImage& logo, const QString& downloadLocation,
                  bool useActualFilename, const RunningVersion& running,
                  const QString& downloadSha256 = {});
    ~UpdaterWindow() override;

    // Escape, and a close by the window manager, end the offer as Cancel does.
    void reject() override;

    static constexpr QSize WindowSize{600, 448};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void setTitlebar();
    void beginDownload();
    void doCancel();
    bool LaunchInstaller(const QString& file);
    void DownloadSocket_ReceivingProgressed(qint64 received, qint64 total);
    void DownloadSocket_FileReceived(const QString& file);
    void DownloadSocket_Error(const QString& reason);
    void canvasLogo_Paint();

    QString mAppName;
    QString mDownloadURL;
    QString mDownloadLocation;
    QString mDownloadSha256;
    QImage mLogo;
    bool mUseActualFilename = true;
    // The user cancelled, or the download could not start: a late answer is then ignored.
    bool canceled = false;

    QWidget* canvasTop = nullptr;
    QWidget* canvasLogo = nullptr;
    QLabel* UpdateLabel = nullptr;
    QLabel* labelCurrentVersion = nullptr;
    QLabel* labelNewVersion = nullptr;
    TesselBadge* buttonDownload = nullptr;
    TesselBadge* buttonCancel = nullptr;
    QWidget* Rectangle1 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QTextEdit* ChangesArea = nullptr;
    QLabel* DownloadLabel = nullptr;
    QProgressBar* DownloadProgress = nullptr;
    QPushButton* buttonHiuddenDownload = nullptr;
    InstallerDownload* DownloadSocket = nullptr;
};
