#pragma once

#include "TesselColorPair.h"

#include <QString>
#include <QWidget>

#include <optional>

// A rounded (or pill-shaped) coloured badge with one centred line of text, whose font is
// fitted to the control at every paint. A click released anywhere raises Pressed; with
// IsButton on, the badge also shows its pressed and hover states. A disabled badge draws
// darkened and ignores the pointer.
class TesselBadge : public QWidget {
    Q_OBJECT

public:
    explicit TesselBadge(QWidget* parent = nullptr);

    // Fill colour; the badge draws no fill until it is set.
    std::optional<TesselColorPair> BackgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const TesselColorPair& color);
    bool Bold() const { return mBold; }
    void setBold(bool bold);
    // Width and height of the corner arcs (twice the corner radius) when not a pill.
    qint64 BorderRadius() const { return mBorderRadius; }
    void setBorderRadius(qint64 borderRadius);
    bool IsButton() const { return mIsButton; }
    void setIsButton(bool isButton);
    // Reached by Tab and pressed by Space or Return, with a ring round it while it has the focus.
    void setTakesKeyboardFocus(bool takes);
    bool IsPill() const { return mIsPill; }
    void setIsPill(bool isPill);
    bool Italic() const { return mItalic; }
    void setItalic(bool italic);
    QString Text() const { return mText; }
    void setText(const QString& text);
    // Text colour; the palette's text colour until it is set.
    std::optional<TesselColorPair> TextColor() const { return mTextColor; }
    void setTextColor(const TesselColorPair& color);
    // Font family; empty for the widget's own font.
    QString TextFont() const { return mTextFont; }
    void setTextFont(const QString& family);
    // Extra margin, on each side, that the font fitting keeps free.
    qint64 TextPadding() const { return mTextPadding; }
    void setTextPadding(qint64 textPadding);
    bool Underline() const { return mUnderline; }
    void setUnderline(bool underline);

Q_SIGNALS:
    void DoublePressed();
    void MouseEnter();
    void MouseExit();
    void Pressed();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets the painter's font to the caption's font at the size that fills the badge.
    void setFontSize(QPainter& g);

    std::optional<TesselColorPair> mBackgroundColor;
    bool mBold = false;
    qint64 mBorderRadius = 8;
    bool mIsButton = false;
    bool mTakesKeyboardFocus = false;
    bool mIsPill = false;
    bool mItalic = false;
    QString mText = QStringLiteral("Untitled");
    std::optional<TesselColorPair> mTextColor;
    QString mTextFont;
    qint64 mTextPadding = 0;
    bool mUnderline = false;

    bool isMouseDown = false;
    bool isMouseOver = false;
};
