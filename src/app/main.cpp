#include "App.h"
#include "AppIdentity.h"
#include "ApplicationIdentity.h"
#include "CommandLine.h"
#include "InstanceChannel.h"
#include "LaterStarts.h"
#include "ReleaseScheme.h"
#include "StartupMarks.h"
#include "System.h"

#include "SearchRelease.h"
#include "VersionsFolder.h"

#include <QApplication>

#include <cstdio>

namespace {

// False, once the terminal has been told, when the search names a release that is not here.
bool answerUnknownRelease(const CommandLine::Request& request) {
    if (!request.search || request.search->release.isEmpty())
        return true;
    const QString versions =
        VersionsFolder::forApplication(QString(AppIdentity::identifier)).path();
    if (!SearchRelease::fileNamed(versions, request.search->release).isEmpty())
        return true;
    std::fprintf(stderr, "%s: no local release is named \"%s\"; the catalogue lists them.\n",
                 qPrintable(QCoreApplication::applicationName()),
                 qPrintable(request.search->release));
    return false;
}

} // namespace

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
    // A release the editor names that is not here is said where the editor's user sees it.
    if (!answerUnknownRelease(request))
        return 1;

    // A later start hands its files or its search to the running instance and ends.
    InstanceChannel channel(InstanceChannel::userSocketPath(QString(AppIdentity::identifier)));
    if (!request.newInstance &&
        channel.claimOrHandOver(InstanceRequest{request.releaseFiles, request.search}) ==
            InstanceChannel::Outcome::HandedOver)
        return 0;

    Application app;
    // `lorebook FILE...` opens each release given instead of the catalogue; a search shows
    // its results.
    if (!app.opened(request.releaseFiles, request.search))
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
