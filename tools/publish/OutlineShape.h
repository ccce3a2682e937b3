#pragma once

#include "TreeShape.h"

#include <QString>

#include <vector>

// The shape of a tree that ships its own table of contents (a Devhelp book's chapters, the
// contents on a DocBook book's front page). Its top entries are the release's roots, in its
// order, and the release goes as deep as the source does:
// - the entries become nodes where they stand; one whose page is placed already, or that names
//   no page, becomes a node of its name when entries stand below it;
// - the pages their own tables of contents list follow them (a DocBook chapter's sections);
// - every other page follows its chapter: the placed page at its folder's name ("vector.html"
//   for "vector/push_back.html") or one that links to it, whichever shares most words of its
//   name ("class.Widget.html" for "method.Widget.show.html");
// - what is left lies under the front page, or under a top node named after the folder.
// Thousands of pages thus stand below their chapters rather than side by side under one root.
namespace TreeShape {

struct OutlineEntry {
    QString name;
    // Index into the page list; -1 when it names none of them.
    int page = -1;
    std::vector<OutlineEntry> children;
    // A whole book among several that document the tree: its chapters become top entries
    // after it, so the roots are the books' parts (the C++ reference's libraries), not one root
    // per book holding thousands of pages.
    bool book = false;
};

// The release never nests deeper than this: a page that would is placed beside its parent.
inline constexpr int MaxOutlineDepth = 64;

// The front page: the index page of the folder every page lies in, else the only page there;
// -1 for none.
int frontPage(const std::vector<Page>& pages);

// The outline the front page carries when its contents are a book's own (DocBook's); empty
// otherwise.
std::vector<OutlineEntry> bookOutline(const std::vector<Page>& pages);

std::vector<Node> shapeByOutline(const std::vector<Page>& pages,
                                 const std::vector<OutlineEntry>& outline,
                                 const QString& folderName);

} // namespace TreeShape
