#include "BrowserPalette.h"

#include "TesselColors.h"

using TesselColors::fromHex;

namespace BrowserPalette {

QColor brandBlue() {
    return fromHex(0x2596BE);
}

Mode mode(bool dark) {
    if (dark)
        return {fromHex(0x121212),
                fromHex(0x333333),
                fromHex(0xEEEEEE),
                fromHex(0xFFFFFE),
                fromHex(0x121212),
                fromHex(0xFFFFFF),
                fromHex(0x333333),
                fromHex(0x222222),
                fromHex(0xFFFFFF),
                fromHex(0xBBBBBB),
                "dark"};
    // Not quite black and white: the labels' colours stay apart from the toolkit's defaults.
    return {fromHex(0xFFFFFF),
            fromHex(0xEEEEEE),
            fromHex(0x222222),
            fromHex(0x000001),
            fromHex(0xDDDDDD),
            fromHex(0x333333),
            fromHex(0xFFFFFF),
            fromHex(0xEEEEEE),
            fromHex(0x000000),
            fromHex(0x555555),
            "light"};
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

QColor searchIcon() {
    return fromHex(0x212529);
}

} // namespace BrowserPalette
