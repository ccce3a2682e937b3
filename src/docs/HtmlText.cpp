#include "HtmlText.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
constexpr bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Bytes that end an element's name: white space, '/' and '>'.
constexpr std::array<bool, 256> nameEndBytes = [] {
    std::array<bool, 256> ends{};
    for (const char c : {' ', '\t', '\n', '\r', '\f', '/', '>'})
        ends[static_cast<unsigned char>(c)] = true;
    return ends;
}();

// Bytes that end a run of plain text: white space, '&' and '<'.
constexpr std::array<bool, 256> stopBytes = [] {
    std::array<bool, 256> stops{};
    for (const char c : {' ', '\t', '\n', '\r', '\f', '&', '<'})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

// Elements a browser lays out as blocks or lines of their own: words on either side of one are
// never read as one word. Every other element (a, span, code, em, an unknown one) is inline,
// as a browser takes it. Sorted, for a binary search.
constexpr std::string_view partingElements[] = {
    "address", "article", "aside",   "audio",  "blockquote", "body",     "br",         "button",
    "canvas",  "caption", "center",  "col",    "colgroup",   "dd",       "details",    "dialog",
    "dir",     "div",     "dl",      "dt",     "embed",      "fieldset", "figcaption", "figure",
    "footer",  "form",    "h1",      "h2",     "h3",         "h4",       "h5",         "h6",
    "header",  "hgroup",  "hr",      "iframe", "input",      "legend",   "li",         "main",
    "menu",    "nav",     "object",  "ol",     "optgroup",   "option",   "p",          "pre",
    "section", "select",  "summary", "table",  "tbody",      "td",       "textarea",   "tfoot",
    "th",      "thead",   "tr",      "ul",     "video"};

// Element names (up to 16 ASCII letters and digits, in lower case) packed into two integers, so
// that a page's many tags are told apart by integer comparisons.
struct ElementKey {
    quint64 low = 0;
    quint64 high = 0;
    constexpr auto operator<=>(const ElementKey&) const = default;

    // Adds the byte at `index` of the name.
    constexpr void add(size_t index, char lowered) {
        const quint64 byte = static_cast<unsigned char>(lowered);
        if (index < 8)
            low |= byte << (8 * index);
        else
            high |= byte << (8 * (index - 8));
    }
};
constexpr size_t longestElementName = 16;

constexpr ElementKey keyOf(std::string_view name) {
    ElementKey key;
    for (size_t index = 0; index < name.size(); ++index)
        key.add(index, name[index]);
    return key;
}

// The parting elements by the first letter of their names: a tag is compared with the few
// names that start like it.
constexpr size_t mostNamesPerLetter = 10;
struct NamesOfLetter {
    std::array<ElementKey, mostNamesPerLetter> keys{};
    size_t count = 0;
};
constexpr auto partingByLetter = [] {
    std::array<NamesOfLetter, 26> letters{};
    for (const std::string_view name : partingElements) {
        NamesOfLetter& letter = letters[size_t(name.front() - 'a')];
        letter.keys[letter.count++] = keyOf(name);
    }
    return letters;
}();

// Elements whose contents a reader never sees as text of the page.
constexpr std::array<ElementKey, 5> hiddenContentKeys = {
    keyOf("noscript"), keyOf("script"), keyOf("style"), keyOf("template"), keyOf("title")};

bool isPartingElement(const ElementKey& key) {
    const auto first = static_cast<unsigned char>(key.low & 0xFF);
    if (first < 'a' || first > 'z')
        return false;
    const NamesOfLetter& letter = partingByLetter[first - 'a'];
    for (size_t index = 0; index < letter.count; ++index)
        if (letter.keys[index] == key)
            return true;
    return false;
}

bool hidesContent(const ElementKey& key) {
    return std::find(hiddenContentKeys.begin(), hiddenContentKeys.end(), key) !=
           hiddenContentKeys.end();
}

// The UTF-8 bytes of a character at `out`; returns where the next byte goes.
char* writeUtf8(char* out, char32_t code) {
    if (code < 0x80) {
        *out++ = char(code);
    } else if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
        *out++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

// Writes the text into one buffer. The text is never longer than the markup it comes from
// (a reference is longer than its character, a space stands for at least one byte it replaces),
// so the buffer as large as the page seldom has to grow; it is checked all the same.
class TextWriter {
public:
    TextWriter(QByteArray& out, qsizetype expected) : mOut(out) { mOut.resize(expected + 8); }
    ~TextWriter() { mOut.truncate(mSize); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void text(const char* characters, qsizetype count) {
        char* at = startWord(count);
        std::memcpy(at, characters, size_t(count));
        mSize += count;
    }
    void character(char32_t code) {
        char* at = startWord(4);
        mSize += writeUtf8(at, code) - at;
    }
    // One space before the next text, however many are asked for, and none at the start.
    void space() { mSpacePending = mSize > 0; }

private:
    // Room for the pending space and `count` bytes; where they go.
    char* startWord(qsizetype count) {
        if (mSize + count + 1 > mOut.size())
            mOut.resize(std::max(mOut.size() * 2, mSize + count + 1));
        char* at = mOut.data() + mSize;
        if (mSpacePending) {
            *at++ = ' ';
            ++mSize;
            mSpacePending = false;
        }
        return at;
    }

    QByteArray& mOut;
    qsizetype mSize = 0;
    bool mSpacePending = false;
};

class Extractor {
public:
    Extractor(std::string_view html, QByteArray& out)
        : mHtml(html), mOut(out, qsizetype(html.size())) {}

    void run() {
        const size_t end = mHtml.size();
        const auto* bytes = reinterpret_cast<const unsigned char*>(mHtml.data());
        size_t at = 0;
        while (at < end) {
            const size_t start = at;
            at = runEnd(bytes, start, end);
            if (at > start)
                mOut.text(mHtml.data() + start, qsizetype(at - start));
            if (at == end)
                break;
            const char stop = mHtml[at];
            if (isSpace(stop)) {
                mOut.space();
                ++at;
            } else if (stop == '&') {
                at = reference(at);
            } else {
                at = markup(at);
            }
        }
    }

private:
#if defined(__SSE2__)
    // Of sixteen bytes, a bit for each that is a space, and for each that stops a run.
    struct StopMasks {
        quint32 spaces;
        quint32 stops;
    };
    static StopMasks stopMasks(const unsigned char* bytes) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        const auto equal = [&](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
        const __m128i others = _mm_or_si128(_mm_or_si128(_mm_or_si128(equal('<'), equal('&')),
                                                         _mm_or_si128(equal('\n'), equal('\t'))),
                                            _mm_or_si128(equal('\r'), equal('\f')));
        const auto spaces = quint32(_mm_movemask_epi8(equal(' ')));
        return {spaces, spaces | quint32(_mm_movemask_epi8(others))};
    }
#endif

    // Where the run of plain text that starts at `start` ends: at its first stop byte, where
    // one plain space between two words belongs to the run (prose is copied a sentence at a
    // time, not a word at a time).
    static size_t runEnd(const unsigned char* bytes, size_t start, size_t end) {
        size_t at = start;
#if defined(__SSE2__)
        // Thirty-two bytes at a time: prose has a stop byte (mostly a space) every few bytes,
        // and telling them apart one by one is most of the time a page takes.
        while (at + 32 <= end) {
            const StopMasks first = stopMasks(bytes + at);
            const StopMasks second = stopMasks(bytes + at + 16);
            const quint32 spaces = first.spaces | (second.spaces << 16);
            const quint32 stops = first.stops | (second.stops << 16);
            // Whether the byte after each one stops a run; past the end counts as a stop.
            const quint32 afterLast = at + 32 == end || stopBytes[bytes[at + 32]] ? 1 : 0;
            const quint32 nextStops = (stops >> 1) | (afterLast << 31);
            // A space followed by a word is part of the run, unless the run starts with it.
            quint32 kept = spaces & ~nextStops;
            if (at == start)
                kept &= ~quint32(1);
            if (const quint32 ends = stops & ~kept; ends != 0)
                return at + size_t(std::countr_zero(ends));
            at += 32;
        }
#endif
        while (true) {
            while (at < end && !stopBytes[bytes[at]])
                ++at;
            if (at > start && at + 1 < end && bytes[at] == ' ' && !stopBytes[bytes[at + 1]]) {
                ++at;
                continue;
            }
            return at;
        }
    }

    // A character reference at `at` ('&'): its character, or the '&' itself when it is none.
    // Returns where the text goes on.
    size_t reference(size_t at) {
        const size_t end = mHtml.size();
        size_t next = at + 1;
        if (next < end && mHtml[next] == '#') {
            ++next;
            const bool hex = next < end && (mHtml[next] == 'x' || mHtml[next] == 'X');
            if (hex)
                ++next;
            const size_t digitsStart = next;
            char32_t code = 0;
            while (next < end && (hex ? isHexDigit(mHtml[next]) : isDigit(mHtml[next]))) {
                const char c = asciiLower(mHtml[next]);
                const char32_t digit = isDigit(c) ? char32_t(c - '0') : char32_t(c - 'a' + 10);
                code = std::min<char32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
                ++next;
            }
            if (next == digitsStart) {
                mOut.text("&", 1);
                return at + 1;
            }
            if (next < end && mHtml[next] == ';')
                ++next;
            // What a browser makes of references to no character.
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                code = 0xFFFD;
            emit(code);
            return next;
        }
        // A named reference: letters and digits, then ';'. The names are ASCII and short.
        while (next < end && next - at <= 32 &&
               (isAsciiLetter(mHtml[next]) || isDigit(mHtml[next])))
            ++next;
        if (next < end && mHtml[next] == ';' && next > at + 1) {
            if (const char32_t code = namedCharacter(mHtml.substr(at + 1, next - at - 1))) {
                emit(code);
                return next + 1;
            }
        }
        mOut.text("&", 1);
        return at + 1;
    }

    static char32_t namedCharacter(std::string_view name) {
        // The references pages use most, without the library's walk through its table.
        if (name == "amp")
            return '&';
        if (name == "lt")
            return '<';
        if (name == "gt")
            return '>';
        if (name == "quot")
            return '"';
        if (name == "apos")
            return '\'';
        if (name == "nbsp")
            return 0xA0;
        char terminated[40];
        std::memcpy(terminated, name.data(), name.size());
        terminated[name.size()] = '\0';
        const htmlEntityDesc* entity =
            htmlEntityLookup(reinterpret_cast<const xmlChar*>(terminated));
        return entity ? char32_t(entity->value) : 0;
    }

    void emit(char32_t code) {
        // A no-break space keeps words apart like any space, and a search types a plain one.
        if (code == 0xA0 || (code < 0x80 && isSpace(char(code))))
            mOut.space();
        else
            mOut.character(code);
    }

    // Markup at `at` ('<'): a tag, a comment or a declaration, or a plain '<' when it starts
    // none of them. Returns where the text goes on.
    size_t markup(size_t at) {
        const size_t end = mHtml.size();
        const char* html = mHtml.data();
        const char next = at + 1 < end ? html[at + 1] : '\0';
        if (next == '!' && at + 3 < end && html[at + 2] == '-' && html[at + 3] == '-') {
            const size_t close = mHtml.find("-->", at + 4);
            return close == std::string_view::npos ? end : close + 3;
        }
        if (next == '!' || next == '?') {
            const size_t close = mHtml.find('>', at + 2);
            return close == std::string_view::npos ? end : close + 1;
        }
        const bool endTag = next == '/';
        const size_t nameStart = at + (endTag ? 2 : 1);
        if (nameStart >= end || !isAsciiLetter(html[nameStart])) {
            mOut.text("<", 1);
            return at + 1;
        }
        ElementKey key;
        size_t nameEnd = nameStart;
        while (nameEnd < end && !nameEndBytes[static_cast<unsigned char>(html[nameEnd])]) {
            if (nameEnd - nameStart < longestElementName)
                key.add(nameEnd - nameStart, asciiLower(html[nameEnd]));
            ++nameEnd;
        }
        // Longer names are none of the elements looked for.
        if (nameEnd - nameStart > longestElementName)
            key = {~quint64(0), ~quint64(0)};
        const size_t after = tagEnd(nameEnd);
        if (isPartingElement(key))
            mOut.space();
        if (!endTag && hidesContent(key))
            return closingTagEnd(after, mHtml.substr(nameStart, nameEnd - nameStart));
        return after;
    }

    // Where the tag whose attributes start at `at` ends: after its '>'. A '>' inside a quoted
    // attribute value does not end it.
    size_t tagEnd(size_t at) const {
        const size_t end = mHtml.size();
        while (at < end) {
            const char c = mHtml[at];
            if (c == '>')
                return at + 1;
            ++at;
            if (c != '=')
                continue;
            while (at < end && isSpace(mHtml[at]))
                ++at;
            if (at < end && (mHtml[at] == '"' || mHtml[at] == '\'')) {
                const size_t close = mHtml.find(mHtml[at], at + 1);
                if (close == std::string_view::npos)
                    return end;
                at = close + 1;
            }
        }
        return end;
    }

    // After the end tag "</name" (in any letter case) that closes hidden contents starting at
    // `at`.
    size_t closingTagEnd(size_t at, std::string_view name) const {
        const size_t end = mHtml.size();
        while (true) {
            const size_t open = mHtml.find("</", at);
            if (open == std::string_view::npos)
                return end;
            size_t next = open + 2;
            size_t matched = 0;
            while (matched < name.size() && next < end &&
                   asciiLower(mHtml[next]) == asciiLower(name[matched])) {
                ++matched;
                ++next;
            }
            if (matched == name.size() &&
                (next == end || isSpace(mHtml[next]) || mHtml[next] == '/' || mHtml[next] == '>'))
                return tagEnd(next);
            at = open + 2;
        }
    }

    std::string_view mHtml;
    TextWriter mOut;
};

} // namespace

QByteArray HtmlText::fromHtml(std::string_view html) {
    QByteArray text;
    Extractor(html, text).run();
    text.squeeze();
    return text;
}
