#pragma once

#include "TesselColorPair.h"
#include "TesselControlCanvas.h"
#include "TesselMaterialIcons.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>

#include <optional>

class QShortcut;

// A push button drawn as a filled rounded rectangle with a Material Icons glyph cut out of it,
// so what lies behind shows through the glyph. It takes the hover colour and the pointing
// hand under the mouse, raises Pressed on a click, and as the window's default (Return, Enter)
// or cancel (Escape) button raises Pressed for those keys too. Tab reaches it, a ring shows
// its focus, and Space or Return press it then; assistive tools see a push button named by its
// accessible name, or its tool tip when it has none.
class TesselMaterialIconsButton : public TesselControlCanvas {
    Q_OBJECT

public:
    using IconCategories = TesselMaterialIcons::IconCategories;
    using IconTypes = TesselMaterialIcons::IconTypes;

    explicit TesselMaterialIconsButton(QWidget* parent = nullptr);
    ~TesselMaterialIconsButton() override;

    // Fill colour; white until set.
    std::optional<TesselColorPair> BackgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const std::optional<TesselColorPair>& color);
    // Fill colour under the mouse; unset, hovering changes only the cursor.
    std::optional<TesselColorPair> BackgroundColorHover() const { return mBackgroundColorHover; }
    void setBackgroundColorHover(const std::optional<TesselColorPair>& color);
    // Width and height of the corner arcs (twice the corner radius), in points.
    qint64 BorderRadius() const { return mBorderRadius; }
    void setBorderRadius(qint64 borderRadius);
    // Escape presses this button while its window is active.
    bool Cancel() const { return mCancel; }
    void setCancel(bool cancel);
    // Return and Enter press this button while its window is active.
    bool Default() const { return mDefault; }
    void setDefault(bool isDefault);
    IconCategories IconCategory() const { return mIconCategory; }
    void setIconCategory(IconCategories category);
    // A Material Icons name of IconCategory; empty, or one the category lacks, draws no glyph.
    QString IconName() const { return mIconName; }
    void setIconName(const QString& name);
    IconTypes IconType() const { return mIconType; }
    void setIconType(IconTypes style);
    // Points between the glyph's square and the button's edges, split over both sides.
    qint64 Padding() const { return mPadding; }
    void setPadding(qint64 padding);
    // Presses the button: a click, its keys and assistive tools all come here.
    void press();
    // The focus ring's two lines, the outer first.
    static constexpr QColor FocusRingOuter{0x10, 0x10, 0x10};
    static constexpr QColor FocusRingInner{0xFF, 0xFF, 0xFF};

Q_SIGNALS:
    // The button is going away.
    void Closing();
    // The button has been shown for the first time and its keys are in place. (Named Opened
    // because Opening() is the canvas's own hook, which this class takes.)
    void Opened();
    // A click, or the Return or Escape key of a default or cancel button.
    void Pressed();

protected:
    void Opening() override;
    void Paint(QPainter& g) override;
    void PointerPress(QPointF position) override;
    void Resized() override;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Renders the icon early, as soon as the SVG renderer is ready, and asks for a redraw.
    void refreshIcon();
    void renderIcon();
    // Turns the Return/Enter and Escape keys on or off to match Default and Cancel.
    void updateKeys();

    std::optional<TesselColorPair> mBackgroundColor;
    std::optional<TesselColorPair> mBackgroundColorHover;
    qint64 mBorderRadius = 0;
    bool mCancel = false;
    bool mDefault = false;
    IconCategories mIconCategory = IconCategories::action;
    QString mIconName;
    IconTypes mIconType = IconTypes::materialicons;
    qint64 mPadding = 0;

    // The window's default and cancel keys, made when the button opens. Owned by the button, so
    // they work only while it is visible and enabled.
    QPointer<QShortcut> returnKey;
    QPointer<QShortcut> enterKey;
    QPointer<QShortcut> escapeKey;
    QImage icon;
    bool isHover = false;
};
