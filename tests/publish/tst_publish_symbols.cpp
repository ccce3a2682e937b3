/*
 * Tests that importing a documentation tree into a release file fills its symbols table, and that
 * the Sphinx inventory and Devhelp book readers parse good input and refuse bad input with a
 * message. The helpers write pages shaped like plain HTML, Doxygen output or a Sphinx inventory
 * into a "tree" folder of a temporary directory. importTree then runs importRelease on that
 * folder, and symbolLines reads the symbols table back through SQL as comparable text lines. The
 * reader tests call SphinxInventory::read or DevhelpBook::read directly and check which side of
 * the returned variant holds a value. Tests that import make their own QTemporaryDir, so they
 * share no files.
 */
#include "CoreTestMain.h"
#include "PublishFixtures.h"
#include "ReleaseFile.h"
#include "ReleaseImport.h"
#include "symbols/DevhelpBook.h"
#include "symbols/SphinxInventory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

using PublishFixtures::writeFile;

namespace {

// A page of plain HTML: the importer takes its body as the article.
QByteArray page(const QByteArray& title, const QByteArray& body) {
    // The title goes into both <title> and an <h1>. The page names the tests expect after "@" in
    // symbolLines ("os", "Glossary", "Box") are these titles.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>\n";
}

// Doxygen's page: its signature, the title block apart from the contents.
QByteArray doxygenPage(const QByteArray& title, const QByteArray& contents) {
    // The generator meta and the header/title/contents blocks follow Doxygen's layout. The tests
    // expect object names that are the bare title ("Gadget Class Reference"), without the "Gadget:
    // " prefix that <title> carries.
    return "<!DOCTYPE html><html><head><meta name=\"generator\" content=\"Doxygen 1.9.4\"/>"
           "<title>Gadget: " +
           title +
           "</title></head><body><div id=\"top\"><div id=\"projectname\">Gadget</div></div>"
           "<div class=\"header\"><div class=\"headertitle\"><div class=\"title\">" +
           title + "</div></div></div><div class=\"contents\">" + contents +
           "</div><hr class=\"footer\"/></body></html>\n";
}

// One member as Doxygen 1.9 documents it: the mark, the title, the declaration.
QByteArray doxygenMember(const QByteArray& anchor, const QByteArray& title,
                         const QByteArray& declaration) {
    // The anchor is written both as id and as name, and again in the permalink. The declaration
    // cell is always followed by the same "(int)" parameter row, so only the title and the
    // declaration vary between members.
    return "<a id=\"" + anchor + "\" name=\"" + anchor +
           "\"></a><h2 class=\"memtitle\"><span class=\"permalink\"><a href=\"#" + anchor +
           "\">&#9670;&nbsp;</a></span>" + title +
           "</h2><div class=\"memitem\"><div class=\"memproto\"><table class=\"memname\"><tr>"
           "<td class=\"memname\">" +
           declaration +
           "</td><td>(</td><td class=\"paramtype\">int&#160;</td><td>)</td></tr></table>"
           "</div><div class=\"memdoc\"><p>Documented.</p></div></div>";
}

// Builds the four-line version 2 header, then a raw zlib body. sphinxInventoryProblems_data relies
// on the header's last line ending in "zlib.\n" so it can cut the header off alone.
QByteArray inventory(const QByteArray& lines) {
    // qCompress puts the length before the zlib stream.
    return "# Sphinx inventory version 2\n# Project: Widgets\n# Version: 2.0\n"
           "# The remainder of this file is compressed using zlib.\n" +
           qCompress(lines).mid(4);
}

// Always imports dir/tree into dir/release.sqlite and returns that path. Passing a report copies
// the ImportReport out; a null report discards it.
QString importTree(const QTemporaryDir& dir, ImportReport* report = nullptr,
                   const ImportOptions& options = {}) {
    const QString release = dir.filePath(QStringLiteral("release.sqlite"));
    // Failures that importRelease throws are not caught here, so a throwing import fails the
    // calling test.
    const ImportReport made = importRelease(dir.filePath(QStringLiteral("tree")), release, options);
    if (report)
        *report = made;
    return release;
}

// "name kind @ page#anchor", one line per symbol, in the order written.
QStringList symbolLines(const QString& release) {
    // Each symbol becomes one line "name kind @ page#anchor", where page is the name of the object
    // the symbol's node points at.
    SQLite::Database db = openRelease(release);
    // LEFT JOIN keeps a symbol whose node has no object, giving it an empty page name. ORDER BY
    // uses SQLite's default byte order, so capitals sort first: "GADGET_VERSION" < "Gadget" <
    // "gadget.h". Rowid breaks ties between equal names, keeping the order of insertion.
    SQLite::Statement query(db, "SELECT s.name, s.kind, o.name, s.anchor FROM symbols s "
                                "LEFT JOIN objects o ON o.id = s.node ORDER BY s.name, s.rowid");
    QStringList lines;
    // An empty anchor still leaves the "#", as in "os.stat_result class @ os#", which marks a name
    // placed at the page's top.
    while (query.executeStep())
        lines << QStringLiteral("%1 %2 @ %3#%4")
                     .arg(QString::fromStdString(query.getColumn(0).getString()),
                          QString::fromStdString(query.getColumn(1).getString()),
                          QString::fromStdString(query.getColumn(2).getString()),
                          QString::fromStdString(query.getColumn(3).getString()));
    return lines;
}

// Walks depth first, writing each parent before its children and indenting two spaces per level.
// For example, Box under Classes at depth 1 gives "  Box -> class.Box.html".
QStringList chapterLines(const std::vector<DevhelpBook::Chapter>& chapters, int depth = 0) {
    QStringList lines;
    for (const DevhelpBook::Chapter& chapter : chapters) {
        lines << QString(depth * 2, QLatin1Char(' ')) + chapter.name + QStringLiteral(" -> ") +
                     chapter.link;
        lines += chapterLines(chapter.children, depth + 1);
    }
    return lines;
}

// Follows only the first child at each level, so it measures the leftmost chain rather than the
// deepest branch; empty chapters give 0. It loops instead of recursing, so measuring a 200000-deep
// chain cannot exhaust the stack.
int depthOf(const std::vector<DevhelpBook::Chapter>& chapters) {
    int depth = 0;
    for (const DevhelpBook::Chapter* level = chapters.empty() ? nullptr : &chapters.front(); level;
         level = level->children.empty() ? nullptr : &level->children.front())
        ++depth;
    return depth;
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name without the suffix.
class TestPublishSymbols : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The table as the viewer reads it, present (and empty) in a release whose tree names
    // nothing, so its absence says the release was made before it.
    void releaseCarriesTheSymbolsTable() {
        // The tree holds one page with no index file, so the table must exist yet stay empty.
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("tree")), QStringLiteral("index.html"),
                  page("Home", "<p>Words.</p>"));
        const QString release = importTree(dir);
        SQLite::Database db = openRelease(release);
        // Ordering by type descending puts 'table' before 'index', which fixes the order of the
        // two expected CREATE statements.
        SQLite::Statement schema(db, "SELECT name, sql FROM sqlite_master WHERE tbl_name = "
                                     "'symbols' ORDER BY type DESC");
        QStringList found;
        while (schema.executeStep())
            found << QString::fromStdString(schema.getColumn(1).getString());
        // The schema text is compared exactly, so any change to a column, default or index name
        // must be made here too.
        QCOMPARE(found,
                 QStringList({QStringLiteral("CREATE TABLE symbols (name TEXT NOT NULL, "
                                             "kind TEXT NOT NULL, node INTEGER NOT NULL, "
                                             "anchor TEXT NOT NULL DEFAULT '')"),
                              QStringLiteral("CREATE INDEX symbols_name ON symbols (name)")}));
        QVERIFY(symbolLines(release).isEmpty());
    }

    // Sphinx's inventory: each object at its page and anchor, "$" standing for the name;
    // labels, documents, parameters and paragraphs are not names; an anchor the page does not
    // have leads to the page's top; names of pages outside the release are left out and said.
    void sphinxInventoryPlacesNames() {
        // The page has ids for module-os and os.listdir but none for os.stat_result, so that class
        // falls back to the page's top.
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("library/os.html"),
                  page("os", "<p id=\"module-os\">Miscellaneous.</p><dl><dt id=\"os.listdir\">"
                             "os.listdir(path)</dt><dd>Lists.</dd></dl>"));
        writeFile(tree, QStringLiteral("glossary.html"),
                  page("Glossary", "<dl><dt id=\"term-abstract-base-class\">abstract base "
                                   "class</dt><dd>A class.</dd></dl>"));
        // Eleven lines go in and four names come out. The repeated os.listdir line gives one row.
        // The label, doc and c:functionParam lines are not names, and gone.html is not in the
        // tree. The https page is outside the release, and the 300-character name is dropped
        // though its page exists.
        writeFile(
            tree, QStringLiteral("objects.inv"),
            inventory("os py:module 0 library/os.html#module-$ -\n"
                      "os.listdir py:function 1 library/os.html#$ -\n"
                      "os.listdir py:function 1 library/os.html#$ -\n"
                      "os.stat_result py:class 1 library/os.html#$ -\n"
                      "abstract base class std:term -1 glossary.html#term-abstract-base-class -\n"
                      "os-intro std:label -1 library/os.html#module-os Introduction\n"
                      "library/os std:doc -1 library/os.html os\n"
                      "PyObject_Call.args c:functionParam 1 library/os.html#$ -\n"
                      "gone.call py:function 1 library/gone.html#$ -\n"
                      "remote py:function 1 https://example.org/remote.html#$ -\n" +
                      QByteArray(300, 'x') + " py:function 1 library/os.html -\n"));
        ImportReport report;
        const QString release = importTree(dir, &report);
        // "$" expands to the entry's name: "library/os.html#module-$" becomes anchor "module-os".
        // The roles map to kinds: py:module to module, py:function to function, py:class to class,
        // std:term to term.
        QCOMPARE(symbolLines(release),
                 QStringList({QStringLiteral("abstract base class term @ Glossary#term-abstract-"
                                             "base-class"),
                              QStringLiteral("os module @ os#module-os"),
                              QStringLiteral("os.listdir function @ os#os.listdir"),
                              QStringLiteral("os.stat_result class @ os#")}));
        // report.symbols counts the kept names, and the summary quotes the same count and the
        // index file.
        QCOMPARE(report.symbols, 4);
        QVERIFY2(importSummary(report).contains(QLatin1String("indexed 4 names from objects.inv")),
                 qPrintable(importSummary(report)));
        // The left-out names are reported in report.details, which must at least name objects.inv.
        QVERIFY2(report.details.join(QLatin1Char('\n')).contains(QLatin1String("objects.inv")),
                 qPrintable(report.details.join(QLatin1Char('\n'))));
    }

    // Each row gives inventory bytes and a piece of text that the read error must contain.
    void sphinxInventoryProblems_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        const QByteArray lines = "os py:module 0 os.html#module-$ -\n";
        // Cuts inventory("") just after "zlib.\n" (six bytes), leaving the full header with no
        // body behind it.
        const QByteArray header = inventory("").left(inventory("").indexOf("zlib.\n") + 6);
        QTest::newRow("no header")
            << QByteArray("os py:module 0 os.html -\n") << QStringLiteral("no inventory header");
        // A version 1 file has a header, but it is refused by version rather than by the shape of
        // its body.
        QTest::newRow("the first version, uncompressed")
            << QByteArray("# Sphinx inventory version 1\n# Project: W\n# Version: 1\n"
                          "# \nos mod os.html\n")
            << QStringLiteral("not a Sphinx inventory of version 2");
        QTest::newRow("a body that is not zlib")
            << header + "not compressed at all" << QStringLiteral("body that is not zlib data");
        // Chopping 8 bytes removes the zlib stream's 4-byte Adler-32 trailer and some compressed
        // data, so the stream ends before it is complete.
        QTest::newRow("a body cut short")
            << inventory(lines.repeated(50)).chopped(8) << QStringLiteral("cut short");
    }

    void sphinxInventoryProblems() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        // read returns either the entries or a QString message; only the message side may hold
        // here.
        const auto read = SphinxInventory::read(bytes);
        QVERIFY(std::holds_alternative<QString>(read));
        QVERIFY2(std::get<QString>(read).contains(problem), qPrintable(std::get<QString>(read)));
    }

    // The unpacked body is bounded: a small file that unpacks to much is refused.
    void sphinxInventoryBodyIsBounded() {
        // The body unpacks to exactly 4096 bytes. A limit of 4096 accepts it and 4095 refuses it,
        // so the bound allows a body equal to the limit.
        const QByteArray bytes = inventory(QByteArray(4096, 'a'));
        QVERIFY(std::holds_alternative<std::vector<SphinxInventory::Entry>>(
            SphinxInventory::read(bytes, 4096)));
        const auto read = SphinxInventory::read(bytes, 4095);
        QVERIFY(std::holds_alternative<QString>(read));
        QVERIFY(std::get<QString>(read).contains(QLatin1String("unpacks to more than")));
    }

    // A broken index is said, and the release is made without its names.
    void brokenIndexIsReportedAndImportGoesOn() {
        // objects.inv holds only the first header line. The test expects the "no inventory header"
        // message for it, so that one line is not taken as a header.
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("index.html"), page("Home", "<p>Words.</p>"));
        writeFile(tree, QStringLiteral("objects.inv"), "# Sphinx inventory version 2\n");
        ImportReport report;
        const QString release = importTree(dir, &report);
        // The page is still imported and no names are written. The broken index gives exactly one
        // message in report.messages.
        QCOMPARE(report.pages, 1);
        QVERIFY(symbolLines(release).isEmpty());
        QCOMPARE(report.messages,
                 QStringList(QStringLiteral("The index objects.inv is not used: it has no "
                                            "inventory header.")));
    }

    // An index file that is a link is not read: it may lead anywhere.
    void indexThatIsALinkIsNotRead() {
        // The inventory is written outside the tree and reached only through a symbolic link
        // inside it.
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("os.html"), page("os", "<p id=\"os.sep\">Sep.</p>"));
        writeFile(dir.filePath(QStringLiteral("outside")), QStringLiteral("objects.inv"),
                  inventory("os.sep py:data 1 os.html#$ -\n"));
        // QFile::link returns false where a link cannot be made, so the test stops there instead
        // of passing without a link.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/objects.inv")),
                            QDir(tree).filePath(QStringLiteral("objects.inv"))));
        // The linked inventory names os.sep at a page and id that exist, so an empty table shows
        // the link was not followed.
        QVERIFY(symbolLines(importTree(dir)).isEmpty());
    }

    // The book carries every head attribute, two nested levels of chapters and two keywords, one
    // of them with a deprecated attribute that no check reads.
    void devhelpBookReadsChaptersAndKeywords() {
        const QByteArray book =
            "<?xml version=\"1.0\"?>\n<book xmlns=\"http://www.devhelp.net/book\" title=\"Gadget "
            "Manual\" name=\"gadget\" base=\"/opt/gadget/html\" link=\"index.html\" "
            "version=\"2\" language=\"c\"><chapters>"
            "<sub name=\"Overview\" link=\"overview.html\"/>"
            "<sub name=\"Classes\" link=\"index.html#classes\">"
            "<sub name=\"Box\" link=\"class.Box.html\"><sub name=\"Box.pack\" "
            "link=\"method.Box.pack.html\"/></sub></sub></chapters>"
            "<functions><keyword type=\"function\" name=\"gadget_box_pack\" "
            "link=\"method.Box.pack.html\"/><keyword type=\"struct\" name=\"GadgetBox\" "
            "link=\"class.Box.html\" deprecated=\"1.2\"/></functions></book>";
        const auto read = DevhelpBook::read(book);
        QVERIFY(std::holds_alternative<DevhelpBook>(read));
        const DevhelpBook& parsed = std::get<DevhelpBook>(read);
        QCOMPARE(parsed.title(), QStringLiteral("Gadget Manual"));
        QCOMPARE(parsed.name(), QStringLiteral("gadget"));
        QCOMPARE(parsed.base(), QStringLiteral("/opt/gadget/html"));
        QCOMPARE(parsed.link(), QStringLiteral("index.html"));
        QCOMPARE(parsed.language(), QStringLiteral("c"));
        QCOMPARE(chapterLines(parsed.chapters()),
                 QStringList({QStringLiteral("Overview -> overview.html"),
                              QStringLiteral("Classes -> index.html#classes"),
                              QStringLiteral("  Box -> class.Box.html"),
                              QStringLiteral("    Box.pack -> method.Box.pack.html")}));
        // Keywords keep the book's order, so index 1 is the second keyword, GadgetBox.
        QCOMPARE(parsed.keywords().size(), size_t(2));
        QCOMPARE(parsed.keywords()[1].name, QStringLiteral("GadgetBox"));
        QCOMPARE(parsed.keywords()[1].type, QStringLiteral("struct"));
        QCOMPARE(parsed.keywords()[1].link, QStringLiteral("class.Box.html"));

        // Its head alone, as a book of another tree is read.
        const auto head = DevhelpBook::readHead(book);
        QVERIFY(std::holds_alternative<DevhelpBook>(head));
        QCOMPARE(std::get<DevhelpBook>(head).base(), QStringLiteral("/opt/gadget/html"));
        QCOMPARE(std::get<DevhelpBook>(head).title(), QStringLiteral("Gadget Manual"));
        QVERIFY(std::get<DevhelpBook>(head).keywords().empty());

        // The older form: ISO-8859-1, functions without a type.
        const QByteArray older = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                                 "<book title=\"Caf\xe9\" name=\"cafe\" link=\"index.html\">"
                                 "<chapters><sub name=\"Menu\" link=\"menu.html\"/></chapters>"
                                 "<functions><function name=\"caf\xe9_open\" "
                                 "link=\"menu.html#open\"/></functions></book>";
        const auto readOlder = DevhelpBook::read(older);
        QVERIFY(std::holds_alternative<DevhelpBook>(readOlder));
        QCOMPARE(std::get<DevhelpBook>(readOlder).title(), QStringLiteral("Caf\u00e9"));
        QCOMPARE(std::get<DevhelpBook>(DevhelpBook::readHead(older)).title(),
                 QStringLiteral("Caf\u00e9"));
        QCOMPARE(std::get<DevhelpBook>(readOlder).keywords().front().name,
                 QStringLiteral("caf\u00e9_open"));
        QVERIFY(std::get<DevhelpBook>(readOlder).keywords().front().type.isEmpty());
    }

    // The first row never closes <chapters>; the second is well-formed XML whose root is not a
    // book.
    void devhelpBookProblems_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("not XML") << QByteArray("<book><chapters></book>")
                                 << QStringLiteral("not well-formed XML");
        QTest::newRow("another document")
            << QByteArray("<html><body/></html>") << QStringLiteral("not a Devhelp book");
    }

    void devhelpBookProblems() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        // The result must be the QString side of the variant, holding the expected text.
        const auto read = DevhelpBook::read(bytes);
        QVERIFY(std::holds_alternative<QString>(read));
        QVERIFY2(std::get<QString>(read).contains(problem), qPrintable(std::get<QString>(read)));
    }

    // Chapters nested without end are read to a bound, not until the stack runs out.
    void devhelpChaptersAreBounded() {
        // Builds 200000 nested subs, each opened before any closes. The read must succeed and keep
        // exactly MaxChapterDepth levels on the first chain.
        constexpr int depth = 200000;
        QByteArray book = "<book name=\"deep\"><chapters>";
        book += QByteArray("<sub name=\"s\" link=\"s.html\">").repeated(depth);
        book += QByteArray("</sub>").repeated(depth);
        book += "</chapters></book>";
        const auto read = DevhelpBook::read(book);
        QVERIFY(std::holds_alternative<DevhelpBook>(read));
        // depthOf measures only the first chain, which is the only chain this book has.
        QCOMPARE(depthOf(std::get<DevhelpBook>(read).chapters()), DevhelpBook::MaxChapterDepth);
    }

    // A book in the tree gives its keywords, in our words, at their pages and anchors; the
    // names gi-docgen writes as sentences are the names in them.
    void devhelpKeywordsPlaceNames() {
        // Only index.html has an id ("aliases"), so GadgetSize is the one keyword with an anchor;
        // the others land at their page's top.
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("index.html"),
                  page("Gadget", "<h2 id=\"aliases\">Aliases</h2><p>Words.</p>"));
        writeFile(tree, QStringLiteral("class.Box.html"), page("Box", "<p>A box.</p>"));
        writeFile(tree, QStringLiteral("method.Box.pack.html"), page("pack", "<p>Packs.</p>"));
        // Seven keywords go in and six names come out: the one linking to gone.html has no page in
        // the tree. The types map to kinds: typedef to type, signal to event, and an empty type to
        // symbol.
        writeFile(tree, QStringLiteral("gadget.devhelp2"),
                  "<book xmlns=\"http://www.devhelp.net/book\" name=\"gadget\" "
                  "link=\"index.html\"><functions>"
                  "<keyword type=\"function\" name=\"gadget_box_pack\" "
                  "link=\"method.Box.pack.html\"/>"
                  "<keyword type=\"struct\" name=\"GadgetBox\" link=\"class.Box.html\"/>"
                  "<keyword type=\"typedef\" name=\"GadgetSize\" link=\"index.html#aliases\"/>"
                  "<keyword type=\"signal\" name=\"The GadgetBox::packed signal\" "
                  "link=\"class.Box.html\"/>"
                  "<keyword type=\"property\" name=\"The GadgetBox:size property\" "
                  "link=\"class.Box.html\"/>"
                  "<keyword type=\"\" name=\"gadget_v\" link=\"class.Box.html\"/>"
                  "<keyword type=\"function\" name=\"gadget_gone\" link=\"gone.html\"/>"
                  "</functions></book>");
        ImportReport report;
        // The sentence names are reduced to the name inside them: "The GadgetBox::packed signal"
        // becomes "GadgetBox::packed". In byte order "GadgetBox::packed" sorts before
        // "GadgetBox:size" because ':' comes before 's'.
        QCOMPARE(symbolLines(importTree(dir, &report)),
                 QStringList({QStringLiteral("GadgetBox struct @ Box#"),
                              QStringLiteral("GadgetBox::packed event @ Box#"),
                              QStringLiteral("GadgetBox:size property @ Box#"),
                              QStringLiteral("GadgetSize type @ Gadget#aliases"),
                              QStringLiteral("gadget_box_pack function @ pack#"),
                              QStringLiteral("gadget_v symbol @ Box#")}));
        // symbolSource names the book file the names came from.
        QCOMPARE(report.symbolSource, QStringLiteral("gadget.devhelp2"));
    }

    // The system's books (Debian's /usr/share/devhelp/books) give the names of the tree their
    // base names (or a folder holding it), and no other book is read for names.
    void systemDevhelpBookNamesItsTree() {
        // All three books live outside the tree, so none is found without devhelpBookFolders.
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("en/vector.html"), page("std::vector", "<p>A.</p>"));
        writeFile(tree, QStringLiteral("en/list.html"), page("std::list", "<p>A.</p>"));
        const QString books = dir.filePath(QStringLiteral("books"));
        // This book's base is the directory that holds the tree, so its link carries the "tree/"
        // prefix to reach the same page.
        writeFile(books, QStringLiteral("whole/whole.devhelp2"),
                  "<book name=\"whole\" base=\"" + dir.path().toUtf8() +
                      "\"><functions><keyword type=\"class\" name=\"std::list\" "
                      "link=\"tree/en/list.html\"/></functions></book>");
        writeFile(books, QStringLiteral("reference/reference.devhelp2"),
                  "<book name=\"reference\" base=\"" + tree.toUtf8() +
                      "\"><functions><keyword type=\"class\" name=\"std::vector\" "
                      "link=\"en/vector.html\"/></functions></book>");
        // This book's base is a folder that is neither the tree nor one holding it, so its keyword
        // must not appear although en/vector.html exists in the tree.
        writeFile(books, QStringLiteral("other/other.devhelp2"),
                  "<book name=\"other\" base=\"" +
                      dir.filePath(QStringLiteral("elsewhere")).toUtf8() +
                      "\"><functions><keyword type=\"class\" name=\"other::thing\" "
                      "link=\"en/vector.html\"/></functions></book>");
        // Without the book folders the import finds no names at all.
        QVERIFY(symbolLines(importTree(dir)).isEmpty());
        ImportOptions withBooks;
        withBooks.devhelpBookFolders = {books};
        // With the folders, each name comes from the book whose base reaches the tree, and
        // other::thing is absent.
        QCOMPARE(symbolLines(importTree(dir, nullptr, withBooks)),
                 QStringList({QStringLiteral("std::list class @ std::list#"),
                              QStringLiteral("std::vector class @ std::vector#")}));
    }

    // A tree's inventory is its most exact index: its other indexes are not read.
    void inventoryWinsOverOtherIndexes() {
        // The inventory and the older-form Devhelp book both point at os.html, and only the
        // inventory's name may appear; py:data maps to the kind variable.
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("os.html"), page("os", "<p id=\"os.sep\">Sep.</p>"));
        writeFile(tree, QStringLiteral("objects.inv"), inventory("os.sep py:data 1 os.html#$ -\n"));
        writeFile(tree, QStringLiteral("python.devhelp"),
                  "<book name=\"python\"><functions><function name=\"in numeric literal\" "
                  "link=\"os.html\"/></functions></book>");
        QCOMPARE(symbolLines(importTree(dir)),
                 QStringList(QStringLiteral("os.sep variable @ os#os.sep")));
    }

    // A tag file names classes, their members qualified, enumerations with their values and
    // a file's macros; pages and groups are not names. It is taken over the pages' members.
    void doxygenTagFilePlacesNames() {
        // The class page also carries a Doxygen member block for resize. The single Gadget::resize
        // line shows that the tag file, not the page's members, supplies the names.
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("classGadget.html"),
                  doxygenPage("Gadget Class Reference",
                              doxygenMember("a1f", "resize()", "void Gadget::resize") +
                                  "<a id=\"a2e\"></a><p>Mode.</p><a id=\"a2ea\"></a><p>Fast.</p>"));
        writeFile(tree, QStringLiteral("gadget_8h.html"),
                  doxygenPage("gadget.h File Reference",
                              "<a id=\"a9\"></a><p>#define GADGET_VERSION</p>"));
        writeFile(tree, QStringLiteral("intro.html"), doxygenPage("Introduction", "<p>Hi.</p>"));
        // The file compound's filename is "gadget_8h" without ".html", yet its name is expected at
        // the gadget.h page; the page compound "intro" gives no name.
        writeFile(tree, QStringLiteral("gadget.tag"),
                  "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<tagfile>"
                  "<compound kind=\"class\"><name>Gadget</name>"
                  "<filename>classGadget.html</filename>"
                  "<member kind=\"function\"><type>void</type><name>resize</name>"
                  "<anchorfile>classGadget.html</anchorfile><anchor>a1f</anchor>"
                  "<arglist>(int)</arglist></member>"
                  "<member kind=\"enumeration\"><type/><name>Mode</name>"
                  "<anchorfile>classGadget.html</anchorfile><anchor>a2e</anchor>"
                  "<enumvalue file=\"classGadget.html\" anchor=\"a2ea\">Fast</enumvalue>"
                  "</member></compound>"
                  "<compound kind=\"file\"><name>gadget.h</name><filename>gadget_8h</filename>"
                  "<member kind=\"define\"><type/><name>GADGET_VERSION</name>"
                  "<anchorfile>gadget_8h.html</anchorfile><anchor>a9</anchor></member>"
                  "</compound>"
                  "<compound kind=\"page\"><name>intro</name><title>Introduction</title>"
                  "<filename>intro.html</filename></compound></tagfile>");
        ImportReport report;
        // Members are qualified by their class ("Gadget::resize"), and an enumeration value by the
        // class too ("Gadget::Fast"). define maps to macro, function to method, and enumvalue to
        // constant.
        QCOMPARE(symbolLines(importTree(dir, &report)),
                 QStringList({QStringLiteral("GADGET_VERSION macro @ gadget.h File Reference#a9"),
                              QStringLiteral("Gadget class @ Gadget Class Reference#"),
                              QStringLiteral("Gadget::Fast constant @ Gadget Class Reference#a2ea"),
                              QStringLiteral("Gadget::Mode enum @ Gadget Class Reference#a2e"),
                              QStringLiteral("Gadget::resize method @ Gadget Class Reference#a1f"),
                              QStringLiteral("gadget.h file @ gadget.h File Reference#")}));
        QCOMPARE(report.symbolSource, QStringLiteral("gadget.tag"));
    }

    // Without a tag file, Doxygen's pages name their members: each at its mark, of the kind
    // its section says, qualified where the declaration is; older pages without member
    // titles by their declaration; enumerations' values; the compound of the page.
    void doxygenMembersPlaceNames() {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        // The section headings choose the kinds: macro, enum and function, with enumerator rows as
        // constants. The last member has no memtitle, as older Doxygen writes it, so its name
        // comes from its declaration.
        writeFile(
            tree, QStringLiteral("d7/d8f/gadget_8h.html"),
            doxygenPage("gadget.h File Reference",
                        "<h2 class=\"groupheader\">Macro Definition Documentation</h2>" +
                            doxygenMember("m1", "GADGET_MAX", "#define GADGET_MAX") +
                            "<h2 class=\"groupheader\">Enumeration Type Documentation</h2>" +
                            doxygenMember("e1", "GadgetMode", "enum GadgetMode") +
                            "<table class=\"fieldtable\"><tr><th colspan=\"2\">Enumerator</th></tr>"
                            "<tr><td class=\"fieldname\"><a id=\"e1a\" name=\"e1a\"></a>"
                            "GADGET_FAST&#160;</td><td class=\"fielddoc\">Fast.</td></tr></table>"
                            "<h2 class=\"groupheader\">Function Documentation</h2>" +
                            doxygenMember("f1",
                                          "gadget_resize() <span class=\"overload\">[1/2]</span>",
                                          "void gadget_resize ") +
                            "<a class=\"anchor\" id=\"f2\"></a><div class=\"memitem\"><div "
                            "class=\"memproto\"><table class=\"memname\"><tr><td class=\"memname\">"
                            "const char * gadget_name </td><td>(</td><td>)</td></tr></table></div>"
                            "</div>"));
        // Under "Field Documentation" the member is a field, and "Gadget::width" stays qualified
        // because its declaration is.
        writeFile(tree, QStringLiteral("d1/d2a/struct_gadget.html"),
                  doxygenPage("Gadget Struct Reference",
                              "<h2 class=\"groupheader\">Field Documentation</h2>" +
                                  doxygenMember("w1", "width", "int Gadget::width")));
        ImportReport report;
        // Eight names come out: six members, plus one compound name for each page, taken from its
        // title ("Gadget Struct Reference" becomes "Gadget struct"). The "[1/2]" overload mark is
        // dropped from gadget_resize.
        QCOMPARE(symbolLines(importTree(dir, &report)),
                 QStringList({QStringLiteral("GADGET_FAST constant @ gadget.h File Reference#e1a"),
                              QStringLiteral("GADGET_MAX macro @ gadget.h File Reference#m1"),
                              QStringLiteral("Gadget struct @ Gadget Struct Reference#"),
                              QStringLiteral("Gadget::width member @ Gadget Struct Reference#w1"),
                              QStringLiteral("GadgetMode enum @ gadget.h File Reference#e1"),
                              QStringLiteral("gadget.h file @ gadget.h File Reference#"),
                              QStringLiteral("gadget_name function @ gadget.h File Reference#f2"),
                              QStringLiteral("gadget_resize function @ gadget.h File "
                                             "Reference#f1")}));
        QCOMPARE(report.symbolSource, QStringLiteral("Doxygen member documentation"));
    }

    // DocBook's reference entries: the names before the dash, and the entry's title.
    void docBookReferenceEntriesPlaceNames() {
        // The refentry has id SQL-SELECT, and all three names before the dash take that id as
        // their anchor.
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("sql-select.html"),
                  "<html><head><title>SELECT</title></head><body><div class=\"navheader\">"
                  "Prev Up Home Next</div><div class=\"refentry\" id=\"SQL-SELECT\">"
                  "<div class=\"titlepage\"></div><div class=\"refnamediv\"><h2><span "
                  "class=\"refentrytitle\">SELECT</span></h2><p>SELECT, TABLE, WITH \xe2\x80\x94 "
                  "retrieve rows from a table or view</p></div><div class=\"refsynopsisdiv\">"
                  "<h2>Synopsis</h2><pre>SELECT ...</pre></div></div></body></html>");
        // This refentry has no id, so its name sits at the page's top with an empty anchor.
        writeFile(tree, QStringLiteral("app-gadget.html"),
                  "<html><head><title>gadget</title></head><body><div class=\"refentry\">"
                  "<div class=\"refnamediv\"><h2>Name</h2><p>gadget \xe2\x80\x94 runs gadgets"
                  "</p></div><p>Text.</p></div></body></html>");
        ImportReport report;
        const QStringList lines = symbolLines(importTree(dir, &report));
        // Every name from a reference entry gets the kind "entry", and each line's page is the
        // page's title.
        QCOMPARE(lines, QStringList({QStringLiteral("SELECT entry @ SELECT#SQL-SELECT"),
                                     QStringLiteral("TABLE entry @ SELECT#SQL-SELECT"),
                                     QStringLiteral("WITH entry @ SELECT#SQL-SELECT"),
                                     QStringLiteral("gadget entry @ gadget#")}));
        QCOMPARE(report.symbolSource, QStringLiteral("DocBook reference entries"));
    }

    // Each row is one heading line and the expected "name kind", or an empty string when the
    // heading must give no name.
    void markdownHeadingNames_data() {
        QTest::addColumn<QByteArray>("heading");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a call in code is a function")
            << QByteArray("### `fs.readFile(path[, options], callback)`")
            << QStringLiteral("fs.readFile function");
        QTest::newRow("a labelled class")
            << QByteArray("## Class: `fs.Dirent`") << QStringLiteral("fs.Dirent class");
        QTest::newRow("a class that extends another")
            << QByteArray("### Class: `AbortError` extends `Error`")
            << QStringLiteral("AbortError class");
        QTest::newRow("a static method")
            << QByteArray("### Static method: `Buffer.alloc(size[, fill])`")
            << QStringLiteral("Buffer.alloc method");
        QTest::newRow("an event, without its quotes")
            << QByteArray("#### Event: `'close'`") << QStringLiteral("close event");
        QTest::newRow("a constructor")
            << QByteArray("### `new Buffer(size)`") << QStringLiteral("Buffer constructor");
        QTest::newRow("a property")
            << QByteArray("#### `buf.length`") << QStringLiteral("buf.length property");
        QTest::newRow("an error code") << QByteArray("### `ERR_INVALID_ARG_TYPE`")
                                       << QStringLiteral("ERR_INVALID_ARG_TYPE constant");
        QTest::newRow("a call written as text")
            << QByteArray("## readFile(path)") << QStringLiteral("readFile function");
        // The empty-expected rows cover prose, code framed by prose, a 300-character name and an
        // index expression, none of which may give a symbol.
        QTest::newRow("prose") << QByteArray("## Getting started") << QString();
        QTest::newRow("prose with a parenthesis") << QByteArray("## Overview (draft)") << QString();
        QTest::newRow("prose about code") << QByteArray("## Caveats of `fs.watch`") << QString();
        QTest::newRow("code then prose") << QByteArray("## `fs` constants") << QString();
        QTest::newRow("a name longer than a name")
            << "### `" + QByteArray(300, 'x') + "()`" << QString();
        QTest::newRow("an index that is not a name")
            << QByteArray("### `filehandle[Symbol.asyncDispose]()`") << QString();
    }

    // Markdown headings that name code, at the heading's own id.
    void markdownHeadingNames() {
        QFETCH(QByteArray, heading);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The "# File system" heading is prose, so a row whose expected value is empty must leave
        // the table with no rows at all.
        writeFile(dir.filePath(QStringLiteral("tree")), QStringLiteral("fs.md"),
                  "# File system\n\nWords.\n\n" + heading + "\n\nMore words.\n");
        const QString release = importTree(dir);
        SQLite::Database db = openRelease(release);
        // An inner JOIN is used here, so a symbol without an object would not be seen by this
        // query.
        SQLite::Statement query(db, "SELECT s.name, s.kind, s.anchor, o.content FROM symbols s "
                                    "JOIN objects o ON o.id = s.node");
        if (expected.isEmpty()) {
            QVERIFY(!query.executeStep());
            return;
        }
        QVERIFY(query.executeStep());
        QCOMPARE(QString::fromStdString(query.getColumn(0).getString() + " " +
                                        query.getColumn(1).getString()),
                 expected);
        // The anchor must be non-empty and must appear as an id in the stored page content, so the
        // name leads to the heading itself.
        const std::string anchor = query.getColumn(2).getString();
        QVERIFY(!anchor.empty());
        QVERIFY2(query.getColumn(3).getString().find("id=\"" + anchor + "\"") != std::string::npos,
                 anchor.c_str());
        // Exactly one symbol is allowed per heading.
        QVERIFY(!query.executeStep());
    }
};

// The test class is declared in this .cpp, so its Q_OBJECT code comes from the generated moc file
// included below.
LOREBOOK_CORE_TEST_MAIN(TestPublishSymbols)
#include "tst_publish_symbols.moc"
