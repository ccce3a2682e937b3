#include "BrowserPalette.h"

#include "BrandColours.h"

#include "TesselColors.h"
#include "TesselMaterialIconsButton.h"

using TesselColors::fromHex;

namespace BrowserPalette {

QColor brandBlue() {
    return QColor::fromRgb(BrandColours::blue);
}

Mode mode(bool dark) {
    if (dark)
        return {.windowBackground = fromHex(0x121212),
                .header = fromHex(0x333333),
                .breadcrumbText = fromHex(0xEEEEEE),
                .labelText = fromHex(0xFFFFFE),
                .sectionRow = fromHex(0x121212),
                .sectionText = fromHex(0xFFFFFF),
                .resultEven = fromHex(0x333333),
                .resultOdd = fromHex(0x222222),
                .resultName = fromHex(0xFFFFFF),
                .resultParent = fromHex(0xBBBBBB),
                .buttonDisabled = fromHex(0x4A5A62),
                .findBarBorder = fromHex(0x555555),
                .findBarFill = fromHex(0x333333),
                .pageTheme = "dark"};
    // Not quite black and white: the labels' colours stay apart from the toolkit's defaults.
    return {.windowBackground = fromHex(0xFFFFFF),
            .header = fromHex(0xEEEEEE),
            .breadcrumbText = fromHex(0x222222),
            .labelText = fromHex(0x000001),
            .sectionRow = fromHex(0xDDDDDD),
            .sectionText = fromHex(0x333333),
            .resultEven = fromHex(0xFFFFFF),
            .resultOdd = fromHex(0xEEEEEE),
            .resultName = fromHex(0x000000),
            .resultParent = fromHex(0x555555),
            .buttonDisabled = fromHex(0xB5D3DF),
            .findBarBorder = fromHex(0xBBBBBB),
            .findBarFill = fromHex(0xEEEEEE),
            .pageTheme = "light"};
}

QColor nodeText(bool selected) {
    return fromHex(selected ? 0x333333 : 0xFFFFFF);
}

QColor nodeBand() {
    return fromHex(0xFFFFFF);
}

QColor sectionBand() {
    return brandBlue();
}

QColor iconOnRow() {
    return fromHex(0xFFFFFE);
}

QColor iconOnBand() {
    return fromHex(0x222222);
}

QColor resultSelected() {
    return TesselColors::Darken(fromHex(0x3489DB), 20);
}

QColor resultSelectedText() {
    return fromHex(0xFFFFFF);
}

QColor logoShadowLine() {
    return fromHex(0x000000, 200);
}

QColor logoHighlightLine() {
    return fromHex(0xFFFFFF, 200);
}

QColor buttonHover() {
    return TesselColors::Lighten(brandBlue(), 25);
}

void styleHeaderButton(TesselMaterialIconsButton& button, bool usable, bool dark) {
    button.setBorderRadius(8);
    button.setPadding(8);
    const QColor faded = mode(dark).buttonDisabled;
    button.setBackgroundColor(TesselColorPair(usable ? brandBlue() : faded));
    button.setBackgroundColorHover(TesselColorPair(usable ? buttonHover() : faded));
}

QColor searchRim() {
    return TesselColors::Darken(brandBlue(), 10);
}

QColor searchPanel() {
    return fromHex(0xFFFFFF);
}

QColor searchShadow() {
    return fromHex(0x000000, 180);
}

QColor fieldBackground() {
    return fromHex(0xFEFEFE);
}

QColor fieldText() {
    return fromHex(0x010100);
}

QPalette withFieldColours(QPalette palette) {
    palette.setColor(QPalette::Base, fieldBackground());
    palette.setColor(QPalette::Text, fieldText());
    return palette;
}

QColor searchIcon() {
    return fromHex(0x212529);
}

} // namespace BrowserPalette
