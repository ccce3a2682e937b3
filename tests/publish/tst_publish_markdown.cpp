/*
 * Tests the Markdown import path with pages modelled on Node's API docs. initTestCase writes three
 * Markdown pages into a temporary folder, imports them into one SQLite release and reads each
 * stored row back into a Page. The slots that check page content only inspect those rows, so they
 * depend on initTestCase having run first. The other slots call the slug, section-anchor and
 * raw-HTML scan helpers directly with table-driven data. Together they cover GitHub-style heading
 * ids and their numbering on repeats, links rewritten to lorebook:node addresses, GitHub
 * extensions, code highlighting and escaping, and which inline HTML counts as text markup only.
 */
#include "CoreTestMain.h"
#include "HeadingSlugs.h"
#include "PublishFixtures.h"
#include "RawHtml.h"
#include "ReleaseFile.h"
#include "ReleaseImport.h"
#include "SectionAnchor.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

using PublishFixtures::writeFile;

namespace {

// A module page in the form of Node's API docs: metadata in comments, headings made of code,
// a table, a task list, struck text, bare addresses and fenced code in several languages.
const QByteArray modulePage = R"(# File system

<!--introduced_in=v0.10.0-->

> Stability: 2 - Stable

The `node:fs` module reads and writes files: https://nodejs.org/api/fs.html tells more.

## Class: `fs.Dir`

<!-- YAML
added: v12.12.0
-->

### `dir.close()`

### `fs.readFile(path[, options], callback)`

| Flag | Meaning |
| ---- | :-----: |
| `'r'` | Open for reading |
| `'a'` | Open for ~~writing~~ appending |

- [x] reads files
- [ ] reads minds

```mjs
import { readFile } from 'node:fs';
const a = 1;
/*
const a = 1;
*/
const a = 1;
const page = '<script>alert(1)</script>'; // a & b
const mask = 0x1F;
```

```c
#include <stdio.h>
int main(void) { return 0; }
```

```frobnicate
<script>alert(2)</script>
```

    indented <b>code</b>

## Event: `'close'`

## Event: `'close'`
)";

// HTML that only marks up text, as Node's error list carries: named places and keys.
const QByteArray errorsPage = R"(# Errors

## Class: `Error`

<a id="ERR_EXAMPLE"></a>

### `ERR_EXAMPLE`

Press <kbd>Ctrl</kbd>+<kbd>C</kbd>. See [`fs.readFile()`](fs.md#fsreadfilepath-options-callback)
and [the second close](fs.md#event-close-1).

```js
throw new Error('<b>');
```
)";

// A page with a link written in HTML: it is read as HTML after the Markdown, and its
// headings, links and code must come out the same way.
const QByteArray modulesPage = R"(# Modules

## Loading `require(id)`

<p>Fails with <a href="errors.md#err_example">ERR_EXAMPLE</a>.</p>

```cjs
const fs = require('node:fs');
```
)";

// One release row as the tests need it; sections is an ordered_json so dump() keeps the headings
// in page order, which the tests compare as exact strings.
struct Page {
    qint64 id = 0;
    QString name;
    QString content;
    nlohmann::ordered_json sections;
};

// Takes the first row whose name equals the title; a missing page stops the whole run with qFatal
// instead of failing a single check.
Page readPage(const QString& release, const QString& name) {
    SQLite::Database db = openRelease(release);
    SQLite::Statement query(db, "SELECT id, content, tableofcontents FROM objects WHERE name = ?");
    query.bind(1, name.toStdString());
    if (!query.executeStep())
        qFatal("no page named %s", qPrintable(name));
    Page page{query.getColumn(0).getInt64(), name, QString::fromUtf8(query.getColumn(1).getText()),
              nlohmann::ordered_json::object()};
    const std::string sections = query.getColumn(2).getString();
    // An empty tableofcontents column means the page has no sections; it leaves an empty object,
    // because parsing an empty string would throw.
    if (!sections.empty())
        page.sections = nlohmann::ordered_json::parse(sections);
    return page;
}

