/*
 * Builds seven small sites in one temporary folder, each copying the page template of a kind of
 * generated documentation: repeated navigation, site names above page titles, drop-down menus,
 * title labels and index pages. initTestCase imports every site once with importRelease and keeps
 * its report and read-back rows in mImports under the site's key. Every test only reads those
 * stored results: the data-driven ones look a page up by name and check which strings are gone and
 * which stay, which names the pages got, and which generated pages were left out. The last two
 * check the counts and wording of importSummary and its warning.
 */
#include "PublishFixtures.h"
#include "ReleaseImport.h"
#include "TestMain.h"

#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

using namespace PublishFixtures;

namespace {

// A Sphinx site with a theme of its own (Django's): the article is not marked, the site's
// name is an h1 above the page's own, and "previous | up | next" stand above and below it.
QByteArray themedSphinxPage(const QByteArray& root, const QByteArray& id, const QByteArray& title,
                            const QByteArray& previous, const QByteArray& next) {
    // The same block goes into the header and the footer, so each page carries it twice; that is
    // where the twelve blocks counted in the summary test come from.
    const QByteArray navigation =
        "<div class=\"nav\">&laquo; <a href=\"" + previous + "\">previous</a> | <a href=\"" + root +
        "index.html\">up</a> | <a href=\"" + next + "\">next</a> &raquo;</div>";
    // The site's name appears three times, in the <title> suffix, in the header's h1 and in the
    // global navigation, while the page's own h1 sits in the section further down.
    return "<!DOCTYPE html><html><head><title>" + title +
           " | Ponies 3.2 documentation</title><script id=\"documentation_options\" "
           "data-url_root=\"" +
           root + "\" src=\"" + root +
           "_static/documentation_options.js\"></script></head><body>"
           "<div class=\"document\"><div id=\"custom-doc\" class=\"yui-t6\">"
           "<div id=\"hd\"><h1><a href=\"" +
           root +
           "index.html\">Ponies 3.2 documentation</a></h1>"
           "<div id=\"global-nav\"><a title=\"Home page\" href=\"" +
           root + "index.html\">Home</a> | <a href=\"" + root +
           "contents.html\">Table of contents</a></div>" + navigation +
           "</div><div id=\"bd\"><div id=\"yui-main\"><div class=\"yui-b\"><div class=\"yui-g\" "
           "id=\"" +
           id + "\"><div class=\"section\"><h1>" + title + "</h1><p>All about " + title +
           ".</p></div></div></div></div></div><div id=\"ft\">" + navigation +
           "</div></div></div></body></html>\n";
}

// Six pages in a ring: the index and five topics, previous and next wrapping around, so every page
// has both links and the navigation text is identical everywhere.
void writeThemedSphinxSite(const QString& root) {
    writeFile(root, QStringLiteral("index.html"),
              themedSphinxPage("", "index", "Start", "topics/e.html", "topics/a.html"));
    const QList<QByteArray> topics = {"a", "b", "c", "d", "e"};
    // Adding the size before subtracting keeps the index non-negative; for i = 0 previous is
    // topics[(0 + 5 - 1) % 5] = "e", and for i = 4 next is topics[0] = "a".
    for (qsizetype i = 0; i < topics.size(); ++i)
        writeFile(root, QStringLiteral("topics/%1.html").arg(QLatin1String(topics[i])),
                  themedSphinxPage("../", "topics-" + topics[i], "Topic " + topics[i].toUpper(),
                                   topics[(i + topics.size() - 1) % topics.size()] + ".html",
                                   topics[(i + 1) % topics.size()] + ".html"));
}

// gi-docgen: the site's sidebar, then the page's own title block, a header inside the main
// section ("Class" over "Gtk ▸ Button", the separator drawn by the style sheet), and headings
// that many pages share in the text.
QByteArray giDocgenPage(const QByteArray& kind, const QByteArray& name, const QByteArray& text) {
    // The name is built from a link to Gtk, a separator span with no text, and the page's name;
    // the tests expect "Gtk</a>.Button</h1>" in the content and "Gtk.Button" as the page's name,
    // the empty span turned into a dot.
    return "<!DOCTYPE html><html lang=\"en\"><head><title>Gtk." + name +
           "</title><script src=\"urlmap.js\"></script></head><body><div id=\"body-wrapper\">"
           "<nav class=\"sidebar\"><div class=\"section namespace\"><h3><a href=\"index.html\">"
           "Gtk</a></h3><p>API Version: 4.0</p></div></nav>"
           "<section id=\"main\" class=\"content\"><header><h3>" +
           kind +
           "</h3><h1 aria-label=\"Name\"><a href=\"index.html\">Gtk</a><span class=\"sep\" "
           "role=\"presentation\"></span>" +
           name + "</h1></header><section><div class=\"docblock\">" + text +
           "</div></section></section><footer></footer></div></body></html>\n";
}

// The index has a plain h1 and no title header, so its name is expected as just "Gtk".
void writeGiDocgenSite(const QString& root) {
    writeFile(root, QStringLiteral("index.html"),
              "<html><head><title>Gtk</title></head><body><nav class=\"sidebar\"><div "
              "class=\"section namespace\"><h3><a href=\"index.html\">Gtk</a></h3><p>API "
              "Version: 4.0</p></div></nav><section id=\"main\"><h1>Gtk</h1><p>The toolkit: "
              "<a href=\"class.Button.html\">Button</a>, <a href=\"class.Entry.html\">Entry</a>."
              "</p></section></body></html>\n");
    // All three class pages share the "CSS nodes" heading inside the text, which must stay and
    // must not become their name.
    for (const char* widget : {"Button", "Label", "Entry"})
        writeFile(root, QStringLiteral("class.%1.html").arg(QLatin1String(widget)),
                  giDocgenPage("Class", widget,
                               QByteArray("<p>A ") + widget +
                                   ".</p><h1 id=\"css-nodes\">CSS nodes</h1><p>button</p>"));
    // A second separator span inside the name, so the expected name has two dots:
    // "Gtk.Button.get_label".
    writeFile(root, QStringLiteral("method.Button.get_label.html"),
              giDocgenPage("Method",
                           "Button<span class=\"sep\" role=\"presentation\"></span>"
                           "get_label",
                           "<p>Gets the label.</p>"));
}

// DocBook's chunked HTML: "Prev Up Home Next" above and below every section, the section's
// title in its own title page, and the book's index as a page of its own.
QByteArray docBookPage(const QByteArray& title, const QByteArray& previous,
                       const QByteArray& next) {
    // The header and footer repeat Prev, Up, Home and Next; only the header carries the chapter
    // line, and the title appears in <title>, in the header's th and in the h2 of the title page.
    return "<html><head><title>" + title +
           "</title><meta name=\"generator\" content=\"DocBook XSL Stylesheets Vsnapshot\" />"
           "</head><body id=\"docContent\"><div class=\"navheader\"><table width=\"100%\" "
           "summary=\"Navigation header\"><tr><th colspan=\"5\" align=\"center\">" +
           title + "</th></tr><tr><td><a accesskey=\"p\" href=\"" + previous +
           "\">Prev</a> </td><td><a accesskey=\"u\" href=\"functions.html\">Up</a></td>"
           "<th>Chapter 9. Functions</th><td><a accesskey=\"h\" href=\"index.html\">Home</a>"
           "</td><td> <a accesskey=\"n\" href=\"" +
           next +
           "\">Next</a></td></tr></table><hr /></div><div class=\"sect1\"><div "
           "class=\"titlepage\"><div><div><h2 class=\"title\">" +
           title + "</h2></div></div></div><p>What " + title +
           " do.</p></div><div class=\"navfooter\"><hr /><table><tr><td><a accesskey=\"p\" "
           "href=\"" +
           previous +
           "\">Prev</a> </td><td><a accesskey=\"u\" href=\"functions.html\">Up</a>"
           "</td><td> <a accesskey=\"n\" href=\"" +
           next + "\">Next</a></td></tr><tr><td>" + previous +
           " </td><td><a accesskey=\"h\" href=\"index.html\">Home</a></td><td> " + next +
           "</td></tr></table></div></body></html>\n";
}

void writeDocBookSite(const QString& root) {
    // Parallel lists: pages[i] is written with titles[i]; the five form a ring with the same
    // wrap-around as the themed site.
    const QList<QByteArray> pages = {"functions", "functions-math", "functions-string",
                                     "functions-binary", "index"};
    const QList<QByteArray> titles = {"9. Functions", "9.3. Mathematical Functions",
                                      "9.4. String Functions", "9.5. Binary String Functions",
                                      "PostgreSQL Documentation"};
    for (qsizetype i = 0; i < pages.size(); ++i)
        writeFile(root, QString::fromLatin1(pages[i] + ".html"),
                  docBookPage(titles[i], pages[(i + pages.size() - 1) % pages.size()] + ".html",
                              pages[(i + 1) % pages.size()] + ".html"));
    // Outside the ring and linked from nowhere; the import is expected to leave it out as the
    // book's index and count it once.
    writeFile(root, QStringLiteral("bookindex.html"),
              "<html><head><title>Index</title></head><body><div class=\"index\" "
              "id=\"BOOKINDEX\"><div class=\"titlepage\"><h2 class=\"title\">Index</h2></div>"
              "<div class=\"indexdiv\"><h3>A</h3><dl><dt>abs, <a href=\"functions-math.html\">"
              "Mathematical Functions</a></dt></dl></div></div></body></html>\n");
}

// MediaWiki as the C++ reference uses it: the tagline, the breadcrumb, drop-down menus of the
// whole reference and of the class (the page's own entry no link), "Retrieved from" and, on
// some pages, the category links; and the symbol indexes the wiki generates.
QByteArray wikiPage(const QByteArray& root, const QByteArray& self, const QByteArray& name,
                    const QByteArray& crumbs, const QByteArray& categories) {
    // The menu of members differs per page: the page's own member is a strong selflink, the others
    // links; for self "pop_back" the second entry is plain bold text.
    QByteArray members;
    for (const char* member : {"push_back", "pop_back", "size", "clear"}) {
        const QByteArray entry = QByteArray("vector::") + member;
        members += "<tr><td>" +
                   (self == member ? "<strong class=\"selflink\">" + entry + "</strong>"
                                   : "<a href=\"" + root + "cpp/container/vector/" + member +
                                         ".html\">" + entry + "</a>") +
                   "</td></tr>";
    }
    // The same selflink rule for the std::vector heading, which only the vector page shows
    // unlinked.
    const QByteArray vectorHead =
        self == "vector" ? QByteArray("<strong class=\"selflink\">std::vector</strong>")
                         : "<a href=\"" + root + "cpp/container/vector.html\">std::vector</a>";
    // The breadcrumb always holds cpp and container; crumbs adds a third step on member pages
    // only, so the vector page's breadcrumb is shorter than the other four.
    return "<html><head><title>" + name +
           " - cppreference.com</title><meta name=\"generator\" content=\"MediaWiki 1.21.2\">"
           "</head><body class=\"mediawiki page-" +
           self +
           "\"><div id=\"cpp-content-base\"><div id=\"content\"><a id=\"top\"></a>"
           "<h1 id=\"firstHeading\" class=\"firstHeading\">" +
           name +
           "</h1><div id=\"bodyContent\"><div id=\"siteSub\">From cppreference.com</div>"
           "<div id=\"contentSub\"><span class=\"subpages\">&lt; <a href=\"" +
           root + "cpp.html\">cpp</a>&#8206; | <a href=\"" + root +
           "cpp/container.html\">container</a>" + crumbs +
           "</span></div><div id=\"mw-content-text\"><div class=\"t-navbar\">"
           "<div class=\"t-navbar-head\"><a href=\"" +
           root + "cpp.html\">C++</a><div class=\"t-navbar-menu\"><table><tr><td><a href=\"" +
           root + "cpp/language.html\">Language</a></td></tr><tr><td><a href=\"" + root +
           "cpp/container.html\">Containers library</a></td></tr></table></div></div>"
           "<div class=\"t-navbar-head\">" +
           vectorHead + "<div class=\"t-navbar-menu\"><table><tr><td>Member functions</td></tr>" +
           members + "</table></div></div></div><p>The reference of " + name +
           ".</p><h3><span class=\"mw-headline\" id=\"Example\">Example</span></h3><p>Output:</p>"
           "</div><div class=\"printfooter\">Retrieved from \"<a href=\"http://en.cppreference."
           "com/mwiki/index.php?title=" +
           self + "\">http://en.cppreference.com/mwiki/index.php?title=" + self + "</a>\"</div>" +
           categories + "</div></div></div></body></html>\n";
}

void writeWikiSite(const QString& root) {
    // Only this page gets category links, so they cannot be found as text repeated across pages.
    writeFile(root, QStringLiteral("en/cpp/container/vector.html"),
              wikiPage("../../", "vector", "std::vector", "",
                       "<div id=\"catlinks\" class=\"catlinks\"><div class=\"mw-normal-catlinks\">"
                       "<a href=\"http://en.cppreference.com/w/Special:Categories\">Category</a>: "
                       "<ul><li><a href=\"http://en.cppreference.com/w/Category:Todo\">"
                       "Todo with reason</a></li></ul></div></div>"));
    for (const char* member : {"push_back", "pop_back", "size", "clear"})
        writeFile(root,
                  QStringLiteral("en/cpp/container/vector/%1.html").arg(QLatin1String(member)),
                  wikiPage("../../../", member, QByteArray("std::vector::") + member,
                           "&#8206; | <a href=\"../vector.html\">vector</a>", ""));
    // Two symbol index pages, expected as two pages left out as indexes of all symbols.
    for (const char* index : {"en/cpp/symbol_index.html", "en/cpp/symbol_index/chrono.html"})
        writeFile(root, QLatin1String(index),
                  "<html><body><h1>Symbol index</h1><p><a href=\"container/vector.html\">"
                  "vector</a></p></body></html>");
}

// Doxygen's title block with labels and the group a type belongs to inside the title.
QByteArray doxygenTitlePage(const QByteArray& title) {
    // The <title> gets the title up to its first '<', which drops the labels; with no '<' indexOf
    // gives -1 and left(-1) keeps the whole title, as for "The First Group".
    return "<html><head><meta name=\"generator\" content=\"Doxygen 1.9.4\"/><title>Tests: " +
           title.left(title.indexOf('<')) +
           "</title></head><body><div class=\"header\"><div class=\"headertitle\"><div "
           "class=\"title\">" +
           title +
           "</div></div></div><div class=\"contents\"><p>Members.</p></div></body></html>\n";
}

void writeDoxygenTitles(const QString& root) {
    // The labels sit inside the title div right after the words; the tests expect them moved into
    // a paragraph of their own after the h1, a space between the two labels.
    writeFile(root, QStringLiteral("class_q_tstyle___test.html"),
              doxygenTitlePage("QTstyle_Test Class Reference<span class=\"mlabels\"><span "
                               "class=\"mlabel\">abstract</span><span class=\"mlabel\">final"
                               "</span></span>"));
    // The group link sits inside the title div as well, and must not become part of the name "C2
    // Class Reference".
    writeFile(root, QStringLiteral("class_c2.html"),
              doxygenTitlePage("C2 Class Reference<div class=\"ingroups\"><a class=\"el\" "
                               "href=\"group__group1.html\">The First Group</a></div>"));
    writeFile(root, QStringLiteral("group__group1.html"), doxygenTitlePage("The First Group"));
}

// Plain pages that share their first heading, and two that share every name they have.
QByteArray plainPage(const QByteArray& title, const QByteArray& body) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>\n";
}

