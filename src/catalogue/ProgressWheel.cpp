/*
 * Draws a wheel of spokes that fade behind a bright leading one, turned by a timer that runs only
 * while the widget is shown. Mouse events pass through to whatever lies beneath it.
 */
#include "ProgressWheel.h"

#include <QPainter>

#include <cmath>

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each tick moves the lead on by one spoke, so a full turn takes spokeCount times 80 ms.
    mTurn.setInterval(80);
    connect(&mTurn, &QTimer::timeout, this, [this] {
        mStep = (mStep + 1) % spokeCount;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2.0;
    const double inner = outer * 0.45;
    g.translate(width() / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < spokeCount; ++spoke) {
        // The brightest spoke leads; the ones behind it fade out.
        const int behind = (mStep - spoke + spokeCount) % spokeCount;
        QColor colour(Qt::white);
        // The lead spoke is fully opaque, and the spoke furthest behind, spokeCount - 1 steps
        // back, falls to a quarter.
        colour.setAlphaF(1.0 - 0.75 * behind / double(spokeCount - 1));
        g.setPen(QPen(colour, std::max(1.5, side / 10.0), Qt::SolidLine, Qt::RoundCap));
        const double angle = 2.0 * M_PI * spoke / spokeCount;
        g.drawLine(QPointF(std::sin(angle) * inner, -std::cos(angle) * inner),
                   QPointF(std::sin(angle) * (outer - 1), -std::cos(angle) * (outer - 1)));
    }
}

void ProgressWheel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    mTurn.start();
}

void ProgressWheel::hideEvent(QHideEvent* event) {
    mTurn.stop();
    QWidget::hideEvent(event);
}
