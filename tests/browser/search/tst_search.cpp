/*
 * Tests for ReleaseSearch: how a query splits into terms, how case-insensitive, non-overlapping
 * occurrences are counted in text and in UTF-8 bytes, and how matches in a tree of
 * DocumentationObject nodes are scored and ordered. The node helper builds and links the trees,
 * and describe flattens a result list so a whole ranking is checked in one comparison. The ranking
 * rows imply these scores: 1000 per term occurrence in a root's or child's name, plus 1 per
 * occurrence in a child's page text. Ties keep tree order.
 */
#include "CoreTestMain.h"
#include "HtmlText.h"
#include "ReleaseSearch.h"

#include <QRandomGenerator>

namespace {

// Parses content as HTML into PageText. When a parent is given, it links the node both ways.
// Children are appended in call order, and the ranking and tie-order tests rely on that order.
DocumentationObjectPtr node(const QString& name, const QByteArray& content = {},
                            const DocumentationObjectPtr& parent = {}) {
    auto made = std::make_shared<DocumentationObject>();
    made->Name = name;
    made->PageText = HtmlText::fromHtml({content.constData(), size_t(content.size())});
    if (parent) {
        made->ParentRef = parent;
        parent->Children.push_back(made);
    }
    return made;
}

// "name=score" per result, in result order.
QStringList describe(const std::vector<ReleaseSearch::Result>& results) {
    // Each entry is "name=score", so a wrong order, a missing result or a wrong score all show up
    // in the same comparison.
    QStringList described;
    for (const auto& result : results)
        described << result.node->Name + QLatin1Char('=') + QString::number(result.score);
    return described;
}

} // namespace

class SearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Terms are cut at every comma with no trimming. " b" keeps its leading space, and "a,,b,"
    // yields four terms: "a", "", "b" and an empty last one.
    void termsAreSplitLiterally() {
        QCOMPARE(ReleaseSearch::terms(QStringLiteral("a, b")),
                 (QStringList{QStringLiteral("a"), QStringLiteral(" b")}));
        QCOMPARE(ReleaseSearch::terms(QStringLiteral("a,,b,")).size(), 4);
    }

    // Each row is checked against both overloads of countOccurrences.
    void occurrencesIgnoreCaseAndDoNotOverlap_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("count");
        // Overlapping matches would give 3 here. The expected 2 means the search resumes after the
        // end of each match.
        QTest::newRow("no overlap") << QStringLiteral("aaaa") << QStringLiteral("aa") << 2;
        QTest::newRow("ascii across case")
            << QStringLiteral("Click CLICK click") << QStringLiteral("cLiCk") << 3;
        QTest::newRow("ascii term among other letters")
            << QStringLiteral("ÄbcÄBC") << QStringLiteral("bc") << 2;
        QTest::newRow("umlaut across case")
            << QStringLiteral("Äpfel und äpfel") << QStringLiteral("ä") << 2;
        // The three capital sigmas must each match the lower-case term.
        QTest::newRow("greek across case") << QStringLiteral("ΣΊΣΥΦΟΣ") << QStringLiteral("σ") << 3;
        QTest::newRow("empty term finds nothing") << QStringLiteral("abc") << QString() << 0;
        QTest::newRow("upper-case text is skipped through")
            << QStringLiteral("xxANIMATIONxxAnimation") << QStringLiteral("animation") << 2;
        // As with "aaaa", an overlapping count would be 3 instead of 2.
        QTest::newRow("repeating term")
            << QStringLiteral("abababab") << QStringLiteral("abab") << 2;
        QTest::newRow("term at the very end")
            << QStringLiteral("zzzzq") << QStringLiteral("Q") << 1;
        QTest::newRow("upper-case Z folds like the other letters")
            << QStringLiteral("Zoom ZOOM zoom") << QStringLiteral("zoom") << 3;
        QTest::newRow("term longer than text")
            << QStringLiteral("ab") << QStringLiteral("abc") << 0;
    }
    void occurrencesIgnoreCaseAndDoNotOverlap() {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(int, count);
        // The same row runs through the QStringView overload and the UTF-8 QByteArray overload, so
        // both paths must agree on every case above.
        QCOMPARE(ReleaseSearch::countOccurrences(QStringView(text), term), count);
        QCOMPARE(ReleaseSearch::countOccurrences(text.toUtf8(), term), count);
    }

    // The byte search must count exactly what a plain case-insensitive walk counts.
    void byteSearchAgreesWithTextSearch() {
        // Seed 7 makes all 2000 rounds repeat identically. The alphabet mixes both cases and a
        // space, so folding and near-misses come up often.
        QRandomGenerator random(7);
        const QString alphabet = QStringLiteral("aAbB c");
        const auto randomText = [&](int length) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += alphabet[random.bounded(alphabet.size())];
            return text;
        };
        for (int round = 0; round < 2000; ++round) {
            const QString text = randomText(random.bounded(40));
            // Terms are 1 to 4 characters long, because bounded(4) yields 0..3. Texts are 0 to 39
            // characters, so terms longer than the text also occur.
            const QString term = randomText(1 + random.bounded(4));
            QCOMPARE(ReleaseSearch::countOccurrences(text.toUtf8(), term),
                     ReleaseSearch::countOccurrences(QStringView(text), term));
        }
    }

    void ranking_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("lower-case term finds an upper-case name")
            << QStringLiteral("widget") << QStringList{QStringLiteral("WIDGET=1000")};
        QTest::newRow("the space after a comma belongs to the term")
            << QStringLiteral("nothing, Beta") << QStringList{QStringLiteral("Alpha Beta=1000")};
        // The root "Button Button" holds the term twice in its name, giving 2000. The child
        // "Button" gets 1000 for its name plus 900 for the 900 "button " repetitions in its page,
        // giving 1900.
        QTest::newRow("a root scoring 2000 ranks above a child scoring 1900")
            << QStringLiteral("button")
            << QStringList{QStringLiteral("Button Button=2000"), QStringLiteral("Button=1900")};
        // The beta term scores the child 1000 for its name. Alpha would have scored 1003, but a
        // child already found by an earlier term is not scored again.
        QTest::newRow("a child is listed once, scored by the earlier term")
            << QStringLiteral("beta,alpha") << QStringList{QStringLiteral("Alpha Beta=1000")};
        // Alpha scores its name once and its page three times, giving 1003. That ranks above
        // WIDGET's 1000 from the second term.
        QTest::newRow("a later term still finds what the earlier missed")
            << QStringLiteral("alpha,widget")
            << QStringList{QStringLiteral("Alpha Beta=1003"), QStringLiteral("WIDGET=1000")};
        QTest::newRow("a root matched by two terms is listed once")
            << QStringLiteral("widget,WIDGET") << QStringList{QStringLiteral("WIDGET=1000")};
        QTest::newRow("grandchildren are never listed") << QStringLiteral("deep") << QStringList{};
        QTest::newRow("a root's own page is not searched")
            << QStringLiteral("rootpage") << QStringList{};
        // "Events" does not contain the term, so the score comes only from the two case-different
        // words in the page.
        QTest::newRow("a child's page counts one per occurrence")
            << QStringLiteral("handler") << QStringList{QStringLiteral("Events=2")};
        QTest::newRow("letters beyond ASCII match across case")
            << QStringLiteral("ärger") << QStringList{QStringLiteral("Über=1")};
        QTest::newRow("empty terms match nothing") << QStringLiteral(",,") << QStringList{};
    }
    void ranking() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);

        // Builds two roots. widgets has two children, and one of them, events, has a grandchild.
        // buttons has two children.
        const auto widgets = node(QStringLiteral("WIDGET"), "rootpage");
        node(QStringLiteral("Alpha Beta"), "alpha alpha alpha", widgets);
        const auto events = node(QStringLiteral("Events"), "<p>Handler and HANDLER</p>", widgets);
        node(QStringLiteral("Deep member"), "deep deep", events);
        const auto buttons = node(QStringLiteral("Button Button"));
        node(QStringLiteral("Button"), QByteArray("button ").repeated(900), buttons);
        node(QStringLiteral("Über"), "Ärger", buttons);

        QCOMPARE(describe(ReleaseSearch::run({widgets, buttons}, query)), expected);
    }

    // A page is searched in what a reader reads of it, not in its markup.
    void pagesAreSearchedInTheirWords_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The span splits the word only in the markup. The reader sees "asyncio" twice, giving 2.
        QTest::newRow("a word split by inline elements counts")
            << QByteArray("<p><code>as<span class=\"n\">yn</span>cio</code> and asyncio</p>")
            << QStringLiteral("asyncio") << QStringList{QStringLiteral("Page=2")};
        QTest::newRow("attribute names and values are not words")
            << QByteArray("<a href=\"asyncio.html\" class=\"reference\">tasks</a>")
            << QStringLiteral("href,asyncio,reference") << QStringList{};
        QTest::newRow("tag names are not words") << QByteArray("<span>text</span><div>more</div>")
                                                 << QStringLiteral("span,div") << QStringList{};
        // The &amp; reference decodes to "&", so at&t matches once. The term x finds nothing, so
        // the score stays 1.
        QTest::newRow("a reference matches its character")
            << QByteArray("<p>AT&amp;T and &lt;vector&gt;</p>") << QStringLiteral("at&t,x")
            << QStringList{QStringLiteral("Page=1")};
        QTest::newRow("a decoded less-than sign is text")
            << QByteArray("<p>std::vector&lt;int&gt;</p>") << QStringLiteral("vector<int>")
            << QStringList{QStringLiteral("Page=1")};
        // Block elements separate text, so "end" and "less" never join into one word.
        QTest::newRow("paragraphs keep words apart")
            << QByteArray("<p>end</p><p>less</p>") << QStringLiteral("endless") << QStringList{};
        // Only "shown" is counted. The call inside the script does not add to the score.
        QTest::newRow("scripts are not read")
            << QByteArray("<script>asyncio()</script><p>shown</p>")
            << QStringLiteral("asyncio,shown") << QStringList{QStringLiteral("Page=1")};
    }
    void pagesAreSearchedInTheirWords() {
        QFETCH(QByteArray, page);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const auto root = node(QStringLiteral("Root"));
        node(QStringLiteral("Page"), page, root);
        QCOMPARE(describe(ReleaseSearch::run({root}, query)), expected);
    }

    // All three names score 1000 for the term and y's page scores 1. The expected order lists root
    // x1 and its child x3 before root x2, so equal scores keep tree order rather than being
    // grouped by depth.
    void equalScoresKeepTreeOrder() {
        const auto first = node(QStringLiteral("x1"));
        const auto second = node(QStringLiteral("x2"));
        node(QStringLiteral("x3"), {}, first);
        node(QStringLiteral("y"), "x", second);
        QCOMPARE(describe(ReleaseSearch::run({first, second}, QStringLiteral("x"))),
                 (QStringList{QStringLiteral("x1=1000"), QStringLiteral("x3=1000"),
                              QStringLiteral("x2=1000"), QStringLiteral("y=1")}));
    }
};

LOREBOOK_CORE_TEST_MAIN(SearchTest)
#include "tst_search.moc"
