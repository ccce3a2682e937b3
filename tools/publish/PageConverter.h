#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// Turns one documentation page into what a release row holds: the body as an HTML fragment,
// the title and the table of contents. Broken HTML is read the way browsers read it.
class PageConverter {
public:
    // Each returns the new attribute value, or nothing to leave the attribute as it is.
    struct Rewrites {
        std::function<std::optional<QString>(const QString& href)> link;
        std::function<std::optional<QString>(const QString& src)> image;
    };

    struct Page {
        // The text of the first heading; empty when the page has none.
        QString title;
        QByteArray content;
        // One member per h2, in page order, keyed by the heading's text. The page carries an
        // element whose id is the anchor the viewer derives from that key.
        nlohmann::ordered_json sections = nlohmann::ordered_json::object();
    };

    explicit PageConverter(Rewrites rewrites);

    // `html` is a whole document or a fragment; `knownUtf8` says the bytes are UTF-8 whatever
    // the page declares, otherwise the page's own charset declaration is followed.
    Page fromHtml(const QByteArray& html, bool knownUtf8) const;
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
