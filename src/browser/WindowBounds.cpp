/*
 * Reads and writes stored window geometry as JSON, and keeps new or restored frames visible and
 * apart. fromJsonText rejects a record without finite numeric position and size, then bounds each
 * value; moveToNearestDisplay and cascaded work on frames and corners independently of the stored
 * form.
 */
#include "WindowBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Missing, non-numeric or non-finite members all give nothing, so one bad field voids the whole
// record in fromJsonText.
std::optional<double> number(const nlohmann::json& object, const char* name) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_number())
        return std::nullopt;
    const double value = member->get<double>();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

int clampedToInt(double value) {
    // Positions are held to half the int range: a stored 5e9 becomes 1073741823, INT_MAX / 2
    // computed in integer arithmetic.
    constexpr double low = std::numeric_limits<int>::min() / 2;
    constexpr double high = std::numeric_limits<int>::max() / 2;
    return int(std::clamp(value, low, high));
}

} // namespace

nlohmann::ordered_json WindowBounds::toJson() const {
    nlohmann::ordered_json json;
    json["left"] = left;
    json["top"] = top;
    json["width"] = width;
    json["height"] = height;
    json["maximized"] = maximized;
    json["minimized"] = minimized;
    return json;
}

std::optional<WindowBounds> WindowBounds::fromJsonText(const QString& text) {
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    const auto left = number(json, "left");
    const auto top = number(json, "top");
    const auto width = number(json, "width");
    const auto height = number(json, "height");
    if (!left || !top || !width || !height)
        return std::nullopt;
    WindowBounds bounds;
    bounds.left = clampedToInt(*left);
    bounds.top = clampedToInt(*top);
    // Sizes are bounded rather than converted to int, so a negative stored size becomes 0.
    bounds.width = std::clamp(*width, 0.0, 1e6);
    bounds.height = std::clamp(*height, 0.0, 1e6);
    const auto maximized = json.find("maximized");
    bounds.maximized = maximized != json.end() && maximized->is_boolean() && maximized->get<bool>();
    return bounds;
}

QRect moveToNearestDisplay(const QRect& frame, const QList<QRect>& displayAreas) {
    const QPointF frameCentre = QRectF(frame).center();
    std::optional<QRect> nearest;
    int nearestDistance = 0;
    for (const QRect& area : displayAreas) {
        // A display holding the whole frame ends the search at once, even when a display with a
        // nearer centre comes later.
        if (area.contains(frame))
            return frame;
        const QPointF areaCentre = QRectF(area).center();
        // Distance is Manhattan: a frame centre of (100,100) and an area centre of (400,500) give
        // 300 + 400 = 700.
        const int distance = int(std::abs(areaCentre.x() - frameCentre.x()) +
                                 std::abs(areaCentre.y() - frameCentre.y()));
        if (!nearest || distance < nearestDistance) {
            nearest = area;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return frame;

    const QRect& area = *nearest;
    QRect fitted = frame;
    // Shrinking first lets the moves fit: a 2000-wide frame on a 1920-wide area becomes 1920 wide,
    // so at most one of the left and right moves applies.
    if (area.width() < fitted.width())
        fitted.setWidth(area.width());
    if (area.height() < fitted.height())
        fitted.setHeight(area.height());
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    return fitted;
}

QPoint cascaded(QPoint wanted, const QList<QPoint>& taken, int step) {
    // Within half a step counts as taken: with step 30, another corner at Manhattan distance 15 or
    // less blocks the place.
    const auto isTaken = [&](QPoint place) {
        for (const QPoint& other : taken)
            if ((other - place).manhattanLength() <= step / 2)
                return true;
        return false;
    };
    // Each move leaves one taken place behind: at most as many moves as there are windows.
    for (qsizetype moves = 0; moves <= taken.size() && isTaken(wanted); ++moves)
        wanted += QPoint(step, step);
    return wanted;
}
