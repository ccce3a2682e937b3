/*
 * Tests that importing a documentation folder into a release strips from each page whatever a
 * release page may not carry, keeps what documentation needs, and reports what it left out. Every
 * test goes through importPage, which writes one page into a fresh temporary folder, runs
 * importRelease on it and reads back both the ImportReport and the stored rows. The data-driven
 * slots feed pages in Markdown, HTML and gzipped HTML. They check the cleaned row text against
 * needles, and check the report's details, messages and plainCode count.
 */
#include "CoreTestMain.h"
#include "PublishFixtures.h"
#include "ReleaseImport.h"

#include <QTemporaryDir>

using namespace PublishFixtures;
using namespace Qt::StringLiterals;

namespace {

// The result of one import: the report importRelease returned and the rows read back from the
// release database it wrote.
struct Imported {
    // Its details, messages and plainCode are what the tests check against the page they imported.
    ImportReport report;
    // Every row's page, one after the other, without the stylesheet each carries.
    QString content;
    // Held here because the QTemporaryDir holding the release file is deleted when importPage
    // returns.
    std::vector<ReleaseRow> rows;
};

// Imports a folder holding the one page.
Imported importPage(const QString& fileName, const QByteArray& page) {
    // Lives only for this call, so each import starts from an empty folder and leaves nothing
    // behind.
    QTemporaryDir dir;
    const QString docs = dir.filePath(QStringLiteral("docs"));
    writeFile(docs, fileName, page);
    const QString release = dir.filePath(QStringLiteral("r.sqlite"));
    Imported imported;
    // The release file is named inside the same temporary folder, so readRows sees only what this
    // import wrote.
    imported.report = importRelease(docs, release);
    imported.rows = readRows(release);
    const QString styleEnd = QStringLiteral("</style>");
    for (const ReleaseRow& row : imported.rows)
        imported.content += row.content.mid(row.content.indexOf(styleEnd) + styleEnd.size());
    return imported;
}

// Builds a page whose text sits `depth` divs deep, followed by a paragraph outside them. For
// example, nested(2, "w") gives "<h1>Deep</h1><div><div>w</div></div><p>After the divs</p>".
QByteArray nested(int depth, const QByteArray& text) {
    return "<h1>Deep</h1>" + QByteArray("<div>").repeated(depth) + text +
           QByteArray("</div>").repeated(depth) + "<p>After the divs</p>";
}

} // namespace

