#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEngineView;
class TesselMaterialIconsButton;

// A small bar over the bottom of the page that finds text in it with the web view's own find:
// it shows the number of matches and which one is selected; Return goes to the next match,
// Shift+Return to the previous one, Escape closes the bar and clears the selection. The
// search's own highlights are elements of the page and stay as they are. It keeps its place at
// the bottom right of its parent, and finds again when the view loads another page.
class FindBar : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize DesignSize{380, 44};
    static constexpr int Margin = 12;
    // Kept clear on the right for the page's scroll bar.
    static constexpr int ScrollBarRoom = 16;

    FindBar(QWebEngineView* view, QWidget* parent);

    // Shows the bar with its field focused and its text selected.
    void open();
    // Colours the bar for the mode; its window calls this whenever the mode changes.
    void setDark(bool dark);
    // Hides the bar, clears the page's find selection and gives the focus back to the page.
    void dismiss();
    QString findText() const;

    // "3 of 12"; "No matches" when there are none; empty before anything is looked for.
    static QString countText(int activeMatch, int numberOfMatches, bool searched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void find(bool backward);
    void showResult(const QWebEngineFindTextResult& result);
    void place();

    QWebEngineView* mView;
    QLineEdit* mField;
    QLabel* mCount;
    TesselMaterialIconsButton* mPrevious;
    TesselMaterialIconsButton* mNext;
    TesselMaterialIconsButton* mClose;
    bool mDark = false;
};
