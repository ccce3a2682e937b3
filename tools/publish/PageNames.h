#pragma once

#include "SiteTitles.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// Chooses each page's name from what it says of itself, knowing what the other pages say: its
// title block or first heading, unless other pages carry the same heading (a site's name in a
// heading on every page, "CSS nodes" on every widget's page); then its <title> without the
// site's words; then the first heading after all.
class PageNames {
public:
    struct Sources {
        // Its h1 headings in order, the title block's first.
        QStringList headings;
        QString documentTitle;
    };

    explicit PageNames(const std::vector<Sources>& pages);

    // Empty when the page says nothing of its name.
    QString name(const Sources& page) const;

    // When fewer than this share of the pages have names of their own, the import says so.
    static constexpr double DistinctShare = 0.9;
    // The names most shared, with their counts ("\"CSS nodes\" (43 pages)"), when fewer than
    // DistinctShare of `names` are distinct; empty otherwise.
    static QStringList mostShared(const QStringList& names, int most = 3);

private:
    QString ownTitle(const Sources& page) const;

    SiteTitles mSite;
    QHash<QString, int> mHeadingPages;
    QHash<QString, int> mTitlePages;
    int mPages = 0;
};
