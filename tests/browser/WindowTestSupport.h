#pragma once

#include "Clock.h"
#include "TesselAnimator.h"
#include "TesselAnimatorContainer.h"
#include "TesselAnimatorControl.h"
#include "TesselSettings.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "windowMain.h"

#include <QColor>
#include <QStackedWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

// What the tests of real browser windows share.
namespace WindowTestSupport {

// Runs a script in the page shown and waits for its answer.
inline QVariant evaluate(QWebEngineView* viewer, const QString& script) {
    std::optional<QVariant> result;
    viewer->page()->runJavaScript(script, [&result](const QVariant& value) { result = value; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return QStringLiteral("<no answer>");
    return *result;
}

// The fixture of every window test: a desktop that answers without blocking and a settings
// store of the test's own, emptied.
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

    // A shown window on `release` that has finished loading it (its home panel is up) and
    // made its page viewer, which it does once the tree is there. When it does not load, the
    // test has failed (and gets the window as it is).
    std::unique_ptr<windowMain> loadedWindow(const QString& release) {
        auto window = openWindow(release);
        if (!QTest::qWaitFor(
                [&] {
                    return WidgetTesting::control<QStackedWidget>(*window, "pages")
                                   ->currentIndex() == 1 &&
                           window->findChild<QWebEngineView*>(QStringLiteral("viewer"));
                },
                20000))
            QTest::qFail("the release did not load", __FILE__, __LINE__);
        return window;
    }
};

inline bool animating(const auto& wrapper) {
    return wrapper && wrapper->animator()->OperationCount(false) > 0;
}

// The one animation runner: ticks the window's animations (the page panel's and the search
// field's) on the manual clock until `done`, or until both have finished. False, and the test
// failed, when they do not get there.
[[nodiscard]] inline bool runAnimations(windowMain& window, ManualClock& clock,
                                        const std::function<bool()>& done = {}) {
    for (int step = 0; step < 200; ++step) {
        if (done ? done()
                 : !animating(window.searchAnimation()) && !animating(window.panelAnimation()))
            return true;
        clock.advanceMilliseconds(10);
        if (animating(window.searchAnimation()))
            window.searchAnimation()->animator()->animTimer_Action();
        if (animating(window.panelAnimation()))
            window.panelAnimation()->animator()->animTimer_Action();
    }
    QTest::qFail("the animations did not finish", __FILE__, __LINE__);
    return false;
}

} // namespace WindowTestSupport
