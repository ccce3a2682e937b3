#include "PageConverter.h"

#include "ArticleExtractor.h"
#include "ArticleLook.h"
#include "GeneratedPages.h"
#include "HtmlNodes.h"
#include "MarkdownConverter.h"
#include "PageCleaner.h"
#include "SectionAnchor.h"

#include <QSet>

#include <memory>

using namespace HtmlNodes;

namespace {

// Replaces a frame (iframe, object, embed) by a picture of the address given.
void showFrameAsPicture(xmlNode* frame, const QString& address) {
    xmlNode* picture = xmlNewDocNode(frame->doc, nullptr, asXml("img"), nullptr);
    setAttribute(picture, "src", address);
    for (const char* size : {"width", "height"})
        if (const std::optional<QString> value = attribute(frame, size))
            setAttribute(picture, size, *value);
    setAttribute(picture, "alt", QString());
    xmlAddPrevSibling(frame, picture);
    remove(frame);
}

// Titles the page by its first heading and gives h2 headings the anchors the viewer scrolls to.
void anchorSections(xmlNode* top, PageConverter::Page& page) {
    QSet<QString> ids;
    for (xmlNode* node = top; node; node = nextInWalk(node, top))
        if (const xmlChar* id = valueInPlace(node, "id"))
            ids.insert(fromXml(id));

    for (xmlNode* node = top; node; node = nextInWalk(node, top)) {
        if (headingLevel(node) > 0 && page.title.isEmpty())
            page.title = readerText(node);
        if (headingLevel(node) != 2)
            continue;
        const QString key = readerText(node);
        if (key.isEmpty() || page.sections.contains(key.toStdString()))
            continue;
        page.sections[key.toStdString()] = nlohmann::ordered_json::object();
        const QString anchor = sectionAnchorId(key);
        if (ids.contains(anchor))
            continue;
        ids.insert(anchor);
        if (!attribute(node, "id")) {
            setAttribute(node, "id", anchor);
        } else {
            // The heading keeps the id the page's own links use, and an empty mark inside it
            // carries the one the viewer scrolls to.
            xmlNode* mark = xmlNewDocNode(node->doc, nullptr, asXml("a"), nullptr);
            setAttribute(mark, "id", anchor);
            if (node->children)
                xmlAddPrevSibling(node->children, mark);
            else
                xmlAddChild(node, mark);
        }
    }
}

// Rewrites the addresses of links, pictures and frames below `top`.
void rewriteAddresses(xmlNode* top, const PageConverter::Rewrites& rewrites) {
    for (xmlNode* node = top; node;) {
        if (node->type != XML_ELEMENT_NODE) {
            node = nextInWalk(node, top);
            continue;
        }
        const auto rewrite = [&](const char* name, const auto& rewriter) {
            if (!rewriter)
                return std::optional<QString>();
            const std::optional<QString> value = attribute(node, name);
            return value ? rewriter(*value) : std::optional<QString>();
        };
        if (isElement(node, "a") || isElement(node, "area")) {
            if (const std::optional<QString> replaced = rewrite("href", rewrites.link))
                setAttribute(node, "href", *replaced);
        } else if (isElement(node, "img")) {
            if (const std::optional<QString> replaced = rewrite("src", rewrites.image)) {
                if (replaced->isEmpty()) {
                    xmlNode* next = nextInWalk(node, top, false);
                    removePicture(node);
                    node = next;
                    continue;
                }
                setAttribute(node, "src", *replaced);
                // Other sizes of the picture are files that are not embedded.
                xmlUnsetProp(node, asXml("srcset"));
            }
        } else if (isElement(node, "iframe") || isElement(node, "object") ||
                   isElement(node, "embed")) {
            const char* name = isElement(node, "object") ? "data" : "src";
            if (const std::optional<QString> replaced = rewrite(name, rewrites.frame)) {
                if (replaced->isEmpty() && isElement(node, "object")) {
                    // What a browser shows when the object cannot be: its fallback content.
                    xmlNode* parent = node->parent;
                    node = unwrap(node);
                    if (!node)
                        node = nextInWalk(parent, top, false);
                    continue;
                }
                xmlNode* next = nextInWalk(node, top, false);
                if (replaced->isEmpty())
                    remove(node);
                else
                    showFrameAsPicture(node, *replaced);
                node = next;
                continue;
            }
        }
        node = nextInWalk(node, top);
    }
}

// Rewrites the page's addresses, cleans it (PageCleaner) and anchors its sections; the page
// then holds the serialised children of `top`.
void finish(xmlDoc* doc, xmlNode* top, const PageConverter::Rewrites& rewrites,
            PageConverter::Page& page) {
    rewriteAddresses(top, rewrites);
    // After the rewrites: a frame they turned into a picture of the folder is kept as one.
    page.removed = PageCleaner::clean(top, rewrites.ownScheme);
    // After the cleaning: only what stays is a section.
    anchorSections(top, page);
    page.content = serializeChildren(doc, top);
}

void noteFlattened(int flattened, PageConverter::Page& page) {
    if (flattened > 0)
        page.bounds << QStringLiteral("its elements nest deeper than %1 levels; the %2 past that "
                                      "are flattened, their text kept")
                           .arg(MaxNesting)
                           .arg(flattened);
}

} // namespace

