#include "ReleaseTreeReader.h"

#include "NodeFiller.h"
#include "ObjectQueries.h"
#include "ObjectRow.h"
#include "ReleasePages.h"

#include <QThread>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// The one integer that the children query would match a row with, or NULL when no integer
// matches it. "+ 0" drops the INTEGER affinity of the CAST, so the comparison converts exactly
// as against a bound integer: in a text-typed column "05" does not equal 5, "5" does.
#define LOREBOOK_PARENT_MATCH                                                                      \
    "CASE WHEN parent = CAST(parent AS INTEGER) + 0 THEN CAST(parent AS INTEGER) END"

// The bare pass over the table, with the parent match as its last column.
constexpr const char* onePassQuery = "SELECT *, " LOREBOOK_PARENT_MATCH " FROM objects";
// The parent match of one row, where the table has rowids.
constexpr const char* parentMatchOfRowQuery =
    "SELECT " LOREBOOK_PARENT_MATCH " FROM objects WHERE ";

// The ids that have rows under them. Read from an index that holds `parent`, it tells which
// nodes need no children query at all: most nodes of a release are leaves.
constexpr const char* parentsWithRowsQuery =
    "SELECT " LOREBOOK_PARENT_MATCH " FROM objects WHERE parent IS NOT NULL";

// The queries the tree is read with, each asking for the rowid as well when the table has one,
// so that a node's page is found again with one seek.
//
// With rowids, the pass over the table asks for no parent match: a parent stored as an integer
// is its own match, which is nearly every row, and the few others are asked by rowid. Reading
// `parent` three times more per row, past the page before it, would cost the pass a third.
struct RowQueries {
    std::string roots = ObjectQueries::roots;
    std::string children = ObjectQueries::children;
    std::string everyRow = ObjectQueries::everyRow;
    std::string onePass = onePassQuery;
    std::string parentMatchOfRow;
    bool asksForRowId = false;

    explicit RowQueries(const QByteArray& rowIdName) : asksForRowId(!rowIdName.isEmpty()) {
        if (!asksForRowId)
            return;
        const std::string column = ", " + rowIdName.toStdString();
        for (std::string* sql : {&roots, &children, &everyRow})
            sql->insert(std::string_view("SELECT *").size(), column);
        onePass = everyRow;
        parentMatchOfRow = parentMatchOfRowQuery + rowIdName.toStdString() + " = ?";
    }
};

#undef LOREBOOK_PARENT_MATCH

// The thread is pre-emptive; an occasional yield is all the politeness the user interface
// needs while a large release loads.
constexpr int rowsPerYield = 1024;
// SQLite virtual-machine steps between two looks at the stop request inside one long step.
constexpr int stepsPerStopCheck = 10000;

struct Stopped {};

// Makes SQLite give up a running step soon after a stop is asked, so that even one long step
// (a large table with few matching rows) cannot hold up a window that is closing.
class InterruptOnStop {
public:
    InterruptOnStop(SQLite::Database& db, const std::function<bool()>& stopRequested)
        : mHandle(db.getHandle()), mStopRequested(stopRequested) {
        sqlite3_progress_handler(mHandle, stepsPerStopCheck, &InterruptOnStop::check, this);
    }
    ~InterruptOnStop() { sqlite3_progress_handler(mHandle, 0, nullptr, nullptr); }
    InterruptOnStop(const InterruptOnStop&) = delete;
    InterruptOnStop& operator=(const InterruptOnStop&) = delete;

private:
    static int check(void* self) {
        return static_cast<InterruptOnStop*>(self)->mStopRequested() ? 1 : 0;
    }

    sqlite3* mHandle;
    const std::function<bool()>& mStopRequested;
};

class TreeReader {
public:
    TreeReader(const std::shared_ptr<ReleasePages>& release,
               const std::function<bool()>& stopRequested)
        : mRelease(release), mDb(release->database()), mStopRequested(stopRequested),
          mQueries(chooseRowIdName()),
          mFiller(mRelease, [this](DocumentationObjectPtr node, const RowNode& row) {
              fileRow(std::move(node), row);
          }) {}

