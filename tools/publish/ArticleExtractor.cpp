#include "ArticleExtractor.h"

#include "HtmlNodes.h"
#include "KnownFurniture.h"
#include "TitleBlock.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>

using namespace HtmlNodes;

namespace ArticleExtractor {

namespace {

bool isAnyElement(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (isElement(node, name))
            return true;
    return false;
}

// What only works on the generator's own site, or runs there: never part of an article.
bool isSiteMachinery(const xmlNode* node) {
    return isAnyElement(node, {"script", "style", "link", "meta", "noscript", "template", "form",
                               "input", "button", "select", "textarea"}) ||
           isPermalinkMark(node) ||
           // Doxygen's folding lists: the level switch, the arrows and the fold icons.
           (isElement(node, "div") && hasClass(node, "levels")) ||
           (isElement(node, "span") && hasClass(node, "arrow")) ||
           (isElement(node, "img") && node->parent && hasClass(node->parent, "dynheader")) ||
           // MkDocs Material's "edit this page" buttons.
           (isElement(node, "a") && hasClass(node, "md-content__button"));
}

// Site furniture around the article on a page without a marked article.
bool isFurniture(const xmlNode* node) {
    return isAnyElement(node, {"nav", "footer", "aside"}) ||
           (isElement(node, "header") && !TitleBlock::isSectionHeader(node)) ||
           attributeIs(node, "role", "navigation") || KnownFurniture::isKnown(node);
}

void removeWhere(xmlNode* top, bool (*matches)(const xmlNode*)) {
    for (xmlNode* node = top->children; node;) {
        if (node->type == XML_ELEMENT_NODE && matches(node)) {
            xmlNode* next = nextInWalk(node, top, false);
            remove(node);
            node = next;
            continue;
        }
        node = nextInWalk(node, top);
    }
}

// A heading whose text is a link to a place on the same page (docutils' link back to the
// table of contents, Sphinx's link to a module's own anchor) reads as a heading.
bool isHeadingSelfLink(const xmlNode* node) {
    if (!isElement(node, "a"))
        return false;
    if (hasClass(node, "toc-backref"))
        return true;
    const xmlChar* href = valueInPlace(node, "href");
    if (!href || href[0] != '#')
        return false;
    for (const xmlNode* above = node->parent; above; above = above->parent)
        if (headingLevel(above) > 0)
            return true;
    return false;
}

void unwrapHeadingBackLinks(xmlNode* top) {
    for (xmlNode* node = top->children; node;) {
        if (isHeadingSelfLink(node)) {
            xmlNode* next = nextInWalk(node, top, false);
            unwrap(node);
            node = next;
            continue;
        }
        node = nextInWalk(node, top);
    }
}

xmlNode* findByClass(xmlNode* top, const char* element, const char* cls) {
    return findElement(top, [&](xmlNode* node) {
        return (!element || isElement(node, element)) && hasClass(node, cls);
    });
}

xmlNode* findNamed(xmlNode* top, const char* element) {
    return findElement(top, [&](xmlNode* node) { return isElement(node, element); });
}

// Doxygen puts the title in a header block apart from the contents: the article is the
// title, as its h1, followed by the contents.
xmlNode* doxygenArticle(xmlNode* body) {
    xmlNode* contents = findByClass(body, "div", "contents");
    if (!contents)
        return nullptr;
    xmlNode* article = xmlNewDocNode(body->doc, nullptr, asXml("div"), nullptr);
    xmlAddChild(body, article);
    if (xmlNode* header = findByClass(body, "div", "header")) {
        if (xmlNode* title = findByClass(header, "div", "title")) {
            xmlNode* heading = xmlNewDocNode(body->doc, nullptr, asXml("h1"), nullptr);
            while (xmlNode* child = title->children) {
                xmlUnlinkNode(child);
                xmlAddChild(heading, child);
            }
            xmlAddChild(article, heading);
            TitleBlock::moveDoxygenLabels(heading);
        }
        if (xmlNode* summary = findByClass(header, "div", "summary")) {
            xmlUnlinkNode(summary);
            xmlAddChild(article, summary);
        }
    }
    while (xmlNode* child = contents->children) {
        xmlUnlinkNode(child);
        xmlAddChild(article, child);
    }
    return article;
}

// The element a generator marks as the article. Candidates are ranked by preference and the
// page is walked once for all of them.
xmlNode* markedArticle(xmlNode* body, SiteGenerator generator) {
    if (generator == SiteGenerator::Doxygen)
        return doxygenArticle(body);
    enum Mark { ArticleBody, SphinxBody, RoleMain, ArticleElement, MainElement, Marks };
    // Sphinx themes: Read the Docs marks "articleBody", the classic themes a "body" div,
    // newer ones an article or main element; MkDocs themes an article or role=main.
    static constexpr Mark sphinx[] = {ArticleBody, SphinxBody, RoleMain, ArticleElement,
                                      MainElement};
    static constexpr Mark mkdocs[] = {ArticleElement, RoleMain, MainElement};
    static constexpr Mark plain[] = {MainElement, ArticleElement, RoleMain};
    xmlNode* found[Marks] = {};
    for (xmlNode* node = body; node; node = nextInWalk(node, body)) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const auto note = [&](Mark mark) {
            if (!found[mark])
                found[mark] = node;
        };
        if (attributeIs(node, "itemprop", "articleBody"))
            note(ArticleBody);
        if (isElement(node, "div") && hasClass(node, "body"))
            note(SphinxBody);
        if (attributeIs(node, "role", "main"))
            note(RoleMain);
        if (isElement(node, "article"))
            note(ArticleElement);
        if (isElement(node, "main"))
            note(MainElement);
    }
    const auto first = [&](const auto& order) -> xmlNode* {
        for (Mark mark : order)
            if (found[mark])
                return found[mark];
        return nullptr;
    };
    switch (generator) {
    case SiteGenerator::Sphinx:
        return first(sphinx);
    case SiteGenerator::MkDocs:
        return first(mkdocs);
    case SiteGenerator::Plain:
    case SiteGenerator::Doxygen:
        break;
    }
    return first(plain);
}

void collectLinks(xmlNode* top, std::vector<ContentsLink>& links, const QString& heading = {}) {
    for (xmlNode* node = top; node; node = nextInWalk(node, top))
        if (isElement(node, "a"))
            if (const std::optional<QString> href = attribute(node, "href"))
                links.push_back({*href, heading});
}

// Sphinx's tables of contents ("toctree"), each with the heading it stands under.
std::vector<ContentsLink> sphinxContents(xmlNode* article) {
    std::vector<ContentsLink> links;
    QString heading;
    for (xmlNode* node = article; node;) {
        if (headingLevel(node) > 0) {
            heading = readerText(node);
            node = nextInWalk(node, article, false);
        } else if (node->type == XML_ELEMENT_NODE && hasClass(node, "toctree-wrapper")) {
            collectLinks(node, links, heading);
            node = nextInWalk(node, article, false);
        } else {
            node = nextInWalk(node, article);
        }
    }
    return links;
}

// Doxygen's lists of pages, types and files.
std::vector<ContentsLink> doxygenContents(xmlNode* article, bool frontPage) {
    std::vector<ContentsLink> links;
    if (frontPage)
        // The front page's menu is drawn by a script; these are its lists, in its order.
        for (const char* list : {"pages.html", "topics.html", "modules.html", "namespaces.html",
                                 "annotated.html", "files.html", "examples.html"})
            links.push_back({QLatin1String(list), {}});
    for (xmlNode* node = article; node;) {
        if (node->type == XML_ELEMENT_NODE && hasClass(node, "directory")) {
            collectLinks(node, links);
            node = nextInWalk(node, article, false);
        } else {
            node = nextInWalk(node, article);
        }
    }
    return links;
}

// A book's own table of contents, as DocBook writes it on the book's front page and on every
// part and chapter: nested lists ("dl") of entries ("dt"), each entry's link at the level of
// its list. Only its first such table counts: a page lists its parts once.
bool bookContents(xmlNode* article, std::vector<ContentsLink>& links) {
    xmlNode* toc = findElement(article, [](xmlNode* node) {
        return isElement(node, "div") && hasClass(node, "toc") &&
               findElement(node, [](xmlNode* inner) { return isElement(inner, "dl"); });
    });
    if (!toc)
        return false;
    for (xmlNode* node = toc; node; node = nextInWalk(node, toc)) {
        if (!isElement(node, "a"))
            continue;
        int lists = 0;
        bool inEntry = false;
        for (xmlNode* above = node->parent; above && above != toc; above = above->parent) {
            lists += isElement(above, "dl");
            inEntry = inEntry || isElement(above, "dt");
        }
        if (const std::optional<QString> href = attribute(node, "href"); href && inEntry)
            links.push_back({*href, {}, std::max(0, lists - 1)});
    }
    return true;
}

// A site's navigation, as MkDocs writes it into every page.
std::vector<ContentsLink> navigationContents(xmlNode* body) {
    std::vector<ContentsLink> links;
    for (xmlNode* node = body; node;) {
        if (node->type == XML_ELEMENT_NODE && isFurniture(node) && !isElement(node, "footer")) {
            collectLinks(node, links);
            node = nextInWalk(node, body, false);
        } else {
            node = nextInWalk(node, body);
        }
    }
    return links;
}

} // namespace

