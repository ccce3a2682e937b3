#include "App.h"
#include "AppIdentity.h"
#include "ApplicationIdentity.h"
#include "CommandLine.h"
#include "HeapSettings.h"
#include "InstanceChannel.h"
#include "LaterStarts.h"
#include "PageEngine.h"
#include "StartupMarks.h"
#include "System.h"

#include "SearchRelease.h"
#include "VersionsFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>

namespace {

// Whether OpenGL would be drawn by the processor here: asked for, or no graphics device that a
// driver could draw with (a virtual X server, a machine without a graphics card).
bool openGlIsSoftware() {
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE") != 0)
        return true;
    const QStringList renderNodes =
        QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    return renderNodes.isEmpty() && !QFile::exists(QStringLiteral("/dev/nvidia0"));
#else
    return false;
#endif
}

QtMessageHandler toolkitMessages = nullptr;

// Left without the X server's OpenGL on purpose, the toolkit warns once that it cannot make an
// OpenGL context; nothing here needs one, and the line would only alarm whoever reads the
// terminal (an editor that runs `lorebook --search`, say). Every other message passes on.
void passAllButTheMissingOpenGl(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(u"QXcbIntegration: Cannot create platform OpenGL context"))
        return;
    if (toolkitMessages)
        toolkitMessages(type, context, message);
}

void quietAboutTheMissingOpenGl() {
    toolkitMessages = qInstallMessageHandler(passAllButTheMissingOpenGl);
}

// The web view composes its pages on the graphics card through OpenGL. Where that OpenGL would
// be drawn by the processor, it composes them in software instead: the same pages, without the
// software OpenGL driver and its compiler (tens of megabytes in this process). A backend the
// user chose in the environment stands. Returns whether the toolkit was told to leave OpenGL
// out for the time of its start, which the caller undoes once the application is made.
bool chooseWebViewRendering() {
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !openGlIsSoftware()) {
        // The web view shares its graphics context with the rest of the program.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return false;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The web engine makes an OpenGL context as the application starts, whatever the backend;
    // without the X server's OpenGL the driver is never loaded for it.
    if (!qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        return false;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    quietAboutTheMissingOpenGl();
    return true;
}

// False, once the terminal has been told, when the search names a release that is not here.
bool answerUnknownRelease(const CommandLine::Request& request) {
    const QString release = request.link     ? request.link->release
                            : request.search ? request.search->release
                                             : QString();
    if (release.isEmpty())
        return true;
    const QString versions =
        VersionsFolder::forApplication(QString(AppIdentity::identifier)).path();
    if (!SearchRelease::fileNamed(versions, release).isEmpty())
        return true;
    std::fprintf(stderr, "%s: no local release is named \"%s\"; the catalogue lists them.\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(release));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    HeapSettings::keepFreedMemorySmall();
    StartupMarks::note("main");
    CommandLine::answerInformationRequests(argc, argv);
    // The web engine learns its schemes and switches before anything of it starts.
    PageEngine::prepare();
    const bool withoutOpenGl = chooseWebViewRendering();
    QApplication application(argc, argv);
    // Programs this one starts choose for themselves.
    if (withoutOpenGl)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    StartupMarks::note("application");
    applyApplicationIdentity();
    const CommandLine::Request request = CommandLine::read();
    // A release the editor names that is not here is said where the editor's user sees it.
    if (!answerUnknownRelease(request))
        return 1;

    // A later start hands its files or its search to the running instance and ends.
    InstanceChannel channel(InstanceChannel::userSocketPath(QString(AppIdentity::identifier)));
    if (!request.newInstance && channel.claimOrHandOver(InstanceRequest{
                                    request.releaseFiles, request.search, request.link}) ==
                                    InstanceChannel::Outcome::HandedOver)
        return 0;

    Application app;
    // `lorebook FILE...` opens each release given instead of the catalogue; a search shows
    // its results.
    if (!app.opened(request.releaseFiles, request.search, request.link))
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
