#include "App.h"

#include "AppIdentity.h"
#include "BundlePictures.h"
#include "DataPaths.h"
#include "Errors.h"
#include "ServerAddress.h"
#include "System.h"
#include "TesselSettings.h"
#include "VersionChecker.h"
#include "windowDatabases.h"
#include "windowMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

Application* theApplication = nullptr;

// Top-level windows of the process, hidden ones included; menus and tool tips are not windows.
int windowCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Window || type == Qt::Dialog)
            ++count;
    }
    return count;
}

RunningVersion runningVersion() {
    return {AppIdentity::majorVersion, AppIdentity::minorVersion, AppIdentity::bugVersion,
            AppIdentity::buildNumber, AppIdentity::releaseStage};
}

} // namespace

Application* App() {
    return theApplication;
}

Application::Application() {
    theApplication = this;
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    activated();
            });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Application::quitting);
}

Application::~Application() {
    if (theApplication == this)
        theApplication = nullptr;
    // Windows still open end their loads before the settings store they write to goes.
    for (const QPointer<QWidget>& window : mReleaseWindows)
        delete window.data();
    delete mDatabaseWindow.data();
}

bool Application::opened() {
    try {
        mSettings = std::make_unique<TesselSettings>(QString(AppIdentity::identifier));
    } catch (const LorebookError& error) {
        System::instance().showMessage(
            nullptr, QStringLiteral("Lorebook"),
            QStringLiteral("Lorebook cannot open its settings and has to stop.\n\n") +
                error.message());
        return false;
    }
    checkForUpdates();
    // An installer was opened and the program is to end: nothing more opens.
    if (System::instance().quitRequested())
        return true;
    showDatabaseWindow();
    return true;
}

void Application::checkForUpdates() {
    const QString downloadFolder =
        DataPaths::temporaryFolder() + QLatin1Char('/') + AppIdentity::downloadFolderName;
    QDir().mkpath(downloadFolder);
    runVersionCheck(downloadFolder);
}

void Application::runVersionCheck(const QString& downloadFolder) {
    VersionChecker checker(QString(AppIdentity::productName),
                           updateServerBaseUrl() + QStringLiteral("/updater/lorebook"),
                           BundlePictures::picture(QStringLiteral("long")), runningVersion());
    checker.setDownloadLocation(downloadFolder);
    checker.setUseActualFilename(true);
    // Quiet: nothing is said when there is no update or the server cannot be reached.
    checker.CheckForNewVersion(true);
}

void Application::showDatabaseWindow() {
    if (!mDatabaseWindow)
        mDatabaseWindow = createCatalogueWindow();
    mDatabaseWindow->show();
    mDatabaseWindow->raise();
}

QWidget* Application::openRelease(const QString& file) {
    auto* window = new windowMain(QFileInfo(file).absoluteFilePath(), settings());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->checkForUpdates = [this] { checkForUpdates(); };
    window->show();
    std::erase_if(mReleaseWindows, [](const QPointer<QWidget>& closed) { return closed.isNull(); });
    mReleaseWindows.emplace_back(window);
    return window;
}

QWidget* Application::createCatalogueWindow() {
    auto* window = new windowDatabases(QString(AppIdentity::identifier));
    window->openRelease = [this](const QString& file) { openRelease(file); };
    return window;
}

bool Application::catalogueReturnsOnActivation(int windows, bool catalogueExists,
                                               bool catalogueVisible) {
    return windows == 1 && catalogueExists && !catalogueVisible;
}

void Application::activated() {
    if (catalogueReturnsOnActivation(windowCount(), mDatabaseWindow != nullptr,
                                     mDatabaseWindow && mDatabaseWindow->isVisible()))
        mDatabaseWindow->show();
}

void Application::quitting() {
    if (auto* catalogue = qobject_cast<windowDatabases*>(mDatabaseWindow.data()))
        catalogue->closeForQuit();
    else if (mDatabaseWindow)
        mDatabaseWindow->close();
}
