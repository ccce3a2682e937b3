#pragma once

#include "AnimationTesting.h"
#include "Clock.h"
#include "EventWaits.h"
#include "ListBox.h"
#include "TesselSettings.h"
#include "TestSystem.h"
#include "WebViewTesting.h"
#include "WidgetTesting.h"
#include "windowMain.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QWebEngineView>
#include <QtDebug>

#include <functional>
#include <memory>

// What the tests of real browser windows share: the fixture, the controls by name, and waits
// for what the reader sees.
namespace BrowserWindowTesting {

inline QStackedWidget* pages(const windowMain& window) {
    return WidgetTesting::control<QStackedWidget>(window, "pages");
}
inline ListBox* tree(const windowMain& window) {
    return WidgetTesting::control<ListBox>(window, "listCategories");
}
inline QWebEngineView* viewer(const windowMain& window) {
    return WidgetTesting::control<QWebEngineView>(window, "viewer");
}
inline QString breadcrumb(const windowMain& window) {
    return WidgetTesting::control<QLabel>(window, "labelBreadcrumb")->text();
}
// The text of the tree's selected row; empty when none is selected.
inline QString selectedRowText(const windowMain& window) {
    const int row = tree(window)->selectedRow();
    return row < 0 ? QString() : tree(window)->cellText(row, 0);
}
// The first row of the tree showing `text`, or -1.
inline int rowNamed(const windowMain& window, const QString& text) {
    for (int row = 0; row < tree(window)->rowCount(); ++row)
        if (tree(window)->cellText(row, 0) == text)
            return row;
    return -1;
}
// The page panel is at rest and fully open: no switch is under way.
inline bool panelOpen(const windowMain& window) {
    return pages(window)->height() == window.height() - pages(window)->y();
}

// Counts the switches of a window's page panel: a switch closes the panel (to no height), shows
// the new panel and opens it again.
class PanelSwitches : public QObject {
public:
    explicit PanelSwitches(const windowMain& window) { pages(window)->installEventFilter(this); }
    int count() const { return mCount; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size().height() == 0 && resize->oldSize().height() != 0)
                ++mCount;
        }
        return false;
    }

private:
    int mCount = 0;
};

// Finishes the switch under way on the manual clock, then waits for the viewer to show a page
// whose text satisfies `shows`: when a switch was under way, the page it loads, not the one
// still there while that one comes. False (with the reason logged) when the panel does not end
// open on the viewer or the page does not come.
[[nodiscard]] inline bool showsPage(windowMain& window, ManualClock& clock,
                                    const std::function<bool(const QString&)>& shows) {
    QWebEngineView* view = viewer(window);
    // A switch loads its page at its middle, as the animations run: no event can have reported
    // the end of that load yet.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    const bool switching = TesselAnimator::anyPlaying();
    if (!AnimationTesting::runAnimations(clock))
        return false;
    if (pages(window)->currentIndex() != windowMain::PanelViewer || !panelOpen(window)) {
        qWarning("the page panel is on panel %d, %d pixels high", pages(window)->currentIndex(),
                 pages(window)->height());
        return false;
    }
    if (switching && loaded.isEmpty() && !loaded.wait(20000)) {
        qWarning("the switch loaded no page");
        return false;
    }
    const auto complete = [&](const QString& text) {
        return shows(text) &&
               WebViewTesting::evaluate(view, QStringLiteral("document.readyState")) ==
                   QStringLiteral("complete");
    };
    if (!WebViewTesting::waitForText(view, complete)) {
        qWarning("the page shows \"%s\"", qPrintable(WebViewTesting::bodyText(view).left(80)));
        return false;
    }
    // The window reads the reader's place from what the view last reported: shown means the
    // view has reported this page's place, not the last one's.
    if (!WebViewTesting::viewReportsScroll(view)) {
        qWarning("the view does not report the page's place");
        return false;
    }
    return true;
}

// The same, for a page whose text contains `text`.
[[nodiscard]] inline bool showsPage(windowMain& window, ManualClock& clock, const QString& text) {
    return showsPage(window, clock, [&](const QString& shown) { return shown.contains(text); });
}

// The fixture of every browser window test: a desktop that answers without blocking and a
// settings store of the test's own, emptied.
class WindowFixture {
public:
    explicit WindowFixture(const QString& identifier)
        : desktop(std::make_unique<TestSystem>()),
          settings(std::make_unique<TesselSettings>(identifier)) {
        settings->RemoveAll();
    }
    ~WindowFixture() {
        settings.reset();
        desktop.reset();
    }

    // Reset to let the desktop's own answers (and the environment's overrides) through.
    std::unique_ptr<TestSystem> desktop;
    std::unique_ptr<TesselSettings> settings;

    // A shown window on `file` (none: no release).
    std::unique_ptr<windowMain> openWindow(const QString& file) {
        auto window = std::make_unique<windowMain>(file, *settings, System::instance());
        window->show();
        return window;
    }

    // A shown window on `release` that has loaded it (its tree is there and its home panel,
    // or the page the reader left the release at, is on its way) and made its page viewer.
    // Null when it does not load. The loader hands the tree over through a deferred call:
    // with a manual `clock`, the wait moves it on a millisecond at each look until then.
    std::unique_ptr<windowMain> loadedWindow(const QString& release, ManualClock* clock = nullptr) {
        auto window = openWindow(release);
        const bool loaded = EventWaits::until([&] {
            if (tree(*window)->rowCount() == 0) {
                if (clock)
                    clock->advanceMilliseconds(1);
                return false;
            }
            // No further: the page the reader left the release at switches in on the clock.
            return pages(*window)->currentIndex() != windowMain::PanelLoading &&
                   window->findChild<QWebEngineView*>(QStringLiteral("viewer"));
        });
        if (!loaded) {
            qWarning("%s did not load", qPrintable(release));
            return nullptr;
        }
        return window;
    }
};

} // namespace BrowserWindowTesting
