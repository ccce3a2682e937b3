/*
 * Learns which prefix and suffix a site repeats across its page titles, then strips them from each
 * title. The constructor counts every candidate affix once per title and keeps the most shared
 * prefix and suffix; pageTitle then removes whichever of the two a given title carries and trims
 * it.
 */
#include "SiteTitles.h"

#include <QHash>

#include <vector>

namespace {

// Where a site's suffix starts, and what it must end with: Texinfo puts the manual's name in
// brackets after each node's ("Types (libffi: the portable foreign function interface
// library)").
struct SuffixMark {
    QString opening;
    QString closing;
};

// Each mark is tried on every title, so one title can count toward several suffixes; an empty
// closing matches any title.
const std::vector<SuffixMark>& suffixMarks() {
    static const std::vector<SuffixMark> marks = {{QStringLiteral(" \u2014 "), {}},
                                                  {QStringLiteral(" \u2013 "), {}},
                                                  {QStringLiteral(" | "), {}},
                                                  {QStringLiteral(" \u00b7 "), {}},
                                                  {QStringLiteral(" :: "), {}},
                                                  {QStringLiteral(" - "), {}},
                                                  {QStringLiteral(" ("), QStringLiteral(")")}};
    return marks;
}

// A prefix ends at the first occurrence of its separator and keeps the separator.
const QStringList& prefixSeparators() {
    static const QStringList separators = {QStringLiteral(": "), QStringLiteral(" | "),
                                           QStringLiteral(" \u2014 "), QStringLiteral(" - ")};
    return separators;
}

// The affix shared by the most titles, when at least two share it.
QString mostShared(const QHash<QString, int>& counts) {
    QString best;
    // Starting at 1 means an affix carried by only one title never wins. Ties in count go to the
    // longer affix; equal count and length are settled by the hash's order.
    int bestCount = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > bestCount ||
            (it.value() == bestCount && !best.isEmpty() && it.key().size() > best.size())) {
            best = it.key();
            bestCount = it.value();
        }
    return best;
}

} // namespace

SiteTitles::SiteTitles(const QStringList& documentTitles) {
    QHash<QString, int> suffixes;
    QHash<QString, int> prefixes;
    for (const QString& title : documentTitles) {
        // Each title counts once for each affix it carries.
        QStringList seen;
        for (const auto& [opening, closing] : suffixMarks()) {
            const qsizetype at = title.lastIndexOf(opening);
            // A suffix must not start the title. For "Types (libffi: the portable ...)" the " ("
            // mark gives " (libffi: the portable ...)".
            if (at > 0 && title.endsWith(closing) && !seen.contains(title.mid(at))) {
                seen << title.mid(at);
                ++suffixes[title.mid(at)];
            }
        }
        for (const QString& separator : prefixSeparators()) {
            const qsizetype at = title.indexOf(separator);
            // The separator needs text on both sides: "SDL: File List" gives the prefix "SDL: ".
            if (at > 0 && at + separator.size() < title.size() &&
                !seen.contains(title.left(at + separator.size()))) {
                seen << title.left(at + separator.size());
                ++prefixes[title.left(at + separator.size())];
            }
        }
    }
    mSuffix = mostShared(suffixes);
    mPrefix = mostShared(prefixes);
}

QString SiteTitles::pageTitle(const QString& documentTitle) const {
    QString title = documentTitle;
    // A title that is only the affix is kept whole. From "re — Regular expression operations —
    // Python 3.11.2 documentation" the suffix " — Python 3.11.2 documentation" is chopped, leaving
    // "re — Regular expression operations".
    if (!mSuffix.isEmpty() && title.endsWith(mSuffix) && title.size() > mSuffix.size())
        title.chop(mSuffix.size());
    if (!mPrefix.isEmpty() && title.startsWith(mPrefix) && title.size() > mPrefix.size())
        title.remove(0, mPrefix.size());
    // Trimming removes spaces left at either end, as after a prefix stripped at its first
    // separator.
    return title.trimmed();
}
