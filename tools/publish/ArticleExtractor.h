#pragma once

#include "PageConverter.h"
#include "SiteGenerator.h"

#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <functional>
#include <vector>

// Finds the article in a page a documentation tool wrote, without the site around it
// (sidebars, search boxes, "Previous/Next", logos), and what the page says of its place in
// the documentation: its title and the links of its own table of contents.
namespace ArticleExtractor {

struct Article {
    // The element whose children are the article, inside the document; null when the page
    // has no body.
    xmlNode* root = nullptr;
    // The text of the article's first h1 (for Doxygen, its title, which becomes that h1).
    QString heading;
    // The texts of its first few h1 headings, in order: the first is not always the page's
    // own (a site's name in a heading on every page).
    QStringList headings;
    // Blocks taken out as the site's furniture learned from the tree.
    int furnitureTakenOut = 0;
    // The text of the page's <title>.
    QString documentTitle;
    std::vector<ContentsLink> contents;
};

// `contentsPage` says the page is its folder's index page: a plain or MkDocs site orders its
// pages by the links there, where Sphinx and Doxygen have tables of contents of their own.
// The article is cleaned of what only works on the generator's site: scripts, styles, forms,
// permalink marks, the controls of Doxygen's folding lists.
// Takes the furniture the tree's pages showed out of a page's body; returns the number of
// blocks taken out.
using LearnedFurniture = std::function<int(xmlNode* body)>;

// `learned` applies where the generator marks no article: its known marks are the exact path.
Article extract(xmlDoc* doc, SiteGenerator generator, bool contentsPage,
                const LearnedFurniture& learned = {});

// Whether the generator's marks find the page's article, so the learned furniture is not
// needed.
bool marksItsArticle(xmlDoc* doc, SiteGenerator generator);

} // namespace ArticleExtractor
