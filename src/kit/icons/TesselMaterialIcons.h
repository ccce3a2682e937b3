#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include "LazyIconDocument.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// The Material Icons set by category, style and name, rendered to pictures of any size.
// The shared operations work on one instance, made on first use and kept for the rest of the
// process; each icon of its compiled-in document is parsed when it is first drawn.
// User-interface thread only.
class TesselMaterialIcons {
public:
    // Level-1 keys of the document; the string of each value is its name.
    enum class IconCategories {
        action = 0,
        alert,
        av,
        communication,
        content,
        device,
        editor,
        file,
        hardware,
        home,
        image,
        maps,
        navigation,
        notification,
        places,
        social,
        toggle
    };
    // Styles, in the order the style fallback walks downwards.
    enum class IconTypes {
        materialicons = 0,
        materialiconsoutlined,
        materialiconsround,
        materialiconssharp,
        materialiconstwotone
    };

    // Reads the compiled-in document piece by piece as icons are first drawn, and makes sure
    // the SVG renderer exists.
    TesselMaterialIcons();
    // Works on the given document instead (category -> icon -> style -> size -> SVG text).
    explicit TesselMaterialIcons(nlohmann::ordered_json document);

    // The icon at width x height pixels (sizes truncated toward zero; a size that is not
    // positive becomes 512), in black, or in `colour` when given: pass a colour pair's colour
    // for the current appearance. No picture, and no error, when the category lacks the name
    // or the icon lacks the style. Raises RuntimeError when the chosen entry has no data.
    static QImage Render(IconCategories category, IconTypes style, const QString& name,
                         const std::optional<QColor>& colour, double width, double height);
    // Whether the category has the icon and the icon has the style.
    static bool HasRepresentation(IconCategories category, IconTypes style, const QString& name);
    // The icon names of a category, in document order.
    static QStringList Names(IconCategories category);

    // The one instance the shared operations use.
    static std::shared_ptr<TesselMaterialIcons> instance();

    // The operations above, on this object's document.
    QImage render(IconCategories category, IconTypes style, const QString& name,
                  const std::optional<QColor>& colour, double width, double height) const;
    bool hasRepresentation(IconCategories category, IconTypes style, const QString& name) const;
    QStringList names(IconCategories category) const;

    // The whole document, parsed at the first call.
    const nlohmann::ordered_json& icons() const { return mIcons.whole(); }

    // The strings of the enumerations; empty for a value outside them.
    static QString categoryToString(IconCategories category);
    static QString typeToString(IconTypes style);

private:
    // The "24px" document of `style`, or of the nearest lower style that has one; empty if
    // none has.
    static QString getIcon(const nlohmann::ordered_json& icon, IconTypes style);

    LazyIconDocument mIcons;
};