// Turns UTF-8 literals into a QStringList so expected lists can be written as one brace list,
// including non-Latin text.
QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Collects, in document order, the id of each h1 to h6 whose id attribute comes right after the
// tag name; a heading with no id or another attribute first is not matched.
QStringList headingIds(const QString& content) {
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression heading(QStringLiteral("<h[1-6] id=\"([^\"]*)\""));
    QStringList ids;
    for (const QRegularExpressionMatch& match : heading.globalMatch(content))
        ids << match.captured(1);
    return ids;
}

} // namespace

class TestPublishMarkdown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // All three pages are written before the single import: links from errors.md and modules.md
    // can only become node links to pages that are in the same release.
    void initTestCase() {
        QVERIFY(mDir.isValid());
        const QString source = mDir.filePath(QStringLiteral("api"));
        writeFile(source, QStringLiteral("fs.md"), modulePage);
        writeFile(source, QStringLiteral("errors.md"), errorsPage);
        writeFile(source, QStringLiteral("modules.md"), modulesPage);
        mRelease = mDir.filePath(QStringLiteral("api.sqlite"));
        const ImportReport report = importRelease(source, mRelease);
        // One page per Markdown file; there are no folders here.
        QCOMPARE(report.pages, 3);
        // Rows are found by the title from the page's first heading, not by the file name.
        mModule = readPage(mRelease, QStringLiteral("File system"));
        mErrors = readPage(mRelease, QStringLiteral("Errors"));
        mModules = readPage(mRelease, QStringLiteral("Modules"));
    }

    // Worked example: "Class: fs.Dir" is lowered to "class: fs.dir", the colon and dot are dropped
    // and the space becomes a dash, giving "class-fsdir".
    void slugsAreGitHubs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        QTest::newRow("API method: dots, brackets, commas go")
            << "fs.readFile(path[, options], callback)"
            << "fsreadfilepath-options-callback";
        QTest::newRow("class: the colon goes") << "Class: fs.Dir"
                                               << "class-fsdir";
        QTest::newRow("event: quotes go") << "Event: 'close'"
                                          << "event-close";
        QTest::newRow("dash and underscore stay") << "snake_case and kebab-case"
                                                  << "snake_case-and-kebab-case";
        // Spaces are neither collapsed nor trimmed: two spaces give two dashes and a trailing
        // space gives a trailing dash.
        QTest::newRow("each space is a dash") << "a  b "
                                              << "a--b-";
        QTest::newRow("letters beyond Latin stay, lowered")
            << u"Ärger Привет 你好"_qs << u"ärger-привет-你好"_qs;
        // The emoji, heart, superscript two and one half are dropped while every space stays: " i
        // x " becomes "-i--x-".
        QTest::newRow("emoji, symbols and other numbers go") << u"😄 I ♥ x² ½"_qs << u"-i--x-"_qs;
        QTest::newRow("a no-break space goes") << u"a\u00a0b"_qs << "ab";
        QTest::newRow("circled letters and Roman numerals stay") << u"Ⓐ Ⅻ"_qs << u"ⓐ-ⅻ"_qs;
        // When every character is dropped, the slug is the empty string.
        QTest::newRow("nothing left") << "!?"
                                      << "";
    }
    void slugsAreGitHubs() {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(HeadingSlugs::slug(text), slug);
    }

    // Trace: the second "Echo" gets echo-1; "Echo 1" and "Echo-1" both slug to echo-1, which is
    // taken, so they get echo-1-1 and echo-1-2; the third "Echo" goes on to echo-2. "Foxtrot-1"
    // claims foxtrot-1 first, so the second "Foxtrot" skips it and gets foxtrot-2.
    void repeatedSlugsTakeTheNextFreeNumber() {
        HeadingSlugs slugs;
        QStringList given;
        for (const char* text :
             {"Echo", "Echo", "Echo 1", "Echo-1", "Echo", "Foxtrot-1", "Foxtrot", "Foxtrot"})
            given << slugs.next(QString::fromLatin1(text));
        QCOMPARE(given, (strings({"echo", "echo-1", "echo-1-1", "echo-1-2", "echo-2", "foxtrot-1",
                                  "foxtrot", "foxtrot-2"})));
    }

    void everyHeadingHasItsGitHubId() {
        // The two "Event: 'close'" headings get event-close and event-close-1, the second numbered
        // like a repeated slug.
        QCOMPARE(headingIds(mModule.content),
                 (strings({"file-system", "class-fsdir", "dirclose",
                           "fsreadfilepath-options-callback", "event-close", "event-close-1"})));
        // Code in a heading stays code.
        QVERIFY(mModule.content.contains(
            QStringLiteral("<h3 id=\"dirclose\"><code>dir.close()</code></h3>")));
        // HTML that only marks up text stays as it is written.
        QCOMPARE(headingIds(mErrors.content), (strings({"errors", "class-error", "err_example"})));
        // The hand-written anchor keeps its upper case, while the heading's own slug, err_example,
        // is lower case.
        QVERIFY(mErrors.content.contains(QStringLiteral("<a id=\"ERR_EXAMPLE\"></a>")));
        QVERIFY(mErrors.content.contains(QStringLiteral("<kbd>Ctrl</kbd>+<kbd>C</kbd>")));
        // The same on a page read as HTML afterwards.
        QCOMPARE(headingIds(mModules.content), (strings({"modules", "loading-requireid"})));
    }

    // The release's table of contents keeps one entry per h2, and the viewer scrolls to the
    // element whose id it derives from the entry: each page must carry it.
    void sectionsAreTheH2sAndEachScrollsToItsHeading() {
        // Only h2 headings become entries: the h3 headings are absent, backticks are dropped from
        // the keys, and the repeated event heading appears once because an object key cannot
        // repeat.
        QCOMPARE(mModule.sections.dump(),
                 std::string(R"({"Class: fs.Dir":{},"Event: 'close'":{}})"));
        QCOMPARE(mErrors.sections.dump(), std::string(R"({"Class: Error":{}})"));
        QCOMPARE(mModules.sections.dump(), std::string("{\"Loading require(id)\":{}}"));
        for (const Page* page : {&mModule, &mErrors, &mModules})
            for (const auto& [key, value] : page->sections.items()) {
                // The anchor is HTML-escaped as it would sit in an attribute, then regex-escaped
                // so characters such as parentheses match literally.
                const QString anchor = sectionAnchorId(QString::fromStdString(key)).toHtmlEscaped();
                // The heading's own id, or an empty mark first thing inside it.
                const QRegularExpression inHeading(
                    QStringLiteral("<h2 id=\"%1\">|<h2 id=\"[^\"]*\"><a id=\"%1\"></a>")
                        .arg(QRegularExpression::escape(anchor)));
                // The anchor message names the section whose heading lacks it.
                QVERIFY2(page->content.contains(inHeading), qPrintable(anchor));
            }
    }

    void linksWrittenForGitHubLandOnTheirHeading() {
        // A GitHub-style fragment on a link to fs.md is kept and put after that page's node id.
        QVERIFY(mErrors.content.contains(
            QStringLiteral("href=\"lorebook:node/%1#fsreadfilepath-options-callback\"")
                .arg(mModule.id)));
        // The numbered fragment lands on the second "close" heading, so repeat numbering must
        // agree between the two pages.
        QVERIFY(mErrors.content.contains(
            QStringLiteral("href=\"lorebook:node/%1#event-close-1\"").arg(mModule.id)));
        // The link written in raw HTML on the modules page is rewritten the same way as a Markdown
        // link.
        QVERIFY(mModules.content.contains(
            QStringLiteral("<a href=\"lorebook:node/%1#err_example\">").arg(mErrors.id)));
    }

    void githubExtensions() {
        const QString& content = mModule.content;
        // The alignment row's ":-----:" turns into align="center" on every cell of that column,
        // header included.
        QVERIFY(
            content.contains(QStringLiteral("<th>Flag</th>\n<th align=\"center\">Meaning</th>")));
        QVERIFY(content.contains(QStringLiteral(
            "<td><code>'r'</code></td>\n<td align=\"center\">Open for reading</td>")));
        QVERIFY(content.contains(QStringLiteral("<del>writing</del>")));
        QVERIFY(content.contains(QStringLiteral(
            "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> reads "
            "files</li>\n<li><input type=\"checkbox\" disabled=\"\" /> reads minds")));
        // A bare web address becomes a link whose text is the address itself.
        QVERIFY(content.contains(QStringLiteral(
            "<a href=\"https://nodejs.org/api/fs.html\">https://nodejs.org/api/fs.html</a>")));
        // Comments show nothing and are left out; they do not make the page one read as HTML.
        QVERIFY(!content.contains(QStringLiteral("introduced_in")));
        QVERIFY(!content.contains(QStringLiteral("YAML")));
    }

    void fencedCodeIsHighlightedAndEscaped() {
        const QString& content = mModule.content;
        // Known fence languages (mjs, c, js, cjs) are wrapped in a highlight div with spans; the
        // tests fix the exact class names and spacing.
        QVERIFY(content.contains(QStringLiteral(
            "<div class=\"highlight\"><pre><span class=\"k\">import</span> { readFile } <span "
            "class=\"k\">from</span> <span class=\"s\">'node:fs'</span>;\n")));
        // Text inside string and comment spans is still HTML-escaped, so markup in code never
        // becomes live HTML.
        QVERIFY(content.contains(QStringLiteral(
            "<span class=\"s\">'&lt;script&gt;alert(1)&lt;/script&gt;'</span>; <span "
            "class=\"c\">// a &amp; b</span>\n")));
        QVERIFY(content.contains(QStringLiteral("<span class=\"m\">0x1F</span>")));
        // The same line reads as code outside a comment and as comment inside one.
        QCOMPARE(content.count(QStringLiteral("<span class=\"k\">const</span> a <span "
                                              "class=\"o\">=</span> <span class=\"m\">1</span>;")),
                 2);
        // The middle copy sits inside the block comment, so its whole line is one comment span
        // instead of keyword and number spans.
        QVERIFY(content.contains(QStringLiteral("<span class=\"c\">const a = 1;</span>\n")));
        QVERIFY(content.contains(QStringLiteral(
            "<div class=\"highlight\"><pre><span class=\"cp\">#include</span> <span "
            "class=\"s\">&lt;stdio.h&gt;</span>\n<span class=\"kt\">int</span> main(<span "
            "class=\"kt\">void</span>) { <span class=\"k\">return</span>")));
        // A language nobody knows and code without a fence stay plain, monospaced, escaped.
        QVERIFY(content.contains(QStringLiteral(
            "<pre><code class=\"language-frobnicate\">&lt;script&gt;alert(2)&lt;/script&gt;\n"
            "</code></pre>")));
        QVERIFY(content.contains(
            QStringLiteral("<pre><code>indented &lt;b&gt;code&lt;/b&gt;\n</code></pre>")));
        // Both script snippets survive only escaped; no script tag reaches the stored page.
        QVERIFY(!content.contains(QStringLiteral("<script")));
        // Exactly two highlighted blocks on this page, the mjs and c fences; the unknown language
        // and the indented block stay plain.
        QCOMPARE(content.count(QStringLiteral("<div class=\"highlight\">")), 2);

        QVERIFY(mErrors.content.contains(QStringLiteral(
            "<div class=\"highlight\"><pre><span class=\"k\">throw</span> <span "
            "class=\"k\">new</span> Error(<span class=\"s\">'&lt;b&gt;'</span>);\n")));
        // A page read as HTML afterwards keeps its highlighted code as it is.
        QVERIFY(mModules.content.contains(
            QStringLiteral("<div class=\"highlight\"><pre><span class=\"k\">const</span> fs <span "
                           "class=\"o\">=</span> require(<span class=\"s\">'node:fs'</span>);\n")));
    }

    // textOnly is true for snippets made only of tags and attributes that mark up text; links,
    // pictures, headings, scripts, style or event attributes, declarations and anything left
    // unended make it false. ids lists the id and name values in order, quoted or bare.
    void htmlThatOnlyMarksUpText_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("textOnly");
        QTest::addColumn<QStringList>("ids");
        const QStringList none;
        QTest::newRow("keys") << QByteArray("<kbd>Ctrl</kbd>") << true << none;
        QTest::newRow("named places") << QByteArray("<a id=\"x\" name='y'></a><i id=z></i>") << true
                                      << strings({"x", "y", "z"});
        QTest::newRow("upper case") << QByteArray("<SPAN CLASS=\"a\">") << true << none;
        QTest::newRow("table") << QByteArray("<table>\n <tr>\n  <th scope=\"col\">A</th>\n") << true
                               << none;
        QTest::newRow("bare and unquoted attributes")
            << QByteArray("<details open><td colspan=2>") << true << none;
        // A less-than sign followed by a space is read as text, not as the start of a tag.
        QTest::newRow("a less-than sign in text") << QByteArray("a < b <br/>") << true << none;
        QTest::newRow("a comment hides what it holds")
            << QByteArray("<!-- <a href=\"x\"> -->") << true << none;
        QTest::newRow("link") << QByteArray("<a href=\"x.md\">x</a>") << false << none;
        QTest::newRow("link in upper case") << QByteArray("<A HREF=x.md>") << false << none;
        QTest::newRow("picture") << QByteArray("<img src=\"p.png\">") << false << none;
        QTest::newRow("heading") << QByteArray("<h2>Title</h2>") << false << none;
        QTest::newRow("script") << QByteArray("<script>x()</script>") << false << none;
        QTest::newRow("end of a script") << QByteArray("</script>") << false << none;
        QTest::newRow("style, which may load a picture")
            << QByteArray("<span style=\"background:url(p.png)\">") << false << none;
        QTest::newRow("event handler") << QByteArray("<span onclick=\"x()\">") << false << none;
        QTest::newRow("declaration") << QByteArray("<!DOCTYPE html>") << false << none;
        // Unended comments, tags and quotes all count as not text-only.
        QTest::newRow("unended comment") << QByteArray("<!-- x") << false << none;
        QTest::newRow("unended tag") << QByteArray("<span class=\"a\"") << false << none;
        QTest::newRow("unended quote") << QByteArray("<span title=\"a>") << false << none;
    }
    void htmlThatOnlyMarksUpText() {
        QFETCH(QByteArray, html);
        QFETCH(bool, textOnly);
        QFETCH(QStringList, ids);
        RawHtml::Scan scan;
        RawHtml::scan(html, scan);
        QCOMPARE(scan.textMarkupOnly, textOnly);
        // ids are compared only for text-only rows; the other rows pass an empty list that is
        // never checked.
        if (textOnly)
            QCOMPARE(scan.ids, ids);
    }

private:
    // Holds the source folder and the release for the test object's lifetime; the three Page
    // members are filled once in initTestCase and only read afterwards.
    QTemporaryDir mDir;
    QString mRelease;
    Page mModule;
    Page mErrors;
    Page mModules;
};

LOREBOOK_CORE_TEST_MAIN(TestPublishMarkdown)
#include "tst_publish_markdown.moc"
