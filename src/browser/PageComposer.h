#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>

// Turns a node's HTML fragment into the complete page the viewer shows: the fixed template
// with the inlined stylesheet and highlighter, the colour mode, the content and, when there
// is a search text, the script that highlights its terms. Pure: no widget, no file.
class PageComposer {
public:
    // The page template: 20 lines with the placeholders %colorMode%, %header% and %content%.
    static const QByteArray& pageTemplate();
    // What a page may load and run: its own inline scripts and styles and the pictures it
    // carries as data: (or blob:) addresses; no address of the network or a file, no frame,
    // form or base address. A release's pages are untrusted content.
    static const QByteArray& contentSecurityPolicy();
    // The text that replaces %header%: the page's policy in a meta element (first, so it
    // governs everything after it), the stylesheet in a style element, then the highlighter in
    // a script element.
    static QByteArray headerText(QByteArrayView bootstrapCss, QByteArrayView markJs);
    // The page theme for a colour mode: the mode itself in lower case unless it is "Auto",
    // which follows the system appearance.
    static QByteArray modeText(const QString& colorMode, bool systemIsDark);
    // The highlighter's options for a search text: its comma-separated pieces, untrimmed.
    static nlohmann::ordered_json highlightOptions(const QString& searchText);
    // The nine-line script that marks the search terms once the page has run it.
    static QByteArray highlightScript(const QString& searchText);
    // JSON text that can stand inside a script element: "<", ">", "&", U+2028 and U+2029 are
    // written as \u escapes (they only ever occur inside strings), invalid UTF-8 is replaced.
    static QByteArray scriptSafeJson(const nlohmann::ordered_json& value);
    // Text that can stand between single or double quotes of a script string literal.
    static QString javaScriptStringContent(const QString& text);
    // The script that scrolls the element with this id into view.
    static QString scrollIntoViewScript(const QString& elementId);
    // The script that scrolls the page to this vertical offset, in page pixels.
    static QString scrollToOffsetScript(double offset);
    // The script that scrolls the page on by this many page pixels (back for a negative one).
    static QString scrollByScript(double pixels);
    // Sets the page's colour theme ("light" or "dark") in place.
    static QString themeScript(const QString& theme);

    explicit PageComposer(QByteArray header);

    // The page for this content: %header% first, then every %colorMode%, then the first
    // %content%, so placeholders inside the header are filled and those inside the content
    // are left as they stand. The highlight script follows the content when searchText is not
    // empty.
    QByteArray compose(QByteArrayView modeText, QByteArrayView content,
                       const QString& searchText) const;

private:
    // The page up to and after its content for one mode text: everything but the content is
    // the same for every page of a mode, so it is built once.
    struct Frame {
        QByteArray before;
        QByteArray after;
    };
    const Frame& frameFor(QByteArrayView modeText) const;

    QByteArray mHeader;
    mutable std::map<QByteArray, Frame> mFrames;
};
