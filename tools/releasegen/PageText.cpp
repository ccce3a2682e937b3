/*
 * Builds deterministic filler HTML pages for generated releases. A seeded generator picks words
 * from a fixed list to make sentences, and sentences to make paragraphs. composePage lays out a
 * heading and a lead paragraph, then one h2 per section with its share of the byte budget, then
 * adds paragraphs until the target is reached. Only the seed drives the generator, so the same
 * title, sections, size and seed give a byte-identical page.
 */
#include "PageText.h"

#include <array>
#include <string_view>

namespace {

// splitmix64: tiny, fast and good enough to vary prose; the generator writes 170 MB of it.
class Random {
public:
    explicit Random(quint64 seed) : mState(seed) {}
    quint64 next() {
        // The state moves by a fixed step on each call and the remaining lines only mix bits, so
        // each output depends only on the seed and how many calls came before.
        quint64 z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // `bound` must not be zero; the callers pass 10, 4 and the 64 words.
    size_t below(size_t bound) { return size_t(next() % bound); }

private:
    quint64 mState;
};

// A few words come back often ("control", "value", "event", "window"), so searches for them
// rank many pages, as they would in real documentation.
constexpr std::array<std::string_view, 64> words = {
    "the",       "control",  "value",     "event",    "window",     "the",      "control",
    "value",     "event",    "window",    "returns",  "property",   "when",     "sets",
    "user",      "drawing",  "animation", "keyframe", "selected",   "row",      "list",
    "column",    "colour",   "mode",      "dark",     "light",      "icon",     "badge",
    "button",    "canvas",   "bounds",    "width",    "height",     "position", "pointer",
    "pressed",   "released", "raised",    "handler",  "subclass",   "instance", "method",
    "parameter", "default",  "optional",  "integer",  "text",       "boolean",  "collection",
    "index",     "ignored",  "changes",   "refresh",  "invalidate", "redraws",  "threshold",
    "duration",  "easing",   "container", "settings", "database",   "release",  "navigation",
    "breadcrumb"};

void appendSentence(QByteArray& page, Random& random) {
    // A sentence has eight to seventeen words.
    const size_t length = 8 + random.below(10);
    for (size_t index = 0; index < length; ++index) {
        std::string_view word = words[random.below(words.size())];
        if (index == 0) {
            // Capitalises by shifting the first letter, which holds because every listed word
            // starts with a lower-case ASCII letter.
            page.append(char(word.front() - 'a' + 'A'));
            word.remove_prefix(1);
        } else {
            page.append(' ');
        }
        page.append(word.data(), qsizetype(word.size()));
    }
    page.append(". ");
}

// A paragraph of two to five sentences, cut short once the page reaches `limit` bytes.
void appendParagraph(QByteArray& page, Random& random, qsizetype limit) {
    page.append("<p>");
    const size_t sentences = 2 + random.below(4);
    // The first sentence is always written, so a paragraph is never empty even when the page
    // already passed `limit`; later sentences stop once it is reached, though the last one may run
    // past it.
    for (size_t index = 0; index < sentences && (index == 0 || page.size() < limit); ++index)
        appendSentence(page, random);
    if (random.below(4) == 0 && page.size() < limit)
        page.append("See <code>Value</code> and <a href=\"#\">the related event</a>.");
    page.append("</p>\n");
}

} // namespace

QString sectionAnchor(const QString& key) {
    return key.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

QByteArray composePage(const QString& title, const QStringList& sections, int targetBytes,
                       quint64 seed) {
    Random random(seed);
    QByteArray page;
    page.reserve(targetBytes + 512);
    const QByteArray heading = title.toHtmlEscaped().toUtf8();
    page.append("<h1>").append(heading).append("</h1>\n<p class=\"lead\">").append(heading);
    page.append(" is documented on this page.</p>\n");
    // The title block counts as one more share: four sections and 10000 target bytes give 2000
    // bytes each, leaving about 2000 for the closing loop; with no sections everything comes from
    // that loop.
    const qsizetype perSection = sections.isEmpty() ? 0 : targetBytes / (sections.size() + 1);
    for (const QString& section : sections) {
        page.append("<h2 id=\"").append(sectionAnchor(section).toHtmlEscaped().toUtf8());
        page.append("\">").append(section.toHtmlEscaped().toUtf8()).append("</h2>\n");
        const qsizetype sectionEnd = page.size() + perSection;
        // The do-while gives each section at least one paragraph, even when its share is 0.
        do
            appendParagraph(page, random, sectionEnd);
        while (page.size() < sectionEnd);
    }
    // The page ends at or somewhat past targetBytes, never short of it.
    while (page.size() < targetBytes)
        appendParagraph(page, random, targetBytes);
    return page;
}
