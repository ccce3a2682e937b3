/*
 * Builds the search box from a painted panel, an icon widget and a borderless field, and watches
 * both children through eventFilter. The field's key events become EnterPressed and the isChanged
 * flag. The icon widget's paints draw an image that is rendered once the SVG renderer reports it
 * is ready. Text edits set isChanged and emit TextChanged, and every resize lays out the field and
 * any accessory again.
 */
#include "HomeSearch.h"

#include "BrowserPalette.h"
#include "DeferredCalls.h"
#include "FontPoints.h"
#include "KeyCodes.h"
#include "TesselFontAwesome.h"
#include "TesselSVG.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace {

// Points for the 60-point design height: the 24-point icon sits left of the field, which starts 56
// points in and keeps 20 clear on the right.
constexpr QRect IconFrame(20, 19, 24, 24);
constexpr int FieldLeft = 56;
constexpr int FieldTop = 20;
constexpr int FieldRightMargin = 20;
constexpr int FieldHeight = 24;
constexpr int AccessoryGap = 8;

// Return, from either the main keyboard or the keypad.
bool isReturn(const QKeyEvent& key) {
    return KeyCodes::characterCode(key) == KeyCodes::Return;
}

} // namespace

HomeSearch::HomeSearch(QWidget* parent) : QWidget(parent) {
    resize(DesignSize);
    // Clicks and focus are passed on to the field; tracking delivers mouseMoveEvent without a
    // button held.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);

    mCanvasSearchIcon = new QWidget(this);
    mCanvasSearchIcon->setObjectName(QStringLiteral("canvasSearchIcon"));
    mCanvasSearchIcon->setGeometry(IconFrame);
    mCanvasSearchIcon->setAttribute(Qt::WA_TranslucentBackground);
    // Its paints are taken by eventFilter, which draws the icon image instead.
    mCanvasSearchIcon->installEventFilter(this);

    mFieldSearch = new QLineEdit(this);
    mFieldSearch->setObjectName(QStringLiteral("fieldSearch"));
    mFieldSearch->setAccessibleName(QStringLiteral("Search"));
    mFieldSearch->setFrame(false);
    mFieldSearch->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = mFieldSearch->font();
    FontPoints::apply(font, 18);
    mFieldSearch->setFont(font);
    mFieldSearch->setPalette(BrowserPalette::withFieldColours(mFieldSearch->palette()));
    mFieldSearch->installEventFilter(this);
    // Any change, including one made by setSearchText, marks the box changed and tells the owner.
    connect(mFieldSearch, &QLineEdit::textChanged, this, [this] {
        isChanged = true;
        Q_EMIT TextChanged();
    });
    placeControls();

    // The renderer calls back once it is ready; a closed control must not be reached then.
    QPointer<HomeSearch> self(this);
    TesselSVG::Initialize([self] {
        if (self)
            self->onSVGInitialized();
    });
}

void HomeSearch::setIsFullWidth(bool fullWidth) {
    misFullWidth = fullWidth;
    update();
}

QString HomeSearch::SearchText() const {
    return mFieldSearch->text();
}

void HomeSearch::setSearchText(const QString& text) {
    mFieldSearch->setText(text);
}

bool HomeSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mFieldSearch) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A Return press is swallowed so the field never acts on it; EnterPressed follows on
            // the release, and auto-repeated releases are skipped, so a held Return sends it once.
            if (isReturn(*key))
                return true; // Return never reaches the field
            isChanged = true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && isReturn(*key))
                Q_EMIT EnterPressed();
        }
    } else if (watched == mCanvasSearchIcon && event->type() == QEvent::Paint) {
        canvasSearchIcon_Paint();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HomeSearch::onSVGInitialized() {
    mIsInitialized = true;
    renderIcon();
    mCanvasSearchIcon->update();
}

void HomeSearch::renderIcon() {
    try {
        mIconSearch = TesselFontAwesome::Render(
            TesselFontAwesome::IconTypes::solid, QStringLiteral("magnifying-glass"),
            BrowserPalette::searchIcon(), mCanvasSearchIcon->width(), mCanvasSearchIcon->height());
    } catch (const std::exception&) {
        // Without its icon the box still searches; the glass is only a hint.
        mIconSearch = QImage();
    }
}

void HomeSearch::canvasSearchIcon_Paint() {
    // A failed render is tried again at each paint once the renderer is ready; before that nothing
    // is drawn.
    if (mIsInitialized && mIconSearch.isNull())
        renderIcon();
    if (mIconSearch.isNull())
        return;
    QPainter g(mCanvasSearchIcon);
    g.drawImage(QPoint(0, 0), mIconSearch);
}

void HomeSearch::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    const QRectF whole(rect());
    if (misFullWidth) {
        g.fillRect(whole, BrowserPalette::searchRim());
    } else {
        g.setBrush(BrowserPalette::searchRim());
        g.drawRoundedRect(whole, 5, 5);
    }
    // A soft shadow two points below the panel: black at a little under a third opacity,
    // spread over two points.
    const QRectF panel(10, 10, width() - 20, height() - 20);
    const QColor shadow = BrowserPalette::searchShadow();
    // Three layers, spread 2, 1 and 0, each at a third of the shadow's alpha: the core gets all
    // three and the outer ring one, so the edge fades. The panel, inset 10 points (422 by 40 at
    // the design size), then hides all but the 2 points below it.
    for (int spread = 2; spread >= 0; --spread) {
        QColor layer = shadow;
        layer.setAlphaF(shadow.alphaF() / 3);
        g.setBrush(layer);
        g.drawRoundedRect(panel.translated(0, 2).adjusted(-spread, -spread, spread, spread),
                          5 + spread, 5 + spread);
    }
    g.setBrush(BrowserPalette::searchPanel());
    g.drawRoundedRect(panel, 5, 5);
}

void HomeSearch::setAccessory(QWidget* accessory) {
    // accessory must not be null; once reparented it belongs to the box and is placed at once.
    mAccessory = accessory;
    accessory->setParent(this);
    accessory->show();
    placeControls();
}

void HomeSearch::resizeEvent(QResizeEvent*) {
    placeControls();
}

void HomeSearch::placeControls() {
    // At width 442 with no accessory the field runs from 56 to 422, 366 wide. With an 80 by 20
    // accessory the field ends at 422 - 88 = 334 (278 wide), and the accessory sits at x 342, y 20
    // + 2 = 22, centred on the field's height.
    int fieldRight = width() - FieldRightMargin;
    if (mAccessory) {
        const QSize size = mAccessory->sizeHint();
        fieldRight -= size.width() + AccessoryGap;
        mAccessory->setGeometry(width() - FieldRightMargin - size.width(),
                                FieldTop + (FieldHeight - size.height()) / 2, size.width(),
                                size.height());
    }
    mFieldSearch->setGeometry(FieldLeft, FieldTop, std::max(0, fieldRight - FieldLeft),
                              FieldHeight);
}

void HomeSearch::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    QPointer<QLineEdit> field(mFieldSearch);
    // The field takes the focus on a later turn through DeferredCalls, not inside this focus
    // event; the guarded pointer makes that call do nothing once the field is gone.
    DeferredCalls::schedule(this, "focusFieldSearch", 1, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void HomeSearch::mousePressEvent(QMouseEvent* event) {
    mFieldSearch->setFocus(Qt::MouseFocusReason);
    // Because the event is ignored, the press also goes on to the parent.
    event->ignore();
}

void HomeSearch::mouseMoveEvent(QMouseEvent* event) {
    setCursor(Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void HomeSearch::leaveEvent(QEvent* event) {
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}
