#include "CoreTestMain.h"
#include "SiteTitles.h"
#include "SourceTree.h"
#include "TreeShape.h"

#include <QRegularExpression>
#include <QSet>

using TreeShape::ContentsEntry;
using TreeShape::Node;
using TreeShape::Page;

namespace {

// Pages written as "folder/name.html", with the names of the pages their contents list;
// index pages are named "index".
struct Sketch {
    QString path;
    QStringList contents = {};
    SiteGenerator generator = SiteGenerator::Sphinx;
};

std::vector<Page> pagesOf(const std::vector<Sketch>& sketches) {
    std::vector<Page> pages;
    for (const Sketch& sketch : sketches) {
        Page page;
        page.relativePath = sketch.path;
        page.folder = sketch.path.contains(QLatin1Char('/'))
                          ? sketch.path.section(QLatin1Char('/'), 0, -2)
                          : QString();
        page.index = sketch.path.section(QLatin1Char('/'), -1).startsWith(QLatin1String("index"));
        page.generator = sketch.generator;
        pages.push_back(page);
    }
    for (size_t i = 0; i < sketches.size(); ++i)
        for (const QString& listed : sketches[i].contents) {
            const QString path = listed.section(QLatin1Char('|'), 0, 0);
            const auto target =
                std::find_if(sketches.begin(), sketches.end(),
                             [&](const Sketch& sketch) { return sketch.path == path; });
            if (target == sketches.end())
                qFatal("no page %s", qPrintable(path));
            pages[i].contents.push_back(
                {int(target - sketches.begin()), listed.section(QLatin1Char('|'), 1)});
        }
    return pages;
}

// The tree as indented lines of page paths; a node without a page shows its name in [].
QStringList lines(const std::vector<Node>& nodes, const std::vector<Sketch>& sketches,
                  int depth = 0) {
    QStringList result;
    for (const Node& node : nodes) {
        result << QString(depth * 2, QLatin1Char(' ')) +
                      (node.page >= 0 ? sketches[size_t(node.page)].path
                                      : QLatin1Char('[') + node.name + QLatin1Char(']'));
        result += lines(node.children, sketches, depth + 1);
    }
    return result;
}

QStringList shaped(const std::vector<Sketch>& sketches,
                   const QString& folder = QStringLiteral("docs")) {
    return lines(TreeShape::shape(pagesOf(sketches), folder), sketches);
}

} // namespace

class TestPublishShape : public QObject {
    Q_OBJECT

private Q_SLOTS:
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

    void contentsThatLoopEndWherePagesRepeat() {
        // Each lists the other (and itself): the first in the folder's order heads.
        const std::vector<Sketch> sketches = {
            {QStringLiteral("a.html"), {QStringLiteral("b.html")}},
            {QStringLiteral("b.html"), {QStringLiteral("a.html"), QStringLiteral("b.html")}},
        };
        QCOMPARE(shaped(sketches),
                 (QStringList{QStringLiteral("a.html"), QStringLiteral("  b.html")}));
    }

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
        QCOMPARE(SiteTitles(titles).pageTitle(title), pageTitle);
    }
};

LOREBOOK_CORE_TEST_MAIN(TestPublishShape)
#include "tst_publish_shape.moc"
