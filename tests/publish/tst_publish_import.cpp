#include "Errors.h"
#include "HtmlText.h"
#include "PublishFixtures.h"
#include "ReleaseFile.h"
#include "ReleaseImport.h"
#include "ReleasePages.h"
#include "ReleaseTreeReader.h"
#include "SourceTree.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

using namespace PublishFixtures;

namespace {

// PNG signature and a few bytes: enough for a type by content, and it holds NUL bytes.
const QByteArray pictureBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// A documentation folder with what real trees carry: nested folders, order prefixes, an
// index page, headings with and without ids, a generator's permalink marks, an image in a
// "_static" folder, links between pages, broken HTML, a page in an 8-bit charset, a binary
// file with a page's extension and files that are no pages at all.
void writeSampleTree(const QString& root) {
    writeFile(root, QStringLiteral("01-Start.md"),
              "# Start Here\n\nCaf\xc3\xa9 & more.\n\n## First Steps\n\n"
              "[usage](guides/usage.html#own), [api](10-api/), [web](https://example.com/x), "
              "[here](#first-steps), [missing](nowhere.md)\n\n"
              "![picture](guides/_static/pic.png)\n\n## Key Words Here\n");
    writeFile(root, QStringLiteral("10-api/index.md"), "# API Reference\n\n## Classes\n");
    writeFile(root, QStringLiteral("10-api/2-widget.md"), "# Widget\n");
    writeFile(root, QStringLiteral("10-api/10-button.md"), "A page without a heading.\n");
    writeFile(root, QStringLiteral("guides/usage.html"),
              "<html><head><title>ignored</title></head><body>"
              "<h1>Usage<a class=\"headerlink\" href=\"#usage\">\xc2\xb6</a></h1>"
              "<h2 id=\"own\">Some Part</h2><p>See <a href=\"../01-Start.md#first-steps\">start"
              "</a>.<h2>Another   Part</h2><img src=\"_static/pic.png\">"
              "<img src=\"../../outside.png\"></body></html>");
    writeFile(root, QStringLiteral("guides/broken.html"), "<h1>Broken<p>one<div>two<p>three");
    writeFile(root, QStringLiteral("guides/latin.html"),
              "<html><head><meta charset=\"iso-8859-1\"></head><body><h1>Caf\xe9</h1>");
    // Plain Markdown, and Markdown that carries HTML of its own.
    writeFile(root, QStringLiteral("guides/plain.md"),
              "# Plain *page*\n\n## Use \"quotes\" & `code`\n\n## use \"Quotes\" & `code`\n");
    writeFile(root, QStringLiteral("guides/raw.md"),
              "# Raw\n\n<div><a href=\"usage.html#own\">usage</a></div>\n\n## Part\n");
    writeFile(root, QStringLiteral("guides/binary.html"), QByteArray("GIF89a\0\0\x01", 9));
    writeFile(root, QStringLiteral("guides/notes.txt"), "not a page");
    writeFile(root, QStringLiteral("guides/_static/pic.png"), pictureBytes);
    writeFile(root, QStringLiteral("guides/_static/theme.html"), "<h1>machinery</h1>");
    writeFile(root, QStringLiteral(".git/HEAD.md"), "# not documentation");
    // Beside the folder, not in it: no page may carry it into a release.
    writeFile(root, QStringLiteral("../outside.png"), pictureBytes);
    writeFile(root, QStringLiteral("empty/readme.txt"), "no pages here");
}

} // namespace

class TestPublishImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(mDir.isValid());
        mSource = mDir.filePath(QStringLiteral("docs"));
        writeSampleTree(mSource);
        mRelease = mDir.filePath(QStringLiteral("release.sqlite"));
        mReport = importRelease(mSource, mRelease);
        mRows = readRows(mRelease);
    }

    void treeOpensInTheViewersLoader() {
        const std::optional<ReleaseTree> tree =
            readReleaseTree(ReleasePages::open(mRelease), [] { return false; });
        QVERIFY(tree);
        // The index on parent alone keeps one parent's rows in table order: one pass reads all.
        QCOMPARE(tree->childrenSource, ChildrenSource::OnePass);
        // Two levels, which the viewer's search reaches: the loose page at the top under a
        // node named after the folder, each top folder with every page below it.
        const QStringList expected = {
            QStringLiteral("Docs"),          QStringLiteral("  Start Here"),
            QStringLiteral("API Reference"), QStringLiteral("  Widget"),
            QStringLiteral("  button"),      QStringLiteral("Guides"),
            QStringLiteral("  Broken"),      QStringLiteral("  Caf\u00e9"),
            QStringLiteral("  Plain page"),  QStringLiteral("  Raw"),
            QStringLiteral("  Usage"),
        };
        QCOMPARE(treeLines(tree->roots), expected);
    }

    // The words the viewer's search reads are stored with the release: for every page one
    // level below a root, exactly what the viewer would make of the page, and for no other.
    void theWordsTheSearchReadsAreStoredAsTheViewerMakesThem() {
        SQLite::Database release(QFile::encodeName(mRelease).constData(), SQLite::OPEN_READONLY);
        SQLite::Statement rows(release, "SELECT page.content, text.text, root.parent IS NULL AND "
                                        "root.id IS NOT NULL FROM objects AS page "
                                        "LEFT JOIN objects AS root ON page.parent = root.id "
                                        "LEFT JOIN pagetext AS text ON text.node = page.id");
        int stored = 0;
        int searched = 0;
        while (rows.executeStep()) {
            const std::string content = rows.getColumn(0).getString();
            const bool belowRoot = rows.getColumn(2).getInt() == 1;
            if (!belowRoot || content.empty()) {
                QVERIFY(rows.getColumn(1).isNull());
                continue;
            }
            ++searched;
            QVERIFY(!rows.getColumn(1).isNull());
            QCOMPARE(QByteArray::fromStdString(rows.getColumn(1).getString()),
                     HtmlText::fromHtml(content));
            ++stored;
        }
        QCOMPARE(searched, 8);
        QCOMPARE(stored, searched);
    }

    void reportCountsWhatItSkipped() {
        QCOMPARE(mReport.pages, 9);
        QCOMPARE(mReport.categories, 3);
        QCOMPARE(mReport.skipped, 1);
        QVERIFY(mReport.messages.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Skipped guides/binary.html: it is not text.")));
        QVERIFY(mReport.details.contains(QStringLiteral(
            "Left out guides/_static/: a folder of the generator's or the tools' own files "
            "holds no pages.")));
        QCOMPARE(importSummary(mReport),
                 QStringLiteral("Imported 9 pages in 3 categories; left out 2 generator folders "
                                "(not documentation); skipped 1 file; 1 link to pages not in the "
                                "release is left as text; 1 picture could not be embedded."));
    }

    void headingsBecomeSectionsWithTheViewersAnchors() {
        const ReleaseRow& start = row(QStringLiteral("Start Here"));
        QCOMPARE(start.sections, QStringLiteral(R"({"First Steps":{},"Key Words Here":{}})"));
        QVERIFY(start.content.contains(QStringLiteral("<h2 id=\"first-steps\">First Steps</h2>")));
        QVERIFY(start.content.contains(QStringLiteral("id=\"key-words-here\"")));
        QVERIFY(start.content.contains(QStringLiteral("Caf\u00e9 &amp; more.")));

        // A heading's own id stays for the page's links; the viewer's anchor is added inside.
        const ReleaseRow& usage = row(QStringLiteral("Usage"));
        QCOMPARE(usage.sections, QStringLiteral(R"({"Some Part":{},"Another Part":{}})"));
        QVERIFY(usage.content.contains(
            QStringLiteral("<h2 id=\"own\"><a id=\"some-part\"></a>Some Part</h2>")));
        QVERIFY(usage.content.contains(QStringLiteral("<h2 id=\"another-part\">")));
        QVERIFY(!usage.content.contains(QStringLiteral("ignored"))); // only the body is taken

        // Headings whose viewer anchors would clash: the first carries it, inside the heading
        // that keeps its GitHub id; text goes into the attribute escaped.
        const ReleaseRow& plain = row(QStringLiteral("Plain page"));
        QCOMPARE(
            plain.sections,
            QStringLiteral("{\"Use \\\"quotes\\\" & code\":{},\"use \\\"Quotes\\\" & code\":{}}"));
        QVERIFY(plain.content.contains(QStringLiteral(
            "<h2 id=\"use-quotes--code\"><a id=\"use-&quot;quotes&quot;-&amp;-code\">"
            "</a>Use &quot;quotes&quot;")));
        QVERIFY(plain.content.contains(
            QStringLiteral("<h2 id=\"use-quotes--code-1\">use &quot;Quotes")));
        // HTML inside Markdown is read like an HTML page: its links and headings count too.
        const ReleaseRow& raw = row(QStringLiteral("Raw"));
        QVERIFY(raw.content.contains(
            QStringLiteral("href=\"lorebook:node/%1#own\"").arg(row(QStringLiteral("Usage")).id)));
        QVERIFY(raw.content.contains(QStringLiteral("<h2 id=\"part\">Part</h2>")));

        // A page without sections stores no table of contents.
        QCOMPARE(row(QStringLiteral("Widget")).sections, QString());
    }

    void linksBetweenPagesLeadToTheirNodes() {
        const ReleaseRow& start = row(QStringLiteral("Start Here"));
        const qint64 usage = row(QStringLiteral("Usage")).id;
        const qint64 api = row(QStringLiteral("API Reference")).id;
        QVERIFY(start.content.contains(QStringLiteral("href=\"lorebook:node/%1#own\"").arg(usage)));
        QVERIFY(start.content.contains(QStringLiteral("href=\"lorebook:node/%1\"").arg(api)));
        QVERIFY(start.content.contains(QStringLiteral("href=\"https://example.com/x\"")));
        QVERIFY(start.content.contains(QStringLiteral("href=\"#first-steps\"")));
        // A page that is not in the release: the link reads as text, and is listed.
        QVERIFY(start.content.contains(QStringLiteral("<a>missing</a>")));
        QVERIFY(mReport.details.contains(
            QStringLiteral("01-Start.md: the link to \"nowhere.md\" leads to a page that is not "
                           "in the release; it is left as text.")));
        QVERIFY(row(QStringLiteral("Usage"))
                    .content.contains(
                        QStringLiteral("href=\"lorebook:node/%1#first-steps\"").arg(start.id)));
    }

    void localImagesAreInlined() {
        const QString data =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pictureBytes.toBase64());
        QVERIFY(row(QStringLiteral("Start Here")).content.contains(data));
        QVERIFY(row(QStringLiteral("Usage")).content.contains(data));
        QVERIFY(!row(QStringLiteral("Usage")).content.contains(QStringLiteral("outside.png")));
        QVERIFY(mReport.messages.contains(
            QStringLiteral("guides/usage.html: the picture \"../../outside.png\" is left out: it "
                           "is outside the documentation folder.")));
    }

    void foldersListTheirPagesOrShowTheirIndex() {
        const ReleaseRow& guides = row(QStringLiteral("Guides"));
        QVERIFY(!guides.parent);
        QVERIFY(guides.content.contains(QStringLiteral("<h1>Guides</h1>")));
        QVERIFY(guides.content.contains(QStringLiteral("<a href=\"lorebook:node/%1\">Usage</a>")
                                            .arg(row(QStringLiteral("Usage")).id)));
        const ReleaseRow& api = row(QStringLiteral("API Reference"));
        QCOMPARE(api.sections, QStringLiteral(R"({"Classes":{}})"));
        QCOMPARE(row(QStringLiteral("Widget")).parent, std::optional<qint64>(api.id));
    }

    void brokenHtmlIsReadAsBrowsersReadIt() {
        QVERIFY(row(QStringLiteral("Broken"))
                    .content.contains(
                        QStringLiteral("<h1>Broken</h1><p>one</p><div>two<p>three</p></div>")));
    }

    void titlesAndOrderFromFileNames_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("title");
        QTest::newRow("prefix with dash") << "01-Getting started.md" << false << "Getting started";
        QTest::newRow("prefix with underscore") << "7_notes.html" << false << "notes";
        QTest::newRow("no prefix") << "notes.md" << false << "notes";
        QTest::newRow("only a number keeps it") << "2024.md" << false << "2024";
        QTest::newRow("folder keeps dots") << "3-v1.2" << true << "v1.2";
    }
    void titlesAndOrderFromFileNames() {
        QFETCH(QString, fileName);
        QFETCH(bool, folder);
        QFETCH(QString, title);
        QCOMPARE(SourceTree::titleFromFileName(fileName, folder), title);
    }

    void orderPrefixesSortByNumber() {
        QStringList names = {QStringLiteral("b.md"), QStringLiteral("10-x.md"),
                             QStringLiteral("A.md"), QStringLiteral("2-y.md")};
        std::sort(names.begin(), names.end(), SourceTree::listsBefore);
        QCOMPARE(names, (QStringList{QStringLiteral("2-y.md"), QStringLiteral("10-x.md"),
                                     QStringLiteral("A.md"), QStringLiteral("b.md")}));
    }

    void aFailedImportLeavesTheOldReleaseAndNoPartialFile() {
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("kept.sqlite"));
        writeFile(out.path(), QStringLiteral("kept.sqlite"), "old release");
        QVERIFY_THROWS_EXCEPTION(IOError,
                                 importRelease(out.filePath(QStringLiteral("missing")), target));
        // The output folder does not exist: nothing is written anywhere.
        QVERIFY_THROWS_EXCEPTION(
            IOError, importRelease(mSource, out.filePath(QStringLiteral("no/such/r.sqlite"))));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old release"));
        importRelease(mSource, target);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("kept.sqlite")});
        QCOMPARE(readRows(target).size(), mRows.size());
    }

private:
    const ReleaseRow& row(const QString& name) const {
        for (const ReleaseRow& candidate : mRows)
            if (candidate.name == name)
                return candidate;
        qFatal("no row named %s", qPrintable(name));
    }

    QTemporaryDir mDir;
    QString mSource;
    QString mRelease;
    ImportReport mReport;
    std::vector<ReleaseRow> mRows;
};

LOREBOOK_TEST_MAIN(TestPublishImport)
#include "tst_publish_import.moc"
