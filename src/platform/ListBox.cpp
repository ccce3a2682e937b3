/*
 * A table view over its own row model that acts as a flat list or a tree and paints every cell
 * itself, while letting its owner take over each part. Cells reach paintCell through the delegate;
 * the background, disclosure triangle and text are each offered to an owner hook, which returns
 * true when it drew that part. Expanding a row emits rowExpanded while an expansion entry is on a
 * stack, and addRow places rows added meanwhile under that row. Key and mouse handling raise the
 * list's own signals and accessibility events, and a focus frame is drawn over everything last.
 */
#include "ListBox.h"

#include "KeyCodes.h"
#include "ListBoxAccessible.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace {

// Hands every cell to the list, which offers it to its owner's hooks first.
class ListBoxDelegate : public QStyledItemDelegate {
public:
    explicit ListBoxDelegate(ListBox* list) : QStyledItemDelegate(list), mList(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        mList->paintCell(*painter, option.rect, index.row(), index.column(),
                         option.state.testFlag(QStyle::State_Selected));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the height is overridden, so every row has the list's height whatever the font or
        // text.
        return {QStyledItemDelegate::sizeHint(option, index).width(), mList->defaultRowHeight()};
    }

private:
    ListBox* mList;
};

} // namespace

ListBox::ListBox(QWidget* parent) : QTableView(parent) {
    ListBoxAccessible::install();
    setModel(&mModel);
    setItemDelegate(new ListBoxDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    // A minimum of 1 lets setDefaultRowHeight go below the header's usual minimum section size.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // Applies the initial mRowHeight through the same clamp as later calls.
    setDefaultRowHeight(mRowHeight);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT rowSelectionChanged(); });
    // A reset clears the selection without a selection signal; the owner still hears of it,
    // so what it enables for a selection never outlives the rows.
    connect(&mModel, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { mSelectionBeforeReset = selectionModel()->hasSelection(); });
    connect(&mModel, &QAbstractItemModel::modelReset, this, [this] {
        // exchange reads and clears the flag, so a reset with no prior selection stays silent.
        if (std::exchange(mSelectionBeforeReset, false))
            Q_EMIT rowSelectionChanged();
    });
    // Counts every change that can shift row numbers.
    const auto renumbered = [this] { ++mRowsGeneration; };
    connect(&mModel, &QAbstractItemModel::rowsInserted, this, renumbered);
    connect(&mModel, &QAbstractItemModel::rowsRemoved, this, renumbered);
    connect(&mModel, &QAbstractItemModel::rowsMoved, this, renumbered);
    connect(&mModel, &QAbstractItemModel::modelReset, this, renumbered);
    connect(&mModel, &QAbstractItemModel::layoutChanged, this, renumbered);
}

int ListBox::addRow(const QString& text) {
    return addRow(QStringList{text});
}

int ListBox::addRow(const QStringList& cellTexts) {
    int row;
    // Outside a rowExpanded handler, rows are appended at the top level.
    if (mExpansions.empty()) {
        row = mModel.insertRow(mModel.rowCount(), cellTexts.value(0), 0);
    } else {
        Expansion& expansion = mExpansions.back();
        // Inside one, they go in the expansion's next slot, one level deeper than the expanded
        // row: expanding row 3 puts the first added row at 4 and the second at 5.
        row = mModel.insertRow(expansion.next, cellTexts.value(0),
                               mModel.depth(expansion.parent) + 1);
        ++expansion.next;
    }
    // Column 0 came with the insert; an empty list gives an empty first cell and nothing more.
    for (int column = 1; column < cellTexts.size(); ++column)
        mModel.setCellText(row, column, cellTexts[column]);
    mLastAdded = row;
    return row;
}

void ListBox::removeRow(int row) {
    mModel.removeRowAndDescendants(row);
}

void ListBox::removeAllRows() {
    mModel.removeAll();
    mLastAdded = -1;
}

