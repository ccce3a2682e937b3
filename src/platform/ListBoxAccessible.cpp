/*
 * Describes a ListBox to assistive tools as a list, or a tree once a row can expand, whose
 * children are its rows rather than the table view's cells. install registers describe as a
 * factory once, and describe answers only for ListBox objects, with a ListAccessible.
 * ListAccessible makes a RowAccessible for a row on first request, registers it and keeps its id
 * by row number; once the list's rowsGeneration has moved on, it deletes them all before handing
 * out new ones. Each RowAccessible reads text, state and rectangle from the list on every call,
 * and turns invalid when the generation changes or the list is destroyed.
 */
#include "ListBoxAccessible.h"

#include "ListBox.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace {

// One row of the list. Rows are numbered anew whenever rows come or go, so a row's description
// holds for one numbering only (the list's rowsGeneration) and is invalid after it.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The generation is taken once, here; isValid compares the list's current one against it.
    RowAccessible(ListBox* list, int row) : mList(list), mRow(row), mGeneration(generation()) {}

    bool isValid() const override {
        // mList is a QPointer, so it reads null once the ListBox is destroyed, and then the row is
        // invalid.
        return mList && generation() == mGeneration && mRow < mList->rowCount();
    }
    // A row has no QObject of its own; the list's widget is reached through parent().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return mList ? mList->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return mList ? QAccessible::queryAccessibleInterface(mList) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name)
            return {};
        return mList->rowAccessibleText(mRow);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override {
        return mList && mList->isTree() ? QAccessible::TreeItem : QAccessible::ListItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = mList->isSelected(mRow);
        // Only the row of the current index counts, whatever its column, and only while the list
        // itself has the focus.
        state.focused = mList->hasFocus() && mList->currentIndex().row() == mRow;
        state.active = state.focused;
        if (mList->isExpandable(mRow)) {
            state.expandable = true;
            state.expanded = mList->isExpanded(mRow);
            state.collapsed = !state.expanded;
        }
        // A row partly scrolled into the viewport still counts as shown; one wholly outside it is
        // both invisible and offscreen.
        const QRect shown = rowRect();
        state.invisible = !shown.intersects(mList->viewport()->rect());
        state.offscreen = state.invisible;
        return state;
    }

    QRect rect() const override {
        if (!isValid())
            return {};
        // rowRect is in viewport coordinates; the tools want screen coordinates, so only the
        // top-left corner is mapped and the size is kept.
        return QRect(mList->viewport()->mapToGlobal(rowRect().topLeft()), rowRect().size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // Actions: pressing a row selects it, as a click does; a row that can expand expands and
    // collapses as its disclosure widget does.
    QStringList actionNames() const override {
        // Pressing and focusing are listed even for an invalid row; doAction then does nothing.
        QStringList names{pressAction(), setFocusAction()};
        if (isValid() && mList->isExpandable(mRow))
            names << toggleAction();
        return names;
    }
    void doAction(const QString& action) override {
        if (!isValid())
            return;
        if (action == pressAction() || action == setFocusAction()) {
            // The list takes the focus first, so the selected row is also the focused one that
            // state() reports.
            mList->setFocus(Qt::OtherFocusReason);
            mList->setSelectedRow(mRow);
        } else if (action == toggleAction() && mList->isExpandable(mRow)) {
            // Collapsing removes the descendant rows, so the rows are renumbered and descriptions
            // handed out before it become invalid.
            mList->setExpanded(mRow, !mList->isExpanded(mRow));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int row() const { return mRow; }

private:
    quint64 generation() const { return mList ? mList->rowsGeneration() : 0; }
    QRect rowRect() const {
        // The row's band spans the whole viewport width, whatever the columns are. Example: first
        // cell top 44, height 22, viewport 300 wide gives (0, 44, 300, 22).
        const QRect first = mList->visualRect(mList->rows().index(mRow, 0));
        return QRect(0, first.top(), mList->viewport()->width(), first.height());
    }

    QPointer<ListBox> mList;
    int mRow;
    quint64 mGeneration;
};

// The list itself: its rows are its children.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(ListBox* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ListAccessible() override { forgetRows(); }

    QAccessible::Role role() const override {
        return list()->isTree() ? QAccessible::Tree : QAccessible::List;
    }
    int childCount() const override { return list()->rowCount(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= list()->rowCount())
            return nullptr;
        // Stale descriptions are dropped before any new one is made, so mRows never mixes two
        // numberings.
        if (mGeneration != list()->rowsGeneration()) {
            forgetRows();
            mGeneration = list()->rowsGeneration();
        }
        auto known = mRows.find(index);
        if (known == mRows.end()) {
            auto* row = new RowAccessible(list(), index);
            // The registry owns the new interface from here on; the map keeps only its id, looked
            // up again below.
            known = mRows.emplace(index, QAccessible::registerAccessibleInterface(row)).first;
        }
        return QAccessible::accessibleInterface(known->second);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        // parent() is the list's registered interface, so a row of another list, or a stale row,
        // gives -1.
        return row && row->isValid() && row->parent() == this ? row->row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // x and y are screen coordinates; indexAt then gives the cell, and only its row is used.
        // The empty area below the rows gives no child.
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    ListBox* list() const { return static_cast<ListBox*>(widget()); }

    // Descriptions of the rows handed out under another numbering, or when the list goes.
    void forgetRows() const {
        // Deleting through the registry both unregisters each id and frees its interface.
        for (const auto& [row, id] : mRows)
            QAccessible::deleteAccessibleInterface(id);
        mRows.clear();
    }

    // child() and indexOfChild are const in the interface but fill this cache, hence mutable.
    mutable std::map<int, QAccessible::Id> mRows;
    mutable quint64 mGeneration = 0;
};

QAccessibleInterface* describe(const QString& className, QObject* object) {
    if (className == QLatin1String("ListBox"))
        if (auto* list = qobject_cast<ListBox*>(object))
            return new ListAccessible(list);
    return nullptr;
}

} // namespace

void ListBoxAccessible::install() {
    // A function-local static is initialised once, so calling install again for each ListBox
    // installs the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(&describe);
        return true;
    }();
    Q_UNUSED(installed)
}
