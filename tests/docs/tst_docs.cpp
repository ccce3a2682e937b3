/*
 * Tests the documentation loader end to end against releases written into a temporary folder,
 * either by the release generator or as hand-written SQL. Most tree tests read a file through the
 * core reader, readReleaseTree, and through the fixtures' per-node reference reader, then compare
 * the two as described line lists. Others run a DocumentationDatabase on its thread through
 * LoadRun and inspect its signals and Items, with ManualClock driving the deferred hand-over of
 * Loaded. Further groups check page text from HtmlText, page lookup through ReleasePages, search
 * words held, gathered and let go through SearchTexts under a TextBudget, the refusal of files
 * changed while open, and the generator's own output.
 */
#include "Clock.h"
#include "CoreTestMain.h"
#include "DeferredCalls.h"
#include "DocumentationDatabase.h"
#include "EventWaits.h"
#include "HtmlText.h"
#include "ReleaseFile.h"
#include "ReleaseFixtures.h"
#include "ReleaseGenerator.h"
#include "ReleasePages.h"
#include "ReleaseTreeReader.h"
#include "SearchTexts.h"
#include "StoredPageTexts.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace ReleaseFixtures;

namespace {

ReleaseShape smallShape() {
    // 3 roots, 4 children each and 5 grandchildren each: 3 + 12 + 60 = 75 nodes, with a different
    // page size on each level.
    ReleaseShape shape;
    shape.roots = 3;
    shape.children = 4;
    shape.grandchildren = 5;
    shape.rootPageBytes = 300;
    shape.childPageBytes = 700;
    shape.grandchildPageBytes = 150;
    return shape;
}

// The small shape with more pages under each root than one thread makes the words of.
ReleaseShape pagesForThreads() {
    ReleaseShape shape = smallShape();
    // 80 children under each of the 3 roots gives 240 pages one level below a root, the only pages
    // whose words a search holds.
    shape.children = 80;
    return shape;
}

// What a loader on its thread ended with.
struct Outcome {
    // Counts rather than flags, so a test can tell a signal raised twice from one raised once.
    // message keeps the text of the last LoadFailed.
    int loaded = 0;
    int failed = 0;
    QString message;
};

// Starts a loader and records its signals; the loader keeps the tree.
struct LoadRun {
    std::unique_ptr<DocumentationDatabase> loader;
    // Shared, so that each connected lambda owns a copy of the pointer and the counters live as
    // long as any holder, whichever of LoadRun and the loader goes first.
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    explicit LoadRun(const QString& path) : loader(std::make_unique<DocumentationDatabase>(path)) {
        // The loader is the connection's context, so destroying it disconnects these lambdas. A
        // loader reset before its hand-over can then count nothing.
        QObject::connect(loader.get(), &DocumentationDatabase::Loaded, loader.get(),
                         [outcome = outcome](DocumentationDatabase*) { ++outcome->loaded; });
        QObject::connect(loader.get(), &DocumentationDatabase::LoadFailed, loader.get(),
                         [outcome = outcome](DocumentationDatabase*, const QString& message) {
                             ++outcome->failed;
                             outcome->message = message;
                         });
        // Started only after both connections exist, so a load that ends at once still reaches the
        // counters.
        loader->start();
    }
    // Waits for the thread and the hand-over to the user-interface thread.
    bool finish() {
        // Gives true once either signal has been counted. After 120 seconds it gives false, so the
        // calling QVERIFY fails instead of the test hanging.
        return EventWaits::until([&] { return outcome->loaded + outcome->failed > 0; }, 120000);
    }
};

ReleaseTree readTree(const QString& path) {
    // The stop check always answers no, so an empty result can only come from the reader itself.
    // The throw turns that result into a failed test.
    std::optional<ReleaseTree> tree =
        readReleaseTree(ReleasePages::open(path), [] { return false; });
    if (!tree)
        throw std::runtime_error("the load stopped without being asked to");
    return std::move(*tree);
}

int depthOf(const std::vector<DocumentationObjectPtr>& roots) {
    // Follows only the first child at each level and counts the nodes passed. An empty list gives
    // 0, a lone root gives 1, and a chain of 100,000 nodes gives 100,000.
    int depth = 0;
    for (const DocumentationObject* node = roots.empty() ? nullptr : roots.front().get(); node;
         node = node->Children.empty() ? nullptr : node->Children.front().get())
        ++depth;
    return depth;
}

// The five columns the reference reader reads, with no key and no index, so a scan meets the rows
// in the order they were inserted.
const QString objectsTable =
    QStringLiteral("CREATE TABLE objects (id INTEGER, name TEXT, content TEXT, parent INTEGER, "
                   "tableofcontents TEXT)");

// Test rows for the ways a release may index `parent`: not at all or alone (read in one pass),
// or in an order of its own (read with a query per node).
const QStringList indexings = {QString(), QStringLiteral("parent"), QStringLiteral("descending")};
void acrossIndexings() {
    // Gives the indexed tests one row per entry of indexings. The empty string stands for no
    // index.
    QTest::addColumn<QString>("indexing");
    QTest::newRow("no index") << indexings[0];
    QTest::newRow("index on parent") << indexings[1];
    QTest::newRow("descending index on parent") << indexings[2];
}

void writeIndexed(const QString& path, ReleaseShape shape, const QString& indexing) {
    // The generator makes the ascending index itself. The descending one is added afterwards as a
    // separate statement, and the empty indexing adds neither.
    shape.indexOnParent = indexing == QLatin1String("parent");
    writeRelease(path, shape);
    if (indexing == QLatin1String("descending"))
        writeDatabase(path,
                      {QStringLiteral("CREATE INDEX by_parent_desc ON objects (parent DESC)")});
}

} // namespace

// Lets QTest data columns carry these two enums.
Q_DECLARE_METATYPE(ChildrenSource)
Q_DECLARE_METATYPE(ReleasePages::Lookup)

class DocsTest : public QObject {
    Q_OBJECT

    QTemporaryDir mFolder{QDir::tempPath() + QStringLiteral("/releases-XXXXXX")};
    // Numbers the files so that each call of newFile names a fresh release-N.sqlite in the
    // temporary folder. The folder is removed along with the test object.
    int mFileCount = 0;

