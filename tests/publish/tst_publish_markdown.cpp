#include "CategoryRows.h"
#include "CoreTestMain.h"
#include "HeadingSlugs.h"
#include "PublishFixtures.h"
#include "ReleaseFile.h"
#include "ReleaseImport.h"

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

// A page that carries HTML of its own, as Node's error list does: it is read as HTML after
// the Markdown, and its headings, links and code must come out the same way.
const QByteArray errorsPage = R"(# Errors

## Class: `Error`

<a id="ERR_EXAMPLE"></a>

### `ERR_EXAMPLE`

See [`fs.readFile()`](fs.md#fsreadfilepath-options-callback) and [the second
close](fs.md#event-close-1).

```js
throw new Error('<b>');
```
)";

struct Page {
    qint64 id = 0;
    QString name;
    QString content;
    nlohmann::ordered_json sections;
};

Page readPage(const QString& release, const QString& name) {
    SQLite::Database db = openRelease(release);
    SQLite::Statement query(db, "SELECT id, content, tableofcontents FROM objects WHERE name = ?");
    query.bind(1, name.toStdString());
    if (!query.executeStep())
        qFatal("no page named %s", qPrintable(name));
    Page page{query.getColumn(0).getInt64(), name, QString::fromUtf8(query.getColumn(1).getText()),
              nlohmann::ordered_json::object()};
    const std::string sections = query.getColumn(2).getString();
    if (!sections.empty())
        page.sections = nlohmann::ordered_json::parse(sections);
    return page;
}

QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

