#pragma once

#include "ListBoxModel.h"

#include <QAccessible>
#include <QTableView>

#include <functional>
#include <vector>

class QKeyEvent;
class QPainter;

// A list of rows in one or more columns whose rows may form a hierarchy. Rows are kept flat:
// expanding a row raises rowExpanded, and the rows its owner adds meanwhile become that row's
// children; collapsing removes them again. The owner may draw each cell's background, text and
// disclosure widget itself through the paint hooks (each returns true when it has drawn), and
// may take keys before the list does. The list knows nothing of what its rows stand for.
class ListBox : public QTableView {
    Q_OBJECT

public:
    enum class SelectionKind { Single, Multiple };

    // Painter translated to the cell's top-left corner and clipped to it; size is the cell's.
    // Rows past the last row are offered to the background hook too, so the empty area below
    // the rows can be painted the same way (row >= rowCount()).
    using PaintCellBackground = std::function<bool(QPainter& g, QSize size, int row, int column)>;
    // x is where the text starts, baseline the y of its baseline, both in cell coordinates.
    using PaintCellText =
        std::function<bool(QPainter& g, QSize size, int row, int column, int x, int baseline)>;
    // The disclosure widget's rectangle in cell coordinates.
    using PaintDisclosureWidget = std::function<bool(QPainter& g, int row, const QRectF& widget)>;
    // Returns true when the key is consumed and the list must not handle it.
    using KeyDown = std::function<bool(QKeyEvent& key)>;
    // The text a screen reader says for a row.
    using RowAccessibleText = std::function<QString(int row)>;

    explicit ListBox(QWidget* parent = nullptr);

    ListBoxModel& rows() { return mModel; }
    const ListBoxModel& rows() const { return mModel; }

    // Appends a row at depth 0, or, while rowExpanded is being handled, inserts it as the next
    // child of the expanding row. Returns the new row's number.
    int addRow(const QString& text);
    int addRow(const QStringList& cellTexts);
    void removeRow(int row);
    void removeAllRows();
    int rowCount() const { return mModel.rowCount(); }
    // The last row that addRow made, or -1.
    int lastAddedRow() const { return mLastAdded; }

    int rowDepth(int row) const { return mModel.depth(row); }
    QVariant rowTag(int row) const { return mModel.rowTag(row); }
    void setRowTag(int row, const QVariant& tag) { mModel.setRowTag(row, tag); }
    QString cellText(int row, int column) const { return mModel.cellText(row, column); }
    void setCellText(int row, int column, const QString& text) {
        mModel.setCellText(row, column, text);
    }
    QVariant cellTag(int row, int column) const { return mModel.cellTag(row, column); }
    void setCellTag(int row, int column, const QVariant& tag) {
        mModel.setCellTag(row, column, tag);
    }
    bool isExpandable(int row) const { return mModel.isExpandable(row); }
    // A list one of whose rows has been made expandable is a tree from then on.
    void setExpandable(int row, bool expandable);
    bool isTree() const { return mIsTree; }
    bool isExpanded(int row) const { return mModel.isExpanded(row); }
    // Expanding an expandable, collapsed row raises rowExpanded; collapsing removes its
    // descendant rows and raises rowCollapsed. Anything else changes nothing.
    void setExpanded(int row, bool expanded);
    int parentRow(int row) const { return mModel.parentRow(row); }

    void setColumnCount(int count);
    int columnCount() const { return mModel.columnCount(); }
    void setColumnWidths(const QList<int>& widths);
    void setHeading(int column, const QString& text) { mModel.setHeading(column, text); }
    void setHasHeader(bool hasHeader);
    void setDefaultRowHeight(int height);
    int defaultRowHeight() const { return mRowHeight; }

    void setSelectionKind(SelectionKind kind);
    // Whether the arrow keys select the row they move to (the default). Off, they move only the
    // keyboard's row, and Return or Space selects it: for lists where selecting a row acts.
    void setSelectionFollowsKeys(bool follows) { mSelectionFollowsKeys = follows; }
    // The first selected row, or -1.
    int selectedRow() const;
    // Selects only this row and shows it; -1 clears the selection.
    void setSelectedRow(int row);
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    QList<int> selectedRows() const;

    // Where the disclosure widget and the text of a row's first cell go, in cell coordinates.
    QRectF disclosureRect(int row) const;
    int textX(int row, int column) const;
    static constexpr int IndentPerLevel = 10;
    static constexpr int DisclosureSize = 16;
    // The frame round the row the keyboard is on while the list has the focus: one line of
    // each colour, the outer first.
    static constexpr QColor FocusFrameOuter{0x10, 0x10, 0x10};
    static constexpr QColor FocusFrameInner{0xFF, 0xFF, 0xFF};

    void setPaintCellBackground(PaintCellBackground hook) { mPaintBackground = std::move(hook); }
    void setPaintCellText(PaintCellText hook) { mPaintText = std::move(hook); }
    void setPaintDisclosureWidget(PaintDisclosureWidget hook) {
        mPaintDisclosure = std::move(hook);
    }
    void setKeyDown(KeyDown hook) { mKeyDown = std::move(hook); }
    // Rows the owner draws itself need it; unset, a row is read as its cell texts.
    void setRowAccessibleText(RowAccessibleText hook) { mAccessibleText = std::move(hook); }
    QString rowAccessibleText(int row) const;
    // Counts the times rows came, went or were reordered: a row number holds within one count.
    quint64 rowsGeneration() const { return mRowsGeneration; }

    // The classic character code of a key, from the one table in KeyCodes.h.
    static int characterCode(const QKeyEvent& key);

    // Paints one cell through the hooks; the item delegate calls it.
    void paintCell(QPainter& painter, const QRect& rect, int row, int column, bool selected) const;

Q_SIGNALS:
    void rowExpanded(int row);
    void rowCollapsed(int row);
    void rowSelectionChanged();
    void cellPressed(int row, int column);
    void rowDoubleClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Home and End go to the first and last row, as in a list, not to the row's first and last
    // cell as in a table: with Shift they extend the selection to there.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    // Tells assistive tools that `event` happened to a row (ListBoxAccessible numbers the rows
    // as they are, where the table view numbers cells).
    void notifyRow(QAccessible::Event event, int row);
    void paintFocusFrame(QPainter& painter) const;

    struct Expansion {
        int parent;
        int next;
    };

    QModelIndex firstCell(int row) const { return mModel.index(row, 0); }

    ListBoxModel mModel;
    std::vector<Expansion> mExpansions;
    int mLastAdded = -1;
    int mRowHeight = 22;
    bool mSelectionBeforeReset = false;
    PaintCellBackground mPaintBackground;
    PaintCellText mPaintText;
    PaintDisclosureWidget mPaintDisclosure;
    KeyDown mKeyDown;
    RowAccessibleText mAccessibleText;
    quint64 mRowsGeneration = 0;
    bool mIsTree = false;
    bool mSelectionFollowsKeys = true;
};
