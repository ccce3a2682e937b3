#pragma once

#include "SiteGenerator.h"
#include "symbols/PageSymbols.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

struct _xmlNode;

// A link of a page's own table of contents, with the heading it stands under (a Sphinx page
// that lists the pages of a folder names them there, e.g. "Properties on Targets").
struct ContentsLink {
    QString href;
    QString heading;
    // How deep it stands in a book's nested table of contents (DocBook's parts, chapters and
    // sections): 0 at its top; -1 in a plain list of links.
    int level = -1;
};

// Turns one documentation page into what a release row holds: the body as an HTML fragment,
// the title and the table of contents. Broken HTML is read the way browsers read it.
class PageConverter {
public:
    // Each returns the new address, or nothing to leave the address as it is. For pictures
    // and frames an empty text says they cannot be had: they are left out. A frame that
    // gets a new address shows it as a picture (documentation tools frame SVG diagrams).
    struct Rewrites {
        std::function<std::optional<QString>(const QString& href)> link;
        std::function<std::optional<QString>(const QString& src)> image;
        std::function<std::optional<QString>(const QString& src)> frame;
        // The scheme of the addresses these give for settling later, which the cleaning keeps.
        QString ownScheme = {};
    };

    struct Page {
        // The text of the first heading; empty when the page has none.
        QString title;
        // The texts of its first h1 headings, in order (fromDocumentationPage only).
        QStringList headings;
        // Blocks taken out as furniture the tree's other pages showed.
        int furnitureTakenOut = 0;
        QByteArray content;
        // One member per h2, in page order, keyed by the heading's text. The page carries an
        // element whose id is the anchor the viewer derives from that key.
        nlohmann::ordered_json sections = nlohmann::ordered_json::object();

        // What a documentation tool's page says of itself (fromDocumentationPage only).
        SiteGenerator generator = SiteGenerator::Plain;
        // Why the page is the tool's machinery rather than documentation; the page is not
        // converted then.
        QString notDocumentation;
        // The text of its <title>.
        QString documentTitle;
        std::vector<ContentsLink> contents;

        // What the cleaning took out (PageCleaner::clean), and the bounds the page reached.
        QStringList removed;
        QStringList bounds;
        // Code blocks left plain for their length (CodeHighlighter).
        int plainCode = 0;
        // The names the page documents, read from the page as written (fromDocumentationPage
        // and fromMarkdown).
        SymbolsOnPage symbols;
    };

    // Where a documentation page lies in its folder.
    struct PagePlace {
        QString relativePath;
        // The folder's index page, whose links order a plain site's pages.
        bool contentsPage = false;
        // Takes the furniture learned from the tree out of the page's body, when the
        // generator marks no article; returns the number of blocks taken out.
        std::function<int(_xmlNode* body)> learnedFurniture = {};
    };

    explicit PageConverter(Rewrites rewrites);

    // `html` is a whole document or a fragment; `knownUtf8` says the bytes are UTF-8 whatever
    // the page declares, otherwise the page's own charset declaration is followed.
    Page fromHtml(const QByteArray& html, bool knownUtf8) const;
    // A page a documentation tool (Sphinx, Doxygen, MkDocs) or a person wrote for a site: the
    // article only, titled by its first h1, styled for the viewer; the generator's machinery
    // pages are recognised and left unconverted.
    Page fromDocumentationPage(const QByteArray& html, bool knownUtf8,
                               const PagePlace& place) const;
    // GitHub-flavoured Markdown (MarkdownConverter), with the HTML it may carry passed
    // through: the folder is the maker's own documentation, whose HTML pages pass through as
    // they are too.
    Page fromMarkdown(const QByteArray& markdown) const;

private:
    Rewrites mRewrites;
};

// A file's bytes are text when they hold no NUL byte: what a page of any 8-bit charset never
// holds and what almost every binary file does.
bool looksLikeText(const QByteArray& bytes);
