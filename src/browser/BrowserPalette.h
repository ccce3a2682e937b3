#pragma once

#include <QColor>
#include <QPalette>

class TesselMaterialIconsButton;

// Every colour of the browser window, for both modes, in one place. Drawing is dark in "Dark",
// or in "Auto" while the desktop is dark; the colours that do not change with the mode are
// the same in both.
namespace BrowserPalette {

// The brand's blue: the logo panel, the header buttons, the tree's node rows and the rim of
// the search field.
QColor brandBlue();

struct Mode {
    QColor windowBackground;
    QColor header;
    QColor breadcrumbText;
    // The title, the waiting text and the instructions.
    QColor labelText;
    // A section row of the tree, and its text and disclosure triangle.
    QColor sectionRow;
    QColor sectionText;
    // Bands of the search results, even and odd rows.
    QColor resultEven;
    QColor resultOdd;
    QColor resultName;
    QColor resultParent;
    // A header button that cannot be used now (back, forward at the end of the history).
    QColor buttonDisabled;
    // The find bar: its frame and fill (its text is the breadcrumb's).
    QColor findBarBorder;
    QColor findBarFill;
    // The page's data-bs-theme.
    const char* pageTheme;
};
Mode mode(bool dark);

// The toolkit's own parts of a window in this mode (scroll bars, the menu bar, message boxes
// and menus): the desktop's palette when it is of the same kind, else one of the mode's.
QPalette chrome(bool dark, const QPalette& desktop);

// Tree rows: node rows on the brand blue, a white band on the selected node and a blue one on
// the selected section.
QColor nodeText(bool selected);
QColor nodeBand();
QColor sectionBand();
// The tree's icons: on a node row, and on its selected band.
QColor iconOnRow();
QColor iconOnBand();

// The selected search result, whatever the mode, and its texts.
QColor resultSelected();
QColor resultSelectedText();

// The logo panel's two bottom lines.
QColor logoShadowLine();
QColor logoHighlightLine();
// The header buttons' hover fill.
QColor buttonHover();
// Styles a button of the header or of the find bar: rounded, on the brand blue and lighter
// under the pointer. One that cannot be used now fades into the header of its mode (`dark`).
void styleHeaderButton(TesselMaterialIconsButton& button, bool usable = true, bool dark = false);

// The search field: its rim, the inner panel, its shadow, the text and the magnifying glass.
QColor searchRim();
QColor searchPanel();
QColor searchShadow();
QColor fieldBackground();
QColor fieldText();
// `palette` with the field's background and text: the search field and the find bar's field
// read the same in either mode and on any desktop theme.
QPalette withFieldColours(QPalette palette);
QColor searchIcon();

} // namespace BrowserPalette
