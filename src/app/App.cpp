#include "App.h"

#include "AppIdentity.h"
#include "BundlePictures.h"
#include "Errors.h"
#include "EventWatch.h"
#include "InstallerFile.h"
#include "LocalReleases.h"
#include "MainMenuBar.h"
#include "PrivateFolder.h"
#include "SearchRelease.h"
#include "ServerAddress.h"
#include "StartupMarks.h"
#include "System.h"
#include "TesselSettings.h"
#include "VersionChecker.h"
#include "VersionsFolder.h"
#include "windowAbout.h"
#include "windowDatabases.h"
#include "windowMain.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <functional>

namespace {

Application* theApplication = nullptr;

// Top-level windows of the process, hidden ones included unless only visible ones are asked
// for; menus and tool tips are not windows.
int windowCount(bool visibleOnly = false) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if ((type == Qt::Window || type == Qt::Dialog) && (!visibleOnly || widget->isVisible()))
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

Application::Application() : mMenuBar(std::make_unique<MainMenuBar>()) {
    theApplication = this;
    // The desktop's settings are asked now, once, and never while a window paints.
    System::instance();
    connect(mMenuBar->FileNew, &QAction::triggered, this, &Application::FileNew);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    activated();
            });
    // The quit request reaches the application before its windows are asked to close.
    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Application::closing);
}

Application::~Application() {
    if (theApplication == this)
        theApplication = nullptr;
    // Windows still open end their loads before the settings store they write to goes.
    for (const QPointer<QWidget>& window : mReleaseWindows)
        delete window.data();
    delete mDatabaseWindow.data();
}

bool Application::opened(const QStringList& releaseFiles,
                         const std::optional<InstanceSearch>& search,
                         const std::optional<InstanceLink>& link) {
    try {
        mSettings = std::make_unique<TesselSettings>(QString(AppIdentity::identifier));
    } catch (const LorebookError& error) {
        System::instance().showMessage(
            nullptr, QStringLiteral("Lorebook"),
            QStringLiteral("Lorebook cannot open its settings and has to stop.\n\n") +
                error.message());
        return false;
    }
    StartupMarks::note("settings");
    // A start for a look-up (an editor's search, a link) shows what it was asked for at once;
    // the offer of a newer build waits for the next plain start.
    if (!search && !link)
        checkForUpdates();
    StartupMarks::note("updateCheck");
    // An installer was opened and the program is to end: nothing more opens.
    if (System::instance().quitRequested())
        return true;
    if (link)
        showLink(*link);
    else if (search)
        showSearch(*search);
    else if (releaseFiles.isEmpty())
        showDatabaseWindow();
    for (const QString& file : releaseFiles)
        openRelease(file);
    return true;
}

void Application::checkForUpdates() {
    // The check's waits keep the windows responsive, so Check for Updates can be chosen again
    // while one runs: that one is the check, and no second offer opens behind it.
    if (mCheckingForUpdates)
        return;
    mCheckingForUpdates = true;
    const auto checked = qScopeGuard([this] { mCheckingForUpdates = false; });
    const QFileInfo usual(InstallerFile::defaultDownloadLocation());
    const QString downloadFolder = PrivateFolder::prepare(usual.path(), usual.fileName());
    runVersionCheck(downloadFolder);
}

void Application::runVersionCheck(const QString& downloadFolder) {
    VersionChecker checker(QString(AppIdentity::productName),
                           updateServerBaseUrl() + QStringLiteral("/updater/lorebook"),
                           BundlePictures::picture(QStringLiteral("long")), runningVersion(),
                           System::instance());
    checker.setDownloadLocation(downloadFolder);
    checker.setUseActualFilename(true);
    // Quiet: nothing is said when there is no update or the server cannot be reached.
    checker.CheckForNewVersion(true);
}

void Application::showDatabaseWindow() {
    if (!mDatabaseWindow) {
        mDatabaseWindow = createCatalogueWindow();
        mMenuBar->showIn(mDatabaseWindow);
        new EventWatch(mDatabaseWindow, [this](QEvent* event) {
            if (event->type() == QEvent::Hide)
                catalogueHidden();
            return false;
        });
    }
    mDatabaseWindow->show();
    mDatabaseWindow->raise();
}

bool Application::FileNew() {
    showDatabaseWindow();
    return true;
}

