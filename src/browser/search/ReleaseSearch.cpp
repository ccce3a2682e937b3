#include "ReleaseSearch.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr unsigned char asciiLower(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Boyer-Moore-Horspool over bytes with A-Z folded to a-z: one table lookup per step, and a
// step skips up to the term's length. Pages are searched many megabytes at a time, so this
// is the hot loop of every search.
class FoldedHorspool {
public:
    explicit FoldedHorspool(QByteArray lowerTerm) : mTerm(std::move(lowerTerm)) {
        const qsizetype length = mTerm.size();
        mSkip.fill(length);
        for (qsizetype i = 0; i + 1 < length; ++i) {
            const auto byte = static_cast<unsigned char>(mTerm[i]);
            mSkip[byte] = length - 1 - i;
            if (byte >= 'a' && byte <= 'z')
                mSkip[byte - ('a' - 'A')] = length - 1 - i;
        }
    }

    // The first match at or after `from`, or nullptr.
    const char* find(const char* from, const char* end) const {
        const qsizetype length = mTerm.size();
        const auto* term = reinterpret_cast<const unsigned char*>(mTerm.constData());
        const unsigned char last = term[length - 1];
        for (auto* at = reinterpret_cast<const unsigned char*>(from);
             end - reinterpret_cast<const char*>(at) >= length;) {
            const unsigned char tail = at[length - 1];
            if (asciiLower(tail) == last && matchesHead(at, term, length - 1))
                return reinterpret_cast<const char*>(at);
            at += mSkip[tail];
        }
        return nullptr;
    }

private:
    static bool matchesHead(const unsigned char* at, const unsigned char* term, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            if (asciiLower(at[i]) != term[i])
                return false;
        return true;
    }

    QByteArray mTerm;
    std::array<qsizetype, 256> mSkip{};
};

// A term ready to be counted many times. An ASCII term is searched in the UTF-8 bytes
// directly: ASCII bytes never occur inside a multi-byte sequence, so folding only A-Z is exact
// and no page has to be decoded. Any other term is compared on decoded, case-folded text.
class Needle {
public:
    explicit Needle(const QString& term) : mTerm(term), mAscii(isAscii(term)) {
        if (mAscii && !term.isEmpty())
            mSearcher.emplace(term.toLatin1().toLower());
    }

    qint64 countIn(QStringView text) const { return ReleaseSearch::countOccurrences(text, mTerm); }

    qint64 countIn(const QByteArray& utf8) const {
        if (mTerm.isEmpty())
            return 0;
        if (!mAscii)
            return ReleaseSearch::countOccurrences(QString::fromUtf8(utf8), mTerm);
        qint64 count = 0;
        const char* const end = utf8.constEnd();
        for (const char* found = mSearcher->find(utf8.constBegin(), end); found;
             found = mSearcher->find(found + mTerm.size(), end))
            ++count;
        return count;
    }

private:
    QString mTerm;
    bool mAscii;
    std::optional<FoldedHorspool> mSearcher;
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
            // Read once: a page whose words are not held comes from the release.
            const QByteArray text = child->SearchText();
            for (const Needle& needle : needles) {
                const qint64 score =
                    1000 * needle.countIn(QStringView(child->Name)) + needle.countIn(text);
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
