#pragma once

#include <QByteArray>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

// Colours code blocks at import with GNU source-highlight. The spans carry the short class
// names Pygments writes (`k` keyword, `kt` type, `s` string, `c` comment, `cp` preprocessor,
// `m` number, `nf` function, `o` operator, ...), so one stylesheet colours the code of
// Markdown pages and the code that Sphinx highlighted itself. One instance serves one page.
class CodeHighlighter {
public:
    // `code` as `<div class="highlight"><pre>...</pre></div>`, its text escaped, when
    // `language` (a fence's info word such as "js", "cpp", "bash") names a language that is
    // known; nothing when it names none, or the highlighter fails on the code.
    std::optional<QByteArray> highlight(const QByteArray& code, const QByteArray& language);

    // Highlighted lines by line text, for each language: see highlight().
    using LineCache = std::unordered_map<std::string, std::string>;

private:
    std::map<const void*, LineCache> mLines;
};
