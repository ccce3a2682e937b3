/*
 * Renders Material Icons chosen by category, style and name. The entry is looked up in a
 * LazyIconDocument under the category's key, getIcon picks the 24px drawing of the style or of a
 * lower-numbered style, and TesselSVG renders it before IconDocument::finish applies any tint. The
 * static calls forward to the single instance made by instance(). Unlike the Font Awesome set, a
 * missing icon or style gives a null image instead of an exception, and a size that is not
 * positive falls back to defaultSize.
 */
#include "TesselMaterialIcons.h"

#include "Errors.h"
#include "IconDocument.h"
#include "TesselSVG.h"

#include <array>

namespace {

// Only the 24-pixel drawings are used: every style has one, and the renderer scales anyway.
constexpr const char* drawingSize = "24px";
// Used for each dimension that is not positive or is NaN.
constexpr double defaultSize = 512;

} // namespace

TesselMaterialIcons::TesselMaterialIcons()
    : mIcons(QStringLiteral(":/kit/icons/MaterialIcons.json")) {
    TesselSVG::Initialize();
}

TesselMaterialIcons::TesselMaterialIcons(nlohmann::ordered_json document)
    : mIcons(std::move(document)) {
    TesselSVG::Initialize();
}

std::shared_ptr<TesselMaterialIcons> TesselMaterialIcons::instance() {
    // The pointer is made at the first call and never replaced afterwards.
    static std::shared_ptr<TesselMaterialIcons> shared;
    if (!shared)
        shared = std::make_shared<TesselMaterialIcons>();
    return shared;
}

QImage TesselMaterialIcons::Render(IconCategories category, IconTypes style, const QString& name,
                                   const std::optional<QColor>& colour, double width,
                                   double height) {
    return instance()->render(category, style, name, colour, width, height);
}

bool TesselMaterialIcons::HasRepresentation(IconCategories category, IconTypes style,
                                            const QString& name) {
    return instance()->hasRepresentation(category, style, name);
}

QStringList TesselMaterialIcons::Names(IconCategories category) {
    return instance()->names(category);
}

QImage TesselMaterialIcons::render(IconCategories category, IconTypes style, const QString& name,
                                   const std::optional<QColor>& colour, double width,
                                   double height) const {
    // The entry lookup here is cached, so the second lookup below costs a map search. Because
    // hasRepresentation returned true only for a non-null entry, the dereference below has an
    // entry to read.
    if (!hasRepresentation(category, style, name))
        return {};
    if (!(width > 0))
        width = defaultSize;
    // Each dimension falls back on its own: width 0 with height 32 renders 512 by 32.
    if (!(height > 0))
        height = defaultSize;

    // An empty result means no style from the one asked for down to the first has a usable 24px
    // string.
    const QString svg = getIcon(*mIcons.entry(categoryToString(category), name), style);
    if (svg.isEmpty())
        throw RuntimeError(QStringLiteral("Icon named '") + name +
                           QStringLiteral("' does not appear to have a a representation for ") +
                           typeToString(style) + QLatin1Char('.'));

    return IconDocument::finish(TesselSVG::Render(svg, IconDocument::truncatedPixels(width),
                                                  IconDocument::truncatedPixels(height)),
                                colour);
}

bool TesselMaterialIcons::hasRepresentation(IconCategories category, IconTypes style,
                                            const QString& name) const {
    const nlohmann::ordered_json* icon = mIcons.entry(categoryToString(category), name);
    // This checks only that the style key exists; whether it has a 24px drawing is found out later
    // in getIcon.
    return icon && icon->is_object() && icon->contains(typeToString(style).toStdString());
}

QStringList TesselMaterialIcons::names(IconCategories category) const {
    return IconDocument::keys(mIcons.member(categoryToString(category)));
}

QString TesselMaterialIcons::getIcon(const nlohmann::ordered_json& icon, IconTypes style) {
    // The search counts down through the style indices. For example, materialiconssharp (3) with
    // no usable entry tries round (2), then outlined (1), then materialicons (0).
    for (int s = static_cast<int>(style); s >= 0; --s) {
        const auto styleEntry = icon.find(typeToString(static_cast<IconTypes>(s)).toStdString());
        if (styleEntry == icon.end() || !styleEntry->is_object())
            continue;
        const auto drawing = styleEntry->find(drawingSize);
        if (drawing == styleEntry->end())
            continue;
        // The first style that has a 24px member ends the search, even when that member is not a
        // string, in which case the result is empty.
        return drawing->is_string() ? QString::fromStdString(drawing->get<std::string>())
                                    : QString();
    }
    return {};
}

QString TesselMaterialIcons::categoryToString(IconCategories category) {
    // Indexed by the enumeration's numeric value, so the order of this table decides which
    // document key each category reads. A value past the end gives an empty key.
    static const std::array<const char*, 17> strings{
        "action",     "alert",        "av",       "communication", "content", "device",
        "editor",     "file",         "hardware", "home",          "image",   "maps",
        "navigation", "notification", "places",   "social",        "toggle"};
    const auto index = static_cast<std::size_t>(category);
    return index < strings.size() ? QString::fromLatin1(strings[index]) : QString();
}

QString TesselMaterialIcons::typeToString(IconTypes style) {
    // Indexed the same way; the order also sets getIcon's fallback sequence, which walks these
    // indices downward.
    static const std::array<const char*, 5> strings{"materialicons", "materialiconsoutlined",
                                                    "materialiconsround", "materialiconssharp",
                                                    "materialiconstwotone"};
    const auto index = static_cast<std::size_t>(style);
    return index < strings.size() ? QString::fromLatin1(strings[index]) : QString();
}
