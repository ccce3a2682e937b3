#pragma once

#include <QWidget>

#include <functional>

// A line said in the middle of an empty list, such as "No results for “…”". It lies over the
// list's viewport, follows its size, lets every click through, and draws its text centred in
// the room below the list's rows in the colour mode's text colour, asked at every paint.
class ResultsNotice : public QWidget {
    Q_OBJECT

public:
    // `viewport` is the list's viewport; `rowsHeight` tells how far down the rows reach and
    // `isDark` whether drawing is dark now.
    ResultsNotice(QWidget* viewport, std::function<int()> rowsHeight, std::function<bool()> isDark);

    // Shows the text (empty: hides the notice).
    void say(const QString& text);
    QString text() const { return mText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<int()> mRowsHeight;
    std::function<bool()> mIsDark;
    QString mText;
};
