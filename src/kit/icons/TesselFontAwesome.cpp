/*
 * Renders Font Awesome icons. The family and the name pick an SVG string from a LazyIconDocument,
 * TesselSVG draws it at whole-pixel size, and IconDocument::finish tints it when a colour is
 * given. The static calls forward to the single instance made by instance(). Both constructors
 * start the SVG renderer before any icon can be drawn.
 */
#include "TesselFontAwesome.h"

#include "Errors.h"
#include "IconDocument.h"
#include "TesselSVG.h"

TesselFontAwesome::TesselFontAwesome() : mIcons(QStringLiteral(":/kit/icons/FontAwesome.json")) {
    TesselSVG::Initialize();
}

TesselFontAwesome::TesselFontAwesome(nlohmann::ordered_json document)
    : mIcons(std::move(document)) {
    TesselSVG::Initialize();
}

std::shared_ptr<TesselFontAwesome> TesselFontAwesome::instance() {
    // The pointer is made at the first call and never replaced afterwards.
    static std::shared_ptr<TesselFontAwesome> shared;
    if (!shared)
        shared = std::make_shared<TesselFontAwesome>();
    return shared;
}

QImage TesselFontAwesome::Render(IconTypes family, const QString& name,
                                 const std::optional<QColor>& colour, double width, double height) {
    return instance()->render(family, name, colour, width, height);
}

QStringList TesselFontAwesome::Names(IconTypes family) {
    return instance()->names(family);
}

QImage TesselFontAwesome::render(IconTypes family, const QString& name,
                                 const std::optional<QColor>& colour, double width,
                                 double height) const {
    // The checks run in this order: name, size, lookup. An empty name with a bad size therefore
    // reports the name.
    if (name.isEmpty())
        throw RuntimeError(QStringLiteral("Empty icon name supplied."));

    QString bareName = name;
    // For example, "FA-house" becomes "house"; the rest of the name must then match exactly.
    if (bareName.startsWith(QLatin1String("fa-"), Qt::CaseInsensitive))
        bareName.remove(0, 3);

    // Negated comparisons reject NaN as well as zero and negative sizes.
    if (!(width > 0) || !(height > 0))
        throw RuntimeError(QStringLiteral("Invalid icon dimensions supplied: ") +
                           QString::number(width) + QLatin1Char('x') + QString::number(height));

    // Names are matched exactly, as Font Awesome publishes them; only the prefix ignores case.
    const nlohmann::ordered_json* found = mIcons.entry(typeToString(family), bareName);
    if (!found)
        throw KeyNotFoundError(QStringLiteral("Icon name '") + bareName +
                               QStringLiteral("' does not exist."));

    // A value that is not a string counts as having no data, just like an empty string.
    const QString svg =
        found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
    if (svg.isEmpty())
        throw RuntimeError(QStringLiteral("Icon named '") + bareName +
                           QStringLiteral("' does not appear to have any data."));

    // For example, a width of 31.7 renders 31 pixels wide.
    return IconDocument::finish(TesselSVG::Render(svg, IconDocument::truncatedPixels(width),
                                                  IconDocument::truncatedPixels(height)),
                                colour);
}

QStringList TesselFontAwesome::names(IconTypes family) const {
    return IconDocument::keys(mIcons.member(typeToString(family)));
}

// The returned strings are the document's top-level keys, one for each family.
QString TesselFontAwesome::typeToString(IconTypes family) {
    switch (family) {
    case IconTypes::regular:
        return QStringLiteral("regular");
    case IconTypes::solid:
        return QStringLiteral("solid");
    case IconTypes::brands:
        return QStringLiteral("brands");
    }
    return {};
}
