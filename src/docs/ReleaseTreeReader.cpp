#include "ReleaseTreeReader.h"

#include "NodeFiller.h"
#include "ObjectQueries.h"
#include "ObjectRow.h"

#include <QThread>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <unordered_map>
#include <unordered_set>

namespace {

// The one integer that the children query would match a row with, or NULL when no integer
// matches it. "+ 0" drops the INTEGER affinity of the CAST, so the comparison converts exactly
// as against a bound integer: in a text-typed column "05" does not equal 5, "5" does.
#define LOREBOOK_PARENT_MATCH                                                                      \
    "CASE WHEN parent = CAST(parent AS INTEGER) + 0 THEN CAST(parent AS INTEGER) END"

// The bare pass over the table, with the parent match as one more column.
constexpr const char* onePassQuery = "SELECT *, " LOREBOOK_PARENT_MATCH " FROM objects";

// The ids that have rows under them. Read from an index that holds `parent`, it tells which
// nodes need no children query at all: most nodes of a release are leaves.
constexpr const char* parentsWithRowsQuery =
    "SELECT " LOREBOOK_PARENT_MATCH " FROM objects WHERE parent IS NOT NULL";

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
    TreeReader(SQLite::Database& db, const std::function<bool()>& stopRequested)
        : mDb(db), mStopRequested(stopRequested) {}

    ReleaseTree read() {
        // One read transaction for the whole load: every query sees the same state of the file,
        // and SQLite takes its file lock once instead of once per query.
        SQLite::Transaction snapshot(mDb);
        ReleaseTree tree;
        RowQuery everyRow(mDb, ObjectQueries::everyRow);
        const ObjectColumns columns = ObjectColumns::of(everyRow);
        if (columns.parent < 0) {
            tree.childrenSource = ChildrenSource::NoParentColumn;
            tree.roots = readAll(everyRow, columns);
            mFiller.finish();
            snapshot.commit();
            return tree;
        }

        // The children query's own plan decides. A scan from start to end gives every
        // parent's rows in the order of that walk: one pass over the same walk gives them all
        // at once. An index search is cheap for each node: the query runs per node.
        const QList<QByteArray> childrenPlan =
            ObjectQueries::planSteps(mDb, ObjectQueries::children);
        const bool onePass = ObjectQueries::isOneScan(childrenPlan) &&
                             ObjectQueries::planSteps(mDb, onePassQuery) == childrenPlan &&
                             !valuesMayChangeThePlan(childrenPlan);
        tree.rootsFromOnePass =
            onePass && ObjectQueries::planSteps(mDb, ObjectQueries::roots) == childrenPlan;
        if (onePass) {
            tree.childrenSource = ChildrenSource::OnePass;
            readOnePass(tree.rootsFromOnePass ? &tree.roots : nullptr);
        } else {
            tree.childrenSource = ChildrenSource::PerNodeQueries;
            if (ObjectQueries::isCoveredByIndex(mDb, parentsWithRowsQuery))
                readParentsWithRows();
            mChildrenQuery.emplace(mDb, ObjectQueries::children);
            mChildrenColumns = ObjectColumns::of(*mChildrenQuery);
        }
        if (!tree.rootsFromOnePass) {
            RowQuery rootsQuery(mDb, ObjectQueries::roots);
            tree.roots = readAll(rootsQuery, ObjectColumns::of(rootsQuery));
        }
        expandDepthFirst(tree.roots);
        mFiller.finish();
        snapshot.commit();
        return tree;
    }

private:
    // A SQLite built with STAT4 plans a query again for each bound value when sqlite_stat4
    // holds samples: with an index on the scanned table, some parent might then be served by
    // that index, in its order. Such a file keeps the query per node.
    bool valuesMayChangeThePlan(const QList<QByteArray>& childrenPlan) {
        if (!sqlite3_compileoption_used("ENABLE_STAT4") || !mDb.tableExists("sqlite_stat4"))
            return false;
        SQLite::Statement indexes(mDb, "SELECT COUNT(*) FROM pragma_index_list(?)");
        indexes.bind(1, ObjectQueries::scannedTable(childrenPlan).toStdString());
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
        DocumentationObjectPtr node = newObject(query, columns);
        mFiller.add(node, objectTexts(query, columns));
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
    // children query gives when it scans the table.
    void readOnePass(std::vector<DocumentationObjectPtr>* roots) {
        RowQuery pass(mDb, onePassQuery);
        const ObjectColumns columns = ObjectColumns::of(pass);
        const int matchColumn = pass.columnCount() - 1;
        while (pass.step()) {
            countRow();
            if (pass.isNull(columns.parent)) {
                if (roots)
                    roots->push_back(readObject(pass, columns));
                continue;
            }
            // No node asks for these rows: nothing matches them, or only a negative id would.
            if (pass.isNull(matchColumn) || pass.integer(matchColumn) < 0)
                continue;
            mRowsByParent[pass.integer(matchColumn)].push_back(readObject(pass, columns));
        }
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

    SQLite::Database& mDb;
    const std::function<bool()>& mStopRequested;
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

std::optional<ReleaseTree> readReleaseTree(SQLite::Database& db,
                                           const std::function<bool()>& stopRequested) {
    const InterruptOnStop interrupt(db, stopRequested);
    try {
        return TreeReader(db, stopRequested).read();
    } catch (const Stopped&) {
        return std::nullopt;
    } catch (const SQLite::Exception&) {
        // An interrupted step reports itself as a failure; after a stop it is none.
        if (stopRequested())
            return std::nullopt;
        throw;
    }
}