bool marksItsArticle(xmlDoc* doc, SiteGenerator generator) {
    xmlNode* html = xmlDocGetRootElement(doc);
    xmlNode* body = html ? findNamed(html, "body") : nullptr;
    if (!body)
        return false;
    if (generator == SiteGenerator::Doxygen)
        return findByClass(body, "div", "contents") != nullptr;
    return markedArticle(body, generator) != nullptr;
}

Article extract(xmlDoc* doc, SiteGenerator generator, bool contentsPage,
                const LearnedFurniture& learned) {
    Article article;
    xmlNode* html = xmlDocGetRootElement(doc);
    if (!html)
        return article;
    if (xmlNode* title = findNamed(html, "title"))
        article.documentTitle = readerText(title);
    xmlNode* body = findNamed(html, "body");
    if (!body)
        return article;

    std::vector<ContentsLink> navigation;
    if (generator == SiteGenerator::MkDocs && contentsPage)
        navigation = navigationContents(body);
    // Read before the furniture goes: a book's table of contents repeated on many of a small
    // book's pages may be learned as furniture, and it still tells the book's structure.
    std::vector<ContentsLink> book;
    const bool hasBookContents = generator == SiteGenerator::Plain && bookContents(body, book);

    article.root = markedArticle(body, generator);
    if (!article.root) {
        article.root = body;
        if (learned)
            article.furnitureTakenOut = learned(body);
        removeWhere(body, isFurniture);
    }
    removeWhere(article.root, isSiteMachinery);
    unwrapHeadingBackLinks(article.root);
    TitleBlock::readNameSeparators(article.root);
    constexpr int headingsKept = 4;
    for (xmlNode* node = article.root; node && article.headings.size() < headingsKept;
         node = nextInWalk(node, article.root))
        if (isElement(node, "h1"))
            article.headings << readerText(node);
    article.heading = article.headings.value(0);

    switch (generator) {
    case SiteGenerator::Sphinx:
        article.contents = sphinxContents(article.root);
        break;
    case SiteGenerator::Doxygen:
        article.contents = doxygenContents(article.root, contentsPage);
        break;
    case SiteGenerator::MkDocs:
        article.contents = std::move(navigation);
        if (article.contents.empty() && contentsPage)
            collectLinks(article.root, article.contents);
        break;
    case SiteGenerator::Plain:
        if (hasBookContents)
            article.contents = std::move(book);
        else if (contentsPage)
            collectLinks(article.root, article.contents);
        break;
    }
    return article;
}

} // namespace ArticleExtractor
