#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

void ElidedLabel::setSideMargin(int margin) {
    mSideMargin = std::max(0, margin);
    update();
}

QRect ElidedLabel::textRect() const {
    // The toolkit's frame code owns the contents margins and resets them on a style change,
    // so the margin is kept here.
    return contentsRect().adjusted(mSideMargin, 0, -mSideMargin, 0);
}

QString ElidedLabel::shownText() const {
    // Text that fits comes back whole.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(0, textRect().width()));
}

QRect ElidedLabel::shownSpan(qsizetype from, qsizetype count) const {
    const QString shown = shownText();
    const QFontMetrics metrics = fontMetrics();
    // Placed as the style places the text it draws.
    const QRect whole =
        QStyle::alignedRect(layoutDirection(), alignment(),
                            QSize(metrics.horizontalAdvance(shown), metrics.height()), textRect());
    return {whole.left() + metrics.horizontalAdvance(shown.left(from)), whole.top(),
            metrics.horizontalAdvance(shown.mid(from, count)), whole.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    style()->drawItemText(&g, textRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}
