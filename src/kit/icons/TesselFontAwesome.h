#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include "LazyIconDocument.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// The Font Awesome Free 6.5.2 icons by family and name, rendered to pictures of any size.
// The shared operations work on one instance, made on first use and kept for the rest of the
// process; each icon of its compiled-in document is parsed when it is first drawn.
// User-interface thread only.
class TesselFontAwesome {
public:
    enum class IconTypes { regular = 0, solid = 1, brands = 2 };

    // Reads the compiled-in document piece by piece as icons are first drawn, and makes sure
    // the SVG renderer exists.
    TesselFontAwesome();
    // Works on the given document instead (family -> name -> SVG text).
    explicit TesselFontAwesome(nlohmann::ordered_json document);

    // The icon `name` of `family` at width x height pixels (sizes truncated toward zero), in
    // black, or in `colour` when given: pass a colour pair's colour for the current appearance.
    // A leading "fa-" (any letter case) is ignored, and a name not found as written is looked
    // up in lower case, as the published names are. Raises RuntimeError for an empty name, a
    // size that is not positive or an icon without data, and KeyNotFoundError for a name the
    // family lacks.
    static QImage Render(IconTypes family, const QString& name, const std::optional<QColor>& colour,
                         double width, double height);
    // The icon names of a family, in document order.
    static QStringList Names(IconTypes family);

    // The one instance the shared operations use.
    static std::shared_ptr<TesselFontAwesome> instance();

    // The operations above, on this object's document.
    QImage render(IconTypes family, const QString& name, const std::optional<QColor>& colour,
                  double width, double height) const;
    QStringList names(IconTypes family) const;

    // The whole document, parsed at the first call.
    const nlohmann::ordered_json& icons() const { return mIcons.whole(); }

    // "regular", "solid", "brands"; empty for a value outside the enumeration.
    static QString typeToString(IconTypes family);

private:
    LazyIconDocument mIcons;
};