// Three pages whose one heading is shared, so their names are expected to come from <title>;
// one.html and two.html share both <title> and heading, so no name of their own can be found for
// either.
void writeSharedHeadingSite(const QString& root) {
    for (const char* widget : {"Gtk.Label", "Gtk.Entry", "Gtk.Scale"})
        writeFile(root, QStringLiteral("%1.html").arg(QLatin1String(widget)),
                  plainPage(widget, "<h1>CSS nodes</h1><p>label</p>"));
    for (const char* page : {"one.html", "two.html"})
        writeFile(root, QLatin1String(page), plainPage("Overview", "<h1>Overview</h1><p>x</p>"));
    // Expected to be left out as the index of all names, which leaves five pages for the summary's
    // warning.
    writeFile(root, QStringLiteral("genindex.html"),
              plainPage("Index", "<h1>Index</h1><p><a href=\"one.html\">one</a></p>"));
}

// A site whose style sheet hides drop-down menus until the pointer is on their heading, and
// other things in ways that hide nothing or leave words a script would unfold. Each page's
// menu is its own, so nothing of it repeats for the learned furniture to find.
constexpr char HidingStyleSheet[] = "/* .words { display: none } is only a comment */\n"
                                    "@import url(\"more.css\");\n"
                                    ".menu { position: absolute; display: none }\n"
                                    ".head:hover > .menu { display: block }\n"
                                    "#quick-links, .run-code { DISPLAY: NONE !important }\n"
                                    ".folded { display: none }\n"
                                    "@media print { .screen-links { display: none } }\n"
                                    "ul.later { display: none }\n"
                                    "@media screen { .later { display: block } }\n";

