#include "ApplicationIdentity.h"

#include "AppIdentity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

namespace {

// The installed icon from the theme; the compiled-in renderings when the program runs where it
// was built.
QIcon applicationIcon() {
    const QString name(AppIdentity::identifier);
    QIcon builtIn;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/application-icon/%1x%1/%2.png").arg(size).arg(name));
    return QIcon::fromTheme(name, builtIn);
}

} // namespace

void applyApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Lorebook"));
    // As About and the update window write it: the version and the build the update compares.
    QCoreApplication::setApplicationVersion(QStringLiteral("%1 (BUILD %2)")
                                                .arg(AppIdentity::versionText)
                                                .arg(AppIdentity::buildNumber));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tesselwaresolutions.com"));
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Lorebook"));
    // Windows carry the desktop file's name, so the desktop groups them under its icon.
    QGuiApplication::setDesktopFileName(QString(AppIdentity::identifier));
    QGuiApplication::setWindowIcon(applicationIcon());
}
