#pragma once

#include "DocumentationObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Where the children of the nodes came from. The tree is the same either way; the loader
// picks what is cheap for the file at hand.
enum class ChildrenSource {
    // One pass over the table, rows grouped by parent: SQLite has no index for the children
    // query, so each run of it would scan the whole table.
    OnePass,
    // The children query once per expanded node: an index serves it.
    PerNodeQueries,
    // The table has no `parent` column: every row is a root.
    NoParentColumn,
};

struct ReleaseTree {
    std::vector<DocumentationObjectPtr> roots;
    ChildrenSource childrenSource = ChildrenSource::PerNodeQueries;
    bool rootsFromOnePass = false;
};

class ReleasePages;

// Reads the whole node tree of an open release, with the same nodes in the same order as
// asking the children query for every node depth-first would give, and at the cost of one pass
// over the table or one index seek per node, never a table scan per node.
//
// Each id is given children at most once, by its first node in depth-first order, and a
// negative id never (its children query would be the roots query again). So rows whose parents
// loop, rows that are their own parent and repeated ids cannot make the tree endless; every row
// appears at most once, and rows no root leads to are left out. For a release whose rows form a
// forest with unique ids, that is exactly the tree of the per-node queries.
//
// The nodes read their pages from `release` when asked (Content); none holds the words of its
// page (PageText): the search gathers them when it first needs them (SearchTexts).
//
// Returns nothing once stopRequested() turns true, checked between rows and during long
// SQLite steps. Throws ReleaseUnreadableError when a required column is missing or the file
// changes under the load, and SQLite::Exception when reading fails.
std::optional<ReleaseTree> readReleaseTree(const std::shared_ptr<ReleasePages>& release,
                                           const std::function<bool()>& stopRequested);