QByteArray hidingPage(const QByteArray& name, const QByteArray& styleSheets) {
    // Lowercased so the page's links to itself match the file names written in writeHidingSite,
    // for example "A" to a.html.
    const QByteArray self = name.toLower() + ".html";
    // The menu's links point at the page's own anchors and its last entry is plain text, so its
    // words differ from page to page.
    return "<html><head><title>Page " + name + "</title>" + styleSheets +
           "</head><body><div class=\"head\"><a href=\"index.html\">Guide</a>"
           "<div class=\"menu\"><ul><li><a href=\"" +
           self + "#one\">Menu of " + name + ": one</a></li><li><a href=\"" + self +
           "#two\">Menu of " + name + ": two</a></li><li>Page " + name +
           "</li></ul></div></div><h1>Page " + name + "</h1><p>Words of page " + name +
           ".</p><p id=\"quick-links\">Quick links of " + name +
           ": <a href=\"index.html\">the index of the whole guide</a></p><p class=\"run-code\"><a "
           "href=\"" +
           self + "\">Run the code of " + name +
           "</a></p><div class=\"folded\"><p>Folded words of " + name +
           ", which a script unfolds, with <a href=\"index.html\">one link</a> among many "
           "words.</p></div><p class=\"screen-links\"><a href=\"" +
           self + "\">Screen link of " + name + "</a></p><ul class=\"later\"><li><a href=\"" +
           self + "\">Later link of " + name + "</a></li></ul><p class=\"outer\"><a href=\"" +
           self + "\">Outer link of " + name + "</a></p></body></html>\n";
}

