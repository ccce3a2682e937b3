#include "ReleaseSearch.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr unsigned char asciiLower(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// A term ready to be counted many times. An ASCII term is searched in the UTF-8 bytes
// directly: ASCII bytes never occur inside a multi-byte sequence, so folding only A-Z is exact
// and no page has to be decoded. Any other term is compared on decoded, case-folded text.
class Needle {
public:
    explicit Needle(const QString& term)
        : mTerm(term), mAscii(isAscii(term)), mLowerBytes(term.toLatin1().toLower()) {
        if (mAscii && !mLowerBytes.isEmpty())
            mSearcher.emplace(mLowerBytes.begin(), mLowerBytes.end(), FoldedHash{}, FoldedEqual{});
    }

    qint64 countIn(QStringView text) const { return ReleaseSearch::countOccurrences(text, mTerm); }

    qint64 countIn(const QByteArray& utf8) const {
        if (mTerm.isEmpty())
            return 0;
        if (!mAscii)
            return ReleaseSearch::countOccurrences(QString::fromUtf8(utf8), mTerm);
        qint64 count = 0;
        const char* position = utf8.begin();
        const char* const end = utf8.end();
        while (position != end) {
            const auto [found, after] = (*mSearcher)(position, end);
            if (found == end)
                break;
            ++count;
            position = after;
        }
        return count;
    }

private:
    struct FoldedHash {
        std::size_t operator()(char c) const { return asciiLower(static_cast<unsigned char>(c)); }
    };
    struct FoldedEqual {
        bool operator()(char a, char b) const {
            return asciiLower(static_cast<unsigned char>(a)) ==
                   asciiLower(static_cast<unsigned char>(b));
        }
    };
    using Searcher =
        std::boyer_moore_horspool_searcher<QByteArray::const_iterator, FoldedHash, FoldedEqual>;

    QString mTerm;
    bool mAscii;
    QByteArray mLowerBytes;
    std::optional<Searcher> mSearcher;
};

} // namespace

QStringList ReleaseSearch::terms(const QString& query) {
    return query.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

qint64 ReleaseSearch::countOccurrences(QStringView text, const QString& term) {
    if (term.isEmpty())
        return 0;
    qint64 count = 0;
    for (qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(term, at + term.size(), Qt::CaseInsensitive))
        ++count;
    return count;
}

qint64 ReleaseSearch::countOccurrences(const QByteArray& utf8Text, const QString& term) {
    return Needle(term).countIn(utf8Text);
}

std::vector<ReleaseSearch::Result>
ReleaseSearch::run(const std::vector<DocumentationObjectPtr>& roots, const QString& query) {
    std::vector<Needle> needles;
    for (const QString& term : terms(query))
        needles.emplace_back(term);

    std::vector<Result> results;
    for (const DocumentationObjectPtr& root : roots) {
        for (const Needle& needle : needles) {
            if (const qint64 inName = needle.countIn(QStringView(root->Name))) {
                results.push_back({root, 1000 * inName});
                break;
            }
        }
        for (const DocumentationObjectPtr& child : root->Children) {
            for (const Needle& needle : needles) {
                const qint64 score = 1000 * needle.countIn(QStringView(child->Name)) +
                                     needle.countIn(child->Content);
                if (score > 0) {
                    results.push_back({child, score});
                    break;
                }
            }
        }
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const Result& a, const Result& b) { return a.score > b.score; });
    return results;
}
