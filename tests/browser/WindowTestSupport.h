#pragma once

#include "TesselSettings.h"
#include "windowMain.h"

#include <QColor>
#include <QStackedWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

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

// A shown window on `release` that has finished loading it (its home panel is up).
inline std::unique_ptr<windowMain> loadedWindow(const QString& release, TesselSettings& settings) {
    auto window = std::make_unique<windowMain>(release, settings);
    window->show();
    if (!QTest::qWaitFor([&] { return window->pages->currentIndex() == 1; }, 20000))
        qWarning("the release did not load");
    return window;
}

} // namespace WindowTestSupport
