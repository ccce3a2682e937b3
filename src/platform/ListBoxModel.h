#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <vector>

// The rows of a ListBox: a flat list of the rows that are visible, each knowing its depth in the
// hierarchy, whether it can be and is expanded, its row tag, and per-cell texts and tags.
// Hierarchy exists only as depth: the children of an expanded row are the rows that follow it
// with a greater depth, which is all expanding and collapsing need.
class ListBoxModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        DepthRole = Qt::UserRole + 1,
        ExpandableRole,
        ExpandedRole,
        RowTagRole,
        CellTagRole,
    };

    explicit ListBoxModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setColumnCount(int count);
    void setHeading(int column, const QString& text);

    // Inserts a row at position (clamped to 0..rowCount) and returns its number.
    int insertRow(int position, const QString& text, int depth);
    // Removes the row and, when it is expanded, its descendant rows.
    void removeRowAndDescendants(int row);
    // Removes the rows after `row` that are deeper than it; returns how many went.
    int removeDescendants(int row);
    void removeAll();

    bool isValidRow(int row) const { return row >= 0 && row < int(mRows.size()); }
    int depth(int row) const;
    bool isExpandable(int row) const;
    void setExpandable(int row, bool expandable);
    bool isExpanded(int row) const;
    void setExpandedFlag(int row, bool expanded);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant& tag);
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    QVariant cellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant& tag);
    // The row whose descendants `row` is one of, or -1 for a row at depth 0.
    int parentRow(int row) const;

private:
    struct Row {
        int depth = 0;
        bool expandable = false;
        bool expanded = false;
        QVariant tag;
        QStringList texts;
        QList<QVariant> cellTags;
    };

    void changed(int row, int firstColumn, int lastColumn, const QList<int>& roles);

    std::vector<Row> mRows;
    int mColumns = 1;
    QStringList mHeadings;
};
