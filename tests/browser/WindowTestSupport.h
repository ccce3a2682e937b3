#pragma once

#include "TesselSettings.h"
#include "windowMain.h"

#include <QColor>
#include <QStackedWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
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

// Whether a painted pixel is the expected colour, give or take anti-aliasing.
inline bool nearColour(const QColor& actual, const QColor& expected, int tolerance = 6) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// A shown window on `release` that has finished loading it (its home panel is up).
inline std::unique_ptr<windowMain> loadedWindow(const QString& release, TesselSettings& settings) {
    auto window = std::make_unique<windowMain>(release, settings);
    window->show();
    if (!QTest::qWaitFor([&] { return window->pages->currentIndex() == 1; }, 20000))
        qWarning("the release did not load");
    return window;
}

} // namespace WindowTestSupport
