/*
 * Keeps the rows in one vector in display order, with the hierarchy held only as each row's depth,
 * and shows them to views as a one-level table. Each change goes through the matching begin/end
 * insert, remove or reset notification, or through changed for dataChanged, so attached views stay
 * in step. Accessors return 0, false or an empty value for a row out of range, and setters ignore
 * such a row. A row's text and tag lists may be shorter than the column count: they grow on write
 * and are read with value(), which gives a default past their end.
 */
#include "ListBoxModel.h"

#include <algorithm>

ListBoxModel::ListBoxModel(QObject* parent) : QAbstractTableModel(parent) {}

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    // A valid parent would mean a child level; a table has none, so it has no rows.
    return parent.isValid() ? 0 : int(mRows.size());
}

int ListBoxModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : mColumns;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes of another model, out of range, or with a parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = mRows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A new row holds only its first text, so other columns read as empty strings until set.
        return row.texts.value(index.column());
    case DepthRole:
        return row.depth;
    case ExpandableRole:
        return row.expandable;
    case ExpandedRole:
        return row.expanded;
    case RowTagRole:
        return row.tag;
    case CellTagRole:
        return row.cellTags.value(index.column());
    default:
        return {};
    }
}

bool ListBoxModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        setCellText(index.row(), index.column(), value.toString());
        return true;
    case CellTagRole:
        setCellTag(index.row(), index.column(), value);
        return true;
    default:
        return false;
    }
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < mColumns)
        return mHeadings.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Views are told no item has children, since the hierarchy exists only as depth; with no
    // editable flag the view does not edit cells in place.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ListBoxModel::setColumnCount(int count) {
    // There is always at least one column: 0 or a negative count becomes 1.
    count = std::max(1, count);
    if (count == mColumns)
        return;
    if (count > mColumns) {
        // Example: going from 2 to 4 columns inserts columns 2 to 3.
        beginInsertColumns({}, mColumns, count - 1);
        mColumns = count;
        endInsertColumns();
    } else {
        // Example: going from 4 to 2 removes columns 2 to 3; the rows' lists are cut before
        // endRemoveColumns so the data already matches when views hear of it. headerData bounds by
        // mColumns, so headings past the count are not shown.
        beginRemoveColumns({}, count, mColumns - 1);
        mColumns = count;
        for (Row& row : mRows) {
            row.texts = row.texts.mid(0, count);
            row.cellTags = row.cellTags.mid(0, count);
        }
        endRemoveColumns();
    }
}