    QString newFile() {
        return mFolder.filePath(QStringLiteral("release-%1.sqlite").arg(++mFileCount));
    }

private Q_SLOTS:
    // The loader must give the very tree of the per-node queries, however SQLite stores and
    // serves the rows: in table order without an index, in index order with one.
    void sameTreeAsThePerNodeQueries_data() {
        // Each row gives either hand-written statements or, when handWritten is empty, generator
        // settings. extraSql runs after either, and the last two columns hold the childrenSource
        // and rootsFromOnePass the reader must report.
        QTest::addColumn<QStringList>("handWritten");
        QTest::addColumn<bool>("index");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<QString>("storage"); // "view", "stat4", "large pages" or empty
        QTest::addColumn<QStringList>("extraSql");
        QTest::addColumn<ChildrenSource>("source");
        QTest::addColumn<bool>("rootsFromOnePass");

        // An empty list, for rows that need no hand-written schema or extra SQL.
        const QStringList none;
        QTest::newRow("no index: one pass in table order")
            << none << false << false << QString() << none << ChildrenSource::OnePass << true;
        // An index on parent alone finds one parent's rows in rowid order: a pass over the
        // table gives the same. Any other index may order them otherwise.
        QTest::newRow("index on parent alone: one pass in rowid order")
            << none << true << false << QString() << none << ChildrenSource::OnePass << true;
        // A descending index serves each parent's rows against rowid order, so the reader is
        // expected to fall back to a query per node.
        QTest::newRow("descending index on parent: one seek per node")
            << none << false << false << QString()
            << QStringList{QStringLiteral("CREATE INDEX by_parent_desc ON objects (parent DESC)")}
            << ChildrenSource::PerNodeQueries << false;
        QTest::newRow("rows stored out of id order, no index")
            << none << false << true << QString() << none << ChildrenSource::OnePass << true;
        QTest::newRow("rows stored out of id order, index on parent")
            << none << true << true << QString() << none << ChildrenSource::OnePass << true;
        // Children ordered by name, descending, differ from table order. One pass cannot reproduce
        // the reference, so per-node queries are expected.
        QTest::newRow("index ordering children by name, descending")
            << none << false << true << QString()
            << QStringList{QStringLiteral("CREATE INDEX by_name ON objects (parent, name DESC)")}
            << ChildrenSource::PerNodeQueries << false;
        // The partial index covers only rows with a NULL parent. It can change the roots' order
        // but not the children's, so children still come from one pass while the roots do not.
        QTest::newRow("partial index serving only the roots")
            << none << false << true << QString()
            << QStringList{QStringLiteral("CREATE INDEX roots_by_name ON objects (parent, name "
                                          "DESC) WHERE parent IS NULL")}
            << ChildrenSource::OnePass << false;
        // Parent values spelled differently from the id 1 check that the reader matches parents
        // exactly as the reference's children query does, whatever that query makes of each
        // spelling.
        QTest::newRow("text-typed parent: only the exact text of an id matches")
            << QStringList{QStringLiteral("CREATE TABLE objects (id INTEGER, name TEXT, content "
                                          "TEXT, parent TEXT COLLATE RTRIM, tableofcontents "
                                          "TEXT)"),
                           QStringLiteral(
                               "INSERT INTO objects VALUES (1, 'Root', 'r', NULL, ''), "
                               "(2, 'Plain one', 'a', 1, ''), (3, 'Leading zero', 'b', '01', ''), "
                               "(4, 'Decimal', 'c', '1.0', ''), (5, 'Under two', 'd', '2', ''), "
                               "(6, 'Trailing blanks', 'e', '1  ', ''), (7, 'Huge', 'f', "
                               "'99999999999999999999', '')")}
            << false << false << QString() << none << ChildrenSource::OnePass << true;
        // A NULL parent reads as 0 on a node. An id of 0 must still gather only the rows whose
        // parent really is 0, not the roots.
        const QStringList zeroRows{
            objectsTable, QStringLiteral("INSERT INTO objects VALUES (0, 'Zero', 'z', NULL, ''), "
                                         "(1, 'Under zero', 'a', 0, ''), (2, 'Also under zero', "
                                         "'b', 0, ''), (3, 'Under one', 'c', 1, '')")};
        // Without an index the children query scans, whatever the statistics or a view
        // make of it: one pass in that scan's order, never a scan per node.
        QTest::newRow("statistics with sqlite_stat4, no index")
            << none << false << true << QStringLiteral("stat4") << none << ChildrenSource::OnePass
            << true;
        // A SQLite that plans again for each value might serve some parents another way.
        const bool plansPerValue = sqlite3_compileoption_used("ENABLE_STAT4");
        // sqlite3_compileoption_used reports whether the linked SQLite was built with STAT4, so
        // the expected source depends on the build the test runs against.
        QTest::newRow("statistics with sqlite_stat4, index on parent")
            << none << true << true << QStringLiteral("stat4") << none
            << (plansPerValue ? ChildrenSource::PerNodeQueries : ChildrenSource::OnePass)
            << !plansPerValue;
        QTest::newRow("objects is a view over a table without index")
            << none << false << true << QStringLiteral("view") << none << ChildrenSource::OnePass
            << true;
        // Unlike the view over an unindexed table, a view over an indexed one is expected to be
        // read with a query per node.
        QTest::newRow("objects is a view over a table with an index on parent")
            << none << true << true << QStringLiteral("view") << none
            << ChildrenSource::PerNodeQueries << false;
        // Megabytes of pages: more than the filling helper keeps up with, so both threads
        // fill nodes, and every page must still land on its own node.
        QTest::newRow("large pages, filled on both threads")
            << none << false << true << QStringLiteral("large pages") << none
            << ChildrenSource::OnePass << true;
        // The three zeroRows cases follow the same rule as the generated ones. No index or an
        // ascending one allows one pass, and a descending one needs per-node queries.
        QTest::newRow("a node with id 0 keeps its children")
            << zeroRows << false << false << QString() << none << ChildrenSource::OnePass << true;
        QTest::newRow("a node with id 0 keeps its children, index on parent")
            << zeroRows << false << false << QString()
            << QStringList{QStringLiteral("CREATE INDEX by_parent ON objects (parent)")}
            << ChildrenSource::OnePass << true;
        QTest::newRow("a node with id 0 keeps its children, descending index on parent")
            << zeroRows << false << false << QString()
            << QStringList{QStringLiteral("CREATE INDEX by_parent ON objects (parent DESC)")}
            << ChildrenSource::PerNodeQueries << false;
        // A WITHOUT ROWID table stores rows in primary-key order (2, 4, 7, 9), not in the
        // insertion order (9, 4, 2, 7). Per-node queries are expected.
        QTest::newRow("table without rowid, index on parent")
            << QStringList{QStringLiteral("CREATE TABLE objects (id INTEGER PRIMARY KEY, name, "
                                          "content, parent, tableofcontents) WITHOUT ROWID"),
                           QStringLiteral("INSERT INTO objects VALUES (9, 'Root', 'r', NULL, ''), "
                                          "(4, 'Second', 'b', 9, ''), (2, 'First', 'a', 9, ''), "
                                          "(7, 'Under first', 'c', 2, '')"),
                           QStringLiteral("CREATE INDEX by_parent ON objects (parent)")}
            << false << false << QString() << none << ChildrenSource::PerNodeQueries << false;
        // With no column types, the parents 1.0, '1', 1.5 and 1 and the text id '6' check that the
        // reader compares values as the reference query does.
        QTest::newRow("untyped parent holding reals and text")
            << QStringList{QStringLiteral(
                               "CREATE TABLE objects (id, name, content, parent, tableofcontents)"),
                           QStringLiteral("INSERT INTO objects VALUES (1, 'Root', 'r', NULL, ''), "
                                          "(2, 'Real one', 'a', 1.0, ''), (3, 'Text one', 'b', "
                                          "'1', ''), (4, 'Half', 'c', 1.5, ''), (5, 'Integer one', "
                                          "'d', 1, ''), ('6', 'Text id', 'e', 2, ''), (7, 'Under "
                                          "text id', 'f', 6, '')")}
            << false << false << QString() << none << ChildrenSource::OnePass << true;
    }
    void sameTreeAsThePerNodeQueries() {
        QFETCH(QStringList, handWritten);
        QFETCH(bool, index);
        QFETCH(bool, shuffle);
        QFETCH(QString, storage);
        QFETCH(QStringList, extraSql);
        QFETCH(ChildrenSource, source);
        QFETCH(bool, rootsFromOnePass);

        const QString path = newFile();
        // An empty handWritten means a generated release shaped by this row's settings.
        if (handWritten.isEmpty()) {
            ReleaseShape shape = smallShape();
            shape.indexOnParent = index;
            shape.shuffleRows = shuffle;
            shape.objectsView = storage == QLatin1String("view");
            shape.statistics4 = storage == QLatin1String("stat4");
            // A fixed seed makes the shuffled row order the same on every run.
            shape.seed = 7;
            // Large pages: 3 roots and 60 children at 75,000 bytes each, about 4.7 MB of pages,
            // with no grandchildren.
            if (storage == QLatin1String("large pages")) {
                shape.children = 20;
                shape.grandchildren = 0;
                shape.rootPageBytes = 75'000;
                shape.childPageBytes = 75'000;
            }
            writeRelease(path, shape);
        } else {
            writeDatabase(path, handWritten);
        }
        // Runs the row's extra index or schema statements. For most rows the list is empty and
        // nothing runs.
        writeDatabase(path, extraSql);

        const ReleaseTree tree = readTree(path);
        QCOMPARE(tree.childrenSource, source);
        // Checked before the trees, so a row fails when the reader picks another way of reading,
        // even if its tree comes out right.
        QCOMPARE(tree.rootsFromOnePass, rootsFromOnePass);
        const QStringList expected = describeTree(referenceTree(path));
        // Requiring more than three lines keeps the comparison from passing trivially when both
        // readers return the same empty or tiny tree.
        QVERIFY(expected.size() > 3);
        QCOMPARE(describeTree(tree.roots), expected);
    }