    ReleaseTree read() {
        ReleaseTree tree;
        {
            // One read transaction for the whole load: every query sees the same state of the
            // file, and SQLite takes its file lock once instead of once per query.
            SQLite::Transaction snapshot(mDb);
            readTree(tree);
            mFiller.finish();
            mRelease->noteFileState();
            snapshot.commit();
        }
        return tree;
    }

private:
    void readTree(ReleaseTree& tree) {
        RowQuery everyRow(mDb, mQueries.everyRow.c_str());
        mTableColumns = everyRow.columnCount() - (mQueries.asksForRowId ? 1 : 0);
        const ObjectColumns columns = columnsOf(everyRow);
        if (columns.parent < 0) {
            tree.childrenSource = ChildrenSource::NoParentColumn;
            tree.roots = readAll(everyRow, columns);
            return;
        }

        const QList<QByteArray> childrenPlan =
            ObjectQueries::planSteps(mDb, mQueries.children.c_str());
        const bool onePass = onePassKeepsTheOrder(childrenPlan);
        tree.rootsFromOnePass =
            onePass && ObjectQueries::planSteps(mDb, mQueries.roots.c_str()) == childrenPlan;
        if (onePass) {
            tree.childrenSource = ChildrenSource::OnePass;
            readOnePass(tree.rootsFromOnePass);
        } else {
            tree.childrenSource = ChildrenSource::PerNodeQueries;
            if (ObjectQueries::isCoveredByIndex(mDb, parentsWithRowsQuery))
                readParentsWithRows();
            mChildrenQuery.emplace(mDb, mQueries.children.c_str());
            mChildrenColumns = columnsOf(*mChildrenQuery);
        }
        if (!tree.rootsFromOnePass) {
            RowQuery rootsQuery(mDb, mQueries.roots.c_str());
            tree.roots = readAll(rootsQuery, columnsOf(rootsQuery));
        }
        if (onePass) {
            // The nodes of the pass are filed by the helper: all of them, before they are linked.
            mFiller.drain();
            if (tree.rootsFromOnePass)
                tree.roots = std::move(mPassRoots);
        }
        expandDepthFirst(tree.roots);
    }

    // The name under which the queries ask for the rowid, or nothing when pages are found by
    // id: a view or a table without rowid has none, a column may hide an alias, and asking
    // for it must not change a plan (and with it an order) of the queries the tree follows.
    QByteArray chooseRowIdName() {
        QByteArray chosen;
        SQLite::Statement table(mDb, "SELECT sql FROM sqlite_master WHERE type = 'table' AND "
                                     "name = 'objects' COLLATE NOCASE");
        if (table.executeStep() && !QByteArray(table.getColumn(0).getText())
                                        .trimmed()
                                        .toUpper()
                                        .startsWith("CREATE VIRTUAL")) {
            for (const char* alias : {"rowid", "_rowid_", "oid"}) {
                const QByteArray probe = QByteArray("SELECT ") + alias + " FROM objects";
                SQLite::Statement columns(mDb, "SELECT count(*) FROM pragma_table_info('objects')"
                                               " WHERE name = ? COLLATE NOCASE");
                columns.bind(1, alias);
                if (!columns.executeStep() || columns.getColumn(0).getInt() > 0)
                    continue;
                // A table WITHOUT ROWID has no such column at all.
                sqlite3_stmt* statement = nullptr;
                const bool known = sqlite3_prepare_v2(mDb.getHandle(), probe.constData(), -1,
                                                      &statement, nullptr) == SQLITE_OK;
                sqlite3_finalize(statement);
                if (known) {
                    chosen = alias;
                    break;
                }
            }
        }
        if (!chosen.isEmpty() &&
            (plansDiffer(chosen, &RowQueries::roots) || plansDiffer(chosen, &RowQueries::children)))
            chosen.clear();
        mRelease->setRowIdName(chosen);
        return chosen;
    }

    bool plansDiffer(const QByteArray& rowIdName, std::string RowQueries::*query) {
        try {
            return ObjectQueries::planSteps(mDb, (RowQueries(rowIdName).*query).c_str()) !=
                   ObjectQueries::planSteps(mDb, (RowQueries({}).*query).c_str());
        } catch (const SQLite::Exception&) {
            // A table without `parent`: the query is never asked.
            return false;
        }
    }

    // The columns of a query, the rowid among them when it was asked for: right after the
    // table's own columns.
    ObjectColumns columnsOf(const RowQuery& query) const {
        ObjectColumns columns = ObjectColumns::of(query);
        if (mQueries.asksForRowId)
            columns.rowId = mTableColumns;
        return columns;
    }