void ListBoxModel::setHeading(int column, const QString& text) {
    if (column < 0 || column >= mColumns)
        return;
    // Headings before this one that were never set stay empty strings.
    while (mHeadings.size() <= column)
        mHeadings.append(QString());
    mHeadings[column] = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int ListBoxModel::insertRow(int position, const QString& text, int depth) {
    // Example: position 9 with 5 rows becomes 5, an append; -3 becomes 0.
    position = std::clamp(position, 0, int(mRows.size()));
    beginInsertRows({}, position, position);
    Row row;
    // A negative depth becomes 0; the new row is neither expandable nor expanded and has no tags.
    row.depth = std::max(0, depth);
    row.texts.append(text);
    mRows.insert(mRows.begin() + position, std::move(row));
    endInsertRows();
    return position;
}

void ListBoxModel::removeRowAndDescendants(int row) {
    if (!isValidRow(row))
        return;
    // Descendants go first: they follow the row, so removing them leaves its number unchanged for
    // the second removal.
    removeDescendants(row);
    beginRemoveRows({}, row, row);
    mRows.erase(mRows.begin() + row);
    endRemoveRows();
}

int ListBoxModel::removeDescendants(int row) {
    if (!isValidRow(row))
        return 0;
    const int depthOfRow = mRows[size_t(row)].depth;
    int end = row + 1;
    // Descendants are the run of deeper rows right after the row. Example: depths [0,1,2,1,0] and
    // row 0 stop at 4, removing rows 1 to 3; row 1 stops at 3, removing row 2 only.
    while (end < int(mRows.size()) && mRows[size_t(end)].depth > depthOfRow)
        ++end;
    const int count = end - row - 1;
    if (count > 0) {
        beginRemoveRows({}, row + 1, end - 1);
        mRows.erase(mRows.begin() + row + 1, mRows.begin() + end);
        endRemoveRows();
    }
    return count;
}

void ListBoxModel::removeAll() {
    if (mRows.empty())
        return;
    // A reset rather than a row removal, since every row goes; an empty model emits nothing.
    beginResetModel();
    mRows.clear();
    endResetModel();
}

int ListBoxModel::depth(int row) const {
    return isValidRow(row) ? mRows[size_t(row)].depth : 0;
}

bool ListBoxModel::isExpandable(int row) const {
    return isValidRow(row) && mRows[size_t(row)].expandable;
}

void ListBoxModel::setExpandable(int row, bool expandable) {
    if (!isValidRow(row) || mRows[size_t(row)].expandable == expandable)
        return;
    mRows[size_t(row)].expandable = expandable;
    // Views are notified only when the flag really changes.
    changed(row, 0, 0, {ExpandableRole});
}

bool ListBoxModel::isExpanded(int row) const {
    return isValidRow(row) && mRows[size_t(row)].expanded;
}

void ListBoxModel::setExpandedFlag(int row, bool expanded) {
    if (!isValidRow(row) || mRows[size_t(row)].expanded == expanded)
        return;
    mRows[size_t(row)].expanded = expanded;
    changed(row, 0, 0, {ExpandedRole});
}

QVariant ListBoxModel::rowTag(int row) const {
    return isValidRow(row) ? mRows[size_t(row)].tag : QVariant();
}

void ListBoxModel::setRowTag(int row, const QVariant& tag) {
    if (!isValidRow(row))
        return;
    mRows[size_t(row)].tag = tag;
    // The row tag belongs to the whole row, so every column is reported changed.
    changed(row, 0, mColumns - 1, {RowTagRole});
}

QString ListBoxModel::cellText(int row, int column) const {
    return isValidRow(row) ? mRows[size_t(row)].texts.value(column) : QString();
}

void ListBoxModel::setCellText(int row, int column, const QString& text) {
    if (!isValidRow(row) || column < 0 || column >= mColumns)
        return;
    QStringList& texts = mRows[size_t(row)].texts;
    // Fills the columns before this one with empty strings.
    while (texts.size() <= column)
        texts.append(QString());
    texts[column] = text;
    changed(row, column, column, {Qt::DisplayRole, Qt::EditRole});
}

QVariant ListBoxModel::cellTag(int row, int column) const {
    return isValidRow(row) ? mRows[size_t(row)].cellTags.value(column) : QVariant();
}

void ListBoxModel::setCellTag(int row, int column, const QVariant& tag) {
    if (!isValidRow(row) || column < 0 || column >= mColumns)
        return;
    QList<QVariant>& tags = mRows[size_t(row)].cellTags;
    while (tags.size() <= column)
        tags.append(QVariant());
    tags[column] = tag;
    changed(row, column, column, {CellTagRole});
}

int ListBoxModel::parentRow(int row) const {
    if (!isValidRow(row))
        return -1;
    const int depthOfRow = mRows[size_t(row)].depth;
    // The parent is the nearest row above with a smaller depth. Example: depths [0,1,2,1] give row
    // 3 the parent 0 and row 2 the parent 1.
    for (int above = row - 1; above >= 0; --above)
        if (mRows[size_t(above)].depth < depthOfRow)
            return above;
    return -1;
}

void ListBoxModel::changed(int row, int firstColumn, int lastColumn, const QList<int>& roles) {
    // Each change is confined to one row, from firstColumn to lastColumn.
    Q_EMIT dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
}
