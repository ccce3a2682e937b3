// The search over every release: releases read from the shelf on first use and shared, one
// ranked list of hits, damaged and vanished releases left out with their reasons; where a hit
// opens its page; which files of the versions folder are releases.
#include "AllReleasesSearch.h"
#include "CoreTestMain.h"
#include "LocalReleases.h"
#include "MatchSection.h"
#include "ReleaseFile.h"
#include "ReleaseGenerator.h"
#include "ReleaseShelf.h"
#include "ReleasesAhead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace {

// "release:name=score" per hit, in rank order.
QStringList describe(const AllReleasesSearch::Outcome& outcome) {
    QStringList described;
    for (const AllReleasesSearch::Hit& hit : outcome.hits)
        described << outcome.releases[hit.release].name + QLatin1Char(':') + hit.node->Name +
                         QLatin1Char('=') + QString::number(hit.score);
    return described;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class AllReleasesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    QString file(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void init() {
        // Three releases whose scores interleave, so one ranked list is plain to see.
        writeReleaseRows(file("Alpha.sqlite"), {{1, std::nullopt, "Keyframe keyframe", ""},
                                                {2, 1, "Timing", "<p>one keyframe here</p>"}});
        writeReleaseRows(file("Beta.sqlite"),
                         {{1, std::nullopt, "Animation", ""},
                          {2, 1, "Keyframes", "<p>keyframe, keyframe and <b>key</b>frame</p>"},
                          {3, 1, "Easing", "<p>keyframe</p>"}});
        writeReleaseRows(file("Gamma.sqlite"),
                         {{1, std::nullopt, "Guide", ""},
                          {2, 1, "Start", "<p>keyframe keyframe keyframe keyframe keyframe</p>"},
                          {3, 2, "Deep", "<p>keyframe, two levels down: never searched</p>"}});
    }

    void cleanup() {
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::System))
            QFile::remove(folder.filePath(name));
    }

    void everyReleaseIsRankedAsOneListAndTheBrokenOnesAreSaid() {
        ReleaseShelf shelf;
        // The window's own release, loaded already; the folder lists it too.
        const auto alpha = shelf.open(file("Alpha.sqlite"));
        writeFile(file("Damaged.sqlite"), QByteArray("this is no database").repeated(100));
        writeReleaseRows(file("Vanishing.sqlite"), {{1, std::nullopt, "keyframe", ""}});
        const auto vanishing = shelf.open(file("Vanishing.sqlite"));
        QFile::remove(file("Vanishing.sqlite"));

        const QStringList files =
            LocalReleases::releaseFiles(folder.path()) + QStringList{file("Vanishing.sqlite")};
        const AllReleasesSearch::Outcome outcome =
            AllReleasesSearch::run(QStringLiteral("KEYFRAME"), alpha, files, shelf);

        QCOMPARE(
            describe(outcome),
            (QStringList{QStringLiteral("Alpha:Keyframe keyframe=2000"),
                         QStringLiteral("Beta:Keyframes=1003"), QStringLiteral("Gamma:Start=5"),
                         QStringLiteral("Alpha:Timing=1"), QStringLiteral("Beta:Easing=1")}));
        QCOMPARE(outcome.releases.front().tree, alpha); // the window's tree, not a copy
        QCOMPARE(outcome.skipped.size(), std::size_t(2));
        QCOMPARE(outcome.skipped[0].name, QStringLiteral("Damaged"));
        QVERIFY2(
            outcome.skipped[0].reason.startsWith(QStringLiteral("This release cannot be read")),
            qPrintable(outcome.skipped[0].reason));
        QCOMPARE(outcome.skipped[1].name, QStringLiteral("Vanishing"));
        QVERIFY2(outcome.skipped[1].reason.contains(QStringLiteral("no longer there")),
                 qPrintable(outcome.skipped[1].reason));

        // The hits keep their release's tree: their parents and pages are still there.
        const auto& beta = outcome.hits[1];
        QCOMPARE(beta.node->ParentRef.lock()->Name, QStringLiteral("Animation"));
        QCOMPARE(beta.node->Content(), QByteArray("<p>keyframe, keyframe and <b>key</b>frame</p>"));
    }

    void theShelfSharesATreeUntilItsFileChanges() {
        ReleaseShelf shelf;
        const auto first = shelf.open(file("Beta.sqlite"));
        QCOMPARE(shelf.open(file("Beta.sqlite")), first);

        // A window's tree takes the place of the shelf's own.
        const auto windows = shelf.share(file("Beta.sqlite"), first->roots);
        QCOMPARE(shelf.open(file("Beta.sqlite")), windows);

        // A download replaced the release: it is read again.
        writeReleaseRows(file("Beta.sqlite") + QStringLiteral(".new"),
                         {{7, std::nullopt, "Replaced and longer than before", ""}});
        QFile::remove(file("Beta.sqlite"));
        QVERIFY(QFile::rename(file("Beta.sqlite") + QStringLiteral(".new"), file("Beta.sqlite")));
        const auto again = shelf.open(file("Beta.sqlite"));
        QVERIFY(again != windows);
        QCOMPARE(again->roots.front()->Name, QStringLiteral("Replaced and longer than before"));

        QVERIFY_THROWS_EXCEPTION(ReleaseUnreadableError, shelf.open(file("Missing.sqlite")));
    }

    // Releases read ahead are on the shelf for the search that finishes the reading: it reads
    // none of them again, and finds what it would have found. A file that cannot be read is
    // passed over, for the search to report. Let go at once, the reading stops.
    void releasesReadAheadAreTheOnesTheSearchFinds() {
        ReleaseShelf shelf;
        writeFile(file("Damaged.sqlite"), QByteArray("this is no database").repeated(100));
        const QStringList files = LocalReleases::releaseFiles(folder.path());
        ReleaseShelf another;
        const AllReleasesSearch::Outcome expected =
            AllReleasesSearch::run(QStringLiteral("keyframe"), nullptr, files, another);

        std::vector<std::shared_ptr<const ShelvedRelease>> read;
        {
            ReleasesAhead ahead(shelf, files);
            ahead.waitUntilRead();
            read = ahead.finish();
            QCOMPARE(read.size(), std::size_t(files.size() - 1));
        }
        for (const auto& tree : read)
            QCOMPARE(shelf.find(tree->path), tree);
        const AllReleasesSearch::Outcome outcome =
            AllReleasesSearch::run(QStringLiteral("keyframe"), nullptr, files, shelf);
        QCOMPARE(describe(outcome), describe(expected));
        QCOMPARE(outcome.skipped.size(), std::size_t(1));
        for (const AllReleasesSearch::Release& release : outcome.releases)
            QVERIFY(std::find(read.begin(), read.end(), release.tree) != read.end());

        ReleaseShelf untouched;
        { ReleasesAhead letGo(untouched, files); }
    }

    void aHitOpensAtTheSectionItWasFoundIn_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("before any id: the top") << QByteArray("<p>frame</p><h2 id=\"a\">A</h2>")
                                                << QStringLiteral("frame") << QString();
        QTest::newRow("the nearest id before it")
            << QByteArray("<h2 id=\"a\">A</h2><p>x</p><section id='b'><p>the Frame</p></section>"
                          "<h2 id=c>frame</h2>")
            << QStringLiteral("frame") << QStringLiteral("b");
        QTest::newRow("ID in capitals, unquoted, with a reference")
            << QByteArray("<DIV ID=one&amp;two>frame</DIV>") << QStringLiteral("frame")
            << QStringLiteral("one&two");
        QTest::newRow("words joined across inline markup")
            << QByteArray("<h3 id=\"io\">io</h3><p>as<span id=\"x\">yn</span>cio</p>")
            << QStringLiteral("asyncio") << QStringLiteral("io");
        QTest::newRow("markup is not text")
            << QByteArray("<h2 id=\"a\">A</h2><a href=\"frame.html\">link</a>")
            << QStringLiteral("frame") << QString();
        QTest::newRow("ids in comments and scripts do not count")
            << QByteArray("<h2 id=\"real\">R</h2><!-- <p id=\"c\"> --><script>s='<p id=\"s\">'"
                          "</script><p>frame</p>")
            << QStringLiteral("frame") << QStringLiteral("real");
        QTest::newRow("a tag cut short ends the page quietly")
            << QByteArray("<h2 id=\"a\">frame</h2><p id=\"unclosed") << QStringLiteral("frame")
            << QStringLiteral("a");
    }

    void aHitOpensAtTheSectionItWasFoundIn() {
        QFETCH(QByteArray, html);
        QFETCH(QString, term);
        QFETCH(QString, anchor);
        QCOMPARE(MatchSection::anchorOf(html, term), anchor);
    }

    void aHitFoundByItsNameOpensAtTheTop() {
        DocumentationObject node;
        node.Name = QStringLiteral("Keyframes");
        const QByteArray page("<h2 id=\"use\">Use</h2><p>keyframe and easing</p>");
        node.setContent(page);
        QCOMPARE(MatchSection::sectionFor(node, QStringLiteral("keyframe")), QString());
        // Scored by the first term it holds, as the search scores it.
        QCOMPARE(MatchSection::sectionFor(node, QStringLiteral("easing,keyframe")),
                 QStringLiteral("use"));
    }

    // Releases whose words do not fit the budget are searched from their files: the same hits
    // in the same order as with every word held, a release larger than the whole budget
    // included, and never more held than the budget; what was held goes with the trees.
    void aSmallBudgetFindsTheSameAndHoldsNoMore_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("one term") << QStringLiteral("keyframe");
        QTest::newRow("several terms") << QStringLiteral("zzz,easing,window");
        QTest::newRow("a name and a page") << QStringLiteral("Class 2.1");
    }
    void aSmallBudgetFindsTheSameAndHoldsNoMore() {
        QFETCH(QString, query);
        constexpr qint64 budget = 48 * 1024;
        ReleaseShape large;
        large.roots = 4;
        large.children = 12;
        large.grandchildren = 2;
        large.childPageBytes = 6000;
        writeRelease(file("Large.sqlite"), large);
        ReleaseShape small = large;
        small.roots = 2;
        small.children = 3;
        small.childPageBytes = 2000;
        small.storedPageTexts = false;
        small.seed = 7;
        writeRelease(file("Small.sqlite"), small);
        const QStringList files = LocalReleases::releaseFiles(folder.path());

        ReleaseShelf unbounded(qint64(1) << 40);
        const AllReleasesSearch::Outcome expected =
            AllReleasesSearch::run(query, nullptr, files, unbounded);
        QVERIFY(expected.hits.size() > 2);
        QVERIFY2(unbounded.heldTextBytes() > 3 * budget, "the words must exceed the budget");

        ReleaseShelf bounded(budget);
        {
            const AllReleasesSearch::Outcome outcome =
                AllReleasesSearch::run(query, nullptr, files, bounded);
            QCOMPARE(describe(outcome), describe(expected));
            QVERIFY(bounded.heldTextBytes() > 0);
            QVERIFY(bounded.heldTextBytes() <= budget);
            // A second search finds the same, and holds no more.
            QCOMPARE(describe(AllReleasesSearch::run(query, nullptr, files, bounded)),
                     describe(expected));
            QVERIFY(bounded.heldTextBytes() <= budget);
        }
        QCOMPARE(bounded.heldTextBytes(), 0);
    }

    // Only plain files are releases: a pipe named like one is passed over, never opened (it
    // would wait for a writer) nor listed as a release left out.
    void aPipeInTheFolderIsNoReleaseAndIsNotWaitedOn() {
        const QByteArray pipe = QFile::encodeName(file("x.sqlite"));
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        ReleaseShelf shelf;
        auto search = std::async(std::launch::async, [&] {
            return AllReleasesSearch::run(QStringLiteral("keyframe"), nullptr,
                                          LocalReleases::releaseFiles(folder.path()), shelf);
        });
        if (search.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // A writer that comes and goes ends the wait, so the failure shows, not a hang.
            ::close(::open(pipe.constData(), O_WRONLY | O_NONBLOCK));
            search.wait();
            QFAIL("the search waited on the pipe");
        }
        const AllReleasesSearch::Outcome outcome = search.get();
        QCOMPARE(outcome.releases.size(), std::size_t(3));
        QCOMPARE(outcome.skipped.size(), std::size_t(0));
        QVERIFY(!LocalReleases::releaseFiles(folder.path()).contains(file("x.sqlite")));
    }

    void theVersionsFolderListsItsReleasesOnly() {
        writeFile(file("_set-aside.sqlite"), "x");
        writeFile(file(".Partial.sqlite"), "x");
        writeFile(file("notes.txt"), "x");
        writeFile(file("LOUD.SQLITE"), "x");
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.sqlite")));
        QStringList names;
        for (const QString& release : LocalReleases::releaseFiles(folder.path()))
            names << QFileInfo(release).fileName();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Alpha.sqlite"), QStringLiteral("Beta.sqlite"),
                              QStringLiteral("Gamma.sqlite"), QStringLiteral("LOUD.SQLITE")}));
        QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("folder.sqlite")));
        QVERIFY(LocalReleases::releaseFiles(folder.filePath(QStringLiteral("none"))).isEmpty());
        QCOMPARE(LocalReleases::releaseName(QStringLiteral("/x/Py.3.11.sqlite")),
                 QStringLiteral("Py"));
    }
};

LOREBOOK_CORE_TEST_MAIN(AllReleasesTest)
#include "tst_allreleases.moc"
