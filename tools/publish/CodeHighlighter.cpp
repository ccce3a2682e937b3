#include "CodeHighlighter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <srchilite/formatter.h>
#include <srchilite/formattermanager.h>
#include <srchilite/formatterparams.h>
#include <srchilite/langdefmanager.h>
#include <srchilite/langmap.h>
#include <srchilite/regexrulefactory.h>
#include <srchilite/settings.h>
#include <srchilite/sourcehighlighter.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// The element names of the language definitions, each with the Pygments class of the same
// meaning. Elements without a class (plain text, the fields of line-oriented formats) are
// written as plain text.
constexpr std::pair<const char*, const char*> elementClasses[] = {
    {"keyword", "k"},
    {"type", "kt"},
    {"usertype", "nc"},
    {"classname", "nc"},
    {"string", "s"},
    {"regexp", "sr"},
    {"specialchar", "se"},
    {"interpolation", "si"},
    {"comment", "c"},
    // Both are found inside comments, which keep their colour around them.
    {"todo", "cs"},
    {"url", "c"},
    {"number", "m"},
    {"preproc", "cp"},
    {"symbol", "o"},
    {"cbracket", "p"},
    {"function", "nf"},
    {"predef_var", "nb"},
    {"predef_func", "nb"},
    {"variable", "nv"},
    {"attribute", "na"},
    {"property", "na"},
    {"selector", "nt"},
    {"label", "nl"},
    {"atom", "ss"},
    {"meta", "nd"},
    {"key", "nt"},
    {"keyquote", "nt"},
    {"valquote", "s"},
    {"colon", "p"},
    {"oldfile", "gd"},
    {"newfile", "gi"},
    {"difflines", "gu"},
    {"italics", "ge"},
    {"bold", "gs"},
    {"error", "gr"},
};

// Where a language's definition comes from: source-highlight's own, or one that ships with
// the publisher (compiled in under :/publish/highlight).
struct Definition {
    std::string file;
    bool own = false;
};

// Names people write after a fence, where source-highlight's own map does not say it or
// says it for another definition. An empty file leaves the code plain.
const std::map<std::string, Definition>& fenceNames() {
    static const std::map<std::string, Definition> names = {
        {"js", {"javascript.lang", true}},
        {"javascript", {"javascript.lang", true}},
        {"mjs", {"javascript.lang", true}},
        {"cjs", {"javascript.lang", true}},
        {"jsx", {"javascript.lang", true}},
        {"node", {"javascript.lang", true}},
        {"ts", {"javascript.lang", true}},
        {"typescript", {"javascript.lang", true}},
        {"c", {"c.lang", true}},
        {"h", {"c.lang", true}},
        {"cpp", {"c.lang", true}},
        {"c++", {"c.lang", true}},
        {"cc", {"c.lang", true}},
        {"cxx", {"c.lang", true}},
        {"hpp", {"c.lang", true}},
        {"rust", {"rust.lang"}},
        {"golang", {"go.lang"}},
        {"make", {"makefile.lang"}},
        {"python3", {"python.lang"}},
        {"py3", {"python.lang"}},
        {"shell", {"sh.lang"}},
        {"console", {}},
        {"text", {}},
        {"plaintext", {}},
        {"plain", {}},
        {"txt", {}},
    };
    return names;
}

void appendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

// Writes each piece of text the highlighter hands over into one buffer, in a span of its
// class when it has one.
class SpanFormatter : public srchilite::Formatter {
public:
    SpanFormatter(std::string& out, const char* cssClass) : mOut(out), mClass(cssClass) {}

    void format(const std::string& text, const srchilite::FormatterParams*) override {
        if (text.empty())
            return;
        if (!mClass) {
            appendEscaped(mOut, text);
            return;
        }
        mOut += "<span class=\"";
        mOut += mClass;
        mOut += "\">";
        appendEscaped(mOut, text);
        mOut += "</span>";
    }

private:
    std::string& mOut;
    const char* mClass;
};

// source-highlight reads its files with a parser that keeps its state in globals: one thread
// reads at a time. Highlighting itself touches only the objects of its own thread.
std::mutex definitionsLock;

// The language definitions, each read once and kept for the thread's run. source-highlight's
// objects are not made for use from several threads at once: each thread has its own.
class Engine {
public:
    Engine()
        : mLanguages(&mRuleFactory),
          mFormatters(srchilite::FormatterPtr(new SpanFormatter(mOut, nullptr))) {
        for (const auto& [element, cssClass] : elementClasses)
            mFormatters.addFormatter(element,
                                     srchilite::FormatterPtr(new SpanFormatter(mOut, cssClass)));
        const std::lock_guard lock(definitionsLock);
        try {
            mDataDir = srchilite::Settings::retrieveDataDir();
            mLanguageMap.emplace(mDataDir, "lang.map");
            mLanguageMap->open();
        } catch (const std::exception&) {
            // Without its data source-highlight knows no language; only ours are read.
            mLanguageMap.reset();
        }
        // source-highlight reads definitions only from files, so ours are written out once,
        // into a folder only this user can read.
        if (mOwnDir.isValid()) {
            const QDir compiledIn(QStringLiteral(":/publish/highlight"));
            mHaveOwn = true;
            for (const QString& name : compiledIn.entryList(QDir::Files))
                mHaveOwn =
                    mHaveOwn && QFile::copy(compiledIn.filePath(name), mOwnDir.filePath(name));
        }
    }

