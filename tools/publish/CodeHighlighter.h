#pragma once

#include <QByteArray>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

// Colours code blocks at import with GNU source-highlight. The spans carry the short class
// names Pygments writes (`k` keyword, `kt` type, `s` string, `c` comment, `cp` preprocessor,
// `m` number, `nf` function, `o` operator, ...), so one stylesheet colours the code of
// Markdown pages and the code that Sphinx highlighted itself. One instance serves one page;
// pages are highlighted on several threads at once, each with the language definitions of its
// own thread.
//
// The highlighter's time grows with the square of a line's length (each token is looked for
// in the rest of its line), so code past a bound is not coloured: a block with a longer line,
// or a longer block, is shown plain, whole, and counted.
class CodeHighlighter {
public:
    inline static constexpr qsizetype MaxLineBytes = 1000;
    inline static constexpr qsizetype MaxBlockBytes = 256 * 1024;

    // `code` as `<div class="highlight"><pre>...</pre></div>`, its text escaped, when
    // `language` (a fence's info word such as "js", "cpp", "bash") names a language that is
    // known; nothing when it names none, the code is past the bounds, or the highlighter fails
    // on it.
    std::optional<QByteArray> highlight(const QByteArray& code, const QByteArray& language);

    // Blocks in a known language left plain for their length.
    int keptPlain() const { return mKeptPlain; }

    // Highlighted lines by line text, for each language: see highlight().
    using LineCache = std::unordered_map<std::string, std::string>;

private:
    std::map<const void*, LineCache> mLines;
    int mKeptPlain = 0;
};
