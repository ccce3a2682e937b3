#pragma once

#include "PageConverter.h"
#include "SiteGenerator.h"

#include <QString>

#include <libxml/tree.h>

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
    // The text of the page's <title>.
    QString documentTitle;
    std::vector<ContentsLink> contents;
};

// `contentsPage` says the page is its folder's index page: a plain or MkDocs site orders its
// pages by the links there, where Sphinx and Doxygen have tables of contents of their own.
// The article is cleaned of what only works on the generator's site: scripts, styles, forms,
// permalink marks, the controls of Doxygen's folding lists.
Article extract(xmlDoc* doc, SiteGenerator generator, bool contentsPage);

} // namespace ArticleExtractor
