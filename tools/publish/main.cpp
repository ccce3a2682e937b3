// lorebook-publish: makes releases from documentation and publishes them as a static site.
#include "Errors.h"
#include "QuitOnSignal.h"
#include "ReleaseImport.h"
#include "SiteBuild.h"
#include "StaticSiteServer.h"
#include "symbols/TreeIndexes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTextStream>
#include <QUrl>

namespace {

// Printed for any malformed command line. Such runs exit with 2; failures in the work itself exit
// with 1.
const char* const usage =
    "usage:\n"
    "  lorebook-publish import DIR|BOOK.devhelp2 -o RELEASE.sqlite [--verbose]\n"
    "  lorebook-publish build MANIFEST -o SITE --base-url URL\n"
    "  lorebook-publish serve SITE [--host 127.0.0.1] [--port N] [--tls-cert F --tls-key F]\n";

// The value after `name` in `arguments`, removed from them with its name.
std::optional<QString> takeOption(QStringList& arguments, const QString& name) {
    // Only the first occurrence is taken. A name given last, with no value after it, yields
    // nothing and stays in the list, so the caller's count of leftover arguments rejects the line.
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    const QString value = arguments.at(at + 1);
    // Removing the name and its value leaves only positional arguments for the count checks.
    arguments.remove(at, 2);
    return value;
}

int runImport(QStringList arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::optional<QString> output = takeOption(arguments, QStringLiteral("-o"));
    // removeAll drops every "--verbose", wherever it stands, before the single source argument is
    // counted.
    const bool verbose = arguments.removeAll(QStringLiteral("--verbose")) > 0;
    if (!output || arguments.size() != 1) {
        err << usage;
        return 2;
    }
    try {
        ImportOptions options;
        options.devhelpBookFolders = TreeIndexes::systemBookFolders();
        const ImportReport report = importRelease(arguments.first(), *output, options);
        // Messages always go to stderr, details only with --verbose. stdout carries just the
        // summary and the hint.
        for (const QString& message : report.messages)
            err << message << '\n';
        if (verbose)
            for (const QString& detail : report.details)
                err << detail << '\n';
        out << importSummary(report) << '\n';
        if (!verbose && !report.details.isEmpty())
            out << "Run it with --verbose to list every page, link and picture left out.\n";
        return 0;
    } catch (const LorebookError& failure) {
        err << "lorebook-publish import: " << failure.message() << '\n';
        return 1;
    }
}

int runBuild(QStringList arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::optional<QString> site = takeOption(arguments, QStringLiteral("-o"));
    const std::optional<QString> base = takeOption(arguments, QStringLiteral("--base-url"));
    // Both -o and --base-url are required, plus exactly one manifest.
    if (!site || !base || arguments.size() != 1) {
        err << usage;
        return 2;
    }
    try {
        const SiteBuildReport report = buildSite(arguments.first(), *site, *base);
        out << "Published " << report.releases << (report.releases == 1 ? " release" : " releases")
            << " to " << QDir(*site).absolutePath() << ":\n";
        for (const QString& file : report.files)
            out << "  " << file << '\n';
        return 0;
    } catch (const LorebookError& failure) {
        err << "lorebook-publish build: " << failure.message() << '\n';
        return 1;
    }
}

int runServe(QStringList arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Host defaults to loopback. Port "0" lets start() pick a free port, which the Serving line
    // then reports.
    const QString host =
        takeOption(arguments, QStringLiteral("--host")).value_or(QStringLiteral("127.0.0.1"));
    const QString portText =
        takeOption(arguments, QStringLiteral("--port")).value_or(QStringLiteral("0"));
    const std::optional<QString> certificate = takeOption(arguments, QStringLiteral("--tls-cert"));
    const std::optional<QString> key = takeOption(arguments, QStringLiteral("--tls-key"));
    bool portOk = false;
    // toUInt rejects text that is not a number. A number such as 70000 parses but is refused by
    // the range check below.
    const uint port = portText.toUInt(&portOk);
    // A host name such as "localhost" is no IP address, so the address is null and rejected.
    const QHostAddress address(host);
    // A certificate without a key, or a key without a certificate, counts as a usage error.
    if (arguments.size() != 1 || certificate.has_value() != key.has_value()) {
        err << usage;
        return 2;
    }
    if (!portOk || port > 65535 || address.isNull()) {
        err << "lorebook-publish serve: "
            << (address.isNull() ? "--host needs an IP address" : "--port needs 0 to 65535")
            << ".\n";
        return 2;
    }
    const QString site = arguments.first();
    if (!QFileInfo(site).isDir()) {
        err << "lorebook-publish serve: \"" << site << "\" is not a folder.\n";
        return 1;
    }
    StaticSiteServer server(site);
    // Each answer becomes one stdout line such as "GET /index.html 200". Qt::endl flushes it at
    // once.
    QObject::connect(&server, &StaticSiteServer::answered, &server,
                     [&out](const QString& method, const QString& path, int status) {
                         out << method << ' ' << path << ' ' << status << Qt::endl;
                     });
    try {
        // useTls runs before start(), as the server requires, and its LorebookError ends the run
        // with status 1.
        if (certificate)
            server.useTls(*certificate, *key);
    } catch (const LorebookError& failure) {
        err << "lorebook-publish serve: " << failure.message() << '\n';
        return 1;
    }
    // With port 0 the bound port differs from the requested one, so the URL is built from the
    // returned port.
    const std::optional<quint16> bound = server.start(address, quint16(port));
    if (!bound) {
        err << "lorebook-publish serve: cannot listen on " << host << " port " << port << ".\n";
        return 1;
    }
    QUrl url;
    url.setScheme(certificate ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(host);
    url.setPort(*bound);
    url.setPath(QStringLiteral("/"));
    // Scripts read the address from this line, so it goes out at once.
    out << "Serving " << QDir(site).absolutePath() << " at " << url.toString() << Qt::endl;
    quitOnTerminationSignals();
    // Blocks in the event loop until it is quit, after which the server is destroyed with this
    // frame.
    QCoreApplication::exec();
    out << "Stopped." << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // The first argument after the program name picks the command. A missing or unknown command
    // prints usage and exits 2.
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (command == QLatin1String("import"))
        return runImport(arguments);
    if (command == QLatin1String("build"))
        return runBuild(arguments);
    if (command == QLatin1String("serve"))
        return runServe(arguments);
    QTextStream(stderr) << usage;
    return 2;
}