    std::optional<QByteArray> highlight(const QByteArray& code, const QByteArray& language,
                                        std::map<const void*, CodeHighlighter::LineCache>& lines) {
        const srchilite::HighlightStatePtr state = stateFor(language);
        if (!state)
            return std::nullopt;
        mOut.assign("<div class=\"highlight\"><pre>");
        try {
            srchilite::SourceHighlighter highlighter(state);
            highlighter.setFormatterManager(&mFormatters);
            highlighter.setOptimize(true);
            srchilite::FormatterParams params;
            highlighter.setFormatterParams(&params);
            CodeHighlighter::LineCache& cache = lines[state.get()];
            for (qsizetype from = 0; from < code.size();) {
                qsizetype end = code.indexOf('\n', from);
                if (end < 0)
                    end = code.size();
                const qsizetype lineEnd = end > from && code[end - 1] == '\r' ? end - 1 : end;
                std::string line(code.constData() + from, size_t(lineEnd - from));
                from = end + 1;
                // A line that begins and ends outside every comment or string spanning lines
                // is coloured the same wherever it stands, and a page repeats lines a lot
                // (one example for each module system, imports, closing braces): those are
                // highlighted once.
                const bool startsAtTop = atTopLevel(highlighter);
                if (startsAtTop) {
                    if (const auto found = cache.find(line); found != cache.end()) {
                        mOut += found->second;
                        mOut += '\n';
                        continue;
                    }
                }
                const size_t lineStart = mOut.size();
                params.start = 0;
                highlighter.highlightParagraph(line);
                if (startsAtTop && atTopLevel(highlighter))
                    cache.emplace(std::move(line), mOut.substr(lineStart));
                mOut += '\n';
            }
        } catch (const std::exception&) {
            // A definition whose expressions give up on this code (boost's regex bounds its
            // work): the block is shown plain rather than half coloured.
            return std::nullopt;
        }
        mOut += "</pre></div>";
        return QByteArray(mOut.data(), qsizetype(mOut.size()));
    }

    bool knows(const QByteArray& language) { return stateFor(language) != nullptr; }

private:
    static bool atTopLevel(srchilite::SourceHighlighter& highlighter) {
        return highlighter.getCurrentState() == highlighter.getMainState() &&
               highlighter.getStateStack()->empty();
    }

    // The folder and file of the definition for a fence's language word; no file when none
    // is known. The word only ever selects among known names, it never becomes a path.
    std::pair<std::string, std::string> definitionFor(const QByteArray& language) {
        const std::string word = language.toLower().toStdString();
        const auto named = fenceNames().find(word);
        if (named != fenceNames().end()) {
            if (named->second.own && mHaveOwn)
                return {mOwnDir.path().toStdString(), named->second.file};
            if (named->second.file.empty() || !mLanguageMap)
                return {};
            return {mDataDir, named->second.file};
        }
        if (!mLanguageMap)
            return {};
        const std::string file = mLanguageMap->getMappedFileName(word);
        if (file.empty() || file == "nohilite.lang")
            return {};
        return {mDataDir, file};
    }

    // The definition read for a fence's language word, or null when there is none; each word
    // is looked up and each definition read once.
    srchilite::HighlightStatePtr stateFor(const QByteArray& language) {
        const auto known = mStates.find(language);
        if (known != mStates.end())
            return known->second;
        srchilite::HighlightStatePtr state;
        const auto [dir, file] = definitionFor(language);
        if (!file.empty()) {
            const std::lock_guard lock(definitionsLock);
            try {
                state = mLanguages.getHighlightState(dir, file);
            } catch (const std::exception&) {
                // A definition that cannot be read leaves its languages plain.
            }
        }
        mStates.emplace(language, state);
        return state;
    }

    std::string mOut;
    std::string mDataDir;
    QTemporaryDir mOwnDir;
    // Whether ours are there to read; source-highlight's own are read in their place if not.
    bool mHaveOwn = false;
    srchilite::RegexRuleFactory mRuleFactory;
    srchilite::LangDefManager mLanguages;
    srchilite::FormatterManager mFormatters;
    std::optional<srchilite::LangMap> mLanguageMap;
    std::map<QByteArray, srchilite::HighlightStatePtr> mStates;
};

// Whether a line of the code is longer than the bound.
bool hasLongLine(const QByteArray& code) {
    for (qsizetype from = 0; from < code.size();) {
        qsizetype end = code.indexOf('\n', from);
        if (end < 0)
            end = code.size();
        if (end - from > CodeHighlighter::MaxLineBytes)
            return true;
        from = end + 1;
    }
    return false;
}

} // namespace

std::optional<QByteArray> CodeHighlighter::highlight(const QByteArray& code,
                                                     const QByteArray& language) {
    if (language.isEmpty())
        return std::nullopt;
    thread_local Engine engine;
    if (!engine.knows(language))
        return std::nullopt;
    if (code.size() > MaxBlockBytes || hasLongLine(code)) {
        ++mKeptPlain;
        return std::nullopt;
    }
    // Lines are kept by the language's main state, for lines that begin and end in it.
    return engine.highlight(code, language, mLines);
}
