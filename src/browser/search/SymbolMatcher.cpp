#include "SymbolMatcher.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <thread>
#include <tuple>

namespace {

// Names are spread over the threads in blocks of this many; the stop is asked between blocks.
constexpr qsizetype BlockSize = 16384;
// Words past these are not looked at for word starts.
constexpr int MaximumWords = 128;
// Steps of the word-start search for one name; a name that needs more (made to be costly)
// counts as no word-start match.
constexpr int WordStartBudget = 4096;

bool isWordByte(uchar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}
bool isUpper(uchar c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(uchar c) {
    return c >= 'a' && c <= 'z';
}
// What parts a qualified name: a module's dot, a namespace's colons, a path's slash, a URL's
// fragment sign.
bool isPartBreak(char c) {
    return c == '.' || c == ':' || c == '/' || c == '#';
}

// Where the words of the name start: at its first letter, after punctuation, where lower case
// turns upper ("postMessage"), and at the last capital of a run of them before lower case
// ("HTMLParser").
int findWordStarts(QByteArrayView name, std::array<quint16, MaximumWords>& starts) {
    int count = 0;
    const qsizetype length = name.size();
    for (qsizetype at = 0; at < length && count < MaximumWords; ++at) {
        const uchar c = uchar(name[at]);
        if (!isWordByte(c))
            continue;
        bool startsHere = at == 0;
        if (!startsHere) {
            const uchar before = uchar(name[at - 1]);
            startsHere =
                !isWordByte(before) || (isLower(before) && isUpper(c)) ||
                (isUpper(before) && isUpper(c) && at + 1 < length && isLower(uchar(name[at + 1])));
        }
        if (startsHere)
            starts[count++] = quint16(at);
    }
    return count;
}

// Matches the query's letters to words of a name, each word entered at its start and then
// followed in order inside it, trying the longest stretch in each word first.
struct WordStartSearch {
    const char* folded;
    qsizetype nameLength;
    const std::array<quint16, MaximumWords>& starts;
    int words;
    const char* letters;
    const std::vector<bool>& startsWord;
    int letterCount;
    int budget = WordStartBudget;

    // The words entered to match letters[from...] in the words from `word` on; -1: none.
    int solve(int from, int word) {
        if (from == letterCount)
            return 0;
        for (int w = word; w < words; ++w) {
            if (--budget < 0)
                return -1;
            const qsizetype begin = starts[w];
            const qsizetype end = w + 1 < words ? starts[w + 1] : nameLength;
            if (folded[begin] != letters[from])
                continue;
            int stretch = 1;
            for (qsizetype at = begin + 1;
                 at < end && from + stretch < letterCount && !startsWord[from + stretch]; ++at)
                if (folded[at] == letters[from + stretch])
                    ++stretch;
            for (int take = stretch; take >= 1; --take) {
                const int rest = solve(from + take, w + 1);
                if (rest >= 0)
                    return rest + 1;
                if (budget < 0)
                    return -1;
            }
        }
        return -1;
    }
};

} // namespace

SymbolMatcher::SymbolMatcher(const QString& query)
    : mLiteral(ReleaseSymbols::folded(query.simplified())) {
    bool afterBreak = true;
    for (char byte : std::as_const(mLiteral)) {
        if (!isWordByte(uchar(byte))) {
            afterBreak = true;
            continue;
        }
        mLetters.append(byte);
        mStartsWord.push_back(afterBreak);
        afterBreak = false;
    }
    for (const QByteArray& piece : mLiteral.split(' '))
        if (!piece.isEmpty())
            mPieces.push_back(piece);
    mMask = ReleaseSymbols::lettersOf(mLetters);
    mRepeats = ReleaseSymbols::repeatsOf(mLetters);
}

qsizetype SymbolMatcher::literalEnd(QByteArrayView folded) const {
    qsizetype at = 0;
    const qsizetype length = folded.size();
    for (char wanted : mLiteral) {
        if (wanted == ' ') {
            if (at >= length || isWordByte(uchar(folded[at])))
                return -1;
            while (at < length && !isWordByte(uchar(folded[at])))
                ++at;
        } else {
            if (at >= length || folded[at] != wanted)
                return -1;
            ++at;
        }
    }
    return at;
}

bool SymbolMatcher::isMember(QByteArrayView folded) const {
    const qsizetype bracket = folded.indexOf('(');
    qsizetype end = bracket < 0 ? folded.size() : bracket;
    // "gtk_window_new ()": the blank before the bracket is no part of the name.
    while (end > 0 && !isWordByte(uchar(folded[end - 1])))
        --end;
    qsizetype start = end;
    while (start > 0 && !isPartBreak(folded[start - 1]))
        --start;
    // A name of one part is the query itself or not: that is the exact tier's business.
    if (start == 0)
        return false;
    const QByteArrayView part = folded.sliced(start, end - start);
    return literalEnd(part) == part.size();
}

bool SymbolMatcher::holdsLetters(QByteArrayView folded) const {
    // Names are short: a plain walk beats a library call per letter.
    const char* at = folded.data();
    const char* const end = at + folded.size();
    for (char letter : mLetters) {
        while (at < end && *at != letter)
            ++at;
        if (at == end)
            return false;
        ++at;
    }
    return true;
}

int SymbolMatcher::wordStartWords(QByteArrayView name, QByteArrayView folded) const {
    if (mLetters.size() > MaximumWordStartLetters)
        return -1;
    std::array<quint16, MaximumWords> starts; // filled as far as `words`
    const int words = findWordStarts(name, starts);
    WordStartSearch search{folded.data(), folded.size(),       starts, words, mLetters.data(),
                           mStartsWord,   int(mLetters.size())};
    return search.solve(0, 0);
}

int SymbolMatcher::fuzzyRuns(QByteArrayView folded) const {
    if (folded.indexOf(mLetters) >= 0)
        return 1;
    int runs = 0;
    qsizetype last = -2;
    qsizetype at = 0;
    for (char letter : mLetters) {
        at = folded.indexOf(letter, at);
        if (at < 0)
            return 0; // the caller has checked that they are there
        if (at != last + 1)
            ++runs;
        last = at++;
    }
    return runs;
}

std::optional<SymbolMatcher::Fit> SymbolMatcher::fit(QByteArrayView name, QByteArrayView folded,
                                                     quint64 letters, quint64 repeats, Tier worst,
                                                     qsizetype longest) const {
    if ((mMask & ~letters) != 0 || (mRepeats & ~repeats) != 0 || mLetters.isEmpty() ||
        folded.size() < mLetters.size())
        return std::nullopt;
    const qsizetype end = literalEnd(folded);
    if (end == folded.size())
        return Fit{Tier::Exact, 0};
    if (end >= 0)
        return worst >= Tier::Prefix ? std::optional(Fit{Tier::Prefix, 0}) : std::nullopt;
    if (worst >= Tier::Member && isMember(folded))
        return Fit{Tier::Member, 0};
    if (worst < Tier::WordStarts || folded.size() > longest || !holdsLetters(folded))
        return std::nullopt;
    if (const int words = wordStartWords(name, folded); words > 0)
        return Fit{Tier::WordStarts, words - 1};
    if (worst < Tier::Fuzzy)
        return std::nullopt;
    if (mPieces.size() <= 1)
        return Fit{Tier::Fuzzy, fuzzyRuns(folded)};
    // Several words: each of them, in order.
    qsizetype from = 0;
    for (const QByteArray& piece : mPieces) {
        const qsizetype at = folded.indexOf(piece, from);
        if (at < 0)
            return std::nullopt;
        from = at + piece.size();
    }
    return Fit{Tier::Fuzzy, int(mPieces.size())};
}

std::optional<SymbolMatcher::Fit> SymbolMatcher::fit(const ReleaseSymbols& symbols,
                                                     qsizetype index) const {
    return fit(symbols.nameBytes(index), symbols.foldedBytes(index), symbols.letters(index),
               symbols.repeats(index), Tier::Fuzzy, symbols.foldedBytes(index).size());
}

std::optional<SymbolMatcher::Fit> SymbolMatcher::fit(const QString& name) const {
    const QByteArray bytes = name.toUtf8();
    const QByteArray folded = ReleaseSymbols::folded(name);
    if (folded.size() != bytes.size())
        return std::nullopt;
    return fit(bytes, folded, ReleaseSymbols::lettersOf(folded), ReleaseSymbols::repeatsOf(folded),
               Tier::Fuzzy, folded.size());
}

bool SymbolMatcher::ranksAbove(const Match& a, const Match& b) {
    return std::tie(a.tier, a.penalty, a.length, a.release, a.symbol) <
           std::tie(b.tier, b.penalty, b.length, b.release, b.symbol);
}

std::vector<SymbolMatcher::Match>
SymbolMatcher::best(const std::vector<const ReleaseSymbols*>& releases,
                    const Options& options) const {
    if (isEmpty() || options.limit == 0)
        return {};
    struct Block {
        std::size_t release;
        qsizetype begin;
        qsizetype end;
    };
    std::vector<Block> blocks;
    for (std::size_t release = 0; release < releases.size(); ++release)
        for (qsizetype begin = 0; begin < releases[release]->size(); begin += BlockSize)
            blocks.push_back(
                {release, begin, std::min(begin + BlockSize, releases[release]->size())});

    if (blocks.empty())
        return {};

    std::atomic<std::size_t> next{0};
    std::atomic<bool> gaveUp{false};
    const auto matchBlocks = [&](std::vector<Match>& top) {
        for (std::size_t at = next++; at < blocks.size() && !gaveUp; at = next++) {
            if (options.stopped && options.stopped()) {
                gaveUp = true;
                return;
            }
            const Block& block = blocks[at];
            const ReleaseSymbols& symbols = *releases[block.release];
            // Once the list is full, no name of a worse tier than its last can enter it, nor a
            // longer one of its tier when its last entered words at their starts all at once.
            Tier worst = options.worst;
            qsizetype longest = std::numeric_limits<qsizetype>::max();
            const auto tighten = [&] {
                if (top.size() < options.limit)
                    return;
                worst = std::min(worst, top.back().tier);
                if (top.back().tier == Tier::WordStarts && top.back().penalty == 0)
                    longest = top.back().length;
            };
            tighten();
            for (qsizetype index = block.begin; index < block.end; ++index) {
                if ((mMask & ~symbols.letters(index)) != 0 ||
                    (mRepeats & ~symbols.repeats(index)) != 0)
                    continue;
                const QByteArrayView folded = symbols.foldedBytes(index);
                const std::optional<Fit> found =
                    fit(symbols.nameBytes(index), folded, symbols.letters(index),
                        symbols.repeats(index), worst, longest);
                if (!found)
                    continue;
                const Match match{block.release, index, found->tier, found->penalty, folded.size()};
                if (top.size() == options.limit && !ranksAbove(match, top.back()))
                    continue;
                top.insert(std::upper_bound(top.begin(), top.end(), match, ranksAbove), match);
                if (top.size() > options.limit)
                    top.pop_back();
                tighten();
            }
        }
    };

    const int wanted = options.threads > 0 ? options.threads : QThread::idealThreadCount();
    const std::size_t helpers =
        std::min<std::size_t>(std::size_t(std::max(1, wanted)), blocks.size()) - 1;
    std::vector<std::vector<Match>> tops(helpers + 1);
    {
        std::vector<std::jthread> threads;
        for (std::size_t helper = 1; helper <= helpers; ++helper)
            threads.emplace_back([&, helper] { matchBlocks(tops[helper]); });
        matchBlocks(tops[0]);
    } // joins
    if (gaveUp)
        return {};
    std::vector<Match> merged;
    for (const std::vector<Match>& top : tops)
        merged.insert(merged.end(), top.begin(), top.end());
    std::sort(merged.begin(), merged.end(), ranksAbove);
    if (merged.size() > options.limit)
        merged.resize(options.limit);
    return merged;
}