void ListBox::setExpanded(int row, bool expanded) {
    // An invalid row or an unchanged state returns before any signal.
    if (!mModel.isValidRow(row) || mModel.isExpanded(row) == expanded)
        return;
    if (expanded) {
        if (!mModel.isExpandable(row))
            return;
        mModel.setExpandedFlag(row, true);
        // The entry exists only while the signal runs, so only rows that its handlers add land
        // under this row.
        mExpansions.push_back({row, row + 1});
        Q_EMIT rowExpanded(row);
        mExpansions.pop_back();
    } else {
        // Children are removed before the flag is cleared and rowCollapsed is sent, so handlers
        // already see the collapsed tree.
        mModel.removeDescendants(row);
        mModel.setExpandedFlag(row, false);
        Q_EMIT rowCollapsed(row);
    }
}

void ListBox::setExpandable(int row, bool expandable) {
    mModel.setExpandable(row, expandable);
    // Any valid expandable row marks the list as a tree; this method never clears the mark.
    if (expandable && mModel.isValidRow(row))
        mIsTree = true;
}

QString ListBox::rowAccessibleText(int row) const {
    if (!mModel.isValidRow(row))
        return {};
    // The owner's hook, when set, replaces the default text entirely.
    if (mAccessibleText)
        return mAccessibleText(row);
    QStringList texts;
    // By default the non-empty cells are joined, so "Dragon", "", "Core" reads "Dragon, Core".
    for (int column = 0; column < columnCount(); ++column)
        if (const QString text = mModel.cellText(row, column); !text.isEmpty())
            texts << text;
    return texts.join(QStringLiteral(", "));
}

void ListBox::setColumnCount(int count) {
    mModel.setColumnCount(count);
}

void ListBox::setColumnWidths(const QList<int>& widths) {
    // Widths beyond the column count are ignored, and columns without a width keep the one they
    // have.
    for (int column = 0; column < widths.size() && column < columnCount(); ++column)
        setColumnWidth(column, widths[column]);
}

void ListBox::setHasHeader(bool hasHeader) {
    horizontalHeader()->setVisible(hasHeader);
}

void ListBox::setDefaultRowHeight(int height) {
    // Clamped so that 0 or a negative height becomes 1.
    mRowHeight = std::max(1, height);
    verticalHeader()->setDefaultSectionSize(mRowHeight);
}

void ListBox::setSelectionKind(SelectionKind kind) {
    setSelectionMode(kind == SelectionKind::Single ? SingleSelection : ExtendedSelection);
}

int ListBox::selectedRow() const {
    const QList<int> rows = selectedRows();
    // The lowest selected row, since selectedRows sorts them; -1 when none is selected.
    return rows.isEmpty() ? -1 : rows.first();
}

