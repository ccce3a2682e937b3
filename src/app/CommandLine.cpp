/*
 * Turns the program's arguments into a Request, or into the one line that says why they cannot be
 * followed. describe registers the same options and FILE argument on every parser it is given, so
 * the early pass and the full pass read the command line alike. answerInformationRequests runs a
 * tolerant parse before the application object exists and acts only on --help or --version. parse
 * checks how files, --search, --release and lorebook: addresses may combine, and read reports a
 * refusal on the terminal and exits.
 */
#include "CommandLine.h"

#include "ApplicationIdentity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

// The options describe registered, kept so the caller can ask the parser with isSet and value
// whether each was given and with what.
struct Options {
    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption newInstance;
    QCommandLineOption search;
    QCommandLineOption release;
};

// Fills `parser` with the description, the options and the FILE argument, and returns the options
// so the caller can query that same parser.
Options describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Lorebook, the Tesselware documentation viewer. Without a FILE it lists "
                       "the published releases; with one it opens that release. With --search "
                       "(or a lorebook:search?q=TERMS[&release=NAME] address, as the desktop "
                       "hands it over) the running Lorebook shows the search's results; a "
                       "lorebook:open?release=NAME&node=ID address shows that page."));
    // The parser's own add functions register help and version as they create them; only the other
    // three need the addOption calls below.
    Options options{
        parser.addHelpOption(), parser.addVersionOption(),
        QCommandLineOption(
            QStringLiteral("new-instance"),
            QStringLiteral("Start on its own instead of handing FILE to the running Lorebook.")),
        QCommandLineOption(QStringLiteral("search"),
                           QStringLiteral("Show the results of searching for TERMS, in the "
                                          "browser window used last."),
                           QStringLiteral("TERMS")),
        QCommandLineOption(QStringLiteral("release"),
                           QStringLiteral("With --search: search the local release NAME (its "
                                          "file name without .sqlite) instead."),
                           QStringLiteral("NAME"))};
    parser.addOption(options.newInstance);
    parser.addOption(options.search);
    parser.addOption(options.release);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Release database files to open."),
                                 QStringLiteral("[FILE...]"));
    return options;
}

} // namespace

namespace CommandLine {

void answerInformationRequests(int argc, char** argv) {
    QCommandLineParser parser;
    const Options options = describe(parser);
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    // Anything the parser does not know yet may be one of Qt's own options: the full parse
    // after the application object has started decides about those.
    if (!parser.parse(arguments) || (!parser.isSet(options.help) && !parser.isSet(options.version)))
        return;
    // A core application is enough to print the answer with the program's name and version.
    QCoreApplication answering(argc, argv);
    // The name and version must be set before process runs, since its --version output prints
    // them.
    applyApplicationIdentity();
    parser.process(answering); // prints and ends the process
}

// Only the first address is used, which the count check makes the only one. Example: "lorebook
// --search x a.sqlite" leaves addresses empty and releaseFiles ["a.sqlite"], so the check after
// the counts refuses it.
std::variant<Request, QString> parse(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options = describe(parser);
    if (!parser.parse(arguments))
        return parser.errorText();
    // search and link stay empty until the checks below pass.
    Request request{{}, parser.isSet(options.newInstance), std::nullopt};

    QStringList addresses;
    for (const QString& argument : parser.positionalArguments()) {
        // lorebook: addresses are kept apart from files; which kind of request each one makes is
        // decided after the checks.
        if (InstanceSearchRules::isAddress(argument)) {
            addresses << argument;
            continue;
        }
        // The desktop may hand a file over as a file: address (the menu entry takes addresses,
        // for lorebook: ones).
        const QUrl address(argument);
        request.releaseFiles << (argument.startsWith(QStringLiteral("file:"),
                                                     Qt::CaseInsensitive) &&
                                         address.isLocalFile()
                                     ? address.toLocalFile()
                                     : argument);
    }
    const bool searchOption = parser.isSet(options.search);
    // values lists one entry for each time the option was given, so a repeated option shows up as
    // more than one.
    if (parser.values(options.search).size() > 1 || parser.values(options.release).size() > 1)
        return QStringLiteral("Give --search and --release at most once.");
    if (parser.isSet(options.release) && !searchOption)
        return QStringLiteral("--release goes with --search.");
    // Example: --search together with one address counts 1 + 1 = 2 and is refused, as are two
    // addresses.
    if (int(searchOption) + addresses.size() > 1)
        return QStringLiteral("Give one search: --search or one lorebook: address.");
    if ((searchOption || !addresses.isEmpty()) && !request.releaseFiles.isEmpty())
        return QStringLiteral("A search or an address opens no FILE: give one or files, not both.");

    if (searchOption) {
        InstanceSearch search{parser.value(options.search), parser.value(options.release)};
        // "--release=" sets the option with an empty value, which would otherwise read as no
        // release at all.
        if (parser.isSet(options.release) && search.release.isEmpty())
            return QStringLiteral("--release needs a release name.");
        if (const QString problem = InstanceSearchRules::problem(search); !problem.isEmpty())
            return QStringLiteral("Cannot search: ") + problem + QLatin1Char('.');
        request.search = std::move(search);
    } else if (!addresses.isEmpty() && InstanceLinkRules::isOpenAddress(addresses.first())) {
        auto link = InstanceLinkRules::fromAddress(addresses.first());
        if (const QString* problem = std::get_if<QString>(&link))
            return QStringLiteral("Cannot follow the address: ") + *problem + QLatin1Char('.');
        request.link = std::get<InstanceLink>(std::move(link));
    } else if (!addresses.isEmpty()) {
        auto search = InstanceSearchRules::fromAddress(addresses.first());
        if (const QString* problem = std::get_if<QString>(&search))
            return QStringLiteral("Cannot follow the address: ") + *problem + QLatin1Char('.');
        request.search = std::get<InstanceSearch>(std::move(search));
    }
    return request;
}

// Reads the arguments the application object left after taking Qt's own options out.
Request read() {
    auto parsed = parse(QCoreApplication::arguments());
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(*problem));
        std::exit(EXIT_FAILURE);
    }
    return std::get<Request>(std::move(parsed));
}

} // namespace CommandLine
