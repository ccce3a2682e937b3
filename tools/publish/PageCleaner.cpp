#include "PageCleaner.h"

#include "HtmlNodes.h"

#include <QRegularExpression>

#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace HtmlNodes;
using namespace std::string_view_literals;

namespace {

using Names = std::unordered_set<std::string_view>;

// What documentation is written with: text, lists, tables, code, pictures, folding parts.
const Names& htmlElements() {
    static const Names names = {
        "a"sv,        "abbr"sv,    "acronym"sv, "address"sv, "area"sv,     "article"sv,
        "aside"sv,    "b"sv,       "bdi"sv,     "bdo"sv,     "big"sv,      "blockquote"sv,
        "br"sv,       "caption"sv, "center"sv,  "cite"sv,    "code"sv,     "col"sv,
        "colgroup"sv, "data"sv,    "dd"sv,      "del"sv,     "details"sv,  "dfn"sv,
        "div"sv,      "dl"sv,      "dt"sv,      "em"sv,      "fieldset"sv, "figcaption"sv,
        "figure"sv,   "font"sv,    "footer"sv,  "h1"sv,      "h2"sv,       "h3"sv,
        "h4"sv,       "h5"sv,      "h6"sv,      "header"sv,  "hgroup"sv,   "hr"sv,
        "i"sv,        "img"sv,     "ins"sv,     "kbd"sv,     "label"sv,    "legend"sv,
        "li"sv,       "main"sv,    "map"sv,     "mark"sv,    "nav"sv,      "nobr"sv,
        "ol"sv,       "p"sv,       "picture"sv, "pre"sv,     "q"sv,        "rp"sv,
        "rt"sv,       "ruby"sv,    "s"sv,       "samp"sv,    "section"sv,  "small"sv,
        "span"sv,     "strike"sv,  "strong"sv,  "sub"sv,     "summary"sv,  "sup"sv,
        "table"sv,    "tbody"sv,   "td"sv,      "tfoot"sv,   "th"sv,       "thead"sv,
        "time"sv,     "tr"sv,      "tt"sv,      "u"sv,       "ul"sv,       "var"sv,
        "wbr"sv,
    };
    return names;
}

// Drawings (Doxygen's and Graphviz's diagrams, icons): shapes and text, without scripts,
// animations (which can set an address) or filters (which can load one). The parser gives
// the names in lower case; browsers restore SVG's mixed case themselves.
const Names& svgElements() {
    static const Names names = {
        "svg"sv,     "g"sv,        "path"sv,           "rect"sv,           "circle"sv,
        "ellipse"sv, "line"sv,     "polyline"sv,       "polygon"sv,        "text"sv,
        "tspan"sv,   "textpath"sv, "defs"sv,           "symbol"sv,         "use"sv,
        "marker"sv,  "stop"sv,     "lineargradient"sv, "radialgradient"sv, "clippath"sv,
        "mask"sv,    "pattern"sv,  "title"sv,          "desc"sv,           "image"sv,
    };
    return names;
}

// What only acts, or shows another document or the page's own machinery: taken out with all
// it holds, as its content is not text a reader would miss (a script's code, a frame's
// fallback, a select's options).
const Names& droppedWithContent() {
    static const Names names = {
        "script"sv,        "style"sv,    "template"sv,      "noscript"sv,
        "iframe"sv,        "frame"sv,    "frameset"sv,      "noframes"sv,
        "embed"sv,         "noembed"sv,  "applet"sv,        "param"sv,
        "audio"sv,         "video"sv,    "source"sv,        "track"sv,
        "head"sv,          "title"sv,    "meta"sv,          "link"sv,
        "base"sv,          "basefont"sv, "bgsound"sv,       "input"sv,
        "textarea"sv,      "select"sv,   "option"sv,        "optgroup"sv,
        "datalist"sv,      "keygen"sv,   "xmp"sv,           "plaintext"sv,
        "animate"sv,       "set"sv,      "animatemotion"sv, "animatetransform"sv,
        "foreignobject"sv, "handler"sv,  "listener"sv,      "filter"sv,
    };
    return names;
}

// Attributes that name, arrange or describe; none of them leads anywhere or runs anything.
const Names& plainAttributes() {
    static const Names names = {
        // HTML
        "abbr"sv,
        "align"sv,
        "alt"sv,
        "bgcolor"sv,
        "border"sv,
        "cellpadding"sv,
        "cellspacing"sv,
        "char"sv,
        "charoff"sv,
        "class"sv,
        "clear"sv,
        "color"sv,
        "cols"sv,
        "colspan"sv,
        "compact"sv,
        "coords"sv,
        "datetime"sv,
        "dir"sv,
        "face"sv,
        "headers"sv,
        "height"sv,
        "hidden"sv,
        "hspace"sv,
        "id"sv,
        "lang"sv,
        "name"sv,
        "noshade"sv,
        "nowrap"sv,
        "open"sv,
        "reversed"sv,
        "role"sv,
        "rows"sv,
        "rowspan"sv,
        "rules"sv,
        "scope"sv,
        "shape"sv,
        "size"sv,
        "span"sv,
        "start"sv,
        "summary"sv,
        "title"sv,
        "translate"sv,
        "type"sv,
        "valign"sv,
        "value"sv,
        "vspace"sv,
        "width"sv,
        "style"sv,
        "xml:lang"sv,
        "xml:space"sv,
        // SVG
        "xmlns"sv,
        "xmlns:xlink"sv,
        "version"sv,
        "viewbox"sv,
        "preserveaspectratio"sv,
        "d"sv,
        "x"sv,
        "y"sv,
        "x1"sv,
        "y1"sv,
        "x2"sv,
        "y2"sv,
        "cx"sv,
        "cy"sv,
        "r"sv,
        "rx"sv,
        "ry"sv,
        "fx"sv,
        "fy"sv,
        "points"sv,
        "transform"sv,
        "fill"sv,
        "fill-opacity"sv,
        "fill-rule"sv,
        "stroke"sv,
        "stroke-width"sv,
        "stroke-opacity"sv,
        "stroke-linecap"sv,
        "stroke-linejoin"sv,
        "stroke-dasharray"sv,
        "stroke-dashoffset"sv,
        "stroke-miterlimit"sv,
        "opacity"sv,
        "font-family"sv,
        "font-size"sv,
        "font-weight"sv,
        "font-style"sv,
        "text-anchor"sv,
        "text-decoration"sv,
        "dominant-baseline"sv,
        "alignment-baseline"sv,
        "baseline-shift"sv,
        "dx"sv,
        "dy"sv,
        "rotate"sv,
        "textlength"sv,
        "lengthadjust"sv,
        "letter-spacing"sv,
        "word-spacing"sv,
        "offset"sv,
        "stop-color"sv,
        "stop-opacity"sv,
        "gradientunits"sv,
        "gradienttransform"sv,
        "spreadmethod"sv,
        "patternunits"sv,
        "patterncontentunits"sv,
        "patterntransform"sv,
        "clip-path"sv,
        "clip-rule"sv,
        "clippathunits"sv,
        "mask"sv,
        "maskunits"sv,
        "maskcontentunits"sv,
        "markerwidth"sv,
        "markerheight"sv,
        "markerunits"sv,
        "refx"sv,
        "refy"sv,
        "orient"sv,
        "marker-start"sv,
        "marker-mid"sv,
        "marker-end"sv,
        "visibility"sv,
        "display"sv,
        "vector-effect"sv,
        "xlink:title"sv,
        "startoffset"sv,
        "method"sv,
        "spacing"sv,
    };
    return names;
}

// Places a reader of the page may be taken to by a click. (The release's own addresses are
// written after the cleaning, by the importer.)
const Names& linkSchemes() {
    static const Names names = {"http"sv, "https"sv, "mailto"sv};
    return names;
}

// What a link may say of the page it leads to (a wiki marks every link to the web "nofollow"):
// words that only describe, or that take from the page opened (its opener, its referrer).
const Names& linkRelations() {
    static const Names names = {
        "author"sv,   "bookmark"sv, "external"sv,   "help"sv, "license"sv, "next"sv,
        "nofollow"sv, "noopener"sv, "noreferrer"sv, "prev"sv, "tag"sv,
    };
    return names;
}

// Data addresses of pictures a browser shows as pictures and nothing else.
const QRegularExpression& pictureData() {
    static const QRegularExpression data(
        QStringLiteral(
            "^data:image/(png|jpeg|jpg|gif|webp|bmp|avif|x-icon|vnd\\.microsoft\\.icon|svg\\+xml)"
            "[;,]"),
        QRegularExpression::CaseInsensitiveOption);
    return data;
}

bool isNamed(const Names& names, const xmlChar* name) {
    return names.count(std::string_view(reinterpret_cast<const char*>(name))) > 0;
}

// Whether every word of a link's rel attribute is one of linkRelations().
bool allowsRelation(const QString& value) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& word : value.toLower().split(space, Qt::SkipEmptyParts))
        if (linkRelations().count(word.toStdString()) == 0)
            return false;
    return true;
}