    void tableOfContents_data() {
        QTest::addColumn<QString>("value"); // SQL literal
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty object gives an empty table, not none")
            << QStringLiteral("'{}'") << QStringLiteral("{}");
        QTest::newRow("sections keep their order")
            << QStringLiteral("'{\"Overview\": {}, \"Event Handlers\": [\"Opening\"], "
                              "\"Methods\": []}'")
            << QStringLiteral("{\"Overview\":{},\"Event Handlers\":[\"Opening\"],\"Methods\":[]}");
        QTest::newRow("invalid JSON gives none")
            << QStringLiteral("'{\"Overview\": '") << QStringLiteral("none");
        QTest::newRow("empty text gives none") << QStringLiteral("''") << QStringLiteral("none");
        QTest::newRow("NULL gives none") << QStringLiteral("NULL") << QStringLiteral("none");
        QTest::newRow("an array has no section keys")
            << QStringLiteral("'[\"Overview\"]'") << QStringLiteral("none");
        QTest::newRow("invalid UTF-8 gives none")
            << QStringLiteral("CAST(X'7B22FF223A7B7D7D' AS TEXT)") << QStringLiteral("none");
    }
    void tableOfContents() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QString path = newFile();
        // value is spliced into the SQL as it stands, so each data row supplies a SQL literal:
        // quoted text, NULL or a cast.
        writeDatabase(path, {objectsTable,
                             QStringLiteral("INSERT INTO objects VALUES (1, 'Page', '', NULL, %1), "
                                            "(2, 'Child', '', 1, '')")
                                 .arg(value)});
        LoadRun run(path);
        // Goes through the full threaded loader, so the loader's own table-of-contents handling is
        // checked, not the reference's.
        QVERIFY(run.finish());
        QCOMPARE(run.outcome->loaded, 1);
        const auto& items = run.loader->Items();
        // Only the row with a NULL parent is a root. The second row hangs under it.
        QCOMPARE(items.size(), size_t(1));
        const DocumentationObject& page = *items.front();
        QCOMPARE(page.TableOfContents ? QString::fromStdString(page.TableOfContents->dump())
                                      : QStringLiteral("none"),
                 expected);
        QCOMPARE(page.Children.size(), size_t(1));
        QCOMPARE(page.Parent, 0); // a NULL parent reads as 0
        QCOMPARE(page.Children.front()->Parent, 1);
    }

    void missingParentColumnListsEveryRowAsARoot() {
        const QString path = newFile();
        // The columns come in another order and in mixed case. SQLite matches column names
        // regardless of case, and with no parent column every row becomes a root in table order.
        writeDatabase(path, {QStringLiteral("CREATE TABLE objects (tableofcontents TEXT, "
                                            "content TEXT, NAME TEXT, Id INTEGER)"),
                             QStringLiteral("INSERT INTO objects VALUES ('{}', 'b', 'Second', 2), "
                                            "('', 'a', 'First', 1)")});
        const ReleaseTree tree = readTree(path);
        QCOMPARE(tree.childrenSource, ChildrenSource::NoParentColumn);
        // Each line shows parent -1, since there is no column to read a parent from.
        QCOMPARE(describeTree(tree.roots),
                 (QStringList{QStringLiteral("Second [id 2, parent -1, page 92eb5ffe (1 bytes), "
                                             "text none, sections {}]"),
                              QStringLiteral("First [id 1, parent -1, page 0cc175b9 (1 bytes), "
                                             "text none, sections none]")}));
        // What loads passes the check a release must pass before it may replace another.
        checkRelease(path);
    }

    void missingTableOfContentsColumnKeepsTheTree() {
        const QString path = newFile();
        // Without a tableofcontents column the parent links still build the tree, and the root's
        // table of contents stays empty.
        writeDatabase(path, {QStringLiteral("CREATE TABLE objects (id, name, content, parent)"),
                             QStringLiteral("INSERT INTO objects VALUES (1, 'Root', '', NULL), "
                                            "(2, 'Child', '', 1)")});
        const ReleaseTree tree = readTree(path);
        QCOMPARE(treeNames(tree.roots),
                 (QStringList{QStringLiteral("Root"), QStringLiteral("  Child")}));
        QVERIFY(!tree.roots.front()->TableOfContents);
        checkRelease(path);
    }

    // Files that are no release end in LoadFailed with words a window can show, never in a
    // hang, a crash or a silent wait.
    void unreadableFilesFailWithAClearMessage_data() {
        QTest::addColumn<QString>("kind");
        // reason is a fragment that must appear in the LoadFailed message after its fixed opening.
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file")
            << QStringLiteral("missing") << QStringLiteral("does not exist");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("is a folder");
        QTest::newRow("a pipe, refused rather than waited on")
            << QStringLiteral("fifo") << QStringLiteral("is not a plain file");
        QTest::newRow("plain text")
            << QStringLiteral("text") << QStringLiteral("not a SQLite database");
        QTest::newRow("empty file")
            << QStringLiteral("empty") << QStringLiteral("holds no table \"objects\"");
        QTest::newRow("no objects table")
            << QStringLiteral("otherTable") << QStringLiteral("holds no table \"objects\"");
        QTest::newRow("no name column")
            << QStringLiteral("noName") << QStringLiteral("has no column \"name\"");
        QTest::newRow("no id and no content column")
            << QStringLiteral("noIdContent")
            << QStringLiteral("has no columns \"id\", \"content\"");
        QTest::newRow("damaged pages")
            << QStringLiteral("damaged") << QStringLiteral("the file is damaged");
        QTest::newRow("cut short")
            << QStringLiteral("truncated") << QStringLiteral("the file is damaged");
    }
    void unreadableFilesFailWithAClearMessage() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = newFile();
        // Writes the whole file in one go. The QFile closes when the lambda returns.
        const auto writeBytes = [&](const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            // A FIFO: opening it for reading would block until a writer appears, so the loader
            // must refuse it by its file type.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("text")) {
            // 2,300 bytes of text, 23 per line times 100: a file whose content is not a database.
            writeBytes(QByteArray("<html>not found</html>\n").repeated(100));
        } else if (kind == QLatin1String("empty")) {
            // A zero-byte file opens in SQLite as an empty database, so the failure is the missing
            // table rather than a bad file.
            writeBytes({});
        } else if (kind == QLatin1String("otherTable")) {
            writeDatabase(path, {QStringLiteral("CREATE TABLE pages (id, name, content)")});
        } else if (kind == QLatin1String("noName")) {
            writeDatabase(path, {QStringLiteral("CREATE TABLE objects (id, content, parent)")});
        } else if (kind == QLatin1String("noIdContent")) {
            writeDatabase(path, {QStringLiteral("CREATE TABLE objects (name, parent)")});
        } else if (kind == QLatin1String("damaged") || kind == QLatin1String("truncated")) {
            ReleaseShape shape = smallShape();
            // Larger child pages give the file more pages to damage.
            shape.childPageBytes = 6000;
            writeRelease(path, shape);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            if (kind == QLatin1String("damaged")) {
                // Overwrites the middle half with 0xff bytes. For a 400,000-byte file, that is
                // bytes 100,000 to 299,999.
                file.seek(size / 4);
                file.write(QByteArray(int(size / 2), '\xff'));
            } else {
                // Truncated to half its length.
                QVERIFY(file.resize(size / 2));
            }
        }

        LoadRun run(path);
        // Should the loader wait on the pipe after all, a writer that comes and goes ends the
        // wait, so that the failure shows rather than a hang.
        const auto releasePipe = qScopeGuard([&] {
            if (kind == QLatin1String("fifo"))
                ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
        });
        QVERIFY(run.finish());
        QCOMPARE(run.outcome->loaded, 0);
        QCOMPARE(run.outcome->failed, 1);
        // Every refusal starts with the same sentence and then names the reason.
        QVERIFY2(run.outcome->message.startsWith(QLatin1String("This release cannot be read: ")),
                 qPrintable(run.outcome->message));
        QVERIFY2(run.outcome->message.contains(reason), qPrintable(run.outcome->message));
        // A failed load leaves no items behind.
        QVERIFY(run.loader->Items().empty());
        // Nothing the loader refuses passes the check made before a release is replaced.
        QVERIFY_THROWS_EXCEPTION(ReleaseUnreadableError, checkRelease(path));
    }

    // A release's views and triggers may only call harmless functions: a function of the
    // program's own that a view of the file names is refused, not run, on the connection the
    // viewer reads releases through.
    void schemaCodeCannotCallTheProgramsFunctions() {
        const QString path = newFile();
        writeDatabase(path, {objectsTable,
                             QStringLiteral("CREATE VIEW probe AS SELECT lorebook_probe() AS x")});
        // openRelease gives the connection the viewer reads releases through, with whatever limits
        // it sets on schema code.
        SQLite::Database release = openRelease(path);
        int calls = 0;
        // Counts its calls through the user-data pointer, which is the address of calls, and
        // returns 1.
        const auto probe = [](sqlite3_context* context, int, sqlite3_value**) {
            ++*static_cast<int*>(sqlite3_user_data(context));
            sqlite3_result_int(context, 1);
        };
        // Registered only on this connection, after the release is open, with no destructor for
        // the user data.
        QCOMPARE(sqlite3_create_function_v2(release.getHandle(), "lorebook_probe", 0, SQLITE_UTF8,
                                            &calls, probe, nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Reached through the file's view, the call is refused with an exception, and the counter
        // stays at 0.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, release.exec("SELECT x FROM probe"));
        QCOMPARE(calls, 0);
        // Called by the program itself, it runs: what is refused is the file's use of it.
        release.exec("SELECT lorebook_probe()");
        QCOMPARE(calls, 1);
    }

    // Rows that would send the per-node queries round forever or back to the roots: each id
    // gets children once, negative ids never, and what no root leads to stays out.
    void rowsThatLoopOrGoNowhereAreLeftOut_data() { acrossIndexings(); }
    void rowsThatLoopOrGoNowhereAreLeftOut() {
        QFETCH(QString, indexing);
        ReleaseShape shape = smallShape();
        // One root, one child and one grandchild, plus the generator's rows with negative ids and
        // a duplicated loop.
        shape.roots = 1;
        shape.children = 1;
        shape.grandchildren = 1;
        shape.negativeIds = true;
        shape.duplicateLoop = true;
        const QString path = newFile();
        writeIndexed(path, shape, indexing);

        LoadRun run(path);
        QVERIFY(run.finish());
        QCOMPARE(run.outcome->loaded, 1);
        // Expected: the normal tree, the negative-id member as a second child of Category 1, a
        // negative root without children, and the loop listed once as a chain of three.
        QCOMPARE(
            treeNames(run.loader->Items()),
            (QStringList{QStringLiteral("Category 1"), QStringLiteral("  Class 1.1"),
                         QStringLiteral("    Member 1.1.1"), QStringLiteral("  Negative Member"),
                         QStringLiteral("Negative Root"), QStringLiteral("Loop Start"),
                         QStringLiteral("  Loop Middle"), QStringLiteral("    Loop Again")}));
    }

    void selfParentAndRepeatedIdsAppearOnce() {
        const QString path = newFile();
        // Id 3 appears three times and id 4 twice. The second row names its own id as its parent.
        writeDatabase(
            path, {objectsTable,
                   QStringLiteral("INSERT INTO objects VALUES "
                                  "(3, 'Root', '', NULL, ''), (3, 'Own parent', '', 3, ''), "
                                  "(4, 'Child', '', 3, ''), (3, 'Root again', '', NULL, ''), "
                                  "(5, 'Under child', '', 4, ''), (4, 'Child twin', '', 3, '')")});
        const ReleaseTree tree = readTree(path);
        // The first node of id 3 takes the rows under 3, the first of id 4 those under 4.
        QCOMPARE(treeNames(tree.roots),
                 (QStringList{QStringLiteral("Root"), QStringLiteral("  Own parent"),
                              QStringLiteral("  Child"), QStringLiteral("    Under child"),
                              QStringLiteral("  Child twin"), QStringLiteral("Root again")}));
    }

    void releaseWithoutRootsStillLoads_data() {
        QTest::addColumn<QString>("rows");
        QTest::newRow("no rows") << QString();
        // The two rows point at each other and neither has a NULL parent, so no root leads to
        // them.
        QTest::newRow("only a cycle") << QStringLiteral(
            "INSERT INTO objects VALUES (1, 'A', '', 2, ''), (2, 'B', '', 1, '')");
    }
    void releaseWithoutRootsStillLoads() {
        QFETCH(QString, rows);
        const QString path = newFile();
        writeDatabase(path,
                      rows.isEmpty() ? QStringList{objectsTable} : QStringList{objectsTable, rows});
        LoadRun run(path);
        QVERIFY(run.finish());
        QCOMPARE(run.outcome->loaded, 1);
        // Loaded is still raised, with an empty tree, rather than LoadFailed.
        QVERIFY(run.loader->Items().empty());
    }

    void deepChainLoadsAndFrees_data() { acrossIndexings(); }
    void deepChainLoadsAndFrees() {
        QFETCH(QString, indexing);
        ReleaseShape shape;
        // No regular roots: the release holds only a chain 100,000 nodes deep, ending in Chain
        // 100000.
        shape.roots = 0;
        shape.chainDepth = 100'000;
        shape.grandchildPageBytes = 0;
        const QString path = newFile();
        writeIndexed(path, shape, indexing);

        LoadRun run(path);
        QVERIFY(run.finish());
        QCOMPARE(run.outcome->loaded, 1);
        QCOMPARE(depthOf(run.loader->Items()), 100'000);
        // Walks down first children to the chain's end in a loop rather than by recursion.
        const DocumentationObject* last = run.loader->Items().front().get();
        while (!last->Children.empty())
            last = last->Children.front().get();
        QCOMPARE(last->Name, QStringLiteral("Chain 100000"));
        // The last node's ParentRef still resolves to the node above it.
        QCOMPARE(last->ParentRef.lock()->Name, QStringLiteral("Chain 99999"));
        run.loader.reset(); // frees the chain without recursion
    }

    void loadedWaitsForTheHandOverAndIsDroppedWithTheLoader() {
        const QString path = newFile();
        writeRelease(path, smallShape());
        // From here on, time only moves when the test advances this clock.
        ManualClock clock;

        // Raised on this thread once the 1 ms hand-over is due.
        LoadRun kept(path);
        // wait blocks until the loader's thread has ended. The hand-over to this thread is then
        // still to come.
        kept.loader->wait();
        QVERIFY(EventWaits::until(
            [&] { return DeferredCalls::isPending(kept.loader.get(), "raiseLoaded"); }));
        QCOMPARE(kept.outcome->loaded, 0);
        // Advancing by the 1 ms delay runs the deferred call, which raises Loaded once.
        clock.advanceMilliseconds(1);
        QCOMPARE(kept.outcome->loaded, 1);

        // A loader released before its hand-over raises nothing.
        LoadRun released(path);
        released.loader->wait();
        QVERIFY(EventWaits::until(
            [&] { return DeferredCalls::isPending(released.loader.get(), "raiseLoaded"); }));
        // The loader is destroyed while its call is pending. Advancing 5 ms, past its due time,
        // must raise nothing.
        released.loader.reset();
        clock.advanceMilliseconds(5);
        QCOMPARE(released.outcome->loaded, 0);

        // Nor does a stopped one, even when its load had already ended.
        LoadRun stopped(path);
        stopped.loader->wait();
        QVERIFY(EventWaits::until(
            [&] { return DeferredCalls::isPending(stopped.loader.get(), "raiseLoaded"); }));
        // stop, called after the thread has ended, must still cancel the pending hand-over, and
        // must not raise LoadFailed either.
        stopped.loader->stop();
        clock.advanceMilliseconds(5);
        QCOMPARE(stopped.outcome->loaded, 0);
        QCOMPARE(stopped.outcome->failed, 0);
    }

    void destroyingARunningLoaderEndsIt_data() {
        QTest::addColumn<QStringList>("schema");
        // An empty schema stands for a large generated release.
        QTest::newRow("large release") << QStringList();
        // The roots query never returns a row: only the stop check inside SQLite ends it.
        QTest::newRow("table without end") << QStringList{QStringLiteral(
            "CREATE VIEW objects AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
            "FROM n) SELECT x AS id, 'n' AS name, '' AS content, NULL AS parent FROM n "
            "WHERE x < 0")};
    }
    void destroyingARunningLoaderEndsIt() {
        QFETCH(QStringList, schema);
        const QString path = newFile();
        if (schema.isEmpty()) {
            ReleaseShape shape = smallShape();
            // 20 roots, 20 children each and 20 grandchildren each: 20 + 400 + 8,000 = 8,420 nodes
            // to load.
            shape.roots = 20;
            shape.children = 20;
            shape.grandchildren = 20;
            writeRelease(path, shape);
        } else {
            writeDatabase(path, schema);
        }
        ManualClock clock;
        LoadRun run(path);
        // Starting marks the thread running at once: nothing to wait for.
        QVERIFY(run.loader->isRunning() || run.loader->isFinished());
        // Destroyed right after start: the destructor must end the thread, whatever stage the load
        // has reached.
        run.loader.reset();
        // Moves time past any hand-over that could have been due. No signal may arrive.
        clock.advanceMilliseconds(5);
        QCOMPARE(run.outcome->loaded + run.outcome->failed, 0);
    }

    // The core stops between any two rows it is asked to, whichever way it reads.
    void stopsWhenAskedBetweenRows_data() {
        QTest::addColumn<QString>("indexing");
        QTest::addColumn<int>("checksBeforeStop");
        // Three indexings times three stop points make nine rows, named like "parent index, after
        // 500 checks".
        for (const QString& indexing : indexings)
            for (const int checks : {1, 500, 9000}) {
                const QByteArray name =
                    (indexing.isEmpty() ? QByteArray("no") : indexing.toUtf8()) + " index, after " +
                    QByteArray::number(checks) + " checks";
                QTest::newRow(name.constData()) << indexing << checks;
            }
    }
    void stopsWhenAskedBetweenRows() {
        QFETCH(QString, indexing);
        QFETCH(int, checksBeforeStop);
        ReleaseShape shape = smallShape();
        shape.roots = 10;
        shape.children = 10;
        shape.grandchildren = 50; // 5,110 nodes: the last row falls in the tree walk
        const QString path = newFile();
        writeIndexed(path, shape, indexing);
        int checks = 0;
        // The check answers yes from its (checksBeforeStop + 1)th call on, e.g. the 501st for 500.
        // A stopped read gives an empty optional.
        QVERIFY(!readReleaseTree(ReleasePages::open(path),
                                 [&] { return ++checks > checksBeforeStop; }));
    }

    void childrenOfOneParentShareTheirParentReference() {
        const QString path = newFile();
        writeRelease(path, smallShape());
        LoadRun run(path);
        QVERIFY(run.finish());
        DocumentationObjectPtr root = run.loader->Items().front();
        // Two children of the same root, so their parent references can be compared.
        const DocumentationObjectPtr first = root->Children.at(0);
        const DocumentationObjectPtr second = root->Children.at(1);
        QCOMPARE(first->ParentRef.lock(), root);
        // When neither owner_before the other, both weak references share one control block, and
        // so the same parent object.
        QVERIFY(!first->ParentRef.owner_before(second->ParentRef) &&
                !second->ParentRef.owner_before(first->ParentRef));

        run.loader.reset();
        // The loader is gone, but this root pointer keeps the parent alive and is now its only
        // owner.
        QCOMPARE(first->ParentRef.lock(), root); // still held here
        QCOMPARE(root.use_count(), 1);
        root.reset();
        // Once the last owner goes, both children's references expire together.
        QVERIFY(first->ParentRef.expired());
        QVERIFY(second->ParentRef.expired());
    }

    void noPathEndsSilently() {
        ManualClock clock;
        // With an empty path, the loader's thread ends without raising Loaded or LoadFailed.
        LoadRun run{QString()};
        QVERIFY(run.loader->wait(60000));
        // The two advances around processEvents let any deferred call and any queued signal be
        // delivered before the counts are read.
        clock.advanceMilliseconds(5);
        QCoreApplication::processEvents();
        clock.advanceMilliseconds(5);
        QCOMPARE(run.outcome->loaded + run.outcome->failed, 0);
    }

    // What the search reads of a page: its words as a reader sees them.
    void pageTextIsWhatAReaderReads_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QByteArray>("text");
        // Each row pairs HTML with the exact bytes HtmlText::fromHtml must give for it.
        QTest::newRow("inline elements join a word")
            << QByteArray("<p>as<span class=\"n\">yn</span><b>c</b>io</p>")
            << QByteArray("asyncio");
        QTest::newRow("blocks and line breaks part words")
            << QByteArray("<h2>Title</h2><p>one</p><ul><li>two</li><li>three<br>four</li></ul>"
                          "<table><tr><td>five</td><td>six</td></tr></table><DIV>seven</DIV>")
            << QByteArray("Title one two three four five six seven");
        // A '>' inside a quoted attribute does not end the tag, and an unquoted value containing
        // an apostrophe does not open a quote.
        QTest::newRow("attributes and tag names are markup")
            << QByteArray("<a href=\"other.html\" title='a > b' data-x=it's>link</a> text")
            << QByteArray("link text");
        QTest::newRow("character references")
            << QByteArray("AT&amp;T &lt;vector&gt; &quot;q&quot; &#65;&#x42;&#X43; caf&eacute; "
                          "x&nbsp;y &rarr;")
            << QByteArray("AT&T <vector> \"q\" ABC caf\xc3\xa9 x y \xe2\x86\x92");
        // Text that only looks like a reference (an unknown name, a missing semicolon, an empty or
        // bad number) is kept byte for byte.
        QTest::newRow("what is no reference stays as it stands")
            << QByteArray("a & b &unknown; &amp &#; AT&T &#xZ;")
            << QByteArray("a & b &unknown; &amp &#; AT&T &#xZ;");
        QTest::newRow("references to no character")
            << QByteArray("&#0;&#xD800;&#1114112;")
            << QByteArray("\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
        // Closing tags match in any case and may have white space before '>'. Text inside a script
        // is skipped even when it contains tags.
        QTest::newRow("scripts, styles and titles are not read")
            << QByteArray("<title>T</title><script>var p = \"</p><p>\"; a < b;</script>"
                          "<style type=\"text/css\">p { color: red }</STYLE >shown"
                          "<SCRIPT>x</script\n>")
            << QByteArray("shown");
        QTest::newRow("an unclosed script hides the rest")
            << QByteArray("before<script>never shown") << QByteArray("before");
        QTest::newRow("comments and declarations")
            << QByteArray("<!DOCTYPE html>a<!-- <p>hidden</p> -->b<?php x ?>c")
            << QByteArray("abc");
        QTest::newRow("white space is one space, none at the ends")
            << QByteArray("  <p>\n  one \t\r\n two  </p>  ") << QByteArray("one two");
        // A '<' that starts no tag stays as text, also at the very end.
        QTest::newRow("a lone less-than sign is text")
            << QByteArray("1 < 2 and a<3 <") << QByteArray("1 < 2 and a<3 <");
        QTest::newRow("a tag cut short ends the text")
            << QByteArray("text <a href=\"x") << QByteArray("text");
        QTest::newRow("letters beyond ASCII and bytes that are not UTF-8 pass through")
            << QByteArray("\xc3\x9c"
                          "ber <i>\xff</i>")
            << QByteArray("\xc3\x9c"
                          "ber \xff");
    }
    void pageTextIsWhatAReaderReads() {
        QFETCH(QByteArray, html);
        QFETCH(QByteArray, text);
        // fromHtml takes a pointer and a length rather than the QByteArray itself.
        QCOMPARE(HtmlText::fromHtml({html.constData(), size_t(html.size())}), text);
    }

    // Prose is looked at many bytes a step: each kind of break, at every place in a long run
    // of words, reads as it does anywhere else.
    void pageTextIsTheSameWhereverABreakFalls() {
        // 20 two-letter words in 59 bytes. Each break is inserted at each of its 60 positions,
        // with and without a trailing space: 1,680 cases in all.
        const QByteArray prose = "ab cd ef gh ij kl mn op qr st uv wx yz ab cd ef gh ij kl mn";
        // A break in the markup, and what a reader sees of it.
        const std::pair<QByteArray, QByteArray> breaks[] = {
            {"  ", " "}, {" \n ", " "},      {"\t", " "},   {"\r\n", " "},    {"\f", " "},
            {"<b>", ""}, {" <b>", " "},      {"<br>", " "}, {"&amp;", "&"},   {"&nbsp;", " "},
            {" ", " "},  {"<!-- x -->", ""}, {"\n", " "},   {"<p> </p>", " "}};
        // One space for each run of spaces, and none at either end.
        const auto collapsed = [](const QByteArray& text) { return text.simplified(); };
        for (const auto& [markup, seen] : breaks)
            for (qsizetype at = 0; at <= prose.size(); ++at)
                for (const QByteArray& tail : {QByteArray(), QByteArray(" ")}) {
                    // A break inside a word tests joining: at 1, "<b>" gives "a<b>b cd ...", which
                    // must read "ab cd ...".
                    const QByteArray html = prose.left(at) + markup + prose.mid(at) + tail;
                    const QByteArray text =
                        HtmlText::fromHtml({html.constData(), size_t(html.size())});
                    // The expected text puts what a reader sees at the same place, then collapses
                    // spaces: at 1, "<br>" gives "a b cd ...".
                    const QByteArray expected = collapsed(prose.left(at) + seen + prose.mid(at));
                    // Stops on the first differing case and shows its HTML, the result and the
                    // expected text.
                    if (text != expected)
                        QFAIL(qPrintable(QStringLiteral("\"%1\" reads as \"%2\", not \"%3\"")
                                             .arg(QString::fromUtf8(html), QString::fromUtf8(text),
                                                  QString::fromUtf8(expected))));
                }
    }

    // Pages are read from the file when they are shown, by one lookup, however the table is
    // built: by rowid where it has one (hidden or not by a column of that name), by id where
    // it has none. Repeated ids keep their own pages.
    void pagesAreReadFromTheFileWhenShown_data() {
        QTest::addColumn<QStringList>("schema");
        QTest::addColumn<ReleasePages::Lookup>("lookup");
        // Two rows share id 7 under different parents, each with a page of its own, and one page
        // is empty.
        const QString rows =
            QStringLiteral("INSERT INTO %1 (id, name, content, parent, tableofcontents) VALUES "
                           "(3, 'Root', '<p>first <b>root</b></p>', NULL, ''), "
                           "(5, 'Other root', '<p>second root, longer</p>', NULL, ''), "
                           "(7, 'Child', '<p>child &amp; page</p>', 3, '{}'), "
                           "(7, 'Child twin', '<p>another child, longer</p>', 5, ''), "
                           "(8, 'Empty', '', 3, ''), (9, 'Grandchild', '<p>deep</p>', 8, '')");
        QTest::newRow("table, id not indexed: by rowid")
            << QStringList{objectsTable, rows.arg(QStringLiteral("objects"))}
            << ReleasePages::Lookup::RowId;
        // With id declared INTEGER PRIMARY KEY, id is the rowid itself.
        QTest::newRow("id is the rowid")
            << QStringList{QStringLiteral("CREATE TABLE objects (id INTEGER PRIMARY KEY, name, "
                                          "content, parent, tableofcontents)"),
                           QStringLiteral("INSERT INTO objects VALUES (3, 'Root', '<p>root</p>', "
                                          "NULL, ''), (7, 'Child', '<p>child</p>', 3, '{}')")}
            << ReleasePages::Lookup::RowId;
        // Columns named rowid and oid hide those names for the table's real row number, leaving
        // _rowid_ to reach it.
        QTest::newRow("columns named rowid and oid: by _rowid_")
            << QStringList{QStringLiteral("CREATE TABLE objects (rowid, oid, id, name, content, "
                                          "parent, tableofcontents)"),
                           rows.arg(QStringLiteral("objects"))}
            << ReleasePages::Lookup::RowId;
        // A view has no rowid, so pages are looked up by id.
        QTest::newRow("a view: by id")
            << QStringList{QString(objectsTable)
                               .replace(QStringLiteral("TABLE objects"),
                                        QStringLiteral("TABLE stored")),
                           rows.arg(QStringLiteral("stored")),
                           QStringLiteral("CREATE VIEW objects AS SELECT * FROM stored")}
            << ReleasePages::Lookup::Id;
        QTest::newRow("a table without rowid: by id")
            << QStringList{QStringLiteral("CREATE TABLE objects (id INTEGER PRIMARY KEY, name, "
                                          "content, parent, tableofcontents) WITHOUT ROWID"),
                           QStringLiteral("INSERT INTO objects VALUES (3, 'Root', '<p>root</p>', "
                                          "NULL, ''), (7, 'Child', '<p>child</p>', 3, '{}')")}
            << ReleasePages::Lookup::Id;
    }
    void pagesAreReadFromTheFileWhenShown() {
        QFETCH(QStringList, schema);
        QFETCH(ReleasePages::Lookup, lookup);
        const QString path = newFile();
        writeDatabase(path, schema);
        const std::shared_ptr<ReleasePages> release = ReleasePages::open(path);
        // Pages are not read while the tree is built. describeTree below reads each one through
        // Content.
        const std::optional<ReleaseTree> tree = readReleaseTree(release, [] { return false; });
        QVERIFY(tree);
        // The release picks its lookup from the table's shape when it is opened.
        QCOMPARE(release->lookup(), lookup);
        // Comparing with the reference checks that each page, the twins included, lands on its own
        // node.
        QCOMPARE(describeTree(tree->roots), describeTree(referenceTree(path)));
    }

    // Opening holds no words of any page; the first search's hold gives them to the pages one
    // level below a root, whatever the table's order, and to no other row, also when a repeated
    // id stands for a root and a child.
    void wordsAreHeldWhenASearchFirstNeedsThem() {
        const QString path = newFile();
        // Id 5 is both a child of 1 and a root, and the row under 5 is stored before the root of
        // id 5.
        writeDatabase(path, {objectsTable,
                             QStringLiteral("INSERT INTO objects VALUES "
                                            "(5, 'Inner five', '<p>inner <i>five</i></p>', 1, ''), "
                                            "(6, 'Under five', '<p>under <b>five</b></p>', 5, ''), "
                                            "(5, 'Root five', '<p>root five</p>', NULL, ''), "
                                            "(1, 'Root one', '<p>root one</p>', NULL, '')")});
        const ReleaseTree tree = readTree(path);
        QCOMPARE(tree.childrenSource, ChildrenSource::OnePass);
        // Under five hangs under the root of id 5. The inner node of id 5 gets no children of its
        // own.
        QCOMPARE(treeNames(tree.roots),
                 (QStringList{QStringLiteral("Root five"), QStringLiteral("  Under five"),
                              QStringLiteral("Root one"), QStringLiteral("  Inner five")}));
        const std::vector<DocumentationObject*> nodes = {
            tree.roots[0].get(), tree.roots[0]->Children[0].get(), tree.roots[1].get(),
            tree.roots[1]->Children[0].get()};
        // Nothing is held right after opening.
        for (const DocumentationObject* node : nodes)
            QVERIFY2(!node->PageText, qPrintable(node->Name));
        // Only the two depth-1 pages are held: 10 + 10 = 20 bytes of words, and none of the roots'
        // words.
        QCOMPARE(SearchTexts::hold(tree.roots),
                 qint64(strlen("under five") + strlen("inner five")));
        QVERIFY(!tree.roots[0]->PageText);
        QVERIFY(!tree.roots[1]->PageText);
        QCOMPARE(tree.roots[0]->Children[0]->PageText.value_or("none"), QByteArray("under five"));
        QCOMPARE(tree.roots[1]->Children[0]->PageText.value_or("none"), QByteArray("inner five"));
        // Held once: a later search finds nothing left to hold.
        QCOMPARE(SearchTexts::hold(tree.roots), 0);
    }

    // The words a release stores for a node are the node's, read rather than made; a release
    // that stores none, none for that node, or a table the viewer cannot read, gives the words
    // made from the page, exactly as before.
    void storedWordsAreReadAndMissingOnesMade_data() {
        QTest::addColumn<QStringList>("pageTexts");
        QTest::addColumn<QByteArray>("expected");
        // The words HtmlText makes from the page row's HTML below.
        const QByteArray made("the page as it reads");
        QTest::newRow("no table: made") << QStringList() << made;
        // createTable gives the expected pagetext layout, and a row keyed by node 2 belongs to the
        // page.
        QTest::newRow("stored: read")
            << QStringList{QString::fromLatin1(StoredPageTexts::createTable),
                           QStringLiteral("INSERT INTO pagetext VALUES (2, 'stored words')")}
            << QByteArray("stored words");
        // The stored row belongs to node 9, which does not exist, so page 2 falls back to made
        // words.
        QTest::newRow("no row for the node: made")
            << QStringList{QString::fromLatin1(StoredPageTexts::createTable),
                           QStringLiteral("INSERT INTO pagetext VALUES (9, 'stored words')")}
            << made;
        // The stored value is a blob, not text, so it is not used.
        QTest::newRow("a value that is no text: made")
            << QStringList{QStringLiteral("CREATE TABLE pagetext (node INTEGER PRIMARY KEY, text)"),
                           QStringLiteral("INSERT INTO pagetext VALUES (2, X'41')")}
            << made;
        // The table has the right name but other columns, so it is ignored.
        QTest::newRow("a table of another shape: made")
            << QStringList{QStringLiteral("CREATE TABLE pagetext (id INTEGER, words TEXT)"),
                           QStringLiteral("INSERT INTO pagetext VALUES (2, 'stored words')")}
            << made;
    }
    void storedWordsAreReadAndMissingOnesMade() {
        QFETCH(QStringList, pageTexts);
        QFETCH(QByteArray, expected);
        const QString path = newFile();
        writeDatabase(
            path, QStringList{objectsTable, QStringLiteral("INSERT INTO objects VALUES "
                                                           "(1, 'Root', '<p>root</p>', NULL, ''), "
                                                           "(2, 'Page', '<p>the <b>page</b> as it "
                                                           "reads</p>', 1, '')")} +
                      pageTexts);
        const ReleaseTree tree = readTree(path);
        const DocumentationObjectPtr page = tree.roots.at(0)->Children.at(0);
        // SearchText gives the expected words before any hold.
        QCOMPARE(page->SearchText(), expected);
        SearchTexts::hold(tree.roots);
        // The hold keeps exactly the words SearchText gave.
        QCOMPARE(page->PageText.value_or("none"), expected);
    }

    // A budget holds words up to its limit and not a byte past it; the words it could not hold
    // are still there to read, one page at a time, and given back with their holder.
    void aBudgetHoldsWordsUpToItsLimit() {
        const QString path = newFile();
        writeRelease(path, smallShape());
        const ReleaseTree tree = readTree(path);
        qint64 total = 0;
        // total is the sum of every depth-1 page's words, the most a hold could take.
        for (const DocumentationObjectPtr& root : tree.roots)
            for (const DocumentationObjectPtr& child : root->Children)
                total += child->SearchText().size();
        // Half of total, so a hold must stop before every page is held.
        auto budget = std::make_shared<TextBudget>(total / 2);
        {
            // The charge is scoped: leaving the block gives back all it took.
            TextBudget::Charge charge(budget);
            const qint64 held = SearchTexts::hold(tree.roots, &charge);
            QVERIFY(held > 0);
            QVERIFY(held <= total / 2);
            QCOMPARE(budget->held(), held);
            qint64 heldByNodes = 0;
            int notHeld = 0;
            for (const DocumentationObjectPtr& root : tree.roots)
                for (const DocumentationObjectPtr& child : root->Children) {
                    heldByNodes += child->PageText ? child->PageText->size() : 0;
                    notHeld += child->PageText ? 0 : 1;
                    // Held or not, each page's words still equal those made from its HTML.
                    QCOMPARE(child->SearchText(),
                             HtmlText::fromHtml(
                                 {child->Content().constData(), size_t(child->Content().size())}));
                }
            QCOMPARE(heldByNodes, held);
            // With half the budget, at least one page must have been left unheld.
            QVERIFY(notHeld > 0);
        }
        // Destroying the charge returned every held byte to the budget.
        QCOMPARE(budget->held(), 0);
    }

    // Words gathered ahead are the ones the next hold gives: once gathered, the file is not
    // read again (it may even be gone). The budget limits them as it limits words made; a
    // gathering let go stops, and the hold makes everything itself.
    void wordsGatheredAheadAreWhatTheNextHoldGives_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("gathered, then the file removed") << QStringLiteral("remove");
        QTest::newRow("gathered, then held on half a budget") << QStringLiteral("budget");
        QTest::newRow("let go at once") << QStringLiteral("let go");
    }
    void wordsGatheredAheadAreWhatTheNextHoldGives() {
        QFETCH(QString, then);
        const QString path = newFile();
        writeRelease(path, pagesForThreads());
        // The tree that is gathered and held.
        const ReleaseTree tree = readTree(path);
        QMap<QString, QByteArray> expected;
        qint64 total = 0;
        {
            // A separate read of the same file gives the expected words per page name without
            // touching the state of the tree under test.
            const ReleaseTree reference = readTree(path);
            for (const DocumentationObjectPtr& root : reference.roots)
                for (const DocumentationObjectPtr& child : root->Children) {
                    const QByteArray words = child->SearchText();
                    expected.insert(child->Name, words);
                    total += words.size();
                }
        }

        // Starts a gathering of this tree's words and returns its handle.
        std::shared_ptr<SearchTexts::Gathering> gathering = SearchTexts::gatherAhead(tree.roots);
        QVERIFY(gathering);
        // One gathering a tree: asked again, the running one answers.
        QCOMPARE(SearchTexts::gatherAhead(tree.roots), gathering);
        auto budget = std::make_shared<TextBudget>(total / 2);
        std::optional<TextBudget::Charge> charge;
        if (then == QLatin1String("let go")) {
            // Dropping the only handle here stops the gathering. The hold below then makes every
            // page's words itself.
            gathering.reset();
        } else {
            SearchTexts::waitFor(*gathering);
            // Removing the file proves the hold uses what was gathered, since a hold that read the
            // file would fail.
            if (then == QLatin1String("remove"))
                QVERIFY(QFile::remove(path));
            else
                charge.emplace(budget);
        }
        // With no charge there is no limit, so the hold takes every page's words: total bytes.
        const qint64 held = SearchTexts::hold(tree.roots, charge ? &*charge : nullptr);

        qint64 heldByNodes = 0;
        for (const DocumentationObjectPtr& root : tree.roots)
            for (const DocumentationObjectPtr& child : root->Children) {
                if (!child->PageText)
                    continue;
                heldByNodes += child->PageText->size();
                // Each held page has exactly the words the reference read gave for its name.
                QCOMPARE(*child->PageText, expected.value(child->Name));
            }
        QCOMPARE(heldByNodes, held);
        if (charge) {
            QVERIFY(held > 0);
            QVERIFY(held <= total / 2);
            QCOMPARE(budget->held(), held);
        } else {
            QCOMPARE(held, total);
        }
        // Taken by the hold: nothing is left to gather.
        QVERIFY(!SearchTexts::gatherAhead(tree.roots) || charge);
    }

    // A gathering that meets a file changed since it was opened only ends: the hold that
    // follows reports the change, as it would have without the gathering.
    void aGatheringThatFailsLeavesTheFailureToTheHold() {
        const QString path = newFile();
        writeRelease(path, smallShape());
        const ReleaseTree tree = readTree(path);
        // Removed before the gathering starts, so every read it tries finds the file gone.
        QVERIFY(QFile::remove(path));
        const std::shared_ptr<SearchTexts::Gathering> gathering =
            SearchTexts::gatherAhead(tree.roots);
        QVERIFY(gathering);
        SearchTexts::waitFor(*gathering);
        // The hold must throw for the removal, not return a partial result.
        try {
            SearchTexts::hold(tree.roots);
            QFAIL("the hold read a removed file");
        } catch (const ReleaseUnreadableError& unreadable) {
            QVERIFY2(unreadable.message().contains(QLatin1String("has been removed")),
                     qPrintable(unreadable.message()));
        }
    }

    // Words let go leave no node holding any, give their charge back, and stop a gathering of
    // the same tree for good: the hold after them reads the file again (a removed file says so).
    void wordsLetGoAreHeldNowhere_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("held") << QStringLiteral("held");
        QTest::newRow("held on a charge") << QStringLiteral("charged");
        QTest::newRow("being gathered") << QStringLiteral("gathering");
        QTest::newRow("gathered, not taken yet") << QStringLiteral("gathered");
    }
    void wordsLetGoAreHeldNowhere() {
        QFETCH(QString, before);
        const QString path = newFile();
        writeRelease(path, pagesForThreads());
        const ReleaseTree tree = readTree(path);
        // 1 << 30 bytes (1,073,741,824), large enough that the budget never refuses a page here.
        auto budget = std::make_shared<TextBudget>(qint64(1) << 30);
        TextBudget::Charge charge(budget);
        std::shared_ptr<SearchTexts::Gathering> gathering;
        qint64 held = 0;
        if (before == QLatin1String("gathering") || before == QLatin1String("gathered")) {
            gathering = SearchTexts::gatherAhead(tree.roots);
            QVERIFY(gathering);
            if (before == QLatin1String("gathered"))
                SearchTexts::waitFor(*gathering);
        } else {
            // held is set only by a hold. In the gathering rows nothing has been taken yet, so
            // letGo must return 0.
            held = SearchTexts::hold(tree.roots,
                                     before == QLatin1String("charged") ? &charge : nullptr);
            QVERIFY(held > 0);
        }

        // letGo returns the bytes it took from the nodes and gives them back to the charge.
        QCOMPARE(SearchTexts::letGo(tree.roots, &charge), held);
        for (const DocumentationObjectPtr& root : tree.roots)
            for (const DocumentationObjectPtr& child : root->Children)
                QVERIFY2(!child->PageText, qPrintable(child->Name));
        QCOMPARE(budget->held(), 0);
        if (gathering) {
            // Stopped and out of the registry, though its handle is still held here.
            QVERIFY(SearchTexts::gatherAhead(tree.roots) != gathering);
            SearchTexts::letGo(tree.roots);
        }
        // With the file gone, a hold could succeed only from leftovers. The throw shows none were
        // kept.
        QVERIFY(QFile::remove(path));
        QVERIFY_THROWS_EXCEPTION(ReleaseUnreadableError, SearchTexts::hold(tree.roots));
    }

    // A file removed, replaced or written to while its tree is open gives words for the reader,
    // never another page. Each row is caught by one of the checks alone: the file's identity
    // (a removed or replaced file still reads as it was through the open connection) or
    // SQLite's version of its data (a change written ahead leaves the file as it was).
    void aFileChangedWhileOpenIsNoLongerRead_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("removed") << QStringLiteral("remove")
                                 << QStringLiteral("has been removed since it was opened");
        QTest::newRow("replaced by another release")
            << QStringLiteral("replace") << QStringLiteral("has changed since it was opened");
        QTest::newRow("overwritten in place")
            << QStringLiteral("overwrite") << QStringLiteral("has changed since it was opened");
        QTest::newRow("written to through SQLite")
            << QStringLiteral("update") << QStringLiteral("has changed since it was opened");
        QTest::newRow("written ahead, file itself untouched")
            << QStringLiteral("wal") << QStringLiteral("has changed since it was opened");
    }
    void aFileChangedWhileOpenIsNoLongerRead() {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        const QString path = newFile();
        ReleaseShape shape = smallShape();
        // An index on parent is part of the shape every change is applied to.
        shape.indexOnParent = true;
        writeRelease(path, shape);
        // In WAL mode a write goes first to a separate log file, leaving the main database file as
        // it was.
        if (change == QLatin1String("wal"))
            writeDatabase(path, {QStringLiteral("PRAGMA journal_mode=WAL")});
        LoadRun run(path);
        QVERIFY(run.finish());
        QCOMPARE(run.outcome->loaded, 1);
        const DocumentationObjectPtr child = run.loader->Items().front()->Children.front();
        const QByteArray page = child->Content();
        // A page of real size was read before any change, so the refusals below come from the
        // change.
        QVERIFY(page.size() > 100);

        // Kept open until the test ends, so that for the wal row the written change can stay in
        // the log.
        std::optional<SQLite::Database> writer;
        if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("replace")) {
            // Renaming over the path puts a different file in its place, holding the same pages.
            const QString other = newFile();
            writeRelease(other, shape); // the same pages, in a file of its own
            QVERIFY(std::rename(QFile::encodeName(other).constData(),
                                QFile::encodeName(path).constData()) == 0);
        } else if (change == QLatin1String("overwrite")) {
            // As a copy over it does: the same file, other bytes.
            const QString other = newFile();
            // The copy has larger child pages and is written over the same file, so the file stays
            // the same while its bytes change.
            ReleaseShape otherShape = shape;
            otherShape.childPageBytes += 5000;
            writeRelease(other, otherShape);
            QFile source(other), target(path);
            QVERIFY(source.open(QIODevice::ReadOnly));
            QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(target.write(source.readAll()) > 0);
        } else {
            // Covers both update and wal: an ordinary write through SQLite to the page of the last
            // root.
            writer.emplace(QFile::encodeName(path).constData(), SQLite::OPEN_READWRITE);
            writer->exec("UPDATE objects SET content = 'other' WHERE name = 'Category 3'");
        }
        // Not this page, nor any other.
        for (const DocumentationObjectPtr& node : {child, run.loader->Items().back()}) {
            try {
                // Both the first child and the last root must throw, whichever of them the change
                // touched.
                const QByteArray read = node->Content();
                QFAIL(qPrintable(QStringLiteral("a page was read: ") +
                                 QString::fromUtf8(read.left(40))));
            } catch (const ReleaseUnreadableError& unreadable) {
                QVERIFY2(unreadable.message().startsWith(
                             QLatin1String("This release cannot be read: the file \"")),
                         qPrintable(unreadable.message()));
                QVERIFY2(unreadable.message().contains(reason), qPrintable(unreadable.message()));
            }
        }
        // The tree itself stays as it was read.
        QCOMPARE(child->Name, QStringLiteral("Class 1.1"));
    }

    void generatorWritesTheRequestedShape() {
        ReleaseShape shape = smallShape();
        shape.roots = 2;
        shape.children = 3;
        shape.grandchildren = 4;
        shape.indexOnParent = true;
        const QString path = newFile();
        const GeneratedRelease written = writeRelease(path, shape);
        // 2 + 6 + 24 = 32 rows for 2 roots, 3 children and 4 grandchildren.
        QCOMPARE(written.rows, shape.treeNodeCount());

        SQLite::Database db(QFile::encodeName(path).constData(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM objects").getInt64(), written.rows);
        QCOMPARE(db.execAndGet("SELECT sum(length(content)) FROM objects").getInt64(),
                 written.contentBytes);
        // Exactly one index: the one on parent that the shape asks for.
        QCOMPARE(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'index'").getInt(),
                 1);
        // OFFSET 3 skips three children of Class 2.3, so the fourth row must be Member 2.3.4.
        QCOMPARE(QString::fromStdString(
                     db.execAndGet("SELECT name FROM objects WHERE parent = (SELECT id FROM "
                                   "objects WHERE name = 'Class 2.3') LIMIT 1 OFFSET 3")
                         .getString()),
                 QStringLiteral("Member 2.3.4"));

        // Every section of a class's table of contents has its anchor in the page.
        SQLite::Statement cls(db, "SELECT content, tableofcontents FROM objects WHERE name = "
                                  "'Class 1.2'");
        QVERIFY(cls.executeStep());
        const QString page = QString::fromStdString(cls.getColumn(0).getString());
        const auto sections = nlohmann::ordered_json::parse(cls.getColumn(1).getString());
        QVERIFY(sections.contains("Event Handlers"));
        // Each key becomes an anchor by lowercasing it and turning spaces into dashes, e.g. "Event
        // Handlers" into id="event-handlers".
        for (const auto& [key, value] : sections.items())
            QVERIFY2(page.contains(QStringLiteral("id=\"%1\"")
                                       .arg(QString::fromStdString(key).toLower().replace(
                                           QLatin1Char(' '), QLatin1Char('-')))),
                     key.c_str());
        // The page is at least the requested 700 bytes and under 1,100.
        QVERIFY(page.size() >= shape.childPageBytes && page.size() < shape.childPageBytes + 400);

        // The same seed writes the same release.
        const QString again = newFile();
        // Written twice with the same shape and seed, the two files must be equal byte for byte.
        writeRelease(again, shape);
        QFile first(path), second(again);
        QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        QVERIFY(first.readAll() == second.readAll());
    }
};

LOREBOOK_CORE_TEST_MAIN(DocsTest)
#include "tst_docs.moc"
