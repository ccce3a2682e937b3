#include "App.h"
#include "ApplicationIdentity.h"
#include "CommandLine.h"
#include "System.h"

#include <QApplication>

int main(int argc, char** argv) {
    CommandLine::answerInformationRequests(argc, argv);
    // The web view shares its graphics context with the rest of the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    applyApplicationIdentity();

    Application app;
    // `lorebook FILE...` opens each release given instead of the catalogue.
    if (!app.opened(CommandLine::releaseFiles()))
        return 1;
    // The update check opened an installer before the main loop started.
    if (System::instance().quitRequested())
        return 0;
    return application.exec();
}
