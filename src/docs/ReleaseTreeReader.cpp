#include "ReleaseTreeReader.h"

#include "ObjectQueries.h"
#include "ObjectRow.h"

#include <QThread>

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <unordered_map>
#include <unordered_set>

namespace {

// The bare pass over the table, with one more column: the one integer that the children
// query would match this row with, or NULL when no integer matches it. "+ 0" drops the INTEGER
// affinity of the CAST, so the comparison converts exactly as against a bound integer: in a
// text-typed column "05" does not equal 5, "5" does.
constexpr const char* onePassQuery =
    "SELECT *, CASE WHEN parent = CAST(parent AS INTEGER) + 0 THEN CAST(parent AS INTEGER) END "
    "FROM objects";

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
        ReleaseTree tree;
        SQLite::Statement everyRow(mDb, ObjectQueries::everyRow);
        const ObjectColumns columns = ObjectColumns::of(everyRow);
        if (columns.parent < 0) {
            tree.childrenSource = ChildrenSource::NoParentColumn;
            tree.roots = readAll(everyRow, columns);
            return tree;
        }

        // Statistics of sqlite_stat4 let SQLite choose a plan per bound value, so the plan
        // shown for an unbound parameter would prove nothing.
        const bool onePass = !mDb.tableExists("sqlite_stat4") &&
                             ObjectQueries::isPlainTableScan(mDb, ObjectQueries::children) &&
                             ObjectQueries::isPlainTableScan(mDb, onePassQuery);
        tree.rootsFromOnePass =
            onePass && ObjectQueries::isPlainTableScan(mDb, ObjectQueries::roots);
        if (onePass) {
            tree.childrenSource = ChildrenSource::OnePass;
            readOnePass(tree.rootsFromOnePass ? &tree.roots : nullptr);
        } else {
            tree.childrenSource = ChildrenSource::PerNodeQueries;
            mChildrenQuery.emplace(mDb, ObjectQueries::children);
            mChildrenColumns = ObjectColumns::of(*mChildrenQuery);
        }
        if (!tree.rootsFromOnePass) {
            SQLite::Statement rootsQuery = ObjectQueries::childrenOf(mDb, -1);
            tree.roots = readAll(rootsQuery, ObjectColumns::of(rootsQuery));
        }
        expandDepthFirst(tree.roots);
        return tree;
    }

private:
    void checkStop() {
        if (mStopRequested())
            throw Stopped{};
    }

    void countRow() {
        checkStop();
        if (++mRowsSinceYield == rowsPerYield) {
            mRowsSinceYield = 0;
            QThread::yieldCurrentThread();
        }
    }

    std::vector<DocumentationObjectPtr> readAll(SQLite::Statement& query,
                                                const ObjectColumns& columns) {
        std::vector<DocumentationObjectPtr> nodes;
        while (query.executeStep()) {
            countRow();
            nodes.push_back(readObject(query, columns));
        }
        return nodes;
    }

    // Reads every row once. Rows of one parent keep the table's order, which is the order the
    // children query gives when it scans the table.
    void readOnePass(std::vector<DocumentationObjectPtr>* roots) {
        SQLite::Statement pass(mDb, onePassQuery);
        const ObjectColumns columns = ObjectColumns::of(pass);
        const int matchColumn = pass.getColumnCount() - 1;
        while (pass.executeStep()) {
            countRow();
            if (pass.getColumn(columns.parent).isNull()) {
                if (roots)
                    roots->push_back(readObject(pass, columns));
                continue;
            }
            const SQLite::Column match = pass.getColumn(matchColumn);
            // No node asks for these rows: nothing matches them, or only a negative id would.
            if (match.isNull() || match.getInt64() < 0)
                continue;
            mRowsByParent[match.getInt64()].push_back(readObject(pass, columns));
        }
    }

    std::vector<DocumentationObjectPtr> childrenOf(qint64 id) {
        if (mChildrenQuery) {
            mChildrenQuery->reset();
            mChildrenQuery->bind(1, static_cast<int64_t>(id));
            return readAll(*mChildrenQuery, *mChildrenColumns);
        }
        // Each id is expanded once, so its group is handed out once and can be moved.
        const auto found = mRowsByParent.find(id);
        if (found == mRowsByParent.end())
            return {};
        std::vector<DocumentationObjectPtr> children = std::move(found->second);
        mRowsByParent.erase(found);
        return children;
    }

    // Depth-first with an explicit stack, so a chain as deep as the release is long cannot
    // exhaust the thread's stack.
    void expandDepthFirst(std::vector<DocumentationObjectPtr>& roots) {
        struct Siblings {
            std::vector<DocumentationObjectPtr>* nodes;
            size_t next;
        };
        std::unordered_set<qint64> expanded;
        std::vector<Siblings> stack{{&roots, 0}};
        while (!stack.empty()) {
            Siblings& top = stack.back();
            if (top.next == top.nodes->size()) {
                stack.pop_back();
                continue;
            }
            const DocumentationObjectPtr& node = (*top.nodes)[top.next++];
            checkStop();
            if (node->ID < 0 || !expanded.insert(node->ID).second)
                continue;
            std::vector<DocumentationObjectPtr> children = childrenOf(node->ID);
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
    int mRowsSinceYield = 0;
    std::unordered_map<qint64, std::vector<DocumentationObjectPtr>> mRowsByParent;
    std::optional<SQLite::Statement> mChildrenQuery;
    std::optional<ObjectColumns> mChildrenColumns;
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
