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
class System;
class TesselBadge;
struct UpdateOffer;

// The offer of a newer version: the running and the new version, the change notes, and
// Download and Cancel. Download starts the installer download it is given and shows its
// progress; once the desktop has opened the installer the window asks the application to quit.
// Shown modally by the version checker, which goes on when the window closes.
class UpdaterWindow : public QDialog {
    Q_OBJECT

public:
    UpdaterWindow(const QString& appName, const QImage& logo, const RunningVersion& running,
                  const UpdateOffer& offer, InstallerDownload& download, System& system);
    ~UpdaterWindow() override;

    // Escape, and a close by the window manager, end the offer as Cancel does.
    void reject() override;

    static constexpr QSize WindowSize{600, 448};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void beginDownload();
    void doCancel();
    void DownloadSocket_ReceivingProgressed(qint64 received, qint64 total);
    void DownloadSocket_HandedOver();
    void DownloadSocket_Error(const QString& reason);
    void canvasLogo_Paint();

    QString mAppName;
    QImage mLogo;
    InstallerDownload& DownloadSocket;
    System& mSystem;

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
};