// A documentation folder is written by someone else: its pages reach the release only as what
// documentation needs to be read, and nothing of their text is lost on the way without a word.
class TestPublishUntrusted : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds something a release page must not carry: the release holds none of
    // `refused` (compared in lower case) and all of `kept`.
    void onlyWhatIsAllowedReachesTheRelease_data() {
        // Columns in the order the row lambda streams them: file name, raw page bytes, needles
        // that must be absent, needles that must be present.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QStringList>("kept");
        // Wraps QTest::newRow so each case is one call; the file's extension decides whether the
        // page is read as Markdown or HTML.
        const auto row = [](const char* name, const char* file, const QByteArray& page,
                            const QStringList& refused, const QStringList& kept) {
            QTest::newRow(name) << QString::fromLatin1(file) << page << refused << kept;
        };
        // Most cases only require that the visible words survive the cleaning.
        const QString text = QStringLiteral("Kept words");
        // Markdown: raw HTML and Markdown's own addresses pass the same cleaning.
        row("markdown script", "p.md", "# T\n\n<script>alert(1)</script>\n\nKept words\n",
            {u"<script"_s, u"alert(1)"_s}, {text});
        row("markdown javascript link", "p.md", "# T\n\n[Kept words](javascript:alert(1))\n",
            {u"javascript"_s}, {text});
        // Only the attribute form is refused, so the scheme may still appear as plain text.
        row("markdown javascript autolink", "p.md", "# T\n\nKept words <javascript:alert(1)>\n",
            {u"href=\"javascript"_s}, {text});
        row("markdown data page link", "p.md", "# T\n\n[Kept words](data:text/html,hi)\n",
            {u"data:text"_s}, {text});
        row("markdown refresh", "p.md",
            "# T\n\n<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1:9/\">\n\n"
            "Kept words\n",
            {u"refresh"_s, u"<meta"_s}, {text});
        row("markdown toggle handler", "p.md",
            "# T\n\n<details open ontoggle=\"alert(1)\"><summary>S</summary>Kept words</details>\n",
            {u"ontoggle"_s, u"alert"_s}, {u"<details open"_s, text});
        row("markdown load handler", "p.md",
            "# T\n\n<img src=\"data:image/png;base64,AAAA\" onload=\"alert(1)\" alt=\"x\">\n\n"
            "Kept words\n",
            {u"onload"_s}, {u"<img src=\"data:image/png;base64,AAAA\""_s, text});
        row("markdown remote style", "p.md",
            "# T\n\n<p style=\"color: red; background: url(http://127.0.0.1:9/t)\">Kept "
            "words</p>\n",
            {u"127.0.0.1"_s, u"style"_s}, {text});
        // HTML pages.
        row("space before javascript", "p.html",
            "<h1>T</h1><a href=\" \t\njavascript:alert(1)\">Kept words</a>", {u"javascript"_s},
            {text});
        // A character reference for a carriage return ahead of the scheme must not slip the
        // address past the check.
        row("entity return before javascript", "p.html",
            "<h1>T</h1><a href=\"&#13;javascript:x()\">Kept words</a>", {u"javascript"_s}, {text});
        // A tab reference inside the scheme name is covered too; "script:" is refused so the split
        // spelling cannot survive either.
        row("tab inside the scheme", "p.html",
            "<h1>T</h1><a href=\"java&#9;script:x()\">Kept words</a>", {u"script:"_s}, {text});
        row("scheme in capitals", "p.html", "<h1>T</h1><a href=\"JaVaScRiPt:x()\">Kept words</a>",
            {u"script:"_s}, {text});
        row("vbscript", "p.html", "<h1>T</h1><a href=\"vbscript:x\">Kept words</a>",
            {u"vbscript"_s}, {text});
        row("svg link", "p.html",
            "<h1>T</h1><svg><a xlink:href=\"javascript:alert(1)\"><text>Kept words</text></a>"
            "</svg>",
            {u"javascript"_s}, {u"<svg>"_s, text});
        // The circle itself stays, so only its onclick handler is removed, while the script and
        // the animating set element go entirely.
        row("svg script and animation", "p.html",
            "<h1>T</h1><svg><script>alert(1)</script><set attributeName=\"href\" "
            "to=\"javascript:x\"/><circle r=\"2\" onclick=\"alert(2)\"/></svg><p>Kept words</p>",
            {u"alert"_s, u"javascript"_s, u"<set"_s}, {u"<circle r=\"2\">"_s, text});
        row("meta in the article", "p.html",
            "<html><body><main><meta http-equiv=\"refresh\" content=\"0;url=http://x/\">"
            "<h1>T</h1><p>Kept words</p></main></body></html>",
            {u"refresh"_s}, {text});
        row("base", "p.html", "<h1>T</h1><base href=\"http://127.0.0.1:9/\"><p>Kept words</p>",
            {u"<base"_s, u"127.0.0.1"_s}, {text});
        row("form and its addresses", "p.md",
            "# T\n\n<form action=\"http://127.0.0.1:9/\"><button formaction=\"javascript:x\">"
            "Kept words</button></form>\n",
            {u"action"_s, u"<form"_s, u"<button"_s}, {text});
        row("frames and objects", "p.md",
            "# T\n\n<iframe src=\"http://127.0.0.1:9/\"></iframe><object "
            "data=\"http://127.0.0.1:9/o\"></object><embed src=\"http://127.0.0.1:9/e\">\n\n"
            "Kept words\n",
            {u"127.0.0.1"_s, u"<iframe"_s, u"<object"_s, u"<embed"_s}, {text});
        // Addresses in srcset, background and poster count as well, yet the table that carried one
        // stays.
        row("other address attributes", "p.md",
            "# T\n\n<img src=\"data:image/png;base64,AAAA\" "
            "srcset=\"http://127.0.0.1:9/2x.png 2x\" alt=\"x\"><table "
            "background=\"http://127.0.0.1:9/b.png\"><tr><td>Kept words</td></tr></table>"
            "<video poster=\"http://127.0.0.1:9/p.png\"></video>\n",
            {u"127.0.0.1"_s}, {u"<table"_s, text});
        // A wiki marks its links to the web "nofollow"; a relation that hands the opened page
        // something of this one goes, with its link kept.
        row("a relation that gives the opened page its opener", "p.html",
            "<h1>T</h1><a rel=\"nofollow opener\" href=\"https://example.com/\">Kept words</a>",
            {u"rel="_s}, {u"href=\"https://example.com/\""_s, text});
        // The whole img goes because its source is an HTML data page, but its alt text "Kept
        // words" must still reach the release.
        row("a data page as a picture", "p.html",
            "<h1>T</h1><img src=\"data:text/html,<b>x</b>\" alt=\"Kept words\">",
            {u"data:text"_s, u"<img"_s}, {text});
        // What documentation needs stays as it is.
        row("what documentation needs", "p.md",
            "# T\n\n<table><tr><th scope=\"col\">Head</th></tr><tr><td>Cell</td></tr></table>\n\n"
            "<details><summary>More</summary>Kept words</details>\n\n"
            "<img src=\"data:image/png;base64,AAAA\" alt=\"pic\">\n\n"
            "<svg viewBox=\"0 0 10 10\"><defs><linearGradient id=\"g\"/></defs><path d=\"M0 0\" "
            "fill=\"url(#g)\"/><use xlink:href=\"#g\"/></svg>\n\n"
            "## Part <a id=\"mark\"></a>\n\n[to the part](#part) "
            "<a href=\"https://example.com/x\" title=\"web\" rel=\"nofollow noopener\">web</a>\n\n"
            "```js\nconst a = 1;\n```\n",
            {u"<script"_s},
            {u"<th scope=\"col\">Head</th>"_s, u"<details><summary>More</summary>"_s,
             u"<img src=\"data:image/png;base64,AAAA\" alt=\"pic\">"_s,
             u"<svg viewbox=\"0 0 10 10\">"_s, u"fill=\"url(#g)\""_s, u"xlink:href=\"#g\""_s,
             u"<h2 id=\"part-\"><a id=\"part\"></a>Part <a id=\"mark\"></a></h2>"_s,
             u"href=\"#part\""_s,
             u"href=\"https://example.com/x\" title=\"web\" rel=\"nofollow noopener\""_s,
             u"<span class=\"k\">const</span>"_s});
    }
    // Refused needles are matched against lower-cased content, so "JaVaScRiPt" cannot pass; kept
    // needles must match exactly.
    void onlyWhatIsAllowedReachesTheRelease() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, page);
        QFETCH(QStringList, refused);
        QFETCH(QStringList, kept);
        // Kept needles show the form the cleaning writes out. For example, the page's "viewBox"
        // must appear as "viewbox", and "## Part" must become an h2 with id "part-".
        const Imported imported = importPage(fileName, page);
        const QString lower = imported.content.toLower();
        for (const QString& needle : refused)
            QVERIFY2(!lower.contains(needle.toLower()),
                     qPrintable(needle + QStringLiteral(" in ") + imported.content));
        for (const QString& needle : kept)
            QVERIFY2(imported.content.contains(needle),
                     qPrintable(needle + QStringLiteral(" not in ") + imported.content));
    }

    // Each kind of removed content is counted: the two script blocks appear as "script (2)" and
    // the one handler as "onclick= (1)", in one details line naming the file.
    void whatIsLeftOutIsListed() {
        const Imported imported = importPage(
            QStringLiteral("p.md"), "# T\n\n<script>a()</script>\n\n<script>b()</script>\n\n"
                                    "<p onclick=\"c()\">x</p>\n");
        QVERIFY2(imported.report.details.contains(
                     QStringLiteral("Cleaned p.md: left out what a release page may not hold: "
                                    "script (2), onclick= (1).")),
                 qPrintable(imported.report.details.join(QLatin1Char('\n'))));
    }

    // What is left out, or reaches a bound, takes nothing else of the page with it.
    void theTextAroundWhatIsLeftOutStays_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("message");
        // The embed is never closed, so the heading and paragraph after it must not be removed
        // along with it.
        QTest::newRow("an embed")
            << "p.html"
            << QByteArray("<h1>T</h1><p>Before<embed src=\"movie.swf\"><h2>Later</h2>"
                          "<p>After the embed</p>")
            << QStringList{u"<h2 id=\"later\">Later</h2>"_s, u"After the embed"_s} << QString();
        QTest::newRow("an object and its fallback")
            << "p.html"
            << QByteArray("<h1>T</h1><object data=\"movie.swf\"><param name=\"a\" value=\"b\">"
                          "<p>Fallback words</p></object><h2>Later</h2><p>After the object</p>")
            << QStringList{u"Fallback words"_s, u"Later"_s, u"After the object"_s} << QString();
        // 100,000 levels is far past the 512-level bound that the message names, yet the deepest
        // text and the paragraph after the divs must both survive.
        QTest::newRow("100,000 nested elements")
            << "p.html" << nested(100000, "Deepest words")
            << QStringList{u"Deepest words"_s, u"After the divs"_s}
            << u"p.html: its elements nest deeper than 512 levels;"_s;
        // The parser's own bound of a text is 10 MB: the words after it were lost.
        QTest::newRow("a compressed page with 11 MB of text")
            << "big.html.gz"
            << gzipped("<h1>T</h1><p>" + QByteArray(11 * 1000 * 1000, 'a') +
                       " Last words</p><h2>Later</h2>")
            << QStringList{u"Last words"_s, u"<h2 id=\"later\">Later</h2>"_s} << QString();
    }
    // An empty message column means the case checks only the kept needles and leaves the report's
    // messages unchecked.
    void theTextAroundWhatIsLeftOutStays() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, page);
        QFETCH(QStringList, kept);
        QFETCH(QString, message);
        const Imported imported = importPage(fileName, page);
        for (const QString& needle : kept)
            QVERIFY2(imported.content.contains(needle), qPrintable(needle));
        // If the report has no messages, value(0) gives an empty string, which does not start with
        // the expected text, so the check fails.
        if (!message.isEmpty())
            QVERIFY2(imported.report.messages.value(0).startsWith(message),
                     qPrintable(imported.report.messages.join(QLatin1Char('\n'))));
    }

    // Code past the highlighter's bounds is shown plain, whole, and counted; the timing of
    // the worst cases is measured by the import benchmark.
    void longCodeIsShownPlainAndCounted_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("plain");
        // 1600 copies of a 10-byte piece plus "x = " and "1" come to 16,005 bytes on a single
        // line.
        QTest::newRow("a 16 KB expression on one line")
            << "x = " + QByteArray("(a + 1) * ").repeated(1600) + "1" << 1;
        // 50,000 two-byte escapes make a 100,000-byte string literal.
        QTest::newRow("50,000 escaped quotes")
            << "s = \"" + QByteArray("\\\"").repeated(50000) + "\"" << 1;
        // 20,000 lines of 16 bytes each make 320,000 bytes, each line short but the block long.
        QTest::newRow("a long block of short lines")
            << QByteArray("x = 1  # a line\n").repeated(20000) << 1;
        // Short code stays within the highlighter's bounds, so no block is counted as plain.
        QTest::newRow("ordinary code is coloured") << QByteArray("x = 1\nprint(x)") << 0;
    }
    // Each case wraps the code in a python fence, so exactly one block is imported and the count
    // can only be 0 or 1.
    void longCodeIsShownPlainAndCounted() {
        QFETCH(QByteArray, code);
        QFETCH(int, plain);
        const Imported imported =
            importPage(QStringLiteral("p.md"), "# T\n\n```python\n" + code + "\n```\n");
        QCOMPARE(imported.report.plainCode, plain);
        // Highlighted code is marked with span classes; plain code carries none, so the presence
        // of spans must match whether the block was coloured.
        QCOMPARE(imported.content.contains(u"<span class="_s), plain == 0);
        if (plain == 0)
            return;
        // Whole, escaped as cmark escapes code.
        QVERIFY(imported.content.contains(QString::fromUtf8(code).toHtmlEscaped()));
        // The count must also reach the summary text that is shown for the import.
        QVERIFY2(importSummary(imported.report)
                     .contains(u"1 code block too long to colour is shown plain"_s),
                 qPrintable(importSummary(imported.report)));
    }
};

// The generated meta-object code included after the class is what lets QTest find the private
// slots as test functions.
LOREBOOK_CORE_TEST_MAIN(TestPublishUntrusted)
#include "tst_publish_untrusted.moc"
