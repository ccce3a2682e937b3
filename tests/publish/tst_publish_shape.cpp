/*
 * Checks how TreeShape turns a flat list of pages into a navigation tree, and how SourceTree and
 * SiteTitles tidy folder names and page titles. Each test writes its pages as Sketch values.
 * pagesOf turns them into Page records whose contents and links point to other pages by their
 * position in the sketch list. shaped or outlined then hand those records to TreeShape::shape or
 * TreeShape::shapeByOutline. lines prints the resulting nodes as indented paths, so each
 * expectation reads as a small outline: two spaces mark one level, and a bracketed name marks a
 * node that stands for no page.
 */
#include "CoreTestMain.h"
#include "OutlineShape.h"
#include "SiteTitles.h"
#include "SourceTree.h"
#include "TreeShape.h"

#include <QRegularExpression>
#include <QSet>

using TreeShape::ContentsEntry;
using TreeShape::Node;
using TreeShape::OutlineEntry;
using TreeShape::Page;

namespace {

// Pages written as "folder/name.html", with the names of the pages their contents list
// ("path|heading|level", the last two optional) and of those they link to; index pages are
// named "index".
struct Sketch {
    // Relative path of the page. pagesOf derives the folder and the index flag from it, and
    // sketchAt finds sketches by it, so every name in contents and links must match one of these
    // exactly.
    QString path;
    QStringList contents = {};
    // Sketches that give only a path and contents get SiteGenerator::Sphinx; a third field in the
    // initializer overrides it.
    SiteGenerator generator = SiteGenerator::Sphinx;
    // Paths this page links to. Only the outline tests fill it, through the fourth initializer
    // field, and pagesOf turns each path into a page number.
    QStringList links = {};
};

// Returns the position of the first sketch whose path equals `path`. A name that no sketch has
// stops the whole test run through qFatal, so a misspelt contents or link entry fails loudly
// instead of pointing at the wrong page.
int sketchAt(const std::vector<Sketch>& sketches, const QString& path) {
    const auto target = std::find_if(sketches.begin(), sketches.end(),
                                     [&](const Sketch& sketch) { return sketch.path == path; });
    if (target == sketches.end())
        qFatal("no page %s", qPrintable(path));
    return int(target - sketches.begin());
}

// Builds one Page per sketch in the same order, so a sketch's position is its page number;
// contents entries, links and Node::page all refer to pages by that number. Example:
// "library/deep/a.html" gets folder "library/deep" and is no index page, while "index.md" gets an
// empty folder and counts as an index because its last path part starts with "index".
std::vector<Page> pagesOf(const std::vector<Sketch>& sketches) {
    std::vector<Page> pages;
    for (const Sketch& sketch : sketches) {
        Page page;
        page.relativePath = sketch.path;
        // The folder is everything before the last '/'. A path without one lies at the top of the
        // site and gets an empty folder.
        page.folder = sketch.path.contains(QLatin1Char('/'))
                          ? sketch.path.section(QLatin1Char('/'), 0, -2)
                          : QString();
        page.index = sketch.path.section(QLatin1Char('/'), -1).startsWith(QLatin1String("index"));
        page.generator = sketch.generator;
        pages.push_back(page);
    }
    // Contents and links are resolved in a second pass because they may name sketches that come
    // later in the list, whose pages do not exist yet during the first loop.
    for (size_t i = 0; i < sketches.size(); ++i) {
        for (const QString& listed : sketches[i].contents) {
            // "intro.html||1" splits into path "intro.html", an empty heading and level 1.
            // "prop_tgt/A.html|Properties on Targets" has no third field, so its level is -1.
            const QString level = listed.section(QLatin1Char('|'), 2);
            pages[i].contents.push_back({sketchAt(sketches, listed.section(QLatin1Char('|'), 0, 0)),
                                         listed.section(QLatin1Char('|'), 1, 1),
                                         level.isEmpty() ? -1 : level.toInt()});
        }
        for (const QString& linked : sketches[i].links)
            pages[i].links.push_back(sketchAt(sketches, linked));
    }
    return pages;
}

// An outline entry for the page at `path`, or, written "[Name]", one that names no page.
OutlineEntry entry(const std::vector<Sketch>& sketches, const QString& path,
                   std::vector<OutlineEntry> children = {}) {
    // "[Classes]" becomes an entry named "Classes" with page -1, because mid drops the first and
    // last character. Any other text must be the path of a sketch.
    if (path.startsWith(QLatin1Char('[')))
        return {path.mid(1, path.size() - 2), -1, std::move(children)};
    return {{}, sketchAt(sketches, path), std::move(children)};
}

// The tree as indented lines of page paths; a node without a page shows its name in [].
QStringList lines(const std::vector<Node>& nodes, const std::vector<Sketch>& sketches,
                  int depth = 0) {
    QStringList result;
    // Walks the tree depth-first: each node's line is followed by its children's lines, one level
    // deeper at two spaces per level. node.page can index sketches directly because pagesOf kept
    // their order. A negative page means the node stands only for a name.
    for (const Node& node : nodes) {
        result << QString(depth * 2, QLatin1Char(' ')) +
                      (node.page >= 0 ? sketches[size_t(node.page)].path
                                      : QLatin1Char('[') + node.name + QLatin1Char(']'));
        result += lines(node.children, sketches, depth + 1);
    }
    return result;
}

// Shapes the pages by their folders and contents alone. `folder` names the top node when no front
// page heads the tree, as the second case of aFlatFolderGetsOneTopNode shows with "Api docs".
QStringList shaped(const std::vector<Sketch>& sketches,
                   const QString& folder = QStringLiteral("docs")) {
    return lines(TreeShape::shape(pagesOf(sketches), folder), sketches);
}

// Shaped by the outline given, or, when none is, by the one the front page's contents carry.
QStringList outlined(const std::vector<Sketch>& sketches, std::vector<OutlineEntry> outline = {}) {
    const std::vector<Page> pages = pagesOf(sketches);
    // An empty outline means one is derived from the pages. bookOutline may itself return none, as
    // bookContentsNestByTheirLevels shows for a plain list of links.
    if (outline.empty())
        outline = TreeShape::bookOutline(pages);
    return lines(TreeShape::shapeByOutline(pages, outline, QStringLiteral("docs")), sketches);
}

} // namespace