bool looksLikeText(const QByteArray& bytes) {
    return !bytes.contains('\0');
}

PageConverter::PageConverter(Rewrites rewrites) : mRewrites(std::move(rewrites)) {}

PageConverter::Page PageConverter::fromHtml(const QByteArray& html, bool knownUtf8) const {
    int flattened = 0;
    const Document doc = parse(html, knownUtf8, &flattened);
    Page page;
    if (!doc)
        return page;
    noteFlattened(flattened, page);
    xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlNode* body = findElement(root, [](xmlNode* node) { return isElement(node, "body"); });
    if (!body)
        return page;
    finish(doc.get(), body, mRewrites, page);
    return page;
}

PageConverter::Page PageConverter::fromDocumentationPage(const QByteArray& html, bool knownUtf8,
                                                         const PagePlace& place) const {
    Page page;
    page.generator = SiteGenerators::recognise(html);
    page.notDocumentation =
        SiteGenerators::notDocumentationReason(page.generator, place.relativePath);
    if (!page.notDocumentation.isEmpty())
        return page;
    int flattened = 0;
    const Document doc = parse(html, knownUtf8, &flattened);
    if (!doc)
        return page;
    noteFlattened(flattened, page);
    xmlNode* root = xmlDocGetRootElement(doc.get());
    page.notDocumentation = GeneratedPages::reason(
        place.relativePath,
        root ? findElement(root, [](xmlNode* node) { return isElement(node, "body"); }) : nullptr);
    if (!page.notDocumentation.isEmpty())
        return page;
    // Before the article is taken out: a member's marks and titles may lie outside it.
    page.symbols = PageSymbols::fromDocument(doc.get(), page.generator, html);
    ArticleExtractor::Article article = ArticleExtractor::extract(
        doc.get(), page.generator, place.contentsPage, place.learnedFurniture);
    page.documentTitle = article.documentTitle;
    page.headings = std::move(article.headings);
    page.furnitureTakenOut = article.furnitureTakenOut;
    page.contents = std::move(article.contents);
    if (!article.root)
        return page;
    ArticleLook::apply(article.root);
    finish(doc.get(), article.root, mRewrites, page);
    // A page's title is its h1: lesser headings name its parts.
    page.title = article.heading;
    return page;
}

PageConverter::Page PageConverter::fromMarkdown(const QByteArray& markdown) const {
    Page page = MarkdownConverter(*this, mRewrites).convert(markdown);
    page.symbols = PageSymbols::fromMarkdownPage(page.content);
    return page;
}
