#pragma once

#include "SiteGenerator.h"

#include <QString>

#include <vector>

// The shape of an imported release's tree. The viewer searches the names of the top nodes and
// the names and pages of their children, never deeper, so the tree has two levels:
// - each top folder becomes a top node (its index page, or a listing), and every page below
//   it, however deep, becomes one of its children;
// - the pages at the top are gathered the way the source's own contents gathers them: a page
//   whose table of contents lists other top pages heads them; the rest go under the front
//   page (the top index page) or, without one, under one top node named after the folder.
// Pages are ordered as the source's tables of contents order them (a walk through them from
// the front page, depth first), and by file name where no contents reaches them. Doxygen's
// numbered sub-folders ("d6/d97") are no folders a reader knows: their pages count as lying in
// the folder above.
namespace TreeShape {

struct ContentsEntry {
    int page = -1; // index into the page list
    QString heading;
    // How deep the entry stands in a book's nested table of contents (DocBook's parts,
    // chapters and sections): 0 at its top; -1 in a plain list of pages.
    int level = -1;
};

struct Page {
    // Inside the documentation folder, as found; and its folder, empty at the top.
    QString relativePath;
    QString folder;
    bool index = false;
    SiteGenerator generator = SiteGenerator::Plain;
    // The pages its own table of contents lists, in its order.
    std::vector<ContentsEntry> contents;
    // The pages it links to, in the order of their first link; read only by the shape of a
    // tree that ships its table of contents.
    std::vector<int> links = {};
};

struct Node {
    // Index into the page list; -1 for a top node without a page of its own.
    int page = -1;
    // For a node without a page: its name.
    QString name;
    std::vector<Node> children;
};

// `pages` in the order the folder lists them (SourceScan's order); `folderName` names the
// top node that gathers loose top pages when there is no front page.
std::vector<Node> shape(const std::vector<Page>& pages, const QString& folderName);

} // namespace TreeShape
