#include "TesselMaterialIconsButton.h"

#include "IconButtonPicture.h"
#include "TesselSVG.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>

#include <exception>

namespace {

// The glyph is cut out of the button, so only its shape matters: white, like the mask's holes.
const QColor glyphColor(Qt::white);

// What assistive tools learn of the button: a push button, named by its accessible name or
// else its tool tip, that their "press" presses.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(TesselMaterialIconsButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = widget()->toolTip();
        return text;
    }
    QStringList actionNames() const override {
        return QStringList{QAccessibleActionInterface::pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction() && widget()->isEnabled())
            static_cast<TesselMaterialIconsButton*>(widget())->press();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* describe(const QString& className, QObject* object) {
    if (className == QLatin1String("TesselMaterialIconsButton"))
        if (auto* button = qobject_cast<TesselMaterialIconsButton*>(object))
            return new ButtonAccessible(button);
    return nullptr;
}

} // namespace

TesselMaterialIconsButton::TesselMaterialIconsButton(QWidget* parent)
    : TesselControlCanvas(parent) {
    static const bool described = [] {
        QAccessible::installFactory(&describe);
        return true;
    }();
    Q_UNUSED(described)
    // Tab reaches the button and Space or Return presses it; a click leaves the focus where
    // it was.
    setFocusPolicy(Qt::TabFocus);
}

TesselMaterialIconsButton::~TesselMaterialIconsButton() {
    Q_EMIT Closing();
}

void TesselMaterialIconsButton::setBackgroundColor(const std::optional<TesselColorPair>& color) {
    mBackgroundColor = color;
    update();
}

void TesselMaterialIconsButton::setBackgroundColorHover(
    const std::optional<TesselColorPair>& color) {
    mBackgroundColorHover = color;
    update();
}

void TesselMaterialIconsButton::setBorderRadius(qint64 borderRadius) {
    mBorderRadius = borderRadius;
    refreshIcon();
}

void TesselMaterialIconsButton::setCancel(bool cancel) {
    mCancel = cancel;
    updateKeys();
}

void TesselMaterialIconsButton::setDefault(bool isDefault) {
    mDefault = isDefault;
    updateKeys();
}

void TesselMaterialIconsButton::setIconCategory(IconCategories category) {
    mIconCategory = category;
    refreshIcon();
}

void TesselMaterialIconsButton::setIconName(const QString& name) {
    mIconName = name;
    refreshIcon();
}

void TesselMaterialIconsButton::setIconType(IconTypes style) {
    mIconType = style;
    refreshIcon();
}

void TesselMaterialIconsButton::setPadding(qint64 padding) {
    mPadding = padding;
    refreshIcon();
}

void TesselMaterialIconsButton::Opening() {
    // Only a dialog gives a push button the Return and Escape keys, so the keys are caught
    // here, for any kind of window. Set before opening, Default and Cancel only took note.
    const auto key = [this](QKeySequence sequence) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, &TesselMaterialIconsButton::press);
        return shortcut;
    };
    returnKey = key(QKeySequence(Qt::Key_Return));
    enterKey = key(QKeySequence(Qt::Key_Enter));
    escapeKey = key(QKeySequence(Qt::Key_Escape));
    updateKeys();
    Q_EMIT Opened();
}

void TesselMaterialIconsButton::updateKeys() {
    if (returnKey)
        returnKey->setEnabled(mDefault);
    if (enterKey)
        enterKey->setEnabled(mDefault);
    if (escapeKey)
        escapeKey->setEnabled(mCancel);
}

void TesselMaterialIconsButton::press() {
    Q_EMIT Pressed();
}

void TesselMaterialIconsButton::keyPressEvent(QKeyEvent* event) {
    const bool pressKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                          event->key() == Qt::Key_Enter;
    if (pressKey && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        press();
        event->accept();
        return;
    }
    TesselControlCanvas::keyPressEvent(event);
}

void TesselMaterialIconsButton::focusInEvent(QFocusEvent* event) {
    TesselControlCanvas::focusInEvent(event);
    update();
}

void TesselMaterialIconsButton::focusOutEvent(QFocusEvent* event) {
    TesselControlCanvas::focusOutEvent(event);
    update();
}

void TesselMaterialIconsButton::PointerPress(QPointF position) {
    Q_UNUSED(position)
    press();
}

void TesselMaterialIconsButton::Resized() {
    update();
}

bool TesselMaterialIconsButton::event(QEvent* event) {
    // A screen of another density needs the icon at another pixel size.
    if (event->type() == QEvent::ScreenChangeInternal)
        refreshIcon();
    return TesselControlCanvas::event(event);
}

void TesselMaterialIconsButton::enterEvent(QEnterEvent* event) {
    Q_UNUSED(event)
    if (!isEnabled())
        return;
    isHover = true;
    setCursor(Qt::PointingHandCursor);
    update();
}

void TesselMaterialIconsButton::leaveEvent(QEvent* event) {
    Q_UNUSED(event)
    isHover = false;
    setCursor(Qt::ArrowCursor);
    update();
}

void TesselMaterialIconsButton::refreshIcon() {
    if (mIconName.isEmpty()) {
        update();
        return;
    }
    const QPointer<TesselMaterialIconsButton> self(this);
    try {
        TesselSVG::Initialize([self] {
            if (self)
                self->renderIcon();
        });
    } catch (const std::exception&) {
        // Only an early render failed; the next paint renders again and draws what it can.
    }
}

void TesselMaterialIconsButton::renderIcon() {
    icon = TesselMaterialIcons::Render(mIconCategory, mIconType, mIconName, glyphColor,
                                       double(width() - mPadding), double(height() - mPadding));
    update();
}

void TesselMaterialIconsButton::Paint(QPainter& g) {
    const double scale = devicePixelRatioF();
    try {
        icon = TesselMaterialIcons::Render(mIconCategory, mIconType, mIconName, glyphColor,
                                           double(width() - mPadding) * scale,
                                           double(height() - mPadding) * scale);
    } catch (const std::exception& error) {
        // An exception must not leave a paint event; a broken icon draws as a plain button.
        qWarning("TesselMaterialIconsButton: icon '%s' could not be drawn: %s",
                 qUtf8Printable(mIconName), error.what());
        icon = QImage();
    }

    QColor fill(Qt::white);
    if (mBackgroundColor)
        fill = mBackgroundColor->resolved();
    if (isHover && mBackgroundColorHover)
        fill = mBackgroundColorHover->resolved();

    const QImage picture = IconButtonPicture::compose(QSizeF(width(), height()), scale, fill,
                                                      mBorderRadius, icon, mPadding);
    if (!picture.isNull())
        g.drawImage(QPointF(0, 0), picture);

    // The keyboard's focus: a ring inside the button's edge, so no neighbour clips it, dark
    // outside and white inside so that it shows on the button and round it in either mode.
    if (hasFocus()) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(Qt::NoBrush);
        const double radius = double(mBorderRadius) / 2.0;
        const QRectF edge(rect());
        g.setPen(QPen(FocusRingOuter, 1));
        g.drawRoundedRect(edge.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        g.setPen(QPen(FocusRingInner, 1));
        g.drawRoundedRect(edge.adjusted(1.5, 1.5, -1.5, -1.5), std::max(0.0, radius - 1),
                          std::max(0.0, radius - 1));
    }
}
