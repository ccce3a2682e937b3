// What the command line asks for: files, a fresh instance, or a search from an editor, and the
// one line that refuses what cannot be followed. Searches come from outside, so their terms and
// release names are held to the rules here.
#include "CommandLine.h"
#include "TestMain.h"

#include <QTest>

// Registering InstanceLink lets it be a QTest data column in linksSayWhichPageToShow_data;
// addColumn<InstanceLink> needs this declaration.
Q_DECLARE_METATYPE(InstanceLink)

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives only the arguments after the program name. An empty terms and release means
    // no search was asked for, because the test compares them against the fields of a
    // default-constructed InstanceSearch.
    void argumentsSayWhatToDo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("newInstance");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("release");

        // The lambda returns the QTestData so each row can stream its remaining four columns
        // straight after the arguments.
        const auto row = [](const char* name, QStringList arguments) -> QTestData& {
            return QTest::newRow(name) << arguments;
        };
        const QStringList none;
        row("nothing: the catalogue", {}) << none << false << QString() << QString();
        row("files", {u"a.sqlite"_qs, u"/tmp/b.sqlite"_qs})
            << QStringList{u"a.sqlite"_qs, u"/tmp/b.sqlite"_qs} << false << QString() << QString();
        // A file URL is percent-decoded and turned into a local path, so "%20" comes back as a
        // space in the file name.
        row("a file as the desktop's address", {u"file:///tmp/my%20release.sqlite"_qs})
            << QStringList{u"/tmp/my release.sqlite"_qs} << false << QString() << QString();
        row("a new instance", {u"--new-instance"_qs, u"a.sqlite"_qs})
            << QStringList{u"a.sqlite"_qs} << true << QString() << QString();
        row("--search", {u"--search"_qs, u"keyframe"_qs})
            << none << false << u"keyframe"_qs << QString();
        // The "--search=value" form is taken the same way as a separate value, and the terms may
        // hold spaces.
        row("--search with --release", {u"--search=key frame"_qs, u"--release"_qs, u"Guide"_qs})
            << none << false << u"key frame"_qs << u"Guide"_qs;
        row("an address", {u"lorebook:search?q=keyframe"_qs})
            << none << false << u"keyframe"_qs << QString();
        row("an address with a release and encoded spaces",
            {u"lorebook:search?q=key%20frame&release=Tessel%20Components"_qs})
            << none << false << u"key frame"_qs << u"Tessel Components"_qs;
        // In an address a plus stays a literal plus rather than turning into a space as in form
        // encoding, so "C++" survives.
        row("an address's plus is a plus", {u"lorebook:search?q=C++"_qs})
            << none << false << u"C++"_qs << QString();
        // The scheme is matched whatever its case, and percent-encoded UTF-8 in q is decoded into
        // the accented characters the row expects.
        row("an address's scheme in capitals", {u"LOREBOOK:search?q=%C3%A9t%C3%A9"_qs})
            << none << false << u"\u00e9t\u00e9"_qs << QString();
        // Dots inside a release name are accepted; only a leading dot is refused, as the refusal
        // rows below show.
        row("a release with dots inside", {u"--search"_qs, u"x"_qs, u"--release"_qs, u"v1.2"_qs})
            << none << false << u"x"_qs << u"v1.2"_qs;
    }
    void argumentsSayWhatToDo() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QFETCH(bool, newInstance);
        QFETCH(QString, terms);
        QFETCH(QString, release);
        // parse takes the whole list with a program name first, as argv would be, and returns
        // either a Request or a one-line problem. A problem fails the row with that text as the
        // message.
        const auto parsed = CommandLine::parse(QStringList{u"lorebook"_qs} + arguments);
        if (std::holds_alternative<QString>(parsed))
            QFAIL(qPrintable(std::get<QString>(parsed)));
        const CommandLine::Request request = std::get<CommandLine::Request>(parsed);
        QCOMPARE(request.releaseFiles, files);
        QCOMPARE(request.newInstance, newInstance);
        // value_or lets rows that ask for no search compare against the default InstanceSearch
        // instead of reaching into an empty optional.
        const InstanceSearch search = request.search.value_or(InstanceSearch{});
        QCOMPARE(search.terms, terms);
        QCOMPARE(search.release, release);
    }

    // A copied link names its release's page and section; the address the page menu copies
    // reads back as the link it was made from, whatever the release's name holds.
    void linksSayWhichPageToShow_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<InstanceLink>("link");
        // The braces give the release name, the node number and the section, which is empty for a
        // plain page.
        QTest::newRow("a page") << u"lorebook:open?release=Guide&node=12"_qs
                                << InstanceLink{u"Guide"_qs, 12, {}};
        QTest::newRow("a section") << u"lorebook:open?release=v1.2&node=3#getting-started"_qs
                                   << InstanceLink{u"v1.2"_qs, 3, u"getting-started"_qs};
        // The release name holds '&', '=', a space, '#' and non-ASCII, and the section holds an
        // apostrophe. The address made from it must escape all of these, or parse would not read
        // back the same link.
        const InstanceLink odd{u"A&B=C #1 \u00e9"_qs, 7, u"it's-\u00e9t\u00e9"_qs};
        QTest::newRow("made by the page menu") << InstanceLinkRules::address(odd) << odd;
    }
    void linksSayWhichPageToShow() {
        QFETCH(QString, address);
        QFETCH(InstanceLink, link);
        const auto parsed = CommandLine::parse({u"lorebook"_qs, address});
        if (std::holds_alternative<QString>(parsed))
            QFAIL(qPrintable(std::get<QString>(parsed)));
        const CommandLine::Request request = std::get<CommandLine::Request>(parsed);
        // An open address yields only a link: it carries no search, and no file is taken from it.
        QVERIFY(!request.search);
        QVERIFY(request.releaseFiles.isEmpty());
        // Wrapping the expected link in an optional makes QCOMPARE compare whole optionals, which
        // needs InstanceLink equality.
        QCOMPARE(request.link, std::optional<InstanceLink>(link));
    }

    // said is only a fragment that the refusal must contain, not the whole message, so rows pin
    // down the reason without fixing the wording around it.
    void whatCannotBeFollowedIsRefusedInOneLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        const auto row = [](const char* name, QStringList arguments, const char* said) {
            QTest::newRow(name) << arguments << QString::fromUtf8(said);
        };
        const QString x = u"x"_qs;
        const QString search = u"--search"_qs;
        const QString release = u"--release"_qs;
        row("an unknown option", {u"--no-such-option"_qs}, "Unknown option 'no-such-option'");
        row("--search without terms", {search}, "Missing value after '--search'");
        row("--release alone", {release, u"Guide"_qs}, "--release goes with --search");
        // An empty QString after --release is a missing name, refused apart from the case where
        // --release comes without --search at all.
        row("--release without a name", {search, x, release, QString()}, "needs a release name");
        // A --search together with a search address counts as two searches, with the same message
        // as two addresses.
        row("two searches", {search, x, u"lorebook:search?q=y"_qs}, "Give one search");
        row("two addresses", {u"lorebook:search?q=x"_qs, u"lorebook:search?q=y"_qs},
            "Give one search");
        row("--search twice", {search, x, search, u"y"_qs}, "at most once");
        row("a search and a file", {search, x, u"a.sqlite"_qs}, "not both");
        row("blank terms", {search, u"  "_qs}, "terms are empty");
        row("terms with a line break", {search, u"a\nb"_qs}, "control character");
        // The limits, traced by the rows: terms up to 512 characters, release names up to 255,
        // sections up to 256 and whole addresses up to 4096. Each row goes exactly one past its
        // limit.
        row("terms too long", {search, QString(513, QLatin1Char('k'))}, "longer than 512");
        row("a release up the tree", {search, x, release, u"../Guide"_qs}, "is a path");
        row("a release as an absolute path", {search, x, release, u"/tmp/Guide"_qs}, "is a path");
        row("a release with a backslash", {search, x, release, u"a\\b"_qs}, "is a path");
        // ".." holds no separator, so the path rule lets it through and it is refused by the
        // leading-dot rule instead.
        row("a release that is ..", {search, x, release, u".."_qs}, "start with a dot");
        row("a hidden release", {search, x, release, u".Guide.part"_qs}, "start with a dot");
        row("a release with a null", {search, x, release, u"a"_qs + QChar(0) + u"b"_qs},
            "control character");
        row("a release name too long", {search, x, release, QString(256, QLatin1Char('r'))},
            "longer than 255");
        // The "%2F" is decoded before the path rule runs, so an encoded slash is caught just like
        // a typed one.
        row("an address's encoded slash", {u"lorebook:search?q=x&release=..%2Fetc"_qs},
            "is a path");
        row("an address with an encoded line break", {u"lorebook:search?q=a%0Ab"_qs},
            "control character");
        row("an address of another kind", {u"lorebook:other?q=x"_qs}, "nothing Lorebook knows");
        // Links to a page, copied from a page to share.
        row("a link up the tree", {u"lorebook:open?release=..%2Fx&node=1"_qs}, "is a path");
        row("a link to a hidden release", {u"lorebook:open?release=.x&node=1"_qs},
            "start with a dot");
        row("a link without a node", {u"lorebook:open?release=Guide"_qs}, "one release and one");
        row("a link with two releases", {u"lorebook:open?release=a&release=b&node=1"_qs},
            "one release and one");
        row("a link whose node is no number", {u"lorebook:open?release=Guide&node=1x"_qs},
            "not a number");
        row("a link to node 0", {u"lorebook:open?release=Guide&node=0"_qs}, "names no page");
        row("a link to a section with a space", {u"lorebook:open?release=G&node=1#a%20b"_qs},
            "a space or a control character");
        row("a link with an unknown part", {u"lorebook:open?release=G&node=1&run=rm"_qs},
            "part \"run\"");
        // With "//" the address has a host, and only the form with nothing between the scheme and
        // "open" or "search" is followed.
        row("a link with a host", {u"lorebook://open?release=G&node=1"_qs}, "nothing Lorebook");
        row("a link to another path", {u"lorebook:opened?release=G&node=1"_qs},
            "nothing Lorebook knows");
        row("a link with an empty release", {u"lorebook:open?release=&node=1"_qs},
            "names no release");
        // "%2B" decodes to '+'; a signed node is refused as not a number even though it would read
        // as 1.
        row("a link whose node has a sign", {u"lorebook:open?release=G&node=%2B1"_qs},
            "not a number");
        row("a link to a section with a control character",
            {u"lorebook:open?release=G&node=1#a%07b"_qs}, "a space or a control character");
        row("a link to a section too long",
            {u"lorebook:open?release=G&node=1#"_qs + QString(257, QLatin1Char('s'))},
            "longer than 256");
        // The extra part "x" would be refused as unknown, yet the row expects the length message,
        // so length is checked before the parts.
        row("a link too long",
            {u"lorebook:open?release=G&node=1&x="_qs + QString(4096, QLatin1Char('x'))},
            "longer than 4096");
        row("a link and a file", {u"lorebook:open?release=G&node=1"_qs, u"a.sqlite"_qs},
            "not both");
        row("an address with a host", {u"lorebook://search?q=x"_qs}, "nothing Lorebook knows");
        row("an address without a query", {u"lorebook:search"_qs}, "nothing Lorebook knows");
        row("an address with a fragment", {u"lorebook:search?q=x#y"_qs}, "nothing Lorebook knows");
        row("an address without q", {u"lorebook:search?release=Guide"_qs}, "one q");
        row("an address with two q", {u"lorebook:search?q=a&q=b"_qs}, "one q");
        row("an address with an unknown part", {u"lorebook:search?q=a&run=rm"_qs}, "part \"run\"");
        row("an address with an empty release", {u"lorebook:search?q=a&release="_qs},
            "empty release");
        row("an address with empty terms", {u"lorebook:search?q="_qs}, "terms are empty");
        // "%zz" is not valid percent encoding and is refused as such, rather than being kept as
        // literal text.
        row("a badly encoded address", {u"lorebook:search?q=%zz"_qs}, "not valid");
        row("an address too long", {u"lorebook:search?q="_qs + QString(5000, QLatin1Char('k'))},
            "longer than 4096");
    }
    void whatCannotBeFollowedIsRefusedInOneLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const auto parsed = CommandLine::parse(QStringList{u"lorebook"_qs} + arguments);
        QVERIFY(std::holds_alternative<QString>(parsed));
        const QString problem = std::get<QString>(parsed);
        // Besides holding the expected fragment, each refusal must stay on one line, so the check
        // looks for any line break. On failure the full problem is printed.
        QVERIFY2(problem.contains(said), qPrintable(problem));
        QVERIFY(!problem.contains(QLatin1Char('\n')));
    }
};

LOREBOOK_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