    // Whether one pass over the table gives every parent's rows in the order the children
    // query gives them. The query's own plan decides. A scan from start to end gives them in
    // the order of that walk: one pass over the same walk gives them all at once. So does a
    // search of an index that holds `parent` alone: it gives one parent's rows in rowid order,
    // the order of a scan of the table. Any other index may order them otherwise: the query
    // then runs per node, which such an index makes cheap.
    bool onePassKeepsTheOrder(const QList<QByteArray>& childrenPlan) {
        const QList<QByteArray> onePassPlan =
            ObjectQueries::planSteps(mDb, mQueries.onePass.c_str());
        if (ObjectQueries::isOneScan(childrenPlan))
            return onePassPlan == childrenPlan &&
                   !valuesMayChangeThePlan(ObjectQueries::scannedTable(childrenPlan));
        const QByteArray index = ObjectQueries::parentSearchIndex(childrenPlan);
        return !index.isEmpty() && onePassPlan.size() == 1 && isTableScan(onePassPlan.first()) &&
               ObjectQueries::isParentIndexInRowidOrder(mDb, index) &&
               !valuesMayChangeThePlan("objects");
    }

    // A plain walk of the table `objects` from start to end: the order of its rowids.
    static bool isTableScan(const QByteArray& step) {
        return step == "scan objects" || step == "scan table objects";
    }

    // A SQLite built with STAT4 plans a query again for each bound value when sqlite_stat4
    // holds samples: with an index on the scanned table, some parent might then be served by
    // that index, in its order. Such a file keeps the query per node.
    bool valuesMayChangeThePlan(const QByteArray& table) {
        if (!sqlite3_compileoption_used("ENABLE_STAT4") || !mDb.tableExists("sqlite_stat4"))
            return false;
        SQLite::Statement indexes(mDb, "SELECT COUNT(*) FROM pragma_index_list(?)");
        indexes.bind(1, table.toStdString());
        return !indexes.executeStep() || indexes.getColumn(0).getInt() > 0;
    }

    void checkStop() {
        if (mStopRequested())
            throw Stopped{};
    }

    void countRow() {
        checkStop();
        if (++mRowsRead % rowsPerYield == 0)
            QThread::yieldCurrentThread();
    }

    // A node for the query's current row; its texts follow through the filler.
    DocumentationObjectPtr readObject(const RowQuery& query, const ObjectColumns& columns) {
        const ObjectTexts texts = objectTexts(query, columns);
        DocumentationObjectPtr node = newObject(query, columns, texts, mRelease);
        mFiller.add(node, texts);
        return node;
    }

    std::vector<DocumentationObjectPtr> readAll(RowQuery& query, const ObjectColumns& columns) {
        std::vector<DocumentationObjectPtr> nodes;
        while (query.step()) {
            countRow();
            nodes.push_back(readObject(query, columns));
        }
        return nodes;
    }

    // Reads every row once. Rows of one parent keep the table's order, which is the order the
    // children query gives when it scans the table. This thread only reads: the helper makes
    // the nodes and files them (fileRow), one row after another.
    void readOnePass(bool keepRoots) {
        RowQuery pass(mDb, mQueries.onePass.c_str());
        const ObjectColumns columns = columnsOf(pass);
        std::optional<RowQuery> matchOfRow;
        // The one integer the children query would match the row with, if any, for a row
        // whose parent is of `parentType`.
        const auto parentMatch = [&](int parentType) -> std::optional<qint64> {
            if (!mQueries.asksForRowId) {
                const int matchColumn = pass.columnCount() - 1;
                return pass.isNull(matchColumn) ? std::nullopt
                                                : std::optional(pass.integer(matchColumn));
            }
            if (parentType == SQLITE_INTEGER)
                return pass.integer(columns.parent);
            if (!matchOfRow)
                matchOfRow.emplace(mDb, mQueries.parentMatchOfRow.c_str());
            matchOfRow->restartWith(pass.integer(columns.rowId));
            if (!matchOfRow->step() || matchOfRow->isNull(0))
                return std::nullopt;
            return matchOfRow->integer(0);
        };
        while (pass.step()) {
            countRow();
            const int parentType = pass.type(columns.parent);
            RowNode row;
            if (parentType == SQLITE_NULL) {
                if (!keepRoots)
                    continue;
                row.isRoot = true;
                const ObjectTexts texts = objectTexts(pass, columns);
                row.keys = objectKeys(pass, columns, texts, 0);
                mFiller.addRow(row, texts);
                continue;
            }
            // No node asks for these rows: nothing matches them, or only a negative id would.
            const std::optional<qint64> match = parentMatch(parentType);
            if (!match || *match < 0)
                continue;
            row.group = *match;
            const ObjectTexts texts = objectTexts(pass, columns);
            // An integer parent is its own match when the pass asks for none.
            const bool parentRead = parentType == SQLITE_INTEGER && mQueries.asksForRowId;
            row.keys = objectKeys(pass, columns, texts,
                                  parentRead ? std::optional(row.group) : std::nullopt);
            mFiller.addRow(row, texts);
        }
    }

