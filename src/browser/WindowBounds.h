#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The browser window's place on the screen as the settings store keeps it.
struct WindowBounds {
    int left = 0;
    int top = 0;
    double width = 0;
    double height = 0;
    bool maximized = false;
    bool minimized = false;

    // Members left, top, width, height, maximized, minimized, in that order; width and height
    // are written as floating-point numbers.
    nlohmann::ordered_json toJson() const;
    // The stored text read back; nothing when it is not a JSON object with numeric "left",
    // "top", "width" and "height". A missing or non-boolean "maximized" counts as false;
    // "minimized" is never read back.
    static std::optional<WindowBounds> fromJsonText(const QString& text);
};

// Keeps a window frame on a display: unchanged when one display's available area holds it
// whole; otherwise fitted into the area whose centre lies nearest (the sum of the horizontal
// and vertical distances; the earlier display wins a tie), shrunk first when it is larger.
// Unchanged as well when there is no display at all.
QRect moveToNearestDisplay(const QRect& frame, const QList<QRect>& displayAreas);

// Where a new window opens when others may stand at the same place: `wanted`, moved down and
// to the right by `step` for as long as another window's top-left corner lies within half a
// step of it, so windows opened one after another cascade instead of covering each other.
QPoint cascaded(QPoint wanted, const QList<QPoint>& taken, int step);