// The address as a browser resolves it: white space and control characters dropped (they
// are around it, or inside a scheme where the browser skips them).
QString compacted(const QString& value) {
    QString compact;
    compact.reserve(value.size());
    for (const QChar c : value)
        if (c.unicode() > 0x20 && c.unicode() != 0x7f)
            compact += c;
    return compact;
}

// The scheme, lower case, or empty for an address without one (relative, or a place).
QString schemeOf(const QString& address) {
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c == QLatin1Char(':'))
            return i == 0 ? QStringLiteral(":") : address.left(i).toLower();
        const bool schemeLetter = c.isLetter() && c.unicode() < 0x80;
        const bool schemeOther = (c.isDigit() && c.unicode() < 0x80) || c == QLatin1Char('+') ||
                                 c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!(schemeLetter || (i > 0 && schemeOther)))
            // "/", "?", "#" and anything else before a colon: no scheme.
            return {};
    }
    return {};
}

// A style may arrange and colour; it may not load anything (a remote url() tells a server the
// page was opened), nor run anything in browsers that once allowed it.
bool allowsStyle(const QString& value) {
    const QString style = compacted(value).toLower();
    if (style.contains(QLatin1Char('\\')) || style.contains(QLatin1String("expression(")) ||
        style.contains(QLatin1String("@import")) || style.contains(QLatin1String("behavior")) ||
        style.contains(QLatin1String("binding")) || style.contains(QLatin1String("javascript:")))
        return false;
    // Every url() must name a place in the page or a picture's data.
    for (qsizetype at = 0; (at = style.indexOf(QLatin1String("url("), at)) >= 0;) {
        at += 4;
        QString target = style.mid(at, 64);
        if (target.startsWith(QLatin1Char('"')) || target.startsWith(QLatin1Char('\'')))
            target.remove(0, 1);
        if (!target.startsWith(QLatin1Char('#')) && !pictureData().match(target).hasMatch())
            return false;
    }
    return true;
}