QWidget* Application::openRelease(const QString& file) {
    // A release open already comes to the front rather than opening a second, identical window
    // on top of it.
    if (QWidget* open = releaseWindow(file)) {
        open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* window =
        new windowMain(QFileInfo(file).absoluteFilePath(), settings(), System::instance());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setCheckForUpdates([this] { checkForUpdates(); });
    window->setShowAbout(&Application::showAbout);
    window->setReleasesFolder(LocalReleases::versionsFolderFor(QString(AppIdentity::identifier)));
    window->setOpenReleasePage(
        [this](const QString& release, qint64 id, const QString& anchor, const QString& query) {
            showReleasePage(release, id, anchor, query);
        });
    mMenuBar->showIn(window);
    window->show();
    std::erase_if(mReleaseWindows, [](const QPointer<QWidget>& closed) { return closed.isNull(); });
    mReleaseWindows.emplace_back(window);
    return window;
}

QWidget* Application::showSearch(const InstanceSearch& search) {
    // The sender checked the search; this is the running instance's own check of what reached it.
    if (const QString problem = InstanceSearchRules::problem(search); !problem.isEmpty()) {
        qWarning().noquote() << "Lorebook: a search was refused:" << problem;
        return nullptr;
    }
    QWidget* window = nullptr;
    if (!search.release.isEmpty()) {
        if (const QString file = localRelease(search.release); !file.isEmpty())
            window = openRelease(file); // raises the release's window when it is open
    } else if (!(window = lastUsedReleaseWindow())) {
        // No window open: the release the reader was in last, else the newest one.
        QString file = SearchRelease::lastUsed(settings());
        if (file.isEmpty())
            file = SearchRelease::newest(
                VersionsFolder::forApplication(QString(AppIdentity::identifier)).path());
        if (!file.isEmpty())
            window = openRelease(file);
    }
    if (auto* browser = qobject_cast<windowMain*>(window)) {
        // A release named by the editor is the one searched, whatever scope was chosen last.
        browser->searchFor(search.terms, !search.release.isEmpty());
        return browser;
    }
    // Nothing to search in: the catalogue is where a release comes from.
    showDatabaseWindow();
    return mDatabaseWindow;
}

QString Application::localRelease(const QString& name) const {
    const QString versions =
        VersionsFolder::forApplication(QString(AppIdentity::identifier)).path();
    const QString file = SearchRelease::fileNamed(versions, name);
    if (file.isEmpty())
        qWarning().noquote() << "Lorebook: no local release is named" << name;
    return file;
}

QWidget* Application::showLink(const InstanceLink& link) {
    // The sender checked the link; this is the running instance's own check of what reached it.
    if (const QString problem = InstanceLinkRules::problem(link); !problem.isEmpty()) {
        qWarning().noquote() << "Lorebook: a link was refused:" << problem;
        return nullptr;
    }
    const QString file = localRelease(link.release);
    if (file.isEmpty()) {
        // The catalogue is where a release comes from.
        showDatabaseWindow();
        return mDatabaseWindow;
    }
    return showReleasePage(file, link.node, link.anchor, {});
}

QWidget* Application::releaseWindow(const QString& file) const {
    // A file that is gone has no canonical path, and matches no window.
    const QString wanted = QFileInfo(file).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (const QPointer<QWidget>& window : mReleaseWindows)
        if (auto* browser = qobject_cast<windowMain*>(window.data());
            browser && browser->isVisible() &&
            QFileInfo(browser->windowFilePath()).canonicalFilePath() == wanted)
            return browser;
    return nullptr;
}

QWidget* Application::lastUsedReleaseWindow() const {
    for (auto window = mReleaseWindows.rbegin(); window != mReleaseWindows.rend(); ++window)
        if (*window && (*window)->isVisible())
            return *window;
    return nullptr;
}

windowMain* Application::showReleasePage(const QString& file, qint64 id, const QString& anchor,
                                         const QString& query) {
    auto* shown = static_cast<windowMain*>(releaseWindow(file));
    if (!shown)
        shown = static_cast<windowMain*>(openRelease(file));
    shown->showNode(id, anchor, query);
    // Brought back from the dock if minimised, kept maximised if it was.
    shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

void Application::showAbout(QWidget* over) {
    windowAbout about(System::instance(), over);
    System::instance().showModalWindow(about);
}

windowDatabases* Application::createCatalogueWindow() {
    auto* window = new windowDatabases(QString(AppIdentity::identifier), System::instance());
    window->setOpenRelease([this](const QString& file) { openRelease(file); });
    window->setReleaseWindows(
        [this](const QString& file) { return releaseWindow(file) != nullptr; },
        [this](const QString& file) {
            while (QWidget* open = releaseWindow(file))
                if (!open->close())
                    break;
        });
    return window;
}

void Application::activated() {
    // Only the hidden catalogue is left: the user closed every other window and came back.
    if (windowCount() == 1 && mDatabaseWindow && !mDatabaseWindow->isVisible())
        mDatabaseWindow->show();
}

void Application::quitRequested() {
    // For good: otherwise the catalogue only hides itself.
    if (mDatabaseWindow)
        mDatabaseWindow->closeForQuit();
}

void Application::closing() {
    if (mDatabaseWindow)
        mDatabaseWindow->closeForQuit();
}

void Application::catalogueHidden() {
#ifdef Q_OS_MACOS
    // The application stays in the dock, and activation brings the catalogue back.
#else
    // The catalogue hides instead of closing, so the toolkit never sees the last window go.
    // Without a dock to come back through, a program with no window left is only in the way:
    // it ends, as it would had the catalogue really closed. Checked once the hiding is done.
    QTimer::singleShot(0, this, [this] {
        if (mDatabaseWindow && !mDatabaseWindow->isVisible() && windowCount(true) == 0)
            QCoreApplication::quit();
    });
#endif
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    // Never cancels the quit: the filter lets the event through.
    if (event->type() == QEvent::Quit && watched == qApp)
        quitRequested();
    // The browser window used last goes to the end of the list: a search from the editor
    // shows there.
    if (event->type() == QEvent::WindowActivate) {
        const auto used = std::find(mReleaseWindows.begin(), mReleaseWindows.end(), watched);
        if (used != mReleaseWindows.end()) {
            std::rotate(used, used + 1, mReleaseWindows.end());
            // Remembered beyond this run, for a search that finds no window open.
            if (mSettings)
                SearchRelease::rememberUsed(*mSettings,
                                            static_cast<QWidget*>(watched)->windowFilePath());
        }
    }
    return QObject::eventFilter(watched, event);
}