void writeHidingSite(const QString& root) {
    writeFile(root, QStringLiteral("style.css"), HidingStyleSheet);
    // Beside the tree, not in it: never read.
    writeFile(QFileInfo(root).path(), QStringLiteral("outside.css"), ".outer { display: none }");
    // Every page links both sheets, so the outer paragraph is hidden only if a sheet from outside
    // the tree were read.
    const QByteArray linked = "<link rel=\"stylesheet\" href=\"style.css\">"
                              "<link rel=\"stylesheet\" href=\"../outside.css\">";
    writeFile(root, QStringLiteral("index.html"), hidingPage("Index", linked));
    for (const char* name : {"A", "B", "C"})
        writeFile(root, QStringLiteral("%1.html").arg(QLatin1String(name).toString().toLower()),
                  hidingPage(name, linked));
}

// One site's import result, filled once in initTestCase and only read afterwards.
struct Import {
    ImportReport report;
    std::vector<ReleaseRow> rows;
};

} // namespace

class TestPublishFurniture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(mDir.isValid());
        // Each key names the source folder, the release database beside it and the entry in
        // mImports.
        const std::pair<const char*, void (*)(const QString&)> sites[] = {
            {"sphinx", writeThemedSphinxSite}, {"gidocgen", writeGiDocgenSite},
            {"docbook", writeDocBookSite},     {"wiki", writeWikiSite},
            {"doxygen", writeDoxygenTitles},   {"shared", writeSharedHeadingSite},
            {"hiding", writeHidingSite}};
        for (const auto& [name, write] : sites) {
            const QString source = mDir.filePath(QLatin1String(name));
            write(source);
            const QString release = source + QStringLiteral(".sqlite");
            // operator[] creates the entry, which is then filled in place.
            Import& result = mImports[QLatin1String(name)];
            result.report = importRelease(source, release);
            // The rows are read back from the written database rather than taken from the import,
            // so the tests see what a release really holds.
            result.rows = readRows(release);
        }
    }

    // Each row's furniture is gone from the page and the page's own words stay.
    void furnitureIsTakenOut_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        const auto row = [](const char* name, const char* site, const char* page, QStringList gone,
                            QStringList kept) {
            QTest::newRow(name) << QString::fromLatin1(site) << QString::fromUtf8(page) << gone
                                << kept;
        };
        row("the same header, with links, on every page", "sphinx", "Topic B",
            {QStringLiteral("Ponies 3.2 documentation"), QStringLiteral("Table of contents")},
            {QStringLiteral("<h1>Topic B</h1>"), QStringLiteral("All about Topic B.")});
        // Both the entity and the character it stands for are checked, so the navigation must be
        // gone in either form.
        row("previous | up | next to other pages on every page", "sphinx", "Topic C",
            {QStringLiteral("previous"), QStringLiteral("&raquo;"), QStringLiteral("\u00bb")},
            {QStringLiteral("All about Topic C.")});
        row("DocBook's Prev Up Home Next", "docbook", "9.4. String Functions",
            {QStringLiteral("Prev"), QStringLiteral("Home"), QStringLiteral("Chapter 9.")},
            {QStringLiteral("What 9.4. String Functions do.")});
        row("a tagline in a slot of the template", "wiki", "std::vector::size",
            {QStringLiteral("From cppreference.com")},
            {QStringLiteral("The reference of std::vector::size."),
             QStringLiteral("<p>Output:</p>"), QStringLiteral(">Example</span></h3>")});
        // Only the vector page has the two-step breadcrumb, unlike the four member pages.
        row("a breadcrumb of another depth than most", "wiki", "std::vector",
            {QStringLiteral(">cpp</a>"), QStringLiteral(">container</a>")},
            {QStringLiteral("The reference of std::vector.")});
        row("the menu of the whole reference", "wiki", "std::vector::clear",
            {QStringLiteral("Containers library"), QStringLiteral("Language")},
            {QStringLiteral("The reference of std::vector::clear.")});
        // Its menu differs from the others only in which entry is bold, yet it must still go.
        row("a menu whose own entry is no link", "wiki", "std::vector::pop_back",
            {QStringLiteral("Member functions"), QStringLiteral("vector::push_back")},
            {QStringLiteral("The reference of std::vector::pop_back.")});
        row("Retrieved from the page's own address", "wiki", "std::vector::push_back",
            {QStringLiteral("Retrieved from"), QStringLiteral("title=push_back")},
            {QStringLiteral("<p>Output:</p>")});
        row("category links on one page", "wiki", "std::vector",
            {QStringLiteral("Todo with reason"), QStringLiteral("Category")},
            {QStringLiteral("<p>Output:</p>")});
        row("a drop-down menu the style sheet hides", "hiding", "Page A",
            {QStringLiteral("Menu of A")}, {QStringLiteral("Words of page A.")});
        row("links hidden by their id or a class among others", "hiding", "Page B",
            {QStringLiteral("Quick links of B"), QStringLiteral("Run the code of B")},
            {QStringLiteral("Words of page B.")});
        // Nothing is listed as gone; only the kept words are checked.
        row("words a script unfolds, links hidden on paper or shown again", "hiding", "Page C", {},
            {QStringLiteral("Folded words of C"), QStringLiteral("Screen link of C"),
             QStringLiteral("Later link of C")});
        row("a style sheet outside the tree hides nothing", "hiding", "Page A", {},
            {QStringLiteral("Outer link of A")});
        row("gi-docgen's title block stays, its sidebar goes", "gidocgen", "Gtk.Button",
            {QStringLiteral("API Version")},
            {QStringLiteral("<h3>Class</h3>"), QStringLiteral("Gtk</a>.Button</h1>"),
             QStringLiteral("CSS nodes")});
        // "Referenceabstract" is what the content would hold if the labels' text were run into the
        // title with no space.
        row("Doxygen's labels as words of their own", "doxygen", "QTstyle_Test Class Reference",
            {QStringLiteral("Referenceabstract")},
            {QStringLiteral("<h1>QTstyle_Test Class Reference</h1><p "
                            "class=\"lorebook-title-labels\"><span class=\"mlabels\"><span "
                            "class=\"mlabel\">abstract</span> <span class=\"mlabel\">final"
                            "</span></span></p>")});
        row("Doxygen's group apart from the title", "doxygen", "C2 Class Reference", {},
            {QStringLiteral("<h1>C2 Class Reference</h1><p class=\"lorebook-title-labels\">"
                            "<div class=\"ingroups\">")});
    }

    void furnitureIsTakenOut() {
        QFETCH(QString, site);
        QFETCH(QString, page);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        // The row is looked up by the name the import gave the page, so a wrong name fails here
        // before any content check.
        const QString whole = rowNamed(mImports[site].rows, page).content;
        // The page's own part, after the style every page carries.
        const QString content = whole.mid(whole.indexOf(QLatin1String("</style>")));
        for (const QString& furniture : gone)
            QVERIFY2(!content.contains(furniture), qPrintable(furniture + u'\n' + content));
        for (const QString& words : kept)
            QVERIFY2(content.contains(words), qPrintable(words + u'\n' + content));
    }

    // Every page of each site by the name a reader would look it up by.
    void pagesAreNamedByTheirOwnTitles_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("the page's heading, not the site's")
            << QStringLiteral("sphinx")
            << QStringList{QStringLiteral("Start"),   QStringLiteral("Topic A"),
                           QStringLiteral("Topic B"), QStringLiteral("Topic C"),
                           QStringLiteral("Topic D"), QStringLiteral("Topic E")};
        QTest::newRow("gi-docgen's title block, its parts joined by dots")
            << QStringLiteral("gidocgen")
            << QStringList{QStringLiteral("Gtk"), QStringLiteral("Gtk.Button"),
                           QStringLiteral("Gtk.Button.get_label"), QStringLiteral("Gtk.Entry"),
                           QStringLiteral("Gtk.Label")};
        QTest::newRow("Doxygen's title without its labels")
            << QStringLiteral("doxygen")
            << QStringList{QStringLiteral("C2 Class Reference"),
                           QStringLiteral("QTstyle_Test Class Reference"),
                           QStringLiteral("The First Group")};
        QTest::newRow("a heading other pages share gives way to the <title>")
            << QStringLiteral("shared")
            << QStringList{QStringLiteral("Gtk.Entry"), QStringLiteral("Gtk.Label"),
                           QStringLiteral("Gtk.Scale"), QStringLiteral("Overview"),
                           QStringLiteral("Overview")};
        QTest::newRow("DocBook's section titles")
            << QStringLiteral("docbook")
            << QStringList{QStringLiteral("9. Functions"),
                           QStringLiteral("9.3. Mathematical Functions"),
                           QStringLiteral("9.4. String Functions"),
                           QStringLiteral("9.5. Binary String Functions"),
                           QStringLiteral("PostgreSQL Documentation")};
    }

    void pagesAreNamedByTheirOwnTitles() {
        QFETCH(QString, site);
        QFETCH(QStringList, names);
        QStringList found;
        for (const ReleaseRow& row : mImports[site].rows)
            if (!row.content.contains(QStringLiteral("<ul>\n<li><a href=\"lorebook:node/")))
                found << row.name;
        // Sorted because the import's order is not part of the check; duplicates stay, hence
        // "Overview" listed twice.
        found.sort();
        QCOMPARE(found, names);
    }

    void generatedPagesAreLeftOutAndCounted_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QString>("detail");
        QTest::newRow("DocBook's book index")
            << QStringLiteral("docbook") << 1
            << QStringLiteral("Left out bookindex.html: it is the book's index, not "
                              "documentation.");
        QTest::newRow("a wiki's symbol indexes")
            << QStringLiteral("wiki") << 2
            << QStringLiteral("Left out en/cpp/symbol_index/chrono.html: it is an index of all "
                              "symbols, not documentation.");
        QTest::newRow("an index of all names on a plain site")
            << QStringLiteral("shared") << 1
            << QStringLiteral("Left out genindex.html: it is the index of all names, not "
                              "documentation.");
    }

    void generatedPagesAreLeftOutAndCounted() {
        QFETCH(QString, site);
        QFETCH(int, leftOut);
        QFETCH(QString, detail);
        const ImportReport& report = mImports[site].report;
        // Counts only the pages left out as generated indexes; the detail line names one of them
        // with its reason.
        QCOMPARE(report.notDocumentation, leftOut);
        QVERIFY2(report.details.contains(detail), qPrintable(report.details.join(u'\n')));
    }

    void theSummaryCountsFurnitureAndShowsExamples() {
        const ImportReport& report = mImports[QStringLiteral("sphinx")].report;
        // The header and the footer of each of the six pages.
        QCOMPARE(report.furnitureTakenOut, 12);
        QVERIFY2(importSummary(report).contains(
                     QStringLiteral("took out 12 blocks of the site's furniture")),
                 qPrintable(importSummary(report)));
        QVERIFY2(report.details.contains(QStringLiteral(
                     "Taken out of 6 pages as the site's furniture: \"\u00ab previous | up | "
                     "next \u00bb\"")),
                 qPrintable(report.details.join(u'\n')));
        // Every page of this site has a name of its own, so no warning is expected.
        QVERIFY(importSummary(report).indexOf(QLatin1String("Warning")) < 0);
    }

    void theSummaryWarnsWhenFewPagesHaveNamesOfTheirOwn() {
        const QString summary = importSummary(mImports[QStringLiteral("shared")].report);
        // The warning must end the summary and name the most shared name with its page count, here
        // the two "Overview" pages.
        QVERIFY2(summary.endsWith(QStringLiteral(
                     "\nWarning: only 4 of the 5 pages have names of their own; the most "
                     "shared: \"Overview\" (2 pages).")),
                 qPrintable(summary));
    }

private:
    QTemporaryDir mDir;
    // Keyed by the site names given in initTestCase.
    QHash<QString, Import> mImports;
};

LOREBOOK_TEST_MAIN(TestPublishFurniture)
#include "tst_publish_furniture.moc"
