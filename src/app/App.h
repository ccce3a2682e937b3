#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class TesselSettings;

// The application object: opens the settings store, runs the update check, shows the
// catalogue window, and brings that window back or closes it as the application is activated
// or quits. Everything else reaches it through App().
class Application : public QObject {
    Q_OBJECT

public:
    Application();
    ~Application() override;

    // The opening sequence: settings, then the update check, then the catalogue window.
    // Returns false when the settings store cannot be opened; the user has then been told why.
    // When the update check opened an installer, the catalogue is not shown and
    // System::quitRequested() says the program is to end.
    bool opened();

    TesselSettings& settings() const { return *mSettings; }
    QWidget* databaseWindow() const { return mDatabaseWindow; }

    void checkForUpdates();
    void showDatabaseWindow();
    // Opens a release file in a browser window of its own and returns that window; a file
    // that cannot be read says so on the window's loading page.
    QWidget* openRelease(const QString& file);

    // Activation: with only the hidden catalogue window left, show it again.
    void activated();
    // Quit request and closing: the catalogue window closes for good.
    void quitting();

    // Whether activation should bring the catalogue back, given the windows the process has.
    static bool catalogueReturnsOnActivation(int windowCount, bool catalogueExists,
                                             bool catalogueVisible);

private:
    void runVersionCheck(const QString& downloadFolder);
    QWidget* createCatalogueWindow();

    std::unique_ptr<TesselSettings> mSettings;
    QPointer<QWidget> mDatabaseWindow;
    std::vector<QPointer<QWidget>> mReleaseWindows;
};

// The one application object of the process, or nullptr before it exists.
Application* App();