class Cleaner {
public:
    explicit Cleaner(const QString& ownScheme) : mOwnScheme(ownScheme) {}

    QStringList run(xmlNode* top) {
        for (xmlNode* node = top->children; node;)
            node = visit(node, top);
        QStringList removed;
        for (const auto& [what, count] : mRemoved)
            removed << QStringLiteral("%1 (%2)").arg(what).arg(count);
        return removed;
    }

private:
    void note(const QString& what) {
        for (auto& [known, count] : mRemoved)
            if (known == what) {
                ++count;
                return;
            }
        mRemoved.emplace_back(what, 1);
    }

    // Drawings are marked as the walk enters them, so whether an element is part of one is
    // known from its parent, without a walk up a deep page.
    static bool insideSvg(xmlNode* node) {
        static char svgMark;
        const bool svg =
            isElement(node, "svg") || (node->parent && node->parent->_private == &svgMark);
        if (svg)
            node->_private = &svgMark;
        return svg;
    }

    // Returns the next node of the walk.
    xmlNode* visit(xmlNode* node, xmlNode* top) {
        if (node->type == XML_TEXT_NODE || node->type == XML_COMMENT_NODE ||
            node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE)
            return nextInWalk(node, top);
        if (node->type != XML_ELEMENT_NODE) {
            // Processing instructions and whatever else a parser may leave: no page text.
            xmlNode* next = nextInWalk(node, top, false);
            remove(node);
            return next;
        }
        const bool svg = insideSvg(node);
        const bool allowed = svg ? isNamed(svgElements(), node->name) || isElement(node, "a")
                                 : isNamed(htmlElements(), node->name);
        if (!allowed) {
            note(fromXml(node->name));
            xmlNode* parent = node->parent;
            if (isNamed(droppedWithContent(), node->name) || !node->children) {
                xmlNode* next = nextInWalk(node, top, false);
                remove(node);
                return next;
            }
            // Its text stays where it was, cleaned in turn.
            xmlNode* next = unwrap(node);
            return next ? next : nextInWalk(parent, top, false);
        }
        cleanAttributes(node, svg);
        if (isElement(node, "img") && !hasAttribute(node, "src")) {
            xmlNode* next = nextInWalk(node, top, false);
            removePicture(node);
            return next;
        }
        return nextInWalk(node, top);
    }

