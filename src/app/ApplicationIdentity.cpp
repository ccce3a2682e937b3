#include "ApplicationIdentity.h"

#include "AppIdentity.h"

#include <QCoreApplication>
#include <QGuiApplication>

void applyApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Lorebook"));
    QCoreApplication::setApplicationVersion(QString(AppIdentity::versionText));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tesselwaresolutions.com"));
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Lorebook"));
}
