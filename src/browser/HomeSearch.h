#pragma once

#include <QImage>
#include <QWidget>

class QLineEdit;

// The browser window's search box: a magnifying glass and a borderless text field on a white,
// softly shadowed panel inside a darker blue rim, a pill on the home page and a full-width bar
// once docked. It tells its owner that Return was pressed and that the text changed, and keeps
// an isChanged flag that only the owner clears.
class HomeSearch : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize DesignSize{442, 60};

    explicit HomeSearch(QWidget* parent = nullptr);

    bool isFullWidth() const { return misFullWidth; }
    void setIsFullWidth(bool fullWidth);
    QString SearchText() const;
    void setSearchText(const QString& text);

    // Set when the text changed, or a key other than Return went down, since the owner last
    // cleared it.
    bool isChanged = false;

    // A control that sits at the right end of the box, beside the text (the search scope);
    // the box takes it over and makes room for it.
    void setAccessory(QWidget* accessory);

    QLineEdit* fieldSearch() const { return mFieldSearch; }
    QWidget* canvasSearchIcon() const { return mCanvasSearchIcon; }
    const QImage& iconSearch() const { return mIconSearch; }
    bool isInitialized() const { return mIsInitialized; }

Q_SIGNALS:
    void EnterPressed();
    void TextChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Lays the field out, and the accessory right of it, to the present width.
    void placeControls();

    void onSVGInitialized();
    void renderIcon();
    void canvasSearchIcon_Paint();

    QWidget* mCanvasSearchIcon;
    QLineEdit* mFieldSearch;
    QWidget* mAccessory = nullptr;
    QImage mIconSearch;
    bool mIsInitialized = false;
    bool misFullWidth = false;
};
