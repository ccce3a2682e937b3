/*
 * Tests how PageConverter rewrites code highlighted by several documentation tools (Pygments,
 * Doxygen, GeSHi, rustdoc) into one shared set of short token classes. The converted block also
 * gains a `highlight` class. Tests also check that ContentStyle's stylesheet colours each of those
 * classes in both the light and the dark theme. converted wraps a snippet in a minimal page and
 * returns the stored body, and colouredTokens recovers, from the stylesheet text, which class
 * takes which colour variable. The table-driven test checks converted output by substring: each
 * `expected` string must be present and each `refused` string absent.
 */
#include "ContentStyle.h"
#include "CoreTestMain.h"
#include "PageConverter.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The body of a page of a plain site holding the snippet, as the release stores it.
QString converted(const QByteArray& snippet) {
    // The converter is built with an empty argument list. The body comes back as UTF-8 bytes and
    // is decoded here.
    const PageConverter converter({});
    const PageConverter::Page page = converter.fromDocumentationPage(
        "<html><head><title>T</title></head><body><h1>T</h1>" + snippet + "</body></html>", true,
        {u"p.html"_s});
    return QString::fromUtf8(page.content);
}

// The token classes the content stylesheet colours, each with the colour variable it takes.
QHash<QString, QString> colouredTokens(const QString& css) {
    // Splits the CSS into rules, with the selectors in capture 1 and the body in capture 2. The
    // body ends at the first `}`.
    static const QRegularExpression rule(u"([^{}]+)\\{([^}]*)\\}"_s);
    // Only the first `color:var(--lb-...)` in a body counts, and it must be written without
    // spaces.
    static const QRegularExpression colour(u"color:var\\((--lb-[a-z]+)\\)"_s);
    // Matches ".highlight " followed either by an `:is(...)` list (capture 1) or by a single class
    // (capture 2).
    static const QRegularExpression group(u"\\.highlight (?::is\\(([^)]*)\\)|\\.([A-Za-z0-9]+))"_s);
    QHash<QString, QString> coloured;
    for (auto rules = rule.globalMatch(css); rules.hasNext();) {
        const QRegularExpressionMatch match = rules.next();
        const QRegularExpressionMatch used = colour.match(match.captured(2));
        if (!used.hasMatch())
            continue;
        for (auto groups = group.globalMatch(match.captured(1)); groups.hasNext();) {
            const QRegularExpressionMatch names = groups.next();
            // Only one of the two captures is set, so joining them gives the list. For example,
            // ".highlight :is(.k,.kt){color:var(--lb-x)}" maps both k and kt to --lb-x.
            const QString listed = names.captured(1) + names.captured(2);
            for (const QString& name : listed.split(QLatin1Char(',')))
                coloured.insert(name.startsWith(QLatin1Char('.')) ? name.mid(1) : name,
                                used.captured(1));
        }
    }
    return coloured;
}

} // namespace

