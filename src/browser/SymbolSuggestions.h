#pragma once

#include "SymbolSearch.h"

#include <QWidget>

#include <vector>

// The names that fit the query, listed under the search field as the reader types: each row
// the name, its kind and its page (and release). It never takes the focus, which stays in the
// field; the field's owner moves the choice with the arrow keys and opens the chosen name.
class SymbolSuggestions : public QWidget {
    Q_OBJECT

public:
    static constexpr int RowHeight = 30;

    explicit SymbolSuggestions(QWidget* parent = nullptr);

    // The names to list, best first; the choice goes back to none.
    void setHits(std::vector<SymbolHit> hits);
    const std::vector<SymbolHit>& hits() const { return mHits; }
    // The row chosen with the keys, or -1 while the caret is in the field.
    int chosenRow() const { return mChosen; }
    // Moves the choice by `rows`: down from the field to the first row, up from the first back
    // to the field, and no further than the last row.
    void moveChoice(int rows);
    void setDark(bool dark);
    // Places the list under `field` (in its parent's coordinates), as many rows as fit above
    // `bottom`.
    void placeUnder(const QRect& field, int bottom);

Q_SIGNALS:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<SymbolHit> mHits;
    int mChosen = -1;
    bool mDark = false;
};
