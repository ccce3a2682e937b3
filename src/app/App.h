#pragma once

#include "InstanceLink.h"
#include "InstanceSearch.h"
#include "windowDatabases.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class MainMenuBar;
class windowMain;
class TesselSettings;

// The application object: installs the menu bar, opens the settings store, runs the update
// check, shows the catalogue window, and brings that window back or closes it as the
// application is activated or quits. Windows are handed what they need (the settings store,
// the system seam, callbacks) when they are made; nothing reaches back through App().
class Application : public QObject {
    Q_OBJECT

public:
    Application();
    ~Application() override;

    // The opening sequence: settings, then the update check, then the catalogue window, or,
    // when release files are given, a browser window for each instead of the catalogue, or,
    // for a search, the window showing it. Returns false when the settings store cannot be
    // opened; the user has then been told why. When the update check opened an installer, no
    // window opens and System::quitRequested() says the program is to end.
    // A start for a search or a link shows it at once: the update check waits for the next
    // plain start.
    bool opened(const QStringList& releaseFiles = {},
                const std::optional<InstanceSearch>& search = std::nullopt,
                const std::optional<InstanceLink>& link = std::nullopt);

    TesselSettings& settings() const { return *mSettings; }
    windowDatabases* databaseWindow() const { return mDatabaseWindow; }
    MainMenuBar& menuBar() const { return *mMenuBar; }

    // One update check at a time: a call while one runs does nothing.
    void checkForUpdates();
    void showDatabaseWindow();
    // Opens a release file in a browser window of its own and returns that window; a file
    // that cannot be read says so on the window's loading page.
    QWidget* openRelease(const QString& file);
    // Shows a search the editor asked for: in the window of the release it names (opened when
    // none shows it; that release alone is searched), else in the browser window used last,
    // else in a new window of the release used last (remembered between runs) or, failing
    // that, the newest local release. Without such a release the catalogue shows instead, to
    // fetch one. Terms that are exactly one name open its page. Returns the window shown, for
    // the caller to bring to the front.
    QWidget* showSearch(const InstanceSearch& search);
    // Shows the page a copied link names, in its release's window (raised, or opened); a
    // release that is not a local one shows the catalogue instead. Returns the window shown.
    QWidget* showLink(const InstanceLink& link);
    // Shows the node `id` of the release `file` at the element `anchor`, with the terms of
    // `query` highlighted, in the release's window: the one open, raised, or a new one.
    windowMain* showReleasePage(const QString& file, qint64 id, const QString& anchor,
                                const QString& query);
    // Shows the About window modally over `over`; a new one each time.
    static void showAbout(QWidget* over);

    // File > New, whichever window is in front: the catalogue window. Always handled.
    bool FileNew();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The desktop's notifications.
    void activated();
    void quitRequested();
    void closing();
    void catalogueHidden();

    void runVersionCheck(const QString& downloadFolder);
    windowDatabases* createCatalogueWindow();
    // The file of the local release `name` (SearchRelease::fileNamed); empty, once the log says
    // so, when there is none.
    QString localRelease(const QString& name) const;
    // The open browser window of this release file, or none.
    QWidget* releaseWindow(const QString& file) const;
    // The browser window the user was in last, or none.
    QWidget* lastUsedReleaseWindow() const;

    std::unique_ptr<MainMenuBar> mMenuBar;
    std::unique_ptr<TesselSettings> mSettings;
    QPointer<windowDatabases> mDatabaseWindow;
    // In the order they were last used, the latest at the end.
    std::vector<QPointer<QWidget>> mReleaseWindows;
    bool mCheckingForUpdates = false;
};

// The one application object of the process, or nullptr before it exists.
Application* App();
