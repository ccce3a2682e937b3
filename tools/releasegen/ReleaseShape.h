#pragma once

#include <QtGlobal>

// What a generated release holds. The tree is `roots` categories, each with `children`
// classes, each with `grandchildren` members; the options after it add the awkward rows that
// real files sometimes carry.
struct ReleaseShape {
    enum class TableOfContents { Valid, Empty, Invalid, None };

    int roots = 40;
    int children = 60;
    int grandchildren = 40;
    // Approximate size of each page's HTML, per level; the chain uses the members' size.
    int rootPageBytes = 4096;
    int childPageBytes = 8192;
    int grandchildPageBytes = 1536;
    // Categories and classes carry this table of contents; members carry none.
    TableOfContents tableOfContents = TableOfContents::Valid;
    // Adds an index on `parent`, so SQLite answers the children query by seeks.
    bool indexOnParent = false;
    // Stores the rows in the table `objects_rows`, which has no index, and makes `objects` a
    // view over it, as some exporters write releases.
    bool objectsView = false;
    // Adds the statistics of ANALYZE with a `sqlite_stat4` table, as SQLite builds with STAT4
    // write them.
    bool statistics4 = false;
    // Adds a chain this deep: one root, each further node the only child of the one before.
    int chainDepth = 0;
    // Adds a root and a member with negative ids, each with a row under it that must never
    // show (a negative id would ask for the roots again).
    bool negativeIds = false;
    // Adds rows whose parents loop through a repeated id, a row that is its own parent and
    // two rows that are each other's parent.
    bool duplicateLoop = false;
    // Stores the rows in a shuffled order, so the table's order is neither id nor tree order.
    bool shuffleRows = false;
    // Stores the words of the pages the search reads (the table `pagetext`), as the publisher
    // does; without it the release is one of the publishers that wrote none.
    bool storedPageTexts = true;
    quint64 seed = 1;

    qint64 treeNodeCount() const {
        return qint64(roots) * (1 + qint64(children) * (1 + qint64(grandchildren)));
    }
};