    // Files a node the helper made of a row of the pass. Runs on the helper thread.
    void fileRow(DocumentationObjectPtr node, const RowNode& row) {
        if (row.isRoot) {
            mPassRoots.push_back(std::move(node));
            return;
        }
        mRowsByParent[row.group].push_back(std::move(node));
    }

    void readParentsWithRows() {
        RowQuery parents(mDb, parentsWithRowsQuery);
        mParentsWithRows.emplace();
        while (parents.step()) {
            countRow();
            if (!parents.isNull(0))
                mParentsWithRows->insert(parents.integer(0));
        }
    }

    // The children of the first node that asks for `id`; nothing for every later one, so
    // that each id is expanded at most once. A negative id never is: its children query
    // would be the roots query again.
    std::vector<DocumentationObjectPtr> takeChildren(qint64 id) {
        if (id < 0)
            return {};
        if (!mChildrenQuery) {
            // A group handed out is gone, which is what marks its id as expanded.
            const auto found = mRowsByParent.find(id);
            if (found == mRowsByParent.end())
                return {};
            std::vector<DocumentationObjectPtr> children = std::move(found->second);
            mRowsByParent.erase(found);
            return children;
        }
        // Leaves are most of a release: when the index told which ids have rows, the others
        // need no query, and crossing an id off marks it as expanded.
        if (mParentsWithRows ? mParentsWithRows->erase(id) == 0 : !mExpanded.insert(id).second)
            return {};
        mChildrenQuery->restartWith(id);
        return readAll(*mChildrenQuery, *mChildrenColumns);
    }

    // Depth-first with an explicit stack, so a chain as deep as the release is long cannot
    // exhaust the thread's stack.
    void expandDepthFirst(std::vector<DocumentationObjectPtr>& roots) {
        struct Siblings {
            std::vector<DocumentationObjectPtr>* nodes;
            size_t next;
        };
        std::vector<Siblings> stack{{&roots, 0}};
        while (!stack.empty()) {
            Siblings& top = stack.back();
            if (top.next == top.nodes->size()) {
                stack.pop_back();
                continue;
            }
            const DocumentationObjectPtr& node = (*top.nodes)[top.next++];
            checkStop();
            std::vector<DocumentationObjectPtr> children = takeChildren(node->ID);
            if (children.empty())
                continue;
            // One weak reference shared by all the children of this node.
            const std::weak_ptr<DocumentationObject> parentRef = node;
            for (const DocumentationObjectPtr& child : children)
                child->ParentRef = parentRef;
            node->Children = std::move(children);
            stack.push_back({&node->Children, 0});
        }
    }

    std::shared_ptr<ReleasePages> mRelease;
    SQLite::Database& mDb;
    const std::function<bool()>& mStopRequested;
    const RowQueries mQueries;
    // Columns of `objects` itself, before those the queries add.
    int mTableColumns = 0;
    // The roots of a one pass, as the helper files them.
    std::vector<DocumentationObjectPtr> mPassRoots;
    qint64 mRowsRead = 0;
    std::unordered_map<qint64, std::vector<DocumentationObjectPtr>> mRowsByParent;
    std::optional<RowQuery> mChildrenQuery;
    std::optional<ObjectColumns> mChildrenColumns;
    std::optional<std::unordered_set<qint64>> mParentsWithRows;
    std::unordered_set<qint64> mExpanded;
    // Last, so it stops first: the nodes it is filling are released after it.
    NodeFiller mFiller;
};

} // namespace

std::optional<ReleaseTree> readReleaseTree(const std::shared_ptr<ReleasePages>& release,
                                           const std::function<bool()>& stopRequested) {
    const InterruptOnStop interrupt(release->database(), stopRequested);
    try {
        return TreeReader(release, stopRequested).read();
    } catch (const Stopped&) {
        return std::nullopt;
    } catch (const SQLite::Exception&) {
        // An interrupted step reports itself as a failure; after a stop it is none.
        if (stopRequested())
            return std::nullopt;
        throw;
    }
}