    bool allowsAttribute(xmlNode* element, const xmlChar* name, const QString& value,
                         bool svg) const {
        const std::string_view attr(reinterpret_cast<const char*>(name));
        if (attr == "href"sv || attr == "xlink:href"sv) {
            if (isElement(element, "a") || isElement(element, "area"))
                return PageCleaner::allowsAddress(value, PageCleaner::AddressUse::Link, mOwnScheme);
            if (isElement(element, "image"))
                return PageCleaner::allowsAddress(value, PageCleaner::AddressUse::Picture,
                                                  mOwnScheme);
            // Other drawing parts (use, gradients, text paths) refer to the drawing itself.
            return svg && compacted(value).startsWith(QLatin1Char('#'));
        }
        if (attr == "src"sv)
            return isElement(element, "img") &&
                   PageCleaner::allowsAddress(value, PageCleaner::AddressUse::Picture, mOwnScheme);
        if (attr == "cite"sv)
            return PageCleaner::allowsAddress(value, PageCleaner::AddressUse::Link, mOwnScheme);
        if (attr == "usemap"sv)
            return compacted(value).startsWith(QLatin1Char('#'));
        if (attr == "rel"sv)
            return (isElement(element, "a") || isElement(element, "area")) && allowsRelation(value);
        if (attr.starts_with("aria-"sv))
            return true;
        if (!isNamed(plainAttributes(), name))
            return false;
        // A drawing's paint may name a gradient of its own ("url(#g)"), never a file.
        if (attr == "style"sv || attr == "fill"sv || attr == "stroke"sv || attr == "mask"sv ||
            attr == "clip-path"sv || attr.starts_with("marker-"sv))
            return allowsStyle(value);
        return true;
    }

    void cleanAttributes(xmlNode* element, bool svg) {
        for (xmlAttr* attr = element->properties; attr;) {
            xmlAttr* next = attr->next;
            xmlChar* raw = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
            const QString value = raw ? fromXml(raw) : QString();
            xmlFree(raw);
            if (attr->ns || !allowsAttribute(element, attr->name, value, svg)) {
                note(fromXml(attr->name) + QLatin1Char('='));
                xmlRemoveProp(attr);
            }
            attr = next;
        }
    }

    QString mOwnScheme;
    std::vector<std::pair<QString, int>> mRemoved;
};

} // namespace

namespace PageCleaner {

bool allowsAddress(const QString& address, AddressUse use, const QString& ownScheme) {
    const QString compact = compacted(address);
    const QString scheme = schemeOf(compact);
    if (scheme.isEmpty())
        return true;
    if (!ownScheme.isEmpty() && scheme == ownScheme)
        return true;
    switch (use) {
    case AddressUse::Link:
        return linkSchemes().count(scheme.toStdString()) > 0;
    case AddressUse::Picture:
        return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
               (scheme == QLatin1String("data") && pictureData().match(compact).hasMatch());
    }
    return false;
}

QStringList clean(xmlNode* top, const QString& ownScheme) {
    return Cleaner(ownScheme).run(top);
}

} // namespace PageCleaner
