#include "App.h"
#include "AppIdentity.h"
#include "System.h"

#include <QApplication>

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
    // The update check opened an installer before the main loop started.
    if (System::instance().quitRequested())
        return 0;
    // `lorebook FILE...` opens each release file given.
    for (const QString& file : QCoreApplication::arguments().mid(1))
        app.openRelease(file);
    return application.exec();
}
