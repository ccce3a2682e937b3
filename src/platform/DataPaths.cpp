/*
 * Thin wrappers that ask Qt's standard-path and directory helpers for the user's data, cache and
 * temporary folders.
 */
#include "DataPaths.h"

#include <QDir>
#include <QStandardPaths>

QString DataPaths::userDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString DataPaths::temporaryFolder() {
    return QDir::tempPath();
}

QString DataPaths::userCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}
