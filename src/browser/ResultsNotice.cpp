/*
 * Draws an overlay label on a list's viewport. The constructor sizes the label to the viewport and
 * filters the viewport's events so the label follows its resizes. say sets or clears the text and
 * the visibility together, and paint places the text below the rows, asking the two callbacks each
 * time.
 */
#include "ResultsNotice.h"

#include "BrowserPalette.h"
#include "FontPoints.h"

#include <QEvent>
#include <QPainter>

namespace {

// TextPoints is applied through FontPoints, and SideMargin is the gap kept clear on each side of
// the text.
constexpr int TextPoints = 18;
constexpr int SideMargin = 24;

} // namespace

ResultsNotice::ResultsNotice(QWidget* viewport, std::function<int()> rowsHeight,
                             std::function<bool()> isDark)
    : QWidget(viewport), mRowsHeight(std::move(rowsHeight)), mIsDark(std::move(isDark)) {
    setObjectName(QStringLiteral("noticeSearchResults"));
    // Mouse events go to the list beneath, and only the text is painted over it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont notice = font();
    FontPoints::apply(notice, TextPoints);
    setFont(notice);
    setGeometry(viewport->rect());
    viewport->installEventFilter(this);
    // Stays hidden until say receives non-empty text.
    hide();
}

void ResultsNotice::say(const QString& text) {
    mText = text;
    setAccessibleName(text);
    setVisible(!text.isEmpty());
    update();
}

bool ResultsNotice::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's resizes matter here. The event is passed on and never consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ResultsNotice::paintEvent(QPaintEvent*) {
    if (mText.isEmpty())
        return;
    QPainter g(this);
    g.setPen(BrowserPalette::mode(mIsDark()).labelText);
    // Text from the reader (the query) is drawn as it stands, wrapped when it is long.
    const int top = std::clamp(mRowsHeight(), 0, height());
    const QRect room(SideMargin, top, std::max(0, width() - 2 * SideMargin), height() - top);
    g.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, mText);
}