void ListBox::setSelectedRow(int row) {
    if (!mModel.isValidRow(row)) {
        selectionModel()->clear();
        return;
    }
    // Makes the row current and selects the whole row in place of any other selection, then
    // scrolls it into view.
    selectionModel()->setCurrentIndex(firstCell(row), QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    scrollTo(firstCell(row));
}

bool ListBox::isSelected(int row) const {
    return mModel.isValidRow(row) && selectionModel()->isRowSelected(row, {});
}

void ListBox::setSelected(int row, bool selected) {
    if (!mModel.isValidRow(row))
        return;
    // In single mode, selecting goes through setSelectedRow so that the current row follows;
    // deselecting never does.
    if (selectionMode() == SingleSelection && selected) {
        setSelectedRow(row);
        return;
    }
    selectionModel()->select(
        firstCell(row), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                            QItemSelectionModel::Rows);
}

QList<int> ListBox::selectedRows() const {
    QList<int> rows;
    // selectedRows reports the rows whose every column is selected, in the order of the selection
    // ranges, hence the sort.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QRectF ListBox::disclosureRect(int row) const {
    // In cell coordinates: a row two levels deep has its triangle at 2 × IndentPerLevel + 4,
    // centred in the row's height.
    const int x = rowDepth(row) * IndentPerLevel + 4;
    return {double(x), (mRowHeight - DisclosureSize) / 2.0, double(DisclosureSize),
            double(DisclosureSize)};
}

int ListBox::textX(int row, int column) const {
    if (column != 0)
        return 4;
    // Column 0 text starts after the indent and the disclosure space, which is reserved even on
    // rows that cannot expand.
    return rowDepth(row) * IndentPerLevel + DisclosureSize + 8;
}

int ListBox::characterCode(const QKeyEvent& key) {
    return KeyCodes::characterCode(key);
}

void ListBox::paintCell(QPainter& painter, const QRect& rect, int row, int column,
                        bool selected) const {
    painter.save();
    // All drawing, the hooks' included, works in the cell's own coordinates and cannot spill past
    // the cell.
    painter.translate(rect.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), rect.size()));
    painter.setFont(font());
    const QSize size = rect.size();

    // Each hook returns true when it drew that part itself; otherwise the default runs.
    if (!(mPaintBackground && mPaintBackground(painter, size, row, column))) {
        if (selected)
            painter.fillRect(QRect(QPoint(0, 0), size), palette().highlight());
    }

    if (column == 0 && mModel.isExpandable(row)) {
        const QRectF widget = disclosureRect(row);
        if (!(mPaintDisclosure && mPaintDisclosure(painter, row, widget))) {
            // A plain triangle, pointing right when collapsed and down when expanded.
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath triangle;
            // The triangle sits 4 pixels inside the disclosure square.
            const QRectF r = widget.adjusted(4, 4, -4, -4);
            if (mModel.isExpanded(row)) {
                triangle.moveTo(r.topLeft());
                triangle.lineTo(r.topRight());
                triangle.lineTo(r.center().x(), r.bottom());
            } else {
                triangle.moveTo(r.topLeft());
                triangle.lineTo(r.right(), r.center().y());
                triangle.lineTo(r.bottomLeft());
            }
            painter.fillPath(triangle, selected ? palette().highlightedText() : palette().text());
        }
    }

    const QFontMetrics metrics(painter.font());
    const int x = textX(row, column);
    // Centres the text between ascent and descent: a 20-pixel row with ascent 12 and descent 4
    // gives a baseline of 14.
    const int baseline = (size.height() + metrics.ascent() - metrics.descent()) / 2;
    if (!(mPaintText && mPaintText(painter, size, row, column, x, baseline))) {
        painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        const QString text =
            metrics.elidedText(mModel.cellText(row, column), Qt::ElideRight, size.width() - x);
        painter.drawText(x, baseline, text);
    }
    painter.restore();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // The owner's key hook sees every key first and may consume it.
    if (mKeyDown && mKeyDown(*event)) {
        event->accept();
        return;
    }
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // When selection does not follow the arrow keys, Return is what selects the current row.
    if (!mSelectionFollowsKeys && returnKey && currentIndex().isValid()) {
        setSelectedRow(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex ListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End jump to the first and last row and keep the column, where the table view would
    // move along the row; max(0, …) covers a view with no current cell.
    if ((action == MoveHome || action == MoveEnd) && mModel.rowCount() > 0) {
        const int column = std::max(0, currentIndex().column());
        return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (index.isValid() && index.column() == 0 && mModel.isExpandable(index.row())) {
        const QRect cell = visualRect(index);
        // A generous hit area: the widget itself is small.
        const QRectF hit = disclosureRect(index.row()).adjusted(-4, -4, 4, 4);
        // disclosureRect is cell-relative, so the click is shifted into the cell first. A hit
        // toggles the row and is consumed, so it neither selects nor emits cellPressed.
        if (hit.contains(QPointF(position - cell.topLeft()))) {
            setExpanded(index.row(), !mModel.isExpanded(index.row()));
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
    // Emitted after the base handling, so the press has already updated the current row and the
    // selection.
    if (index.isValid())
        Q_EMIT cellPressed(index.row(), index.column());
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Same order as a press: base handling first, then the signal.
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        Q_EMIT rowDoubleClicked(index.row());
}

void ListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Past the table view, which would report the cell by a number of its own.
    QAbstractItemView::currentChanged(current, previous);
    // The focus event is raised only while the list has focus, and it names the row rather than a
    // cell.
    if (current.isValid() && hasFocus())
        notifyRow(QAccessible::Focus, current.row());
    // The focus frame moves with the current row.
    viewport()->update();
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    // Only the top row of each change's first range is reported.
    if (!selected.isEmpty())
        notifyRow(QAccessible::SelectionAdd, selected.first().top());
    if (!deselected.isEmpty())
        notifyRow(QAccessible::SelectionRemove, deselected.first().top());
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    // Space still selects: only the moves leave the selection alone.
    if (!mSelectionFollowsKeys && event && event->type() == QEvent::KeyPress &&
        static_cast<const QKeyEvent*>(event)->key() != Qt::Key_Space)
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void ListBox::notifyRow(QAccessible::Event event, int row) {
    // Nothing is built while no accessibility client is active; the row number serves as the
    // child.
    if (!QAccessible::isActive() || !mModel.isValidRow(row))
        return;
    QAccessibleEvent notification(this, event);
    notification.setChild(row);
    QAccessible::updateAccessibility(&notification);
}

void ListBox::paintFocusFrame(QPainter& painter) const {
    // The rows are the owner's drawing, so the list marks the keyboard's row itself: a frame
    // round the whole row, over whatever the owner drew, dark outside and white inside so that
    // it shows on light rows, dark rows and coloured ones alike.
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    const QRect cell = visualRect(mModel.index(current.row(), 0));
    // The frame spans the viewport's full width, not just column 0.
    const QRect row(0, cell.top(), viewport()->width(), cell.height());
    const auto frame = [&painter](const QRect& around, const QColor& colour) {
        painter.fillRect(QRect(around.left(), around.top(), around.width(), 1), colour);
        painter.fillRect(QRect(around.left(), around.bottom(), around.width(), 1), colour);
        painter.fillRect(QRect(around.left(), around.top(), 1, around.height()), colour);
        painter.fillRect(QRect(around.right(), around.top(), 1, around.height()), colour);
    };
    frame(row, FocusFrameOuter);
    // A one-pixel inner ring inside the outer one.
    frame(row.adjusted(1, 1, -1, -1), FocusFrameInner);
}

void ListBox::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The guard paints the frame on every way out, after the filler painter below has been
    // destroyed, so only one painter is open on the viewport at a time.
    const auto framed = qScopeGuard([this] {
        QPainter painter(viewport());
        paintFocusFrame(painter);
    });
    // Without background or text hooks, the empty area is left to the table view.
    if (!mPaintBackground && !mPaintText)
        return;
    // The owner paints the area below the last row as if it held more rows.
    int top = 0;
    if (rowCount() > 0) {
        const int last = rowCount() - 1;
        top = rowViewportPosition(last) + rowHeight(last);
    }
    QPainter painter(viewport());
    const int width = viewport()->width();
    // Filler rows continue the numbering past rowCount at the list's row height down to the
    // viewport's bottom, so hooks get row numbers that hold no row.
    for (int row = rowCount(); top < viewport()->height(); ++row, top += mRowHeight) {
        for (int column = 0; column < columnCount(); ++column) {
            const int left = columnViewportPosition(column);
            // The last column reaches the viewport's right edge.
            const int cellWidth = column == columnCount() - 1 ? width - left : columnWidth(column);
            const QRect cell(left, top, cellWidth, mRowHeight);
            painter.save();
            painter.translate(cell.topLeft());
            painter.setClipRect(QRect(QPoint(0, 0), cell.size()));
            painter.setFont(font());
            // Return values are ignored: filler rows have no default drawing.
            if (mPaintBackground)
                mPaintBackground(painter, cell.size(), row, column);
            if (mPaintText)
                mPaintText(painter, cell.size(), row, column, textX(row, column),
                           (mRowHeight + painter.fontMetrics().ascent() -
                            painter.fontMetrics().descent()) /
                               2);
            painter.restore();
        }
    }
}