// Code that a documentation tool highlighted keeps its colours in the viewer's own look.
class TestPublishCode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each highlighter's classes become ours; what a table does not know leaves no span.
    void highlightedCodeTakesOurClasses_data() {
        // Columns: the raw snippet, the substrings the converted body must contain, and the
        // substrings it must not contain.
        QTest::addColumn<QByteArray>("snippet");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("refused");
        // kn and ow both become k, nn becomes nc, s1 becomes s, mi becomes m, c1 becomes c and gp
        // becomes gu. The spans of w and n are dropped but their text stays.
        QTest::newRow("pygments in sphinx")
            << QByteArray("<div class=\"highlight\"><pre><span class=\"kn\">import</span> "
                          "<span class=\"nn\">re</span><span class=\"w\"> </span><span "
                          "class=\"s1\">'x'</span> <span class=\"mi\">10</span> <span "
                          "class=\"c1\"># done</span> <span class=\"n\">name</span> <span "
                          "class=\"ow\">in</span> <span class=\"gp\">&gt;&gt;&gt; </span>"
                          "</pre></div>")
            << QStringList{u"<span class=\"k\">import</span> <span class=\"nc\">re</span> "
                           "<span class=\"s\">'x'</span> <span class=\"m\">10</span> <span "
                           "class=\"c\"># done</span> name <span class=\"k\">in</span> "
                           "<span class=\"gu\">&gt;&gt;&gt; </span>"_s}
            << QStringList{u"\"w\""_s, u"\"n\""_s};
        // gi-docgen writes Pygments' classes under Python-Markdown's "codehilite".
        QTest::newRow("pygments in gi-docgen")
            << QByteArray("<div class=\"codehilite\"><pre><span></span><code><span "
                          "class=\"k\">const</span><span class=\"w\"> </span><span "
                          "class=\"kt\">char</span><span class=\"w\"> </span><span "
                          "class=\"o\">*</span><span class=\"n\">s</span><span "
                          "class=\"p\">;</span></code></pre></div>")
            << QStringList{u"<div class=\"codehilite highlight\"><pre><code>"_s,
                           u"<span class=\"k\">const</span> <span class=\"kt\">char</span> "
                           "<span class=\"o\">*</span>s<span class=\"p\">;</span>"_s}
            << QStringList{u"<span></span>"_s};
        // Doxygen's long names map onto the short ones: preprocessor becomes cp, keywordflow
        // becomes k, keywordtype becomes kt, both literal kinds become s, and comment becomes c.
        // The lineno span and the link pass through unchanged.
        QTest::newRow("doxygen")
            << QByteArray("<div class=\"fragment\"><div class=\"line\"><span "
                          "class=\"lineno\">    1</span><span class=\"preprocessor\">#define "
                          "N</span> <span class=\"keywordflow\">return</span> <span "
                          "class=\"keywordtype\">int</span> <span "
                          "class=\"stringliteral\">\"s\"</span> <span "
                          "class=\"charliteral\">'c'</span> <span class=\"comment\">// c</span> "
                          "<a class=\"code\" href=\"#a1\">gadget</a></div></div>")
            << QStringList{u"<div class=\"fragment highlight\"><div class=\"line\"><span "
                           "class=\"lineno\">    1</span><span class=\"cp\">#define N</span> "
                           "<span class=\"k\">return</span> <span class=\"kt\">int</span> "
                           "<span class=\"s\">\"s\"</span> <span class=\"s\">'c'</span> <span "
                           "class=\"c\">// c</span> <a class=\"code\" href=\"#a1\">gadget</a>"_s}
            << QStringList{u"keyword"_s, u"literal"_s};
        // A wiki's GeSHi numbers its groups; a site's own groups (the C++ reference's library
        // names, which are links) and method names have no colour of their own.
        QTest::newRow("geshi block in c++")
            << QByteArray(
                   "<div class=\"mw-geshi\" dir=\"ltr\"><div class=\"cpp source-cpp\"><pre "
                   "class=\"de1\"><span class=\"co2\">#include &lt;vector&gt;</span>\n<span "
                   "class=\"kw1\">for</span> <span class=\"br0\">(</span><span "
                   "class=\"kw4\">int</span> i <span class=\"sy1\">=</span> <span "
                   "class=\"nu0\">0</span><span class=\"sy4\">;</span><span "
                   "class=\"br0\">)</span> <a href=\"https://example.com/v\"><span "
                   "class=\"kw1266\">std::<span class=\"me2\">vector</span></span></a> <span "
                   "class=\"st0\">\"a<span class=\"es1\">\\n</span>\"</span> <span "
                   "class=\"co1\">// one</span> <span class=\"coMULTI\">/* more */</span></pre>"
                   "</div></div>")
            << QStringList{u"<div class=\"mw-geshi highlight\" dir=\"ltr\">"_s,
                           u"<span class=\"cp\">#include &lt;vector&gt;</span>\n<span "
                           "class=\"k\">for</span> <span class=\"p\">(</span><span "
                           "class=\"kt\">int</span> i <span class=\"o\">=</span> <span "
                           "class=\"m\">0</span><span class=\"p\">;</span><span "
                           "class=\"p\">)</span> <a href=\"https://example.com/v\">std::vector</a> "
                           "<span class=\"s\">\"a<span class=\"se\">\\n</span>\"</span> <span "
                           "class=\"c\">// one</span> <span class=\"c\">/* more */</span>"_s}
            << QStringList{u"kw1266"_s, u"me2"_s};
        // Here co2 becomes c, while in the C++ row co2 becomes cp, so the mapping depends on the
        // language class of the block.
        QTest::newRow("geshi outside the c languages")
            << QByteArray("<div class=\"mw-geshi\"><div class=\"python source-python\"><pre>"
                          "<span class=\"co2\"># a comment</span></pre></div></div>")
            << QStringList{u"<span class=\"c\"># a comment</span>"_s} << QStringList{};
        // attr becomes nd, kw becomes k, macro becomes nf, prelude-ty becomes kt, lifetime becomes
        // nl, op becomes o and number becomes m. The ident spans are dropped but their text stays.
        QTest::newRow("rustdoc")
            << QByteArray("<pre class=\"rust rust-example-rendered\"><code><span "
                          "class=\"attr\">#[test]</span>\n<span class=\"kw\">fn</span> "
                          "<span class=\"ident\">main</span>() { <span "
                          "class=\"macro\">println!</span>(<span "
                          "class=\"string\">\"hi\"</span>); <span class=\"kw\">let</span> "
                          "<span class=\"ident\">x</span>: <span "
                          "class=\"prelude-ty\">Option</span>&lt;<span "
                          "class=\"lifetime\">'a</span>&gt; <span class=\"op\">=</span> <span "
                          "class=\"number\">1</span>; <span class=\"comment\">// c</span> "
                          "}</code></pre>")
            << QStringList{u"<pre class=\"rust rust-example-rendered highlight\"><code><span "
                           "class=\"nd\">#[test]</span>\n<span class=\"k\">fn</span> main() { "
                           "<span class=\"nf\">println!</span>(<span class=\"s\">\"hi\"</span>);"
                           " <span class=\"k\">let</span> x: <span class=\"kt\">Option</span>"
                           "&lt;<span class=\"nl\">'a</span>&gt; <span class=\"o\">=</span> "
                           "<span class=\"m\">1</span>; <span class=\"c\">// c</span> }"_s}
            << QStringList{u"ident"_s};
        // Outside a highlighter's block the same names are not code: left as they are.
        QTest::newRow("names outside highlighted code")
            << QByteArray("<p><span class=\"k\">k</span> <span class=\"keyword\">w</span> "
                          "<span class=\"kw1\">g</span></p><pre class=\"literal\"><span "
                          "class=\"string\">s</span></pre>")
            << QStringList{u"<p><span class=\"k\">k</span> <span class=\"keyword\">w</span> "
                           "<span class=\"kw1\">g</span></p><pre class=\"literal\"><span "
                           "class=\"string\">s</span></pre>"_s}
            << QStringList{u"highlight"_s};
    }
    void highlightedCodeTakesOurClasses() {
        QFETCH(QByteArray, snippet);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, refused);
        const QString content = converted(snippet);
        // Each check prints the whole converted body on failure, so a mismatch shows what was
        // actually written.
        for (const QString& part : expected)
            QVERIFY2(content.contains(part), qPrintable(content));
        for (const QString& part : refused)
            QVERIFY2(!content.contains(part), qPrintable(content));
    }

    // Every class the import writes into code has a colour, and every colour a value in the
    // light and in the dark theme.
    void theStylesheetColoursOurClassesInBothThemes() {
        const QString css = QString::fromUtf8(ContentStyle::stylesheet());
        const QHash<QString, QString> coloured = colouredTokens(css);
        // Every short class that the conversion rows above produce must be coloured by some rule.
        for (const char* name :
             {"k",  "kt", "nc", "nv", "nb", "na", "nf", "nd", "nl", "nt", "s",  "se", "si",
              "sr", "ss", "m",  "c",  "cs", "cp", "o",  "p",  "gd", "gi", "gu", "gr"})
            QVERIFY2(coloured.contains(QLatin1String(name)), name);
        // The dark theme's block splits the stylesheet: the text before it must define each
        // variable for the light theme, and the text from it on must define it again.
        const qsizetype dark = css.indexOf(u"[data-bs-theme=dark] .lorebook-page{"_s);
        QVERIFY(dark > 0);
        for (const QString& variable : coloured)
            QVERIFY2(css.left(dark).contains(variable + QLatin1Char(':')) &&
                         css.mid(dark).contains(variable + QLatin1Char(':')),
                     qPrintable(variable));
    }

    // The C++ reference writes a declaration as a wiki's inline code in a table cell, and a
    // paragraph inside it for the lines of its template.
    void aDeclarationStaysMonospace() {
        // A GeSHi span used inline inside a table cell, with line breaks and a paragraph inside
        // it.
        const QString content = converted(
            "<table class=\"t-dcl-begin\"><tbody><tr class=\"t-dcl\"><td><div><span "
            "class=\"mw-geshi cpp source-cpp\"><span class=\"kw1\">template</span><span "
            "class=\"sy1\">&lt;</span><br><p>    <span class=\"kw1\">class</span> T<br></p><span "
            "class=\"sy1\">&gt;</span> <span class=\"kw4\">void</span> f<span "
            "class=\"br0\">(</span><span class=\"br0\">)</span><span "
            "class=\"sy4\">;</span></span></div></td><td>(1)</td></tr></tbody></table>");
        // The inline span gains `highlight` just as block containers do, and kw1 becomes k.
        QVERIFY2(content.contains(u"<span class=\"mw-geshi cpp source-cpp highlight\"><span "
                                  "class=\"k\">template</span>"_s),
                 qPrintable(content));
        const QString css = QString::fromUtf8(ContentStyle::stylesheet());
        // Inline highlighted code is set in the monospace font, and paragraphs inside it lose
        // their margin so the template stays on compact lines.
        QVERIFY(
            css.contains(u".lorebook-page span.highlight{font-family:var(--bs-font-monospace)"_s));
        QVERIFY(css.contains(u".lorebook-page span.highlight p{margin:0}"_s));
    }

    // Names listed together ("begin", "cbegin") stand one under the other rather than run
    // into one long word that widens the page.
    void aListOfNamesStandsInLines() {
        const QString content = converted(
            "<table class=\"t-dsc-begin\"><tr class=\"t-dsc\"><td><div><a href=\"#eq\"><span "
            "class=\"t-lines\"><span>operator==</span><span>operator!=</span><span></span>"
            "</span></a></div></td><td>compares</td></tr></table>");
        // Every child span gains Bootstrap's d-block, including the empty one.
        QVERIFY2(content.contains(u"<span class=\"t-lines\"><span class=\"d-block\">operator=="
                                  "</span><span class=\"d-block\">operator!=</span><span "
                                  "class=\"d-block\"></span></span>"_s),
                 qPrintable(content));
    }
};

LOREBOOK_CORE_TEST_MAIN(TestPublishCode)
#include "tst_publish_code.moc"
