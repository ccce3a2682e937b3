#pragma once

#include "EventWaits.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

// Reading and driving a real web view from a test, waiting on its own signals and answers.
namespace WebViewTesting {

// Runs a script in the page shown and returns its answer, waiting in a local event loop that
// the answer ends; "<no answer>" when none came in time.
inline QVariant evaluate(QWebEngineView* view, const QString& script,
                         int timeoutMilliseconds = 10000) {
    struct Answer {
        std::optional<QVariant> value;
        QPointer<QEventLoop> waiting;
    };
    // Shared with the callback: an answer after the wait gave up finds nobody waiting.
    auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        if (answer->waiting)
            answer->waiting->quit();
    });
    if (!answer->value) {
        QEventLoop loop;
        answer->waiting = &loop;
        QTimer::singleShot(timeoutMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        answer->waiting = nullptr;
    }
    return answer->value.value_or(QStringLiteral("<no answer>"));
}

// Clicks the middle of the element with this id with the mouse, as the reader does: the page
// sees a trusted click, unlike a script's. False when the page has no such element in sight.
[[nodiscard]] inline bool clickElement(QWebEngineView* view, const QString& id,
                                       Qt::MouseButton button = Qt::LeftButton,
                                       Qt::KeyboardModifiers modifiers = {}) {
    const QVariantList centre =
        evaluate(view,
                 QStringLiteral("(() => { const element = document.getElementById('%1');"
                                " if (!element) return null;"
                                " const box = element.getBoundingClientRect();"
                                " return [box.left + box.width / 2, box.top + box.height / 2];"
                                " })()")
                     .arg(id))
            .toList();
    if (centre.size() != 2)
        return false;
    const QPoint at(qRound(centre[0].toDouble() * view->zoomFactor()),
                    qRound(centre[1].toDouble() * view->zoomFactor()));
    if (!view->rect().contains(at))
        return false;
    QTest::mouseClick(view->focusProxy(), button, modifiers, at);
    return true;
}

inline QString bodyText(QWebEngineView* view) {
    return evaluate(view, QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}

inline double scrollY(QWebEngineView* view) {
    return evaluate(view, QStringLiteral("window.scrollY")).toDouble();
}

// Waits until the text of the page shown satisfies `shows`, looking again at every load the
// view finishes.
[[nodiscard]] inline bool waitForText(QWebEngineView* view,
                                      const std::function<bool(const QString&)>& shows,
                                      int timeoutMilliseconds = 20000) {
    return EventWaits::untilSignalled(
        view, &QWebEngineView::loadFinished, [&] { return shows(bodyText(view)); },
        timeoutMilliseconds);
}

// Waits until the page's text contains `text`.
[[nodiscard]] inline bool waitForText(QWebEngineView* view, const QString& text,
                                      int timeoutMilliseconds = 20000) {
    return waitForText(
        view, [&](const QString& shown) { return shown.contains(text); }, timeoutMilliseconds);
}

// Waits until the page's scroll offset satisfies `where`, looking again whenever the page
// reports that it scrolled.
[[nodiscard]] inline bool waitForScroll(QWebEngineView* view,
                                        const std::function<bool(double)>& where,
                                        int timeoutMilliseconds = 10000) {
    return EventWaits::untilSignalled(
        view->page(), &QWebEnginePage::scrollPositionChanged, [&] { return where(scrollY(view)); },
        timeoutMilliseconds);
}

// Waits until the page scrolled to within a pixel of `y`.
[[nodiscard]] inline bool waitForScrollTo(QWebEngineView* view, double y,
                                          int timeoutMilliseconds = 10000) {
    return waitForScroll(
        view, [y](double shown) { return qAbs(shown - y) < 2; }, timeoutMilliseconds);
}

// Waits until the offset the view reports (in zoomed pixels) is the page's own.
[[nodiscard]] inline bool viewReportsScroll(QWebEngineView* view, int timeoutMilliseconds = 10000) {
    QWebEnginePage* page = view->page();
    return EventWaits::untilSignalled(
        page, &QWebEnginePage::scrollPositionChanged,
        [&] { return qAbs(page->scrollPosition().y() / page->zoomFactor() - scrollY(view)) < 2; },
        timeoutMilliseconds);
}

// Scrolls the page to `y` and waits until the view has heard of it (the offset a window reads
// from the view, in zoomed pixels).
[[nodiscard]] inline bool scrollTo(QWebEngineView* view, int y, int timeoutMilliseconds = 10000) {
    QWebEnginePage* page = view->page();
    evaluate(view, QStringLiteral("window.scrollTo(0, %1)").arg(y));
    return EventWaits::untilSignalled(
        page, &QWebEnginePage::scrollPositionChanged,
        [&] { return qAbs(page->scrollPosition().y() / page->zoomFactor() - y) < 2; },
        timeoutMilliseconds);
}

} // namespace WebViewTesting
