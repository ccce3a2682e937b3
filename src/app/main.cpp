#include "App.h"
#include "AppIdentity.h"
#include "windowMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <vector>

int main(int argc, char** argv) {
    // The web view shares its graphics context with the rest of the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lorebook"));
    QCoreApplication::setApplicationVersion(QString(AppIdentity::versionText));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tesselwaresolutions.com"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Lorebook"));

    Application app;
    if (!app.opened())
        return 1;

    // `lorebook FILE...` opens each release file in a browser window of its own; a file that
    // cannot be read says so on its window's loading page.
    std::vector<QPointer<windowMain>> releaseWindows;
    for (const QString& file : QCoreApplication::arguments().mid(1)) {
        auto* window = new windowMain(QFileInfo(file).absoluteFilePath(), app.settings());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->checkForUpdates = [] {
            if (App())
                App()->checkForUpdates();
        };
        window->show();
        releaseWindows.emplace_back(window);
    }
    const int status = application.exec();
    // Windows still open at quit end their loads before the application goes.
    for (const QPointer<windowMain>& window : releaseWindows)
        delete window.data();
    return status;
}
