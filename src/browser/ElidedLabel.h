#pragma once

#include <QLabel>

// A one-line label that keeps its text clear of the controls beside it: the text is drawn
// between two side margins and shortened with an ellipsis in the middle when it does not fit
// there. text() stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The room kept free at either end, so centred text stays centred on the whole label.
    int sideMargin() const { return mSideMargin; }
    void setSideMargin(int margin);
    // The text as drawn now.
    QString shownText() const;
    // Where `count` characters of the shown text from `from` on are drawn.
    QRect shownSpan(qsizetype from, qsizetype count) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;

    int mSideMargin = 0;
};
