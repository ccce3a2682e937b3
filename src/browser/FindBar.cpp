/*
 * Lays a find bar over the bottom right of its parent and drives the view's page search from it.
 * Typing, Return, Shift+Return and the arrow buttons call find(), which hands the text to the
 * page's findText; the page answers later through findTextFinished, and showResult turns that
 * answer into the count label. The bar filters the events of its field and of its parent, so the
 * field's keys and the parent's resizes reach eventFilter. An empty text given to findText ends
 * the search, and both dismiss() and an emptied field use that.
 */
#include "FindBar.h"

#include "BrowserPalette.h"

#include "TesselColors.h"
#include "TesselMaterialIconsButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A 24-point square header button showing the named icon of the category; both names come as
// Latin-1 literals.
TesselMaterialIconsButton* makeButton(QWidget* parent, const char* objectName,
                                      TesselMaterialIconsButton::IconCategories category,
                                      const char* icon) {
    auto* button = new TesselMaterialIconsButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(24, 24);
    BrowserPalette::styleHeaderButton(*button);
    button->setIconCategory(category);
    button->setIconName(QString::fromLatin1(icon));
    return button;
}

} // namespace

FindBar::FindBar(QWebEngineView* view, QWidget* parent) : QWidget(parent), mView(view) {
    setObjectName(QStringLiteral("findBar"));
    resize(DesignSize);
    setAttribute(Qt::WA_TranslucentBackground);

    mField = new QLineEdit(this);
    mField->setObjectName(QStringLiteral("findField"));
    mField->setPlaceholderText(QStringLiteral("Find in page"));
    mField->setAccessibleName(QStringLiteral("Find in page"));
    mField->setClearButtonEnabled(true);
    mField->installEventFilter(this);
    mField->setPalette(BrowserPalette::withFieldColours(mField->palette()));
    mCount = new QLabel(this);
    mCount->setObjectName(QStringLiteral("findCount"));
    // At least as wide as its widest fixed text plus 8 points, so counts no wider than that leave
    // the field's width alone.
    mCount->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("No matches")) + 8);
    mCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    using Categories = TesselMaterialIconsButton::IconCategories;
    mPrevious = makeButton(this, "findPrevious", Categories::hardware, "keyboard_arrow_up");
    mNext = makeButton(this, "findNext", Categories::hardware, "keyboard_arrow_down");
    mClose = makeButton(this, "findClose", Categories::navigation, "close");
    mPrevious->setToolTip(QStringLiteral("Previous match (Shift+Return)"));
    mNext->setToolTip(QStringLiteral("Next match (Return)"));
    mClose->setToolTip(QStringLiteral("Close (Escape)"));
    mPrevious->setAccessibleName(QStringLiteral("Previous match"));
    mNext->setAccessibleName(QStringLiteral("Next match"));
    mClose->setAccessibleName(QStringLiteral("Close find"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    row->addWidget(mField, 1);
    row->addWidget(mCount);
    row->addWidget(mPrevious);
    row->addWidget(mNext);
    row->addWidget(mClose);

    // Every edit searches again at once; find() turns an emptied field into a cleared search.
    connect(mField, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(mPrevious, &TesselMaterialIconsButton::Pressed, this, [this] { find(true); });
    connect(mNext, &TesselMaterialIconsButton::Pressed, this, [this] { find(false); });
    connect(mClose, &TesselMaterialIconsButton::Pressed, this, &FindBar::dismiss);
    connect(mView->page(), &QWebEnginePage::findTextFinished, this, &FindBar::showResult);
    // A new page is searched for the same text, so the count always belongs to the page shown.
    connect(mView, &QWebEngineView::loadFinished, this, [this] {
        if (isVisible() && !mField->text().isEmpty())
            find(false);
    });

    // The parent must not be null: place() reads its size, and its resizes come to eventFilter so
    // the bar follows its corner.
    parent->installEventFilter(this);
    hide();
}

QString FindBar::countText(int activeMatch, int numberOfMatches, bool searched) {
    // A negative count from the page reads as "No matches" as well, and searched being false wins
    // over any counts.
    if (!searched)
        return {};
    if (numberOfMatches <= 0)
        return QStringLiteral("No matches");
    return QStringLiteral("%1 of %2").arg(activeMatch).arg(numberOfMatches);
}

QString FindBar::findText() const {
    return mField->text();
}

void FindBar::setDark(bool dark) {
    // Only the count's colour lives in a palette; the frame's colours are read from mDark at each
    // paint, so update() is enough for them.
    mDark = dark;
    QPalette palette = mCount->palette();
    palette.setColor(QPalette::WindowText, BrowserPalette::mode(dark).breadcrumbText);
    mCount->setPalette(palette);
    update();
}

void FindBar::open() {
    // Placed before it is shown, so it appears fitted to the parent's present size; raise() keeps
    // it above the view it overlays.
    place();
    show();
    raise();
    mField->setFocus(Qt::ShortcutFocusReason);
    mField->selectAll();
    // Text left from an earlier opening is searched again.
    if (!mField->text().isEmpty())
        find(false);
}

void FindBar::dismiss() {
    // A second close leaves the focus where it is.
    if (isHidden())
        return;
    // The page takes the focus back before the bar goes. Hiding the field while it holds the
    // focus would pass the focus on as a Tab press does, and the page would give it to its
    // first link, scrolling the reader back to the top.
    mView->setFocus(Qt::OtherFocusReason);
    hide();
    // An empty text ends the find and removes its selection from the page.
    mView->page()->findText(QString());
    mCount->clear();
}

void FindBar::find(bool backward) {
    const QString text = mField->text();
    if (text.isEmpty()) {
        mView->page()->findText(QString());
        mCount->clear();
        return;
    }
    // Without flags the search runs forward and ignores case.
    mView->page()->findText(text,
                            backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::showResult(const QWebEngineFindTextResult& result) {
    // An answer that arrives after the field was emptied or the bar closed has nothing to say.
    if (mField->text().isEmpty() || isHidden())
        return;
    mCount->setText(countText(result.activeMatch(), result.numberOfMatches(), true));
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == mField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter are kept from the field, with Shift choosing the previous match; Escape
        // is kept from it in the same way.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::place() {
    const QWidget* over = parentWidget();
    // 28 points stay clear on the right and 12 below. For a 1000 by 700 parent: width min(380,
    // 1000 - 12 - 28) = 380, x = 1000 - 28 - 380 = 592, y = 700 - 12 - 44 = 644. A 300-point
    // parent gives width 260 and x 12, so the left margin holds; below 40 points the width is 0.
    const int right = Margin + ScrollBarRoom;
    const int width = std::max(0, std::min(DesignSize.width(), over->width() - Margin - right));
    setGeometry(over->width() - right - width, over->height() - Margin - DesignSize.height(), width,
                DesignSize.height());
}

void FindBar::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(BrowserPalette::mode(mDark).findBarBorder, 1));
    g.setBrush(BrowserPalette::mode(mDark).findBarFill);
    // Inset half a point so the one-point border falls on whole pixels inside the widget; beyond
    // the rounded corners the translucent background shows.
    g.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