QStringList headingIds(const QString& content) {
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
    void initTestCase() {
        QVERIFY(mDir.isValid());
        const QString source = mDir.filePath(QStringLiteral("api"));
        writeFile(source, QStringLiteral("fs.md"), modulePage);
        writeFile(source, QStringLiteral("errors.md"), errorsPage);
        mRelease = mDir.filePath(QStringLiteral("api.sqlite"));
        const ImportReport report = importRelease(source, mRelease);
        QCOMPARE(report.pages, 2);
        mModule = readPage(mRelease, QStringLiteral("File system"));
        mErrors = readPage(mRelease, QStringLiteral("Errors"));
    }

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
        QTest::newRow("each space is a dash") << "a  b "
                                              << "a--b-";
        QTest::newRow("letters beyond Latin stay, lowered")
            << u"Ärger Привет 你好"_qs << u"ärger-привет-你好"_qs;
        QTest::newRow("emoji, symbols and other numbers go") << u"😄 I ♥ x² ½"_qs << u"-i--x-"_qs;
        QTest::newRow("a no-break space goes") << u"a\u00a0b"_qs << "ab";
        QTest::newRow("circled letters and Roman numerals stay") << u"Ⓐ Ⅻ"_qs << u"ⓐ-ⅻ"_qs;
        QTest::newRow("nothing left") << "!?"
                                      << "";
    }
    void slugsAreGitHubs() {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(HeadingSlugs::slug(text), slug);
    }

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
        QCOMPARE(headingIds(mModule.content),
                 (strings({"file-system", "class-fsdir", "dirclose",
                           "fsreadfilepath-options-callback", "event-close", "event-close-1"})));
        // Code in a heading stays code.
        QVERIFY(mModule.content.contains(
            QStringLiteral("<h3 id=\"dirclose\"><code>dir.close()</code></h3>")));
        // The same on a page read as HTML afterwards, whose own ids stay.
        QCOMPARE(headingIds(mErrors.content), (strings({"errors", "class-error", "err_example"})));
        QVERIFY(mErrors.content.contains(QStringLiteral("<a id=\"ERR_EXAMPLE\"></a>")));
    }

    // The release's table of contents keeps one entry per h2, and the viewer scrolls to the
    // element whose id it derives from the entry: each page must carry it.
    void sectionsAreTheH2sAndEachScrollsToItsHeading() {
        QCOMPARE(mModule.sections.dump(),
                 std::string(R"({"Class: fs.Dir":{},"Event: 'close'":{}})"));
        QCOMPARE(mErrors.sections.dump(), std::string(R"({"Class: Error":{}})"));
        for (const Page* page : {&mModule, &mErrors})
            for (const auto& [key, value] : page->sections.items()) {
                const QString anchor =
                    CategoryRows::sectionAnchorId(QString::fromStdString(key)).toHtmlEscaped();
                // The heading's own id, or an empty mark first thing inside it.
                const QRegularExpression inHeading(
                    QStringLiteral("<h2 id=\"%1\">|<h2 id=\"[^\"]*\"><a id=\"%1\"></a>")
                        .arg(QRegularExpression::escape(anchor)));
                QVERIFY2(page->content.contains(inHeading), qPrintable(anchor));
            }
    }

    void linksWrittenForGitHubLandOnTheirHeading() {
        QVERIFY(mErrors.content.contains(
            QStringLiteral("href=\"lorebook:node/%1#fsreadfilepath-options-callback\"")
                .arg(mModule.id)));
        QVERIFY(mErrors.content.contains(
            QStringLiteral("href=\"lorebook:node/%1#event-close-1\"").arg(mModule.id)));
    }

    void githubExtensions() {
        const QString& content = mModule.content;
        QVERIFY(
            content.contains(QStringLiteral("<th>Flag</th>\n<th align=\"center\">Meaning</th>")));
        QVERIFY(content.contains(QStringLiteral(
            "<td><code>'r'</code></td>\n<td align=\"center\">Open for reading</td>")));
        QVERIFY(content.contains(QStringLiteral("<del>writing</del>")));
        QVERIFY(content.contains(QStringLiteral(
            "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> reads "
            "files</li>\n<li><input type=\"checkbox\" disabled=\"\" /> reads minds")));
        QVERIFY(content.contains(QStringLiteral(
            "<a href=\"https://nodejs.org/api/fs.html\">https://nodejs.org/api/fs.html</a>")));
        // Comments show nothing and are left out; they do not make the page one read as HTML.
        QVERIFY(!content.contains(QStringLiteral("introduced_in")));
        QVERIFY(!content.contains(QStringLiteral("YAML")));
    }

    void fencedCodeIsHighlightedAndEscaped() {
        const QString& content = mModule.content;
        QVERIFY(content.contains(
            QStringLiteral("<div class=\"highlight\"><pre><span class=\"kn\">import</span> <span "
                           "class=\"p\">{</span> readFile <span class=\"p\">}</span> <span "
                           "class=\"kn\">from</span> <span class=\"s\">'node:fs'</span><span "
                           "class=\"o\">;</span>\n")));
        QVERIFY(content.contains(
            QStringLiteral("<span class=\"s\">'&lt;script&gt;alert(1)&lt;/script&gt;'</span><span "
                           "class=\"o\">;</span> <span class=\"c\">// a &amp; b</span>\n")));
        QVERIFY(content.contains(QStringLiteral("<span class=\"m\">0x1F</span>")));
        // The same line reads as code outside a comment and as comment inside one.
        QCOMPARE(content.count(QStringLiteral("<span class=\"kd\">const</span> a <span "
                                              "class=\"o\">=</span> <span class=\"m\">1</span>")),
                 2);
        QVERIFY(content.contains(QStringLiteral("<span class=\"c\">const a = 1;</span>\n")));
        QVERIFY(content.contains(QStringLiteral(
            "<div class=\"highlight\"><pre><span class=\"cp\">#include</span> <span "
            "class=\"s\">&lt;stdio.h&gt;</span>\n<span class=\"kt\">int</span> <span "
            "class=\"nf\">main</span>")));
        // A language nobody knows and code without a fence stay plain, monospaced, escaped.
        QVERIFY(content.contains(QStringLiteral(
            "<pre><code class=\"language-frobnicate\">&lt;script&gt;alert(2)&lt;/script&gt;\n"
            "</code></pre>")));
        QVERIFY(content.contains(
            QStringLiteral("<pre><code>indented &lt;b&gt;code&lt;/b&gt;\n</code></pre>")));
        QVERIFY(!content.contains(QStringLiteral("<script")));
        QCOMPARE(content.count(QStringLiteral("<div class=\"highlight\">")), 2);

        // A page read as HTML afterwards keeps its highlighted code as it is.
        QVERIFY(mErrors.content.contains(QStringLiteral(
            "<div class=\"highlight\"><pre><span class=\"k\">throw</span> <span "
            "class=\"k\">new</span> <span class=\"nb\">Error</span><span class=\"o\">(</span><span "
            "class=\"s\">'&lt;b&gt;'</span>")));
    }

private:
    QTemporaryDir mDir;
    QString mRelease;
    Page mModule;
    Page mErrors;
};

LOREBOOK_CORE_TEST_MAIN(TestPublishMarkdown)
#include "tst_publish_markdown.moc"
