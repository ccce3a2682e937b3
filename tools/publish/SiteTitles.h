#pragma once

#include <QString>
#include <QStringList>

// The words a site puts into every page's <title> beside the page's own: "re — Regular
// expression operations — Python 3.11.2 documentation", "SDL: File List". Told apart from a
// page's own title by recurring: a part beyond a separator (or in closing brackets) that at least
// two pages share.
class SiteTitles {
public:
    explicit SiteTitles(const QStringList& documentTitles);

    // The page's own part of a <title>: without the site's prefix and suffix.
    QString pageTitle(const QString& documentTitle) const;

private:
    QString mPrefix; // with its separator: "SDL: "
    QString mSuffix; // with its separator: " — Python 3.11.2 documentation"
};
