/*
 * Chooses page names by counting, over all pages, how many carry each h1 heading and each <title>
 * stripped of the site's words. The constructor fills those counts once, with SiteTitles built
 * from every non-empty <title>. name prefers a source unique to its page, and mostShared checks
 * afterwards whether the chosen names are distinct enough.
 */
#include "PageNames.h"

#include <QSet>

#include <algorithm>

namespace {

QStringList documentTitles(const std::vector<PageNames::Sources>& pages) {
    QStringList titles;
    for (const PageNames::Sources& page : pages)
        if (!page.documentTitle.isEmpty())
            titles << page.documentTitle;
    return titles;
}

// What Sphinx writes for a document without a title says nothing.
bool saysNothing(const QString& name) {
    return name.isEmpty() || name == QLatin1String("<no title>");
}

} // namespace

PageNames::PageNames(const std::vector<Sources>& pages)
    : mSite(documentTitles(pages)), mPages(int(pages.size())) {
    for (const Sources& page : pages) {
        // A heading repeated on one page counts once for it.
        const QSet<QString> headings(page.headings.begin(), page.headings.end());
        for (const QString& heading : headings)
            ++mHeadingPages[heading];
        ++mTitlePages[ownTitle(page)];
    }
}

QString PageNames::ownTitle(const Sources& page) const {
    return mSite.pageTitle(page.documentTitle);
}

QString PageNames::name(const Sources& page) const {
    for (const QString& heading : page.headings)
        if (!saysNothing(heading) && mHeadingPages.value(heading) == 1)
            return heading;
    // A shared title still wins on a page with no headings. Example for the heading pass below:
    // among 10 pages, a heading on 5 is taken (10 <= 10), one on 6 is not.
    const QString title = ownTitle(page);
    if (!saysNothing(title) && (mTitlePages.value(title) == 1 || page.headings.isEmpty()))
        return title;
    // Every source is shared: the first heading that is not the site's (on most pages).
    for (const QString& heading : page.headings)
        if (!saysNothing(heading) && mHeadingPages.value(heading) * 2 <= mPages)
            return heading;
    return saysNothing(title) ? QString() : title;
}

QStringList PageNames::mostShared(const QStringList& names, int most) {
    QHash<QString, int> counts;
    for (const QString& name : names)
        ++counts[name];
    // Example: 50 names with 45 distinct reach 0.9 × 50 and give nothing; with 44 distinct, the
    // names seen more than once are listed, most counted first and ties by name.
    if (names.isEmpty() || counts.size() >= DistinctShare * names.size())
        return {};
    std::vector<std::pair<QString, int>> shared;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > 1)
            shared.push_back({it.key(), it.value()});
    std::sort(shared.begin(), shared.end(), [](const auto& left, const auto& right) {
        return left.second != right.second ? left.second > right.second : left.first < right.first;
    });
    QStringList list;
    for (const auto& [name, count] : shared) {
        if (list.size() == most)
            break;
        list << QStringLiteral("\"%1\" (%2 pages)").arg(name).arg(count);
    }
    return list;
}