class TestPublishShape : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // zlib.md is not listed by the front page, yet it still lands under it, after the listed
    // pages. In the second case b.md stays before a.md, so pages keep the order they are given in
    // rather than being sorted by name.
    void aFlatFolderGetsOneTopNode() {
        // Under its front page, in the order the front page lists them.
        QCOMPARE(shaped({{QStringLiteral("fs.md")},
                         {QStringLiteral("assert.md")},
                         {QStringLiteral("index.md"),
                          {QStringLiteral("fs.md"), QStringLiteral("assert.md")}},
                         {QStringLiteral("zlib.md")}}),
                 (QStringList{QStringLiteral("index.md"), QStringLiteral("  fs.md"),
                              QStringLiteral("  assert.md"), QStringLiteral("  zlib.md")}));
        // Without one, under a node named after the folder.
        QCOMPARE(shaped({{QStringLiteral("b.md")}, {QStringLiteral("a.md")}},
                        QStringLiteral("Api docs")),
                 (QStringList{QStringLiteral("[Api docs]"), QStringLiteral("  b.md"),
                              QStringLiteral("  a.md")}));
    }

    // Contents are followed depth-first and flattened into one level. text.html lists string.html
    // and re.html, so they come right after it, at its level, and before zlib.html from the folder
    // index. Both front pages stand at the top, and library/index.html heads its folder.
    void deepPagesComeUpUnderTheirTopFolderInContentsOrder() {
        const std::vector<Sketch> sketches = {
            {QStringLiteral("index.html"), {QStringLiteral("library/index.html")}},
            {QStringLiteral("library/index.html"),
             {QStringLiteral("library/text.html"), QStringLiteral("library/zlib.html")}},
            {QStringLiteral("library/re.html")},
            {QStringLiteral("library/string.html")},
            {QStringLiteral("library/text.html"),
             {QStringLiteral("library/string.html"), QStringLiteral("library/re.html")}},
            {QStringLiteral("library/zlib.html")},
            // Reached by no contents: after the rest, in the folder's order.
            {QStringLiteral("library/deep/a.html")},
            {QStringLiteral("library/deep/index.html")},
        };
        QCOMPARE(shaped(sketches),
                 (QStringList{
                     QStringLiteral("index.html"), QStringLiteral("library/index.html"),
                     QStringLiteral("  library/text.html"), QStringLiteral("  library/string.html"),
                     QStringLiteral("  library/re.html"), QStringLiteral("  library/zlib.html"),
                     QStringLiteral("  library/deep/a.html"),
                     QStringLiteral("  library/deep/index.html")}));
    }

    // A top-level page that lists others becomes a top node of its own, heading what it lists.
    // tutorial/index.html is listed by contents.html, yet it still heads its own folder, with
    // intro.html beneath it.
    void topPagesGatherUnderTheContentsThatListThem() {
        // The front page lists nothing; "contents" lists the glossary, a folder and "about";
        // "download" is listed by no one and joins the front page. Top nodes follow the
        // contents' order.
        const std::vector<Sketch> sketches = {
            {QStringLiteral("about.html")},
            {QStringLiteral("contents.html"),
             {QStringLiteral("tutorial/index.html"), QStringLiteral("glossary.html"),
              QStringLiteral("about.html")}},
            {QStringLiteral("download.html")},
            {QStringLiteral("glossary.html")},
            {QStringLiteral("index.html")},
            {QStringLiteral("tutorial/index.html"), {QStringLiteral("tutorial/intro.html")}},
            {QStringLiteral("tutorial/intro.html")},
        };
        QCOMPARE(shaped(sketches),
                 (QStringList{QStringLiteral("index.html"), QStringLiteral("  download.html"),
                              QStringLiteral("contents.html"), QStringLiteral("  glossary.html"),
                              QStringLiteral("  about.html"), QStringLiteral("tutorial/index.html"),
                              QStringLiteral("  tutorial/intro.html")}));
    }

    // A folder holding only index.html counts as a single page. about/index.html lists nothing and
    // joins the front page. guide/index.html lists setup, so it becomes a top node with setup
    // beneath it, following the same rule as topPagesGatherUnderTheContentsThatListThem.
    void aFolderHoldingOnlyItsIndexIsAPage() {
        // Every page in a folder of its own, as MkDocs writes them.
        const std::vector<Sketch> sketches = {
            {QStringLiteral("about/index.html")},
            {QStringLiteral("guide/index.html"), {QStringLiteral("guide/setup/index.html")}},
            {QStringLiteral("guide/setup/index.html")},
            {QStringLiteral("index.html"),
             {QStringLiteral("guide/index.html"), QStringLiteral("about/index.html")}},
        };
        QCOMPARE(shaped(sketches),
                 (QStringList{QStringLiteral("index.html"), QStringLiteral("  about/index.html"),
                              QStringLiteral("guide/index.html"),
                              QStringLiteral("  guide/setup/index.html")}));
    }

    // With SiteGenerator::Doxygen, the numbered d0/d11-style folders form no nodes. Each page sits
    // under the listing page that lists it, in that page's order, so struct_b comes before
    // struct_a. annotated.html and files.html stand at the top rather than under index.html.
    void doxygensNumberedFoldersAreNoFolders() {
        const std::vector<Sketch> sketches = {
            {QStringLiteral("annotated.html"),
             {QStringLiteral("d1/d2a/struct_b.html"), QStringLiteral("d0/d11/struct_a.html")},
             SiteGenerator::Doxygen},
            {QStringLiteral("d0/d11/struct_a.html"), {}, SiteGenerator::Doxygen},
            {QStringLiteral("d1/d2a/struct_b.html"), {}, SiteGenerator::Doxygen},
            {QStringLiteral("d3/d3c/file_8h.html"), {}, SiteGenerator::Doxygen},
            {QStringLiteral("files.html"),
             {QStringLiteral("d3/d3c/file_8h.html")},
             SiteGenerator::Doxygen},
            {QStringLiteral("index.html"),
             {QStringLiteral("annotated.html"), QStringLiteral("files.html")},
             SiteGenerator::Doxygen},
        };
        QCOMPARE(
            shaped(sketches),
            (QStringList{QStringLiteral("index.html"), QStringLiteral("annotated.html"),
                         QStringLiteral("  d1/d2a/struct_b.html"),
                         QStringLiteral("  d0/d11/struct_a.html"), QStringLiteral("files.html"),
                         QStringLiteral("  d3/d3c/file_8h.html")}));
    }

    // Pages of a folder with no index are grouped under a node with no page, named by the heading
    // that their front-page entries carry, in the order the headings first appear. var_x is listed
    // nowhere, so it falls back to "Var x", the form readableFolderNames expects for such a name.
    void aFolderWithoutIndexIsNamedByTheHeadingThatListsIt() {
        const std::vector<Sketch> listed = {
            {QStringLiteral("index.html"),
             {QStringLiteral("prop_tgt/A.html|Properties on Targets"),
              QStringLiteral("prop_tgt/B.html|Properties on Targets"),
              QStringLiteral("prop_dir/C.html|Properties on Directories")}},
            {QStringLiteral("prop_dir/C.html")},
            {QStringLiteral("prop_tgt/A.html")},
            {QStringLiteral("prop_tgt/B.html")},
            {QStringLiteral("var_x/D.html")},
        };
        QCOMPARE(
            shaped(listed),
            (QStringList{QStringLiteral("index.html"), QStringLiteral("[Properties on Targets]"),
                         QStringLiteral("  prop_tgt/A.html"), QStringLiteral("  prop_tgt/B.html"),
                         QStringLiteral("[Properties on Directories]"),
                         QStringLiteral("  prop_dir/C.html"), QStringLiteral("[Var x]"),
                         QStringLiteral("  var_x/D.html")}));
    }

    // b lists both a and itself, yet each page appears exactly once. a comes first in the list, so
    // it heads and b sits beneath it.
    void contentsThatLoopEndWherePagesRepeat() {
        // Each lists the other (and itself): the first in the folder's order heads.
        const std::vector<Sketch> sketches = {
            {QStringLiteral("a.html"), {QStringLiteral("b.html")}},
            {QStringLiteral("b.html"), {QStringLiteral("a.html"), QStringLiteral("b.html")}},
        };
        QCOMPARE(shaped(sketches),
                 (QStringList{QStringLiteral("a.html"), QStringLiteral("  b.html")}));
    }

    // The outline's entries are the roots; the pages it does not list follow the chapter that
    // their folder is named after or that links to them, whichever shares most of their name
    // (sharing none, the most general); what nothing claims joins the front page.
    void pagesFollowTheirChapters() {
        // Expected placements: stray.html is claimed by nothing and joins index.html.
        // glossary.html shares no word with overview or class.Widget, so it goes to overview, the
        // more general top entry. The Widget methods share a word with class.Widget and follow it
        // in the list's order, hide before show, though class.Widget links show first. io/c.html
        // nests under io.html.
        const std::vector<Sketch> sketches = {
            {QStringLiteral("class.Widget.html"),
             {},
             SiteGenerator::Plain,
             {QStringLiteral("method.Widget.show.html"), QStringLiteral("method.Widget.hide.html"),
              QStringLiteral("glossary.html")}},
            // Linked from chapters of every depth, sharing no word with any of them.
            {QStringLiteral("glossary.html")},
            {QStringLiteral("index.html"), {}, SiteGenerator::Plain, {QStringLiteral("io.html")}},
            {QStringLiteral("io.html"),
             {},
             SiteGenerator::Plain,
             {QStringLiteral("io/c/fprintf.html")}},
            {QStringLiteral("io/c.html")},
            {QStringLiteral("io/c/fprintf.html")},
            {QStringLiteral("method.Widget.hide.html")},
            {QStringLiteral("method.Widget.show.html")},
            // Links to a method before its class does, sharing no word of its name.
            {QStringLiteral("overview.html"),
             {},
             SiteGenerator::Plain,
             {QStringLiteral("method.Widget.show.html"), QStringLiteral("glossary.html")}},
            {QStringLiteral("stray.html")},
        };
        // Entries that name no page and have no page below them leave no node, so [Nothing] and
        // [Gone] are absent from the result. [Classes] stays because class.Widget lies under it.
        const std::vector<OutlineEntry> outline = {
            entry(sketches, QStringLiteral("overview.html")),
            entry(sketches, QStringLiteral("[Classes]"),
                  {entry(sketches, QStringLiteral("class.Widget.html"))}),
            entry(sketches, QStringLiteral("io.html")),
            // Names no page, and nothing below it does.
            entry(sketches, QStringLiteral("[Nothing]"),
                  {entry(sketches, QStringLiteral("[Gone]"))}),
        };
        // io/c/fprintf.html waits for io/c.html, which its folder is named after, though
        // io.html links to it.
        QCOMPARE(
            outlined(sketches, outline),
            (QStringList{QStringLiteral("index.html"), QStringLiteral("  stray.html"),
                         QStringLiteral("overview.html"), QStringLiteral("  glossary.html"),
                         QStringLiteral("[Classes]"), QStringLiteral("  class.Widget.html"),
                         QStringLiteral("    method.Widget.hide.html"),
                         QStringLiteral("    method.Widget.show.html"), QStringLiteral("io.html"),
                         QStringLiteral("  io/c.html"), QStringLiteral("    io/c/fprintf.html")}));
    }

    // Books found apart from each other (the C and the C++ half of one reference) take the
    // order the front page names them in; entries it does not all name keep their own.
    void topEntriesFollowTheFrontPageWhenItNamesThemAll() {
        // index.html links to cpp.html before c.html, so in the first call the outline's c, cpp is
        // turned round, and other.html, in no outline entry, joins the front page. In the second
        // call other.html is a top entry the front page does not link, so all three keep the
        // outline's order and index.html stands alone.
        const std::vector<Sketch> sketches = {
            {QStringLiteral("c.html")},
            {QStringLiteral("cpp.html")},
            {QStringLiteral("index.html"),
             {},
             SiteGenerator::Plain,
             {QStringLiteral("cpp.html"), QStringLiteral("c.html")}},
            {QStringLiteral("other.html")},
        };
        QCOMPARE(outlined(sketches, {entry(sketches, QStringLiteral("c.html")),
                                     entry(sketches, QStringLiteral("cpp.html"))}),
                 (QStringList{QStringLiteral("index.html"), QStringLiteral("  other.html"),
                              QStringLiteral("cpp.html"), QStringLiteral("c.html")}));
        QCOMPARE(outlined(sketches, {entry(sketches, QStringLiteral("other.html")),
                                     entry(sketches, QStringLiteral("c.html")),
                                     entry(sketches, QStringLiteral("cpp.html"))}),
                 (QStringList{QStringLiteral("index.html"), QStringLiteral("other.html"),
                              QStringLiteral("c.html"), QStringLiteral("cpp.html")}));
    }

    // A DocBook book: the front page's contents nest parts and chapters, and each part and
    // chapter lists its own, deeper entries included.
    void bookContentsNestByTheirLevels() {
        // In index.html, level 0 marks a part or chapter and level 1 an entry inside the last
        // level-0 entry before it. So intro.html goes under preface.html, and start.html and
        // sql.html go under tutorial.html. legal.html is listed nowhere and joins the front page.
        const std::vector<Sketch> sketches = {
            {QStringLiteral("index.html"),
             {QStringLiteral("preface.html||0"), QStringLiteral("intro.html||1"),
              QStringLiteral("tutorial.html||0"), QStringLiteral("start.html||1"),
              QStringLiteral("sql.html||1")},
             SiteGenerator::Plain},
            {QStringLiteral("intro.html")},
            {QStringLiteral("legal.html")},
            {QStringLiteral("preface.html"), {QStringLiteral("intro.html||0")}},
            {QStringLiteral("sql.html")},
            {QStringLiteral("start-install.html")},
            {QStringLiteral("start.html"), {QStringLiteral("start-install.html||0")}},
            // The part lists its chapters' sections too: they stay under their chapter.
            {QStringLiteral("tutorial.html"),
             {QStringLiteral("start.html||0"), QStringLiteral("start-install.html||1"),
              QStringLiteral("sql.html||0")}},
        };
        // start-install.html is at level 1 in tutorial's list and at level 0 in start's own list,
        // and it ends up under start.html, one level below tutorial's chapters.
        QCOMPARE(
            outlined(sketches),
            (QStringList{QStringLiteral("index.html"), QStringLiteral("  legal.html"),
                         QStringLiteral("preface.html"), QStringLiteral("  intro.html"),
                         QStringLiteral("tutorial.html"), QStringLiteral("  start.html"),
                         QStringLiteral("    start-install.html"), QStringLiteral("  sql.html")}));
        // Contents that are a plain list of links are no book's.
        QVERIFY(TreeShape::bookOutline(pagesOf({{QStringLiteral("index.html"),
                                                 {QStringLiteral("a.html")},
                                                 SiteGenerator::Plain},
                                                {QStringLiteral("a.html")}}))
                    .empty());
    }

    // However long a chain of contents, every page is placed and none deeper than the bound.
    void theOutlineNestsNoDeeperThanItsBound() {
        // Builds a chain of pages, each listing the next, that is ten pages longer than
        // MaxOutlineDepth. Names are zero-padded to three digits, as in p007.html.
        std::vector<Sketch> sketches;
        const int chain = TreeShape::MaxOutlineDepth + 10;
        for (int i = 0; i < chain; ++i)
            sketches.push_back(
                {QStringLiteral("p%1.html").arg(i, 3, 10, QLatin1Char('0')),
                 i + 1 < chain
                     ? QStringList{QStringLiteral("p%1.html").arg(i + 1, 3, 10, QLatin1Char('0'))}
                     : QStringList{}});
        const QStringList tree = outlined(sketches, {entry(sketches, QStringLiteral("p000.html"))});
        // The size check proves that pages past the bound are still placed rather than dropped.
        QCOMPARE(tree.size(), chain);
        qsizetype deepest = 0;
        for (const QString& line : tree)
            deepest = std::max(deepest, line.indexOf(QLatin1Char('p')) / 2);
        QCOMPARE(deepest, qsizetype(TreeShape::MaxOutlineDepth - 1));
    }

    // Each row maps a folder name to the name shown for it. Underscores and dashes become spaces
    // and the first letter is raised. A leading number with its dash is dropped. A name with
    // capitals is left alone, underscore included. A numbered name that already has spaces loses
    // only its number.
    void readableFolderNames_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("underscores") << "prop_tgt"
                                     << "Prop tgt";
        QTest::newRow("order prefix and dashes") << "02-first-steps"
                                                 << "First steps";
        QTest::newRow("a writer's own name stays") << "01-Getting started"
                                                   << "Getting started";
        QTest::newRow("capitals stay") << "API_Docs"
                                       << "API_Docs";
    }
    void readableFolderNames() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QCOMPARE(SourceTree::readableFolderName(folder), name);
    }

    // Each row gives all of a site's titles, one of those titles, and what pageTitle should leave
    // of it. Words that every title shares at its end or its start are cut, and so is a bracketed
    // part that closes every title. A bracket inside the title keeps its words, and so does a site
    // with one page. A title made only of shared words keeps them too and loses only its leading
    // space.
    void siteWordsLeaveTheTitle_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pageTitle");
        const QString python = QStringLiteral(" \u2014 Python 3.11.2 documentation");
        QTest::newRow("shared suffix")
            << QStringList{QStringLiteral("re \u2014 Regular expressions") + python,
                           QStringLiteral("Glossary") + python}
            << QStringLiteral("re \u2014 Regular expressions") + python
            << QStringLiteral("re \u2014 Regular expressions");
        QTest::newRow("shared prefix")
            << QStringList{QStringLiteral("SDL: File List"), QStringLiteral("SDL: Main Page")}
            << QStringLiteral("SDL: File List") << QStringLiteral("File List");
        QTest::newRow("a manual's name in brackets")
            << QStringList{QStringLiteral("Top (libffi manual)"),
                           QStringLiteral("Types (libffi manual)")}
            << QStringLiteral("Types (libffi manual)") << QStringLiteral("Types");
        QTest::newRow("brackets that do not close the title are the page's")
            << QStringList{QStringLiteral("f (x) and more"), QStringLiteral("g (x) and more")}
            << QStringLiteral("f (x) and more") << QStringLiteral("f (x) and more");
        QTest::newRow("one page alone keeps its words")
            << QStringList{QStringLiteral("Intro - My Site")} << QStringLiteral("Intro - My Site")
            << QStringLiteral("Intro - My Site");
        QTest::newRow("a title that is only the site's words stays")
            << QStringList{QStringLiteral("Home | Site"), QStringLiteral("Guide | Site"),
                           QStringLiteral(" | Site")}
            << QStringLiteral(" | Site") << QStringLiteral("| Site");
    }
    void siteWordsLeaveTheTitle() {
        QFETCH(QStringList, titles);
        QFETCH(QString, title);
        QFETCH(QString, pageTitle);
        // SiteTitles learns the shared words from the whole list, and pageTitle strips them from
        // the one title given.
        QCOMPARE(SiteTitles(titles).pageTitle(title), pageTitle);
    }
};

LOREBOOK_CORE_TEST_MAIN(TestPublishShape)
#include "tst_publish_shape.moc"
