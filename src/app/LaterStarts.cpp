/*
 * Installs the handler the instance channel calls for each later start: it shows the link, the
 * search or, with nothing asked, the catalogue; opens each file, the last opened window becoming
 * the front one; then raises that window.
 */
#include "LaterStarts.h"

#include "App.h"
#include "InstanceChannel.h"

#include <QWidget>

void answerLaterStarts(InstanceChannel& channel, Application& app) {
    channel.setHandler([&app](const InstanceRequest& request) {
        QWidget* front = nullptr;
        if (request.link) {
            front = app.showLink(*request.link);
        } else if (request.search) {
            front = app.showSearch(*request.search);
        } else if (request.files.isEmpty()) {
            app.showDatabaseWindow();
            front = app.databaseWindow();
        }
        for (const QString& file : request.files)
            front = app.openRelease(file);
        if (front) {
            // Only the minimised bit is cleared, so a maximised or full-screen window stays so.
            front->setWindowState((front->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            front->raise();
            front->activateWindow();
        }
    });
}
