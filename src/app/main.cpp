#include "App.h"
#include "AppIdentity.h"
#include "ApplicationIdentity.h"
#include "CommandLine.h"
#include "InstanceChannel.h"
#include "LaterStarts.h"
#include "ReleaseScheme.h"
#include "StartupMarks.h"
#include "System.h"

#include <QApplication>

int main(int argc, char** argv) {
    StartupMarks::note("main");
    CommandLine::answerInformationRequests(argc, argv);
    // The web engine learns its schemes before anything of it starts.
    ReleaseScheme::registerScheme();
    // The web view shares its graphics context with the rest of the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    StartupMarks::note("application");
    applyApplicationIdentity();
    const CommandLine::Request request = CommandLine::read();

    // A later start hands its files to the running instance and ends.
    InstanceChannel channel(InstanceChannel::userSocketPath(QString(AppIdentity::identifier)));
    if (!request.newInstance && channel.claimOrHandOver(InstanceRequest{request.releaseFiles}) ==
                                    InstanceChannel::Outcome::HandedOver)
        return 0;

    Application app;
    // `lorebook FILE...` opens each release given instead of the catalogue.
    if (!app.opened(request.releaseFiles))
        return 1;
    // The update check opened an installer before the main loop started.
    if (System::instance().quitRequested())
        return 0;
    answerLaterStarts(channel, app);
    // A start while this one winds down must not hand its files to a program that is ending.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &channel,
                     &InstanceChannel::close);
    return application.exec();
}
