/*
 * Supplies every colour the browser window draws with. `mode` returns the set that changes with
 * dark or light drawing, `chrome` decides whether the toolkit's own widgets keep the desktop's
 * palette or get one built for the mode, and the remaining functions return colours that are fixed
 * whatever the mode. Several of the fixed colours are computed from `brandBlue` with `Lighten` or
 * `Darken`, so the hover fill, the search rim and the section band all follow the brand blue.
 * `styleHeaderButton` calls `mode(dark)` for its faded colour, so it depends on that set as well.
 */
#include "BrowserPalette.h"

#include "BrandColours.h"

#include "TesselColors.h"
#include "TesselMaterialIconsButton.h"

using TesselColors::fromHex;

namespace BrowserPalette {

QColor brandBlue() {
    return QColor::fromRgb(BrandColours::blue);
}

// Builds a fresh aggregate on each call. `pageTheme` points to a string literal, which has static
// storage, so the pointer stays valid after the function returns.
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

// The desktop counts as dark when its window background is less light than its window text. For
// example, a Window lightness of 30 against a WindowText lightness of 220 means dark. When that
// matches the requested mode, the desktop palette is returned unchanged.
QPalette chrome(bool dark, const QPalette& desktop) {
    const bool desktopIsDark = desktop.color(QPalette::Window).lightness() <
                               desktop.color(QPalette::WindowText).lightness();
    if (desktopIsDark == dark)
        return desktop;
    const QColor window = fromHex(dark ? 0x2B2B2B : 0xEFEFEF);
    const QColor base = fromHex(dark ? 0x1E1E1E : 0xFFFFFF);
    const QColor text = fromHex(dark ? 0xEEEEEE : 0x1E1E1E);
    const QColor button = fromHex(dark ? 0x3A3A3A : 0xE4E4E4);
    // The constructor derives every role from these two colours. The loop below then overrides the
    // listed roles in three groups, so any role it does not set (for example the bevel shades)
    // keeps the derived value.
    QPalette palette(button, window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The Disabled group gets the grey ink for every text role; Active and Inactive get the
        // mode's text colour.
        const QColor ink = group == QPalette::Disabled ? fromHex(0x808080) : text;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::ToolTipBase, window);
        palette.setColor(group, QPalette::ToolTipText, ink);
        palette.setColor(group, QPalette::PlaceholderText, fromHex(0x808080));
        // Selection colours come from the same group of the desktop palette, so selected items
        // keep the desktop's accent in either mode.
        palette.setColor(group, QPalette::Highlight, desktop.color(group, QPalette::Highlight));
        palette.setColor(group, QPalette::HighlightedText,
                         desktop.color(group, QPalette::HighlightedText));
    }
    return palette;
}

// A selected node row lies on the white `nodeBand`, so its text is dark. Unselected text sits on
// the brand blue.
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
    // This colour is fixed, unlike the even and odd bands from `mode`, so a selected result looks
    // the same in both modes.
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

// When `usable` is false, the hover fill is the same faded colour as the background, so an
// unusable button shows no change under the pointer.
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

// Takes the palette by value and returns the copy. `setColor` without a group sets the role in
// every colour group, so only Base and Text change.
QPalette withFieldColours(QPalette palette) {
    palette.setColor(QPalette::Base, fieldBackground());
    palette.setColor(QPalette::Text, fieldText());
    return palette;
}

QColor searchIcon() {
    return fromHex(0x212529);
}

} // namespace BrowserPalette
