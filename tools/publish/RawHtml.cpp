/*
 * Decides whether HTML written into Markdown only marks up text. It walks the HTML once, handing
 * each start or end tag to readTag, which checks the tag name and every attribute name against two
 * sorted lists. Scanning stops at the first thing that fails, and textMarkupOnly is cleared. Ids
 * and name values go into the same Scan as tags are read, so several calls on one Scan add up.
 * Once textMarkupOnly is false, later calls read nothing.
 */
#include "RawHtml.h"

#include <QString>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Elements that only mark up the text they hold, sorted.
constexpr std::array textElements = {
    "a"sv,       "abbr"sv,   "b"sv,    "bdi"sv,     "bdo"sv,      "blockquote"sv, "br"sv,
    "caption"sv, "cite"sv,   "code"sv, "col"sv,     "colgroup"sv, "dd"sv,         "del"sv,
    "details"sv, "dfn"sv,    "div"sv,  "dl"sv,      "dt"sv,       "em"sv,         "figcaption"sv,
    "figure"sv,  "hr"sv,     "i"sv,    "ins"sv,     "kbd"sv,      "li"sv,         "mark"sv,
    "ol"sv,      "p"sv,      "pre"sv,  "q"sv,       "s"sv,        "samp"sv,       "small"sv,
    "span"sv,    "strong"sv, "sub"sv,  "summary"sv, "sup"sv,      "table"sv,      "tbody"sv,
    "td"sv,      "tfoot"sv,  "th"sv,   "thead"sv,   "time"sv,     "tr"sv,         "u"sv,
    "ul"sv,      "var"sv,    "wbr"sv,
};

// Attributes that name or arrange an element and never lead anywhere, sorted. (Not `style`,
// which may load a picture, nor `cite`, which is an address.)
constexpr std::array textAttributes = {
    "abbr"sv,   "align"sv, "class"sv, "colspan"sv, "datetime"sv, "dir"sv,      "headers"sv,
    "height"sv, "id"sv,    "lang"sv,  "name"sv,    "open"sv,     "reversed"sv, "rowspan"sv,
    "scope"sv,  "span"sv,  "start"sv, "title"sv,   "type"sv,     "valign"sv,   "width"sv,
};

// Both lists must stay sorted in std::string_view order, because the lookup is a binary search; an
// entry out of order may be missed.
template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::binary_search(names.begin(), names.end(), name);
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads a tag whose name starts at `at`; returns the position after its `>`, or -1 when the
// tag is not one of text markup or does not parse plainly.
qsizetype readTag(QByteArrayView html, qsizetype at, bool closing, RawHtml::Scan& scan) {
    // Letters and digits form the name, lowered by setting bit 0x20, which leaves digits as they
    // are: "H1" becomes "h1", which is not listed.
    std::string name;
    while (at < html.size() && (isLetter(html[at]) || (html[at] >= '0' && html[at] <= '9')))
        name += char(html[at++] | 0x20);
    if (!listed(textElements, name))
        return -1;
    // Each pass skips space, then either ends the tag, rejects it or reads one attribute; an end
    // tag may hold nothing but space before its ">" or "/>".
    for (;;) {
        while (at < html.size() && isSpace(html[at]))
            ++at;
        if (at >= html.size())
            return -1;
        if (html[at] == '>')
            return at + 1;
        if (html[at] == '/' && at + 1 < html.size() && html[at + 1] == '>')
            return at + 2;
        if (closing)
            return -1;
        // An attribute name stops at space, "=", ">", "/", a quote or "<". If it stops at once the
        // name is empty and unlisted, so "<p =x>" or "<p "a">" rejects the tag.
        std::string attribute;
        while (at < html.size() && !isSpace(html[at]) && html[at] != '=' && html[at] != '>' &&
               html[at] != '/' && html[at] != '"' && html[at] != '\'' && html[at] != '<') {
            attribute += char(html[at] >= 'A' && html[at] <= 'Z' ? html[at] | 0x20 : html[at]);
            ++at;
        }
        if (!listed(textAttributes, attribute))
            return -1;
        while (at < html.size() && isSpace(html[at]))
            ++at;
        // An attribute without "=", such as open, has no value, and the loop goes on to the next
        // attribute.
        if (at >= html.size() || html[at] != '=')
            continue;
        ++at;
        while (at < html.size() && isSpace(html[at]))
            ++at;
        qsizetype valueStart = at;
        qsizetype valueEnd = at;
        // A quoted value runs to the same quote and must close before the end. An unquoted value
        // runs to space or ">", so in "<td width=5>" the value stops at the ">".
        if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
            const char quote = html[at];
            valueStart = at + 1;
            valueEnd = valueStart;
            while (valueEnd < html.size() && html[valueEnd] != quote)
                ++valueEnd;
            if (valueEnd >= html.size())
                return -1;
            at = valueEnd + 1;
        } else {
            while (valueEnd < html.size() && !isSpace(html[valueEnd]) && html[valueEnd] != '>')
                ++valueEnd;
            at = valueEnd;
        }
        if (attribute == "id" || attribute == "name")
            scan.ids << QString::fromUtf8(html.sliced(valueStart, valueEnd - valueStart));
    }
}

} // namespace

void RawHtml::scan(QByteArrayView html, Scan& into) {
    for (qsizetype at = 0; into.textMarkupOnly && at < html.size();) {
        if (html[at] != '<') {
            ++at;
            continue;
        }
        const QByteArrayView rest = html.sliced(at);
        if (rest.startsWith("<!--")) {
            // The search for "-->" starts after "<!--", so "<!-->" does not close itself; a
            // comment with no end clears the flag.
            const qsizetype end = rest.indexOf("-->", 4);
            at = end < 0 ? -1 : at + end + 3;
        } else if (rest.size() > 1 && isLetter(rest[1])) {
            at = readTag(html, at + 1, false, into);
        } else if (rest.size() > 2 && rest[1] == '/' && isLetter(rest[2])) {
            at = readTag(html, at + 2, true, into);
        } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?' || rest[1] == '/')) {
            // Declarations, processing instructions and odd end tags are no text markup.
            at = -1;
        } else {
            ++at; // a "<" that starts no tag is text
        }
        if (at < 0)
            into.textMarkupOnly = false;
    }
}
