#include "App.h"
#include "AppIdentity.h"
#include "InstanceChannel.h"
#include "LaterStarts.h"
#include "ReleaseScheme.h"
#include "System.h"

#include <QApplication>
#include <QCommandLineParser>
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

int main(int argc, char** argv) {
    // The web engine learns its schemes before anything of it starts.
    ReleaseScheme::registerScheme();
    // The web view shares its graphics context with the rest of the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lorebook"));
    QCoreApplication::setApplicationVersion(QString(AppIdentity::versionText));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tesselwaresolutions.com"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Lorebook"));
    // Windows carry the desktop file's name, so the desktop groups them under its icon.
    QGuiApplication::setDesktopFileName(QString(AppIdentity::identifier));
    QGuiApplication::setWindowIcon(applicationIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(QString(AppIdentity::productName));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption newInstance(
        QStringLiteral("new-instance"),
        QStringLiteral("Start on its own instead of handing FILE to the running Lorebook."));
    parser.addOption(newInstance);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Release database files to open."),
                                 QStringLiteral("[FILE...]"));
    parser.process(application);
    const QStringList files = parser.positionalArguments();

    // A later start hands its files to the running instance and ends.
    InstanceChannel channel(InstanceChannel::userSocketPath(QString(AppIdentity::identifier)));
    if (!parser.isSet(newInstance) &&
        channel.claimOrHandOver(InstanceRequest{files}) == InstanceChannel::Outcome::HandedOver)
        return 0;

    Application app;
    if (!app.opened())
        return 1;
    // The update check opened an installer before the main loop started.
    if (System::instance().quitRequested())
        return 0;
    for (const QString& file : files)
        app.openRelease(file);
    answerLaterStarts(channel, app);
    // A start while this one winds down must not hand its files to a program that is ending.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &channel,
                     &InstanceChannel::close);
    return application.exec();
}
