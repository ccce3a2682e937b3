#include "CommandLine.h"

#include "ApplicationIdentity.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

struct Options {
    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption newInstance;
};

Options describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Lorebook, the Tesselware documentation viewer. Without a FILE it lists "
                       "the published releases; with one it opens that release."));
    Options options{
        parser.addHelpOption(), parser.addVersionOption(),
        QCommandLineOption(
            QStringLiteral("new-instance"),
            QStringLiteral("Start on its own instead of handing FILE to the running Lorebook."))};
    parser.addOption(options.newInstance);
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
    applyApplicationIdentity();
    parser.process(answering); // prints and ends the process
}

Request read() {
    QCommandLineParser parser;
    const Options options = describe(parser);
    parser.process(*QCoreApplication::instance());
    return {parser.positionalArguments(), parser.isSet(options.newInstance)};
}

} // namespace CommandLine
