/*
 * Builds the About dialog from fixed-position child controls and draws it itself. The constructor
 * takes any pictures not passed in from the bundle, fixes the window size, creates the labels and
 * the badge canvas, and then runs Event_Opening to set the final title and centre the window.
 * paintEvent paints the dialog's background. The badge canvas has no class of its own: the dialog
 * filters its events, draws it with rounded corners and opens BadgeSite through System on a left
 * press.
 */
#include "windowAbout.h"

#include "AboutTexts.h"
#include "BundlePictures.h"
#include "CoverScale.h"
#include "System.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

const QColor TextColour(0xFF, 0xFF, 0xFE);
const QColor BackgroundBlue(0x25, 0x96, 0xBE);
// The badge's corners are cut by arcs 20 points wide and high.
constexpr qreal BadgeCornerRadius = 10;

// Each label is a child the dialog owns, placed at a fixed frame. Its background is transparent so
// the dialog's painted picture shows behind the text, and its text colour is set through the
// palette's WindowText role.
QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& frame, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, TextColour);
    label->setPalette(palette);
    return label;
}

// A pixelSize of zero or less keeps the label's inherited size and changes only its weight, as
// labelVersion and Label1 do with 0.
void setLabelFont(QLabel* label, int pixelSize, bool bold) {
    QFont font = label->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

const QUrl windowAbout::BadgeSite(QStringLiteral("https://www.qt.io/"));

windowAbout::windowAbout(System& system, QWidget* parent, QDate today, Pictures pictures)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mSystem(system), mToday(today), mPictures(std::move(pictures)) {
    // A null picture is replaced from the bundle; a caller can pass its own pictures so that
    // nothing is loaded.
    if (mPictures.background.isNull())
        mPictures.background = BundlePictures::picture(QStringLiteral("v4_bg.png"));
    if (mPictures.badge.isNull())
        mPictures.badge = BundlePictures::picture(QStringLiteral("tkb_long"));
    setWindowTitle(QStringLiteral("About"));
    // Every control has a fixed frame laid out for 496×272, so the window cannot be resized.
    setFixedSize(WindowSize);
    setSizeGripEnabled(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The controls are made before Event_Opening, whose title replaces the one set just above.
    createControls();
    Event_Opening();
}

void windowAbout::createControls() {
    labelTitle =
        makeLabel(this, QStringLiteral("labelTitle"), {-3, 0, 496, 20}, QStringLiteral("Untitled"));
    setLabelFont(labelTitle, 16, true);
    // Replaces the "Untitled" placeholder as soon as the label exists.
    labelTitle_Opening();

    labelVersion = makeLabel(this, QStringLiteral("labelVersion"), {20, 32, 216, 60},
                             QStringLiteral("Version Info"));
    setLabelFont(labelVersion, 0, true);
    labelVersion->setWordWrap(true);
    labelVersion_Opening();

    // A plain widget: its painting and its presses are handled in this dialog's eventFilter,
    // installed below.
    canvasTKB = new QWidget(this);
    canvasTKB->setObjectName(QStringLiteral("canvasTKB"));
    canvasTKB->setGeometry(BadgeFrame);
    canvasTKB->setCursor(Qt::PointingHandCursor);
    canvasTKB->setToolTip(BadgeSite.toString());
    canvasTKB->installEventFilter(this);

    Label1 =
        makeLabel(this, QStringLiteral("Label1"), {20, 104, 456, 136}, AboutTexts::licenceNotice());
    setLabelFont(Label1, 0, true);
    Label1->setWordWrap(true);
    // The licence notice can be selected and copied, but it holds no links to follow.
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    labelCopyright = makeLabel(this, QStringLiteral("labelCopyright"), {20, 243, 456, 20},
                               QStringLiteral("Copyright"));
    setLabelFont(labelCopyright, 10, false);
    labelCopyright_Opening();
}

void windowAbout::Event_Opening() {
    setWindowTitle(QStringLiteral("About Tesselware Documentation"));
    // Linux keeps the desktop's title bar; labelTitle repeats the title inside the window.
    mSystem.centreOnMainDisplay(*this);
}

void windowAbout::labelTitle_Opening() {
    labelTitle->setText(QStringLiteral("About Tesselware Documentation"));
}

void windowAbout::labelVersion_Opening() {
    labelVersion->setText(AboutTexts::versionText(QString::fromLatin1(qVersion())));
}

void windowAbout::labelCopyright_Opening() {
    labelCopyright->setText(AboutTexts::copyrightLine(mToday.year()));
}

void windowAbout::paintEvent(QPaintEvent*) {
    Event_Paint();
}

void windowAbout::Event_Paint() {
    QPainter g(this);
    // The blue fill shows wherever the picture does not reach, or over the whole window when there
    // is no picture.
    g.fillRect(rect(), BackgroundBlue);
    const QImage& picture = mPictures.background;
    if (picture.isNull())
        return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn from the top-left corner at the size CoverScale::coveringSize gives for the window, so
    // any part beyond the window is cut off at the right and bottom.
    g.drawImage(QRectF(QPointF(0, 0), CoverScale::coveringSize(picture.size(), size())), picture);
}

void windowAbout::canvasTKB_Paint() {
    // Drawn off-screen first, at the display's resolution, so the rounded cut has clean edges.
    const qreal scale = canvasTKB->devicePixelRatioF();
    // Sized in device pixels: a 155×60 canvas at ratio 2 gets a 310×120 image. The ratio set next
    // lets the painter keep working in 155×60 logical units.
    QImage badge(canvasTKB->size() * scale, QImage::Format_ARGB32_Premultiplied);
    badge.setDevicePixelRatio(scale);
    badge.fill(Qt::transparent);
    {
        QPainter p(&badge);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage& picture = mPictures.badge;
        if (!picture.isNull())
            p.drawImage(
                QRectF(QPointF(0, 0), CoverScale::coveringSize(picture.size(), canvasTKB->size())),
                picture);
        // Only what lies inside the rounded rectangle stays.
        QPainterPath inside;
        inside.addRoundedRect(QRectF(QPointF(0, 0), canvasTKB->size()), BadgeCornerRadius,
                              BadgeCornerRadius);
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), canvasTKB->size()));
        p.setRenderHint(QPainter::Antialiasing);
        // Clear mode erases whatever the path covers, whatever the brush. The path is the full
        // rectangle minus the rounded one, so only the four corners are erased.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(outside.subtracted(inside), Qt::transparent);
    }
    // The painter on the image ended with the block above; the image is only drawn once that
    // painting is finished.
    QPainter g(canvasTKB);
    g.drawImage(QPointF(0, 0), badge);
}

bool windowAbout::canvasTKB_MouseDown() {
    mSystem.openUrl(BadgeSite);
    return false;
}

bool windowAbout::eventFilter(QObject* watched, QEvent* event) {
    // Only the badge canvas's events are taken; the dialog's own events go to the base class.
    if (watched == canvasTKB) {
        if (event->type() == QEvent::Paint) {
            canvasTKB_Paint();
            // Returning true keeps the canvas from painting itself as well.
            return true;
        }
        // Only the left button opens the site. Other buttons pass on, and the press handler's own
        // result is not used.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            canvasTKB_MouseDown();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
