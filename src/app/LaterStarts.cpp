#include "LaterStarts.h"

#include "App.h"
#include "InstanceChannel.h"

#include <QWidget>

void answerLaterStarts(InstanceChannel& channel, Application& app) {
    channel.setHandler([&app](const InstanceRequest& request) {
        QWidget* front = nullptr;
        if (request.files.isEmpty()) {
            app.showDatabaseWindow();
            front = app.databaseWindow();
        }
        for (const QString& file : request.files)
            front = app.openRelease(file);
        if (front) {
            front->raise();
            front->activateWindow();
        }
    });
}
