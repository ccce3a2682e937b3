#pragma once

#include "BrowserNavigator.h"
#include "ReadingPlaces.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One reading place of a browser window: where the reader is (the navigator, with the page
// chosen, the section and the history), the query of its search, and what the header shows
// for it. The window has one page view, lent to the tab in front; a tab behind keeps its place
// (panel, scroll offset, query) and no page, and shows it again when it comes to the front.
class ReadingTab : public QObject {
    Q_OBJECT

public:
    // What the header shows for the tab: its breadcrumb, whether the page can be printed, and
    // where back and forward lead. `title` names the tab in the tab bar.
    struct Header {
        QString title = QStringLiteral("Home");
        QString breadcrumb = QStringLiteral("Home");
        bool printable = false;
        bool canGoBack = false;
        bool canGoForward = false;
        bool operator==(const Header&) const = default;
    };
    // What a tab keeps of its view while another is in front.
    struct Behind {
        BrowserNavigator::Panel panel = BrowserNavigator::Panel::Home;
        double scrollOffset = 0;
        QString query;
    };

    // `inFront` answers the window's view through `view` while the tab is in front; behind,
    // the navigator reads the tab's own place instead.
    ReadingTab(BrowserNavigator::Window view, std::function<bool(const ReadingTab&)> inFront,
               QObject* parent = nullptr);

    BrowserNavigator& navigator() { return mNavigator; }
    const BrowserNavigator& navigator() const { return mNavigator; }

    const Header& header() const { return mHeader; }
    // Changes the header, and tells when it changed.
    void setHeader(const Header& header);
    // The header with the navigator's back and forward as they are now.
    void updateHistory();

    // The place kept for the release: the node and section last shown in the tab.
    ReadingPlaces::Place place;
    // A tab not shown yet (opened behind, or restored) opens here when it comes to the front.
    std::optional<ReadingPlaces::Place> firstPlace;
    Behind behind;

Q_SIGNALS:
    void headerChanged();

private:
    Header mHeader;
    BrowserNavigator mNavigator;
};
