// The cores behind links between pages, back and forward, zoom and the last place read.
#include "NavigationHistory.h"
#include "ReadingPlaces.h"
#include "ReleaseLink.h"
#include "ReleaseNodes.h"
#include "TabOrder.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "ViewerZoom.h"

#include <cmath>
#include <limits>

namespace {

// Builds a node whose Name is its ID in decimal and, when a parent is given, links both ways:
// ParentRef points up and the parent's Children gains the node. The tree tests below need both
// links to build nested trees.
DocumentationObjectPtr node(qint64 id, const DocumentationObjectPtr& parent = nullptr) {
    auto made = std::make_shared<DocumentationObject>();
    made->ID = id;
    made->Name = QString::number(id);
    if (parent) {
        made->ParentRef = parent;
        parent->Children.push_back(made);
    }
    return made;
}

using Entry = NavigationHistory::Entry;

} // namespace

// Each test gets a fresh settings store under its own identifier. The zoom and reading-place tests
// read back exactly what they wrote, so nothing may carry over between tests.
class ReadingCoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TesselSettings> settings;

private Q_SLOTS:
    void init() {
        settings = std::make_unique<TesselSettings>(QStringLiteral("com.tesselware.readingtest"));
        // The store can still hold values from an earlier run, so it is emptied before every test,
        // not only after.
        settings->RemoveAll();
    }
    void cleanup() { settings.reset(); }

    // An id of -1 in a row means parse must return nothing. The rows cover both sides of the
    // strict rule: the exact form "lorebook:node/<digits>" with an optional "#anchor" passes. A
    // plus sign, trailing text, an overflowing number, a host, a query, extra path levels or
    // another kind all fail.
    void releaseLinksAreParsedStrictly_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<qint64>("id"); // -1: no link to a node (-1 itself is not tried)
        QTest::addColumn<QString>("anchor");
        QTest::newRow("plain") << "lorebook:node/12" << qint64(12) << "";
        QTest::newRow("with anchor") << "lorebook:node/12#intro" << qint64(12) << "intro";
        QTest::newRow("scheme in capitals, encoded anchor")
            << "LOREBOOK:node/7#it%27s%20here" << qint64(7) << "it's here";
        QTest::newRow("id 0") << "lorebook:node/0" << qint64(0) << "";
        QTest::newRow("negative id") << "lorebook:node/-4" << qint64(-4) << "";
        QTest::newRow("no id") << "lorebook:node/" << qint64(-1) << "";
        QTest::newRow("letters") << "lorebook:node/abc" << qint64(-1) << "";
        QTest::newRow("trailing text") << "lorebook:node/12x" << qint64(-1) << "";
        QTest::newRow("plus sign") << "lorebook:node/+5" << qint64(-1) << "";
        QTest::newRow("too large") << "lorebook:node/99999999999999999999" << qint64(-1) << "";
        QTest::newRow("deeper path") << "lorebook:node/12/13" << qint64(-1) << "";
        QTest::newRow("other kind") << "lorebook:page/12" << qint64(-1) << "";
        QTest::newRow("with a host") << "lorebook://node/12" << qint64(-1) << "";
        QTest::newRow("with a query") << "lorebook:node/12?x=1" << qint64(-1) << "";
        QTest::newRow("web link") << "https://example.com/node/12" << qint64(-1) << "";
    }
    void releaseLinksAreParsedStrictly() {
        QFETCH(QString, link);
        QFETCH(qint64, id);
        QFETCH(QString, anchor);
        const QUrl url(link);
        QCOMPARE(ReleaseLink::isReleaseLink(url),
                 link.startsWith(QLatin1String("lorebook"), Qt::CaseInsensitive));
        const auto target = ReleaseLink::parse(url);
        QCOMPARE(target.has_value(), id != -1);
        if (target) {
            QCOMPARE(target->id, id);
            QCOMPARE(target->anchor, anchor);
            // What the publisher writes for the same target reads back the same.
            const auto again = ReleaseLink::parse(ReleaseLink::linkTo(target->id, target->anchor));
            QVERIFY(again);
            QCOMPARE(again->id, target->id);
            QCOMPARE(again->anchor, target->anchor);
        }
    }

    // The tree has two roots, 1 and 4. Node 30 sits two levels under root 1, so the search has to
    // descend through children and not just scan the roots.
    void nodesAreFoundByIdAtAnyDepth() {
        const auto a = node(1);
        const auto b = node(2, a);
        const auto c = node(30, b);
        const auto d = node(4);
        const std::vector<DocumentationObjectPtr> roots{a, d};
        QCOMPARE(ReleaseNodes::findById(roots, 30), c);
        QCOMPARE(ReleaseNodes::findById(roots, 4), d);
        QCOMPARE(ReleaseNodes::findById(roots, 5), nullptr);
        // An empty list of roots finds nothing rather than failing.
        QCOMPARE(ReleaseNodes::findById({}, 1), nullptr);

        // A chain far deeper than any call stack.
        DocumentationObjectPtr deep = node(100);
        // The chain keeps its root, node 100, while deep moves down to the newest node.
        const std::vector<DocumentationObjectPtr> chainRoot{deep};
        // This builds a chain of 100000 nodes (ids 100 to 100099), each the only child of the one
        // before. Node 100099 lies 99999 levels down, so a search that used one stack frame per
        // level would overflow here.
        for (qint64 id = 101; id < 100100; ++id)
            deep = node(id, deep);
        QCOMPARE(ReleaseNodes::findById(chainRoot, 100099), deep);
    }

    // Each goBack, goForward or visit takes the scroll offset of the page being left and stores it
    // in the entry being left. That is how a page later reopens where it was read.
    void historyGoesBackAndForwardWithOffsets() {
        const auto a = node(1), b = node(2), c = node(3);
        NavigationHistory history;
        QVERIFY(!history.canGoBack());
        // Before reset there is no current entry, so going back yields nothing.
        QVERIFY(!history.goBack(0));
        history.reset(Entry::home());
        history.visit(Entry::page(a), 0);
        // The list is home, a, results, b. The 120 is a's offset, since a is the page being left.
        history.visit(Entry::results(QStringLiteral("q")), 120); // left a at 120
        history.visit(Entry::page(b), 0);
        QVERIFY(history.canGoBack());
        QVERIFY(!history.canGoForward());

        // The 640 is stored on b and comes back when going forward to b below.
        auto entry = history.goBack(640); // left b at 640
        QVERIFY(entry);
        QCOMPARE(entry->kind, NavigationHistory::Kind::Results);
        QCOMPARE(entry->query, QStringLiteral("q"));
        entry = history.goBack(0);
        QCOMPARE(entry->node.lock(), a);
        QCOMPARE(entry->scrollOffset, 120.0);
        entry = history.goBack(0);
        QCOMPARE(entry->kind, NavigationHistory::Kind::Home);
        QVERIFY(!history.canGoBack());
        history.goForward(0);
        history.goForward(0);
        entry = history.goForward(0);
        QCOMPARE(entry->node.lock(), b);
        QCOMPARE(entry->scrollOffset, 640.0);
        // At the newest entry, goForward yields nothing instead of staying put.
        QVERIFY(!history.goForward(0));

        // A new visit from the middle drops what lay ahead.
        history.goBack(0);
        history.goBack(0);
        // From a, visiting c stores 75 on a and drops results and b. That leaves home, a and c,
        // hence a size of 3.
        history.visit(Entry::page(c), 75);
        QVERIFY(!history.canGoForward());
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.goBack(0)->scrollOffset, 75.0);
    }

    // The list holds 1501 entries: home plus 1500 pages. Only the newest 1000 are kept, so home
    // and nodes 0 to 499 are dropped. From the newest, 999 steps back reach nodes[500].
    void historyKeepsTheNewestThousandPlaces() {
        std::vector<DocumentationObjectPtr> nodes;
        NavigationHistory history;
        QCOMPARE(history.limit(), 1000);
        history.reset(Entry::home());
        for (int visit = 0; visit < 1500; ++visit) {
            nodes.push_back(node(visit));
            history.visit(Entry::page(nodes.back()), visit);
        }
        QCOMPARE(history.size(), 1000);
        int steps = 0;
        std::optional<Entry> oldest;
        while (history.canGoBack()) {
            oldest = history.goBack(0);
            ++steps;
        }
        QCOMPARE(steps, 999);
        QCOMPARE(oldest->node.lock(), nodes[500]);
    }

    // Levels run from 0.5 to 3.0, and the column gives the value these inputs must produce. Steps
    // past either end stop at the bound. A factor between levels moves to the nearest level in the
    // step's direction, so 1.05 goes in to 1.1 and out to 1.0. A factor above the top is first
    // treated as 3.0 and then stepped, so 7.0 stepped out gives 2.5. NaN falls back to 1.0, and so
    // does infinity, which one step in turns into 1.1.
    void zoomMovesInStepsWithinItsBounds_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("expected");
        QTest::newRow("in") << 1.0 << 1 << 1.1;
        QTest::newRow("out") << 1.0 << -1 << 0.9;
        QTest::newRow("two out") << 1.0 << -2 << 0.8;
        QTest::newRow("in at the top") << 3.0 << 1 << 3.0;
        QTest::newRow("out at the bottom") << 0.5 << -1 << 0.5;
        QTest::newRow("far in") << 1.0 << 40 << 3.0;
        QTest::newRow("far out") << 1.0 << -40 << 0.5;
        QTest::newRow("between levels, in") << 1.05 << 1 << 1.1;
        QTest::newRow("between levels, out") << 1.05 << -1 << 1.0;
        QTest::newRow("above the top, out") << 7.0 << -1 << 2.5;
        QTest::newRow("not a number") << std::nan("") << 0 << 1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1 << 1.1;
    }
    void zoomMovesInStepsWithinItsBounds() {
        QFETCH(double, factor);
        QFETCH(int, steps);
        QFETCH(double, expected);
        // QCOMPARE compares doubles fuzzily, so a level reached by arithmetic, such as 1.1, still
        // matches its literal.
        QCOMPARE(ViewerZoom::stepped(factor, steps), expected);
    }

    void zoomIsStoredAndReadBackClamped_data() {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<double>("read");
        QTest::newRow("nothing stored") << QString() << 1.0;
        QTest::newRow("a level") << "1.25" << 1.25;
        QTest::newRow("too large") << "9" << 3.0;
        QTest::newRow("too small") << "0.01" << 0.5;
        QTest::newRow("not a number") << "large" << 1.0;
        QTest::newRow("nan text") << "nan" << 1.0;
    }
    void zoomIsStoredAndReadBackClamped() {
        QFETCH(QString, stored);
        QFETCH(double, read);
        // The check is isNull, not isEmpty, so only the QString() row leaves the key unset.
        if (!stored.isNull())
            settings->setValue(QString::fromLatin1(ViewerZoom::SettingKey), stored);
        QCOMPARE(ViewerZoom::load(*settings), read);
        ViewerZoom::save(*settings, 1.75);
        // Reading the key by its literal text pins SettingKey to "viewer.zoom" and the stored form
        // to the plain text "1.75". Values already saved in that form stay readable.
        QCOMPARE(settings->Value(QStringLiteral("viewer.zoom")).toString(), QStringLiteral("1.75"));
        QCOMPARE(ViewerZoom::load(*settings), 1.75);
    }

    // Places are keyed by the file's name alone. The same name in another folder, or with no
    // folder, finds the same place, while a different name finds none.
    void lastPlacesAreKeptPerReleaseFileName() {
        QVERIFY(!ReadingPlaces::load(*settings, QStringLiteral("/a/Guide.v1.sqlite")));
        ReadingPlaces::save(*settings, QStringLiteral("/a/Guide.v1.sqlite"),
                            {42, QStringLiteral("usage")});
        ReadingPlaces::save(*settings, QStringLiteral("/a/Other.sqlite"), {7, {}});
        // The same file name in another folder is the same release.
        const auto place = ReadingPlaces::load(*settings, QStringLiteral("/b/Guide.v1.sqlite"));
        QVERIFY(place);
        QCOMPARE(place->node, 42);
        QCOMPARE(place->section, QStringLiteral("usage"));
        QCOMPARE(ReadingPlaces::load(*settings, QStringLiteral("Other.sqlite"))->node, 7);
        QVERIFY(!ReadingPlaces::load(*settings, QStringLiteral("/a/Guide.v2.sqlite")));
    }

    // Each stored value must yield no place: text that is not JSON, a JSON array, an object
    // without a node, a node given as a string, and a fractional node.
    void brokenLastPlacesAreIgnored_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{node: 4";
        QTest::newRow("an array") << "[4]";
        QTest::newRow("no node") << "{\"section\":\"a\"}";
        QTest::newRow("node as text") << "{\"node\":\"4\"}";
        QTest::newRow("node a fraction") << "{\"node\":4.5}";
    }
    void brokenLastPlacesAreIgnored() {
        QFETCH(QString, stored);
        // settingKey gives the same key that load uses for this file name, so the broken value is
        // what load meets.
        settings->setValue(ReadingPlaces::settingKey(QStringLiteral("R.sqlite")), stored);
        QVERIFY(!ReadingPlaces::load(*settings, QStringLiteral("R.sqlite")));
    }

    // The tabs a release was left with come back in order with the same one in front; the one
    // place stored alongside is the front tab's, which a value from before tabs also is.
    void tabsAreKeptWithTheFrontTabAsThePlace() {
        const QString file = QStringLiteral("/a/Guide.sqlite");
        ReadingPlaces::saveTabs(*settings, file,
                                {{{4, QStringLiteral("usage")}, {7, {}}, {-1, {}}}, 1});
        auto tabs = ReadingPlaces::loadTabs(*settings, file);
        QVERIFY(tabs);
        QCOMPARE(tabs->places.size(), size_t(3));
        QCOMPARE(tabs->current, 1);
        QCOMPARE(tabs->places[0].section, QStringLiteral("usage"));
        QCOMPARE(tabs->places[2].node, -1);
        // The single place alongside the tabs is the front tab's, so plain load sees 7.
        QCOMPARE(ReadingPlaces::load(*settings, file)->node, 7);

        // A page shown in the front tab moves only that tab.
        ReadingPlaces::save(*settings, file, {9, QStringLiteral("x")});
        tabs = ReadingPlaces::loadTabs(*settings, file);
        QCOMPARE(tabs->places.size(), size_t(3));
        // Saving a place replaces only the front tab at index 1. The list keeps its size and tab 0
        // keeps node 4.
        QCOMPARE(tabs->places[1].node, 9);
        QCOMPARE(tabs->places[0].node, 4);

        // One tab is stored as one place, which is how a release was always stored.
        ReadingPlaces::saveTabs(*settings, file, {{{5, {}}}, 0});
        // A lone tab is written as a plain place object with node first and section second, with
        // no tab list.
        QCOMPARE(settings->Value(ReadingPlaces::settingKey(file)).toString(),
                 QStringLiteral("{\"node\":5,\"section\":\"\"}"));
        settings->setValue(ReadingPlaces::settingKey(file),
                           QStringLiteral("{\"node\":8,\"section\":\"s\"}"));
        // A plain place with no tab list reads back as one tab that is in front.
        tabs = ReadingPlaces::loadTabs(*settings, file);
        QCOMPARE(tabs->places.size(), size_t(1));
        QCOMPARE(tabs->places[0].node, 8);
        QCOMPARE(tabs->current, 0);
    }

    void brokenStoredTabs_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<qint64>>("nodes");
        QTest::addColumn<int>("current");
        // The stored place and tab list can disagree, and these rows fix how loadTabs settles it.
        // In the first row the tab with node "x" is dropped, and the front index 2 shifts to 1
        // because the tab it named moves left. In the second, the stored place replaces the front
        // tab. In the third, an out-of-range index puts the place in front at index 0 ahead of the
        // list. In the fourth, tabs that are not a list are ignored and the place becomes the only
        // tab.
        QTest::newRow("a broken tab is left out")
            << R"({"node":2,"tabs":[{"node":1},{"node":"x"},{"node":2}],"current":2})"
            << QList<qint64>{1, 2} << 1;
        QTest::newRow("the place wins over its tab in the list")
            << R"({"node":9,"tabs":[{"node":1},{"node":2}],"current":1})" << QList<qint64>{1, 9}
            << 1;
        QTest::newRow("a front index out of the list puts the place in front")
            << R"({"node":9,"tabs":[{"node":1}],"current":5})" << QList<qint64>{9, 1} << 0;
        QTest::newRow("tabs that are no list are one tab")
            << R"({"node":3,"tabs":{"node":1},"current":0})" << QList<qint64>{3} << 0;
    }
    void brokenStoredTabs() {
        QFETCH(QString, stored);
        QFETCH(QList<qint64>, nodes);
        QFETCH(int, current);
        settings->setValue(ReadingPlaces::settingKey(QStringLiteral("R.sqlite")), stored);
        const auto tabs = ReadingPlaces::loadTabs(*settings, QStringLiteral("R.sqlite"));
        QVERIFY(tabs);
        QList<qint64> loaded;
        for (const ReadingPlaces::Place& place : tabs->places)
            loaded << place.node;
        QCOMPARE(loaded, nodes);
        QCOMPARE(tabs->current, current);
    }

    // The expected column is the front tab's index in the list left after closing. For example,
    // with 4 tabs, front at 2 and tab 0 closed, the front tab shifts to 1. Closing the only tab
    // leaves -1.
    void tabAfterClose_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("after");
        QTest::newRow("a tab behind, left of the front one: the front one moves left")
            << 4 << 2 << 0 << 1;
        QTest::newRow("a tab behind, right of the front one: the front one stays")
            << 4 << 1 << 3 << 1;
        QTest::newRow("the front tab: its right neighbour takes its place") << 4 << 1 << 1 << 1;
        QTest::newRow("the last tab in front: its left neighbour") << 3 << 2 << 2 << 1;
        QTest::newRow("the only tab: none") << 1 << 0 << 0 << -1;
    }
    void tabAfterClose() {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, closed);
        QFETCH(int, after);
        QCOMPARE(TabOrder::afterClose(count, current, closed), after);
    }

    void tabsOpenedBehindStayInTurnAndKeysGoRound() {
        // With the front tab at 1, results 2 and 4 place new tabs further right as the second
        // argument grows.
        QCOMPARE(TabOrder::behind(1, 0), 2);
        QCOMPARE(TabOrder::behind(1, 2), 4);
        // Cycling wraps at both ends: one step right from the last of 3 tabs gives 0, and one step
        // left from 0 gives 2.
        QCOMPARE(TabOrder::cycled(3, 2, 1), 0);
        QCOMPARE(TabOrder::cycled(3, 0, -1), 2);
    }
};

LOREBOOK_TEST_MAIN(ReadingCoreTest)

#include "tst_readingcore.moc"
