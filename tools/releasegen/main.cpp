// lorebook-release-generator: writes a synthetic release database for tests, benchmarks and
// trying the viewer on a release of any size.
#include "Errors.h"
#include "ReleaseGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <optional>

namespace {

// Reads an option as a non-negative 64-bit whole number. Text that is not a number, a number
// beyond the qint64 range, or a negative value such as "-5" gives nullopt, so the caller reports
// all of them with one message.
std::optional<qint64> numberOption(const QCommandLineParser& parser, const QString& name) {
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// Matches the --toc text without regard to case, so "Valid" and "VALID" both select Valid; any
// other text, including an empty value, yields nullopt for main to reject.
std::optional<ReleaseShape::TableOfContents> tableOfContentsOption(const QString& text) {
    const QString kind = text.toLower();
    if (kind == QLatin1String("valid"))
        return ReleaseShape::TableOfContents::Valid;
    if (kind == QLatin1String("empty"))
        return ReleaseShape::TableOfContents::Empty;
    if (kind == QLatin1String("invalid"))
        return ReleaseShape::TableOfContents::Invalid;
    if (kind == QLatin1String("none"))
        return ReleaseShape::TableOfContents::None;
    return std::nullopt;
}

} // namespace

// Turns the command line into a ReleaseShape, writes the release and prints the row count, content
// bytes and elapsed time. It returns 2 for bad arguments, 1 when writing throws and 0 on success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A default-constructed shape supplies the default values shown for the numeric options, so an
    // omitted option gives the same value the struct itself holds.
    const ReleaseShape defaults;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a release database: ROOTS categories x CHILDREN classes x GRANDCHILDREN "
        "members, with HTML pages of about the given sizes."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("The release file to write (replaced)."));
    // Each numeric option takes a value named N and gets the struct's default as text.
    // parser.value therefore returns a number even when the option is absent, and numberOption can
    // only fail on values the user typed.
    const auto number = [&](const char* name, const char* description, qint64 value) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name),
                                            QString::fromLatin1(description), QStringLiteral("N"),
                                            QString::number(value)));
    };
    number("roots", "Number of categories.", defaults.roots);
    number("children", "Classes per category.", defaults.children);
    number("grandchildren", "Members per class.", defaults.grandchildren);
    number("root-page", "Page size of a category in bytes.", defaults.rootPageBytes);
    number("child-page", "Page size of a class in bytes.", defaults.childPageBytes);
    number("grandchild-page", "Page size of a member (and a chain link) in bytes.",
           defaults.grandchildPageBytes);
    number("chain", "Adds a chain of this depth.", defaults.chainDepth);
    number("seed", "Seed of the page text and of --shuffle.", qint64(defaults.seed));
    parser.addOption(QCommandLineOption(
        QStringLiteral("toc"),
        QStringLiteral("Table of contents of categories and classes: valid, empty, invalid "
                       "or none."),
        QStringLiteral("kind"), QStringLiteral("valid")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("index"), QStringLiteral("Adds an index on parent.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("view"),
        QStringLiteral("Stores the rows in objects_rows, without index, behind a view objects.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("stat4"), QStringLiteral("Adds statistics with a sqlite_stat4 table.")));
    parser.addOption(QCommandLineOption(QStringLiteral("negative-ids"),
                                        QStringLiteral("Adds rows with negative ids.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("duplicate-loop"),
        QStringLiteral("Adds rows whose parents loop, a self-parent and a cycle.")));
    parser.addOption(QCommandLineOption(QStringLiteral("shuffle"),
                                        QStringLiteral("Stores the rows in a shuffled order.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("no-page-text"),
        QStringLiteral("Stores no words of the pages (no table pagetext), as older releases.")));
    // process handles --help itself and stops on unknown options, so both happen before any of the
    // checks below.
    parser.process(app);

    // Exactly one output path is required; giving none, or two or more, exits with code 2.
    if (parser.positionalArguments().size() != 1) {
        err << "lorebook-release-generator: give exactly one output file (see --help).\n";
        return 2;
    }
    ReleaseShape shape;
    // Pairs each int field of the shape with its option name, so one loop can check and assign all
    // seven.
    const std::pair<const char*, int*> counts[] = {{"roots", &shape.roots},
                                                   {"children", &shape.children},
                                                   {"grandchildren", &shape.grandchildren},
                                                   {"root-page", &shape.rootPageBytes},
                                                   {"child-page", &shape.childPageBytes},
                                                   {"grandchild-page", &shape.grandchildPageBytes},
                                                   {"chain", &shape.chainDepth}};
    for (const auto& [name, slot] : counts) {
        const std::optional<qint64> value = numberOption(parser, QString::fromLatin1(name));
        // The cap keeps every value within int before the narrowing cast below. For example,
        // 100000000 is stored, but 100000001 stops the program with code 2.
        if (!value || *value > 100'000'000) {
            err << "lorebook-release-generator: --" << name
                << " needs a whole number from 0 to 100000000.\n";
            return 2;
        }
        *slot = int(*value);
    }
    // The seed is checked apart from the counts because it fills a quint64 and has no cap.
    // numberOption still limits it to the non-negative part of the qint64 range.
    const std::optional<qint64> seed = numberOption(parser, QStringLiteral("seed"));
    const std::optional<ReleaseShape::TableOfContents> toc =
        tableOfContentsOption(parser.value(QStringLiteral("toc")));
    // When both the seed and the toc value are bad, only the seed message is printed, because the
    // toc message is chosen only when the seed parsed.
    if (!seed || !toc) {
        err << "lorebook-release-generator: "
            << (seed ? "--toc is valid, empty, invalid or none" : "--seed needs a whole number")
            << ".\n";
        return 2;
    }
    shape.seed = quint64(*seed);
    shape.tableOfContents = *toc;
    // These switch options take no value, so isSet reports whether each one was given.
    // storedPageTexts is inverted because it defaults to true and --no-page-text turns it off.
    shape.indexOnParent = parser.isSet(QStringLiteral("index"));
    shape.objectsView = parser.isSet(QStringLiteral("view"));
    shape.statistics4 = parser.isSet(QStringLiteral("stat4"));
    shape.storedPageTexts = !parser.isSet(QStringLiteral("no-page-text"));
    shape.negativeIds = parser.isSet(QStringLiteral("negative-ids"));
    shape.duplicateLoop = parser.isSet(QStringLiteral("duplicate-loop"));
    shape.shuffleRows = parser.isSet(QStringLiteral("shuffle"));

    // Taking the first positional argument is valid here because the check above ensured there is
    // exactly one.
    const QString output = parser.positionalArguments().first();
    // The timer starts after parsing, so the reported milliseconds cover only writeRelease.
    QElapsedTimer timer;
    timer.start();
    try {
        const GeneratedRelease written = writeRelease(output, shape);
        out << "wrote " << written.rows << " rows, " << written.contentBytes << " content bytes to "
            << output << " in " << timer.elapsed() << " ms\n";
    } catch (const LorebookError& failure) {
        // A write that throws LorebookError is reported with its message, and the program exits
        // with code 1 instead of 0.
        err << "lorebook-release-generator: " << failure.message() << '\n';
        return 1;
    }
    return 0;
}
