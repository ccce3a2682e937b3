// The category tree: its rows, their expansion, painting and keys.
#include "windowMain.h"

#include "BrowserPalette.h"
#include "CategoryRows.h"
#include "DocumentationDatabase.h"
#include "ListBox.h"
#include "StartupMarks.h"
#include "TesselFontAwesome.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QWebEngineView>

// Fills the category tree from the loaded database, then draws and steers its rows. The top-level
// nodes go in when the database loads; a row's child nodes and its table-of-contents sections are
// added when that row expands. Each row's tag holds either a node or a section tag, and
// CategoryRows tells the two apart for painting, tooltips and keys. The paint hooks share the
// selection state and the icons that loadIcons renders when first needed. Choosing a row hands its
// tag to the navigator, and a failed load turns the waiting panel into the error message.
void windowMain::addNodeRow(const DocumentationObjectPtr& node) {
    const int row = listCategories->addRow(node->Name);
    listCategories->setRowTag(row, QVariant::fromValue(node));
    listCategories->setExpandable(row, CategoryRows::isExpandable(*node));
}

void windowMain::onDatabaseLoaded(DocumentationDatabase* loader) {
    // A null loader adds no rows and leaves mTreeFilled false, so newTab and openBehind go on
    // returning at once.
    if (!loader)
        return;
    for (const DocumentationObjectPtr& root : loader->Items())
        addNodeRow(root);
    // Laid out now, not at the list's next turn: a tree that is there before the window first
    // paints shows with its scroll bar, rather than narrowing under one a moment later.
    listCategories->doItemsLayout();
    pages->setCurrentIndex(PanelHome);
    mTreeFilled = true;
    StartupMarks::note("treeFilled");
    startHistory();
}

void windowMain::onDatabaseLoadFailed(DocumentationDatabase*, const QString& message) {
    // No page will be shown: the web engine is not started for nothing.
    mLoadFailed = true;
    // The loading panel says what went wrong instead of waiting for ever.
    labelWait->setText(message);
    // Grows the label to the height its wrapped message needs at its current width, and never
    // shrinks it, before positionLabels places the panel's controls again.
    labelWait->resize(labelWait->width(),
                      std::max(labelWait->height(), labelWait->heightForWidth(labelWait->width())));
    progressWait->hide();
    positionLabels();
}

// Renders each of the four 24-pixel icons that is still null and keeps any already made, so later
// paints after a success cost little.
void windowMain::loadIcons() {
    struct Wanted {
        QImage* icon;
        const char* name;
        QColor colour;
    };
    // The Light images are drawn on unselected rows and the Dark ones on the selected band, as
    // listCategories_PaintCellText picks them.
    const Wanted wanted[] = {
        {&iconFolderLight, "folder", BrowserPalette::iconOnRow()},
        {&iconFolderDark, "folder", BrowserPalette::iconOnBand()},
        {&iconItemLight, "cube", BrowserPalette::iconOnRow()},
        {&iconItemDark, "cube", BrowserPalette::iconOnBand()},
    };
    for (const Wanted& icon : wanted) {
        if (!icon.icon->isNull())
            continue;
        try {
            *icon.icon =
                TesselFontAwesome::Render(TesselFontAwesome::IconTypes::solid,
                                          QString::fromLatin1(icon.name), icon.colour, 24, 24);
        } catch (const std::exception&) {
            // Not available yet; the next paint asks again.
        }
    }
}

// A node row gets one row for each child node, then one section row for each object or array entry
// in its table of contents.
void windowMain::listCategories_RowExpanded(int row) {
    const DocumentationObjectPtr node = CategoryRows::nodeOf(listCategories->rowTag(row));
    // A section row has nothing beneath it to show.
    if (!node)
        return;
    for (const DocumentationObjectPtr& child : node->Children)
        addNodeRow(child);
    if (!node->TableOfContents || !node->TableOfContents->is_object())
        return;
    for (const auto& [key, value] : node->TableOfContents->items()) {
        // Only objects and arrays name sections; anything else in the table is skipped.
        if (!value.is_object() && !value.is_array())
            continue;
        const QString section = QString::fromStdString(key);
        // listCategories_OpenBehind reads this tag back through CategoryRows::sectionOf as a
        // parent node and a section id.
        const int added = listCategories->addRow(section);
        listCategories->setRowTag(added,
                                  QVariant::fromValue(CategoryRows::sectionTag(node, section)));
        listCategories->setExpandable(added, CategoryRows::isExpandableSection(value));
    }
}

void windowMain::listCategories_SelectionChanged() {
    // A cleared selection gives row -1 and asks nothing of the navigator.
    const int row = listCategories->selectedRow();
    if (row >= 0)
        carryOut(navigator().rowChosen(listCategories->rowTag(row)));
}

