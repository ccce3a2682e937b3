#pragma once

#include "ReleaseSymbols.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Finds the names that fit what the reader typed, best first, over the symbols of one or many
// releases. Letter case never matters. A name fits, from best to worst:
//   Exact      the query itself ("os.listdir"; a space in the query stands for the dots,
//              colons or underscores between words: "asyncio gather" is "asyncio.gather");
//   Prefix     the query and more ("std::vector" of "std::vector::begin");
//   Member     the last part of a qualified name, after its last . : / or #, is the query
//              ("randint" of random.randint, "format_to" of fmt::format_to, "readFile" of
//              "fs.readFile(path[, options], callback)": what follows an opening bracket is a
//              signature, not a part);
//   WordStarts the query's letters, in order, where each word of the name they touch is
//              entered at its start ("gtkwinnew" in gtk_window_new, "pmsg" in postMessage):
//              words start after _ . : - and the like, and where lower case turns upper; a
//              space or punctuation in the query starts a word ("asyncio gather" fits
//              asyncio.tasks.gather);
//   Fuzzy      the query's letters in order anywhere; for a query of several words, each
//              word somewhere in the name, in order.
// Among names of one tier the more compact match comes first (fewer words entered, fewer
// gaps), then the shorter name, then the releases in the order given and each release's order.
class SymbolMatcher {
public:
    enum class Tier { Exact, Prefix, Member, WordStarts, Fuzzy };

    // How well one name fits.
    struct Fit {
        Tier tier = Tier::Fuzzy;
        // Words entered less one (WordStarts), or the separate runs of letters (Fuzzy).
        int penalty = 0;
    };

    struct Match {
        std::size_t release = 0;
        qsizetype symbol = 0;
        Tier tier = Tier::Fuzzy;
        int penalty = 0;
        qsizetype length = 0;
    };

    struct Options {
        std::size_t limit = 12;
        // Names of worse tiers are not looked for.
        Tier worst = Tier::Fuzzy;
        // Threads to spread the names over, the caller's own included; 0: one per processor.
        int threads = 0;
        // Asked between blocks of names: true gives up, and best() answers nothing.
        std::function<bool()> stopped;
    };

    // Letters past these are not looked at for word starts (a query that long is pasted, and
    // its exact, prefix and fuzzy matches still count).
    static constexpr int MaximumWordStartLetters = 64;

    explicit SymbolMatcher(const QString& query);

    // Whether the query has anything to look for (a letter, a digit, any other script).
    bool isEmpty() const { return mLetters.isEmpty(); }

    // How the name fits, or nothing when it does not.
    std::optional<Fit> fit(const ReleaseSymbols& symbols, qsizetype index) const;
    // The same for a name on its own, for the tests of the ranking.
    std::optional<Fit> fit(const QString& name) const;

    // The best matches over `releases` (none may be null), best first.
    std::vector<Match> best(const std::vector<const ReleaseSymbols*>& releases,
                            const Options& options) const;

    // Whether `a` ranks above `b`.
    static bool ranksAbove(const Match& a, const Match& b);

private:
    // `letters` and `repeats` are the name's masks (ReleaseSymbols::letters and repeats). A
    // name longer than `longest` that is neither the query nor begins with it cannot rank
    // high enough to count.
    std::optional<Fit> fit(QByteArrayView name, QByteArrayView folded, quint64 letters,
                           quint64 repeats, Tier worst, qsizetype longest) const;
    // Where the query, read literally, ends in the name (spaces matching runs of punctuation);
    // -1 when the name does not begin with it.
    qsizetype literalEnd(QByteArrayView folded) const;
    // Whether the last part of the qualified name is the query.
    bool isMember(QByteArrayView folded) const;
    bool holdsLetters(QByteArrayView folded) const;
    // The words the query's letters enter, all at their starts, or -1.
    int wordStartWords(QByteArrayView name, QByteArrayView folded) const;
    int fuzzyRuns(QByteArrayView folded) const;

    // The query folded, trimmed, with each run of spaces made one.
    QByteArray mLiteral;
    // Its letters and digits, without spaces or punctuation, and which of them must begin a
    // word of the name (the first, and each after a space or punctuation).
    QByteArray mLetters;
    std::vector<bool> mStartsWord;
    // The words of the query.
    std::vector<QByteArray> mPieces;
    quint64 mMask = 0;
    quint64 mRepeats = 0;
};
