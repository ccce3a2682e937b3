#include "App.h"
#include "AppIdentity.h"
#include "ReleaseScheme.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The web engine learns its schemes before anything of it starts.
    ReleaseScheme::registerScheme();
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
    // `lorebook FILE...` opens each release file given.
    for (const QString& file : QCoreApplication::arguments().mid(1))
        app.openRelease(file);
    return application.exec();
}
