/*
 * Maps a documentation tool's word for what a name is onto one shared word. The word is trimmed
 * and lower-cased, then turned into "symbol" unless it is a short word of ASCII letters. Otherwise
 * it is looked up by binary search in a table of synonyms whose order is checked when the code is
 * built. A hit gives the shared word; a miss keeps the lower-cased word as it is.
 */
#include "SymbolKind.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace SymbolKind {

namespace {

struct Synonym {
    std::u16string_view toolWord;
    std::u16string_view kind;
};

// Sorted by the tool's word.
constexpr Synonym synonyms[] = {
    {u"attr", u"attribute"},   {u"classmethod", u"method"},  {u"cmdoption", u"option"},
    {u"confval", u"option"},   {u"const", u"constant"},      {u"ctor", u"constructor"},
    {u"data", u"variable"},    {u"decorator", u"function"},  {u"define", u"macro"},
    {u"enumeration", u"enum"}, {u"enumerator", u"constant"}, {u"enumvalue", u"constant"},
    {u"envvar", u"variable"},  {u"field", u"member"},        {u"func", u"function"},
    {u"package", u"module"},   {u"pdbcommand", u"command"},  {u"prop", u"property"},
    {u"signal", u"event"},     {u"slot", u"method"},         {u"staticmethod", u"method"},
    {u"typealias", u"type"},   {u"typedef", u"type"},        {u"var", u"variable"},
};
// This guards the precondition of the lower_bound in normalized: a pair added out of order fails
// the build instead of quietly making lookups miss.
static_assert(std::is_sorted(std::begin(synonyms), std::end(synonyms),
                             [](const Synonym& left, const Synonym& right) {
                                 return left.toolWord < right.toolWord;
                             }));

// Only ASCII letters count, up to 20 of them: "py:data" with its colon fails here, and so does
// "c++", so normalized gives "symbol" for both.
bool isPlainWord(QStringView word) {
    return !word.isEmpty() && word.size() <= 20 &&
           std::all_of(word.begin(), word.end(),
                       [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); });
}

} // namespace

QString normalized(QStringView toolWord) {
    const QString word = toolWord.trimmed().toString().toLower();
    if (!isPlainWord(word))
        return QStringLiteral("symbol");
    // The view borrows the storage of `word`, which outlives the lookup.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(word.utf16()),
                                  size_t(word.size()));
    const auto found = std::lower_bound(std::begin(synonyms), std::end(synonyms), key,
                                        [](const Synonym& synonym, std::u16string_view wanted) {
                                            return synonym.toolWord < wanted;
                                        });
    // lower_bound gives the first entry not less than the key, so a match still has to be checked:
    // "func" finds {func, function}, while "fun" also lands on "func" but differs from it.
    if (found != std::end(synonyms) && found->toolWord == key)
        return QString::fromUtf16(found->kind.data(), qsizetype(found->kind.size()));
    // An unknown plain word is kept: "Widget" comes back as "widget".
    return word;
}

} // namespace SymbolKind