bool windowMain::listCategories_PaintCellBackground(QPainter& g, QSize size, int row, int) {
    if (row < 0 || row >= listCategories->rowCount()) {
        // Space beyond the last row is filled brand blue, 10 pixels wider than the cell.
        g.fillRect(QRect(0, 0, size.width() + 10, size.height()), BrowserPalette::brandBlue());
        return true;
    }
    const bool isNode = CategoryRows::nodeOf(listCategories->rowTag(row)) != nullptr;
    g.fillRect(QRect(QPoint(0, 0), size), isNode
                                              ? BrowserPalette::brandBlue()
                                              : BrowserPalette::mode(isDarkDrawing()).sectionRow);
    if (listCategories->isSelected(row)) {
        g.save();
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(isNode ? BrowserPalette::nodeBand() : BrowserPalette::sectionBand());
        // 16-point corner arcs; the band runs past the right edge so only its left end rounds.
        g.drawRoundedRect(
            QRectF(listCategories->rowDepth(row) * 10, 2, size.width() + 16, size.height() - 4), 8,
            8);
        g.restore();
    }
    return true;
}

bool windowMain::listCategories_PaintCellText(QPainter& g, QSize size, int row, int, int x, int y) {
    if (row < 0 || row >= listCategories->rowCount())
        return false;
    loadIcons();
    const bool selected = listCategories->isSelected(row);
    const DocumentationObjectPtr node = CategoryRows::nodeOf(listCategories->rowTag(row));
    QFont font = g.font();
    if (node) {
        g.setPen(BrowserPalette::nodeText(selected));
        font.setBold(true);
        // The folder icon depends on whether the node has children, not on whether the row can
        // expand.
        const bool hasChildren = !node->Children.empty();
        const QImage& icon = hasChildren ? (selected ? iconFolderDark : iconFolderLight)
                                         : (selected ? iconItemDark : iconItemLight);
        // A node whose icon has not rendered yet starts its text at x itself, while a section row
        // always skips 22 pixels.
        if (!icon.isNull()) {
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(QRectF(x, (size.height() - 16) / 2.0, 16, 16), icon);
            x += 22;
        }
    } else {
        g.setPen(BrowserPalette::mode(isDarkDrawing()).sectionText);
        font.setBold(false);
        x += 22;
    }
    g.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = listCategories->cellText(row, 0);
    // One line, shortened with an ellipsis only when it does not fit beside the icon.
    const int room = std::max(0, size.width() - x);
    g.drawText(x, y,
               metrics.horizontalAdvance(text) <= room
                   ? text
                   : metrics.elidedText(text, Qt::ElideRight, room));
    return true;
}

// Draws a 2-pixel chevron that points down while the row is expanded and right while it is
// collapsed.
bool windowMain::listCategories_PaintDisclosureWidget(QPainter& g, int row, const QRectF& widget) {
    const bool isNode = CategoryRows::nodeOf(listCategories->rowTag(row)) != nullptr;
    QColor colour;
    if (isNode)
        colour = BrowserPalette::nodeText(listCategories->isSelected(row));
    else
        colour = BrowserPalette::mode(isDarkDrawing()).sectionText;
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap));
    const double x = widget.x();
    const double y = widget.y();
    const double w = widget.width();
    const double h = widget.height();
    if (listCategories->isExpanded(row)) {
        // For a 12 by 12 widget, the down chevron runs from x+2 to x+10, dropping from y+3.6 to
        // y+7.2 at its middle.
        const QRectF r(x + 2, y + 0.3 * h, w - 4, 0.3 * h);
        const QPointF points[] = {r.topLeft(), QPointF(r.center().x(), r.bottom()), r.topRight()};
        g.drawPolyline(points, 3);
    } else {
        const QRectF r(x + 0.3 * w, y + 2, 0.3 * w, h - 4);
        const QPointF points[] = {r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()};
        g.drawPolyline(points, 3);
    }
    g.restore();
    return true;
}

bool windowMain::listCategories_KeyDown(int code) {
    const int row = listCategories->selectedRow();
    // With no row selected, no key is taken.
    if (row < 0)
        return false;
    const DocumentationObjectPtr node = CategoryRows::nodeOf(listCategories->rowTag(row));
    // The move depends on the row, the row count and the row's expansion state; a section row
    // always reports that it has no content.
    const CategoryRows::KeyMove move = CategoryRows::keyDown(
        code, {row, listCategories->rowCount(), listCategories->isExpandable(row),
               listCategories->isExpanded(row), node && node->hasContent()});
    using Kind = CategoryRows::KeyMove::Kind;
    switch (move.kind) {
    case Kind::None:
        break;
    case Kind::Expand:
    case Kind::Collapse:
        listCategories->setExpanded(row, move.kind == Kind::Expand);
        break;
    case Kind::SelectRow:
        listCategories->setSelectedRow(move.row);
        break;
    case Kind::SelectParent:
        selectParent(row);
        break;
    case Kind::FocusPage:
        // createViewer runs first because viewer is dereferenced right after it.
        createViewer();
        viewer->setFocus(Qt::OtherFocusReason);
        break;
    }
    // Whether the key counts as handled is up to KeyMove::taken, not whether a case above acted.
    return move.taken();
}
