/*
 * Runs one version check and handles its answers in feed order: an offer opens the update window
 * modally, an up-to-date answer shows a message unless silent, and a requested quit ends the walk.
 */
#include "VersionChecker.h"

#include "InstallerDownload.h"
#include "System.h"
#include "UpdaterWindow.h"

#include <QCoreApplication>
#include <QUrl>

VersionChecker::VersionChecker(QString appName, QString serverAddress, QImage logo,
                               RunningVersion running, System& system,
                               std::chrono::milliseconds wait)
    : mAppName(std::move(appName)), mLogo(std::move(logo)), mRunning(running),
      mCheck(mAppName, std::move(serverAddress), running, wait), mSystem(system) {}

void VersionChecker::CheckForNewVersion(bool silent) {
    for (const CheckAnswer& answer : mCheck.answers()) {
        if (const auto* offered = std::get_if<UpdateOffer>(&answer)) {
            if (!offer(*offered))
                return;
        } else {
            // Runs once per up-to-date answer, so two such entries give two messages.
            showUpToDate(silent);
        }
    }
}

bool VersionChecker::offer(const UpdateOffer& offer) {
    InstallerDownload download(
        offer, mDownloadLocation, mUseActualFilename,
        [this](const QString& file) { return mSystem.openUrl(QUrl::fromLocalFile(file)); });
    // The window is declared after the download, so it is destroyed first and its destructor can
    // still cancel the transfer.
    UpdaterWindow window(mAppName, mLogo, mRunning, offer, download, mSystem);
    mSystem.showModalWindow(window);
    // The installer is open and the program on its way out: offer nothing more.
    return !mSystem.quitRequested();
}

void VersionChecker::showUpToDate(bool silent) const {
    if (silent)
        return;
    mSystem.showMessage(
        nullptr, mAppName,
        QCoreApplication::translate("VersionChecker", "You have the most recent version of %1.")
            .arg(mAppName));
}
