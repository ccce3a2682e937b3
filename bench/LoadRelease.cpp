/*
 * Blocks the caller in a nested event loop until the loader reports either outcome, then returns
 * the message it captured.
 */
#include "LoadRelease.h"

#include "DocumentationDatabase.h"

#include <QEventLoop>

QString loadRelease(DocumentationDatabase& loader) {
    QEventLoop loop;
    QString failure;
    QObject::connect(&loader, &DocumentationDatabase::Loaded, &loop, [&] { loop.quit(); });
    QObject::connect(&loader, &DocumentationDatabase::LoadFailed, &loop,
                     [&](DocumentationDatabase*, const QString& message) {
                         // An empty message still has to read as a failure, because the caller
                         // treats an empty return as success.
                         failure = message.isEmpty() ? QStringLiteral("the load failed") : message;
                         loop.quit();
                     });
    loader.start();
    loop.exec();
    return failure;
}
