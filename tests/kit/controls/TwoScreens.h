#pragma once

// Owner-drawn controls size their drawing by the display's scale factor. These tests run on an
// offscreen desktop of two screens, one at scale factor 1 and one at 2, so a single process can
// draw a control at both. The platform is chosen here, before Qt starts.

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

namespace TwoScreens {

inline const bool installed = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LOREBOOK_TWO_SCREENS_CONFIG);
    return true;
}();

// A shown top-level window on the screen of that scale factor (1 or 2).
inline std::unique_ptr<QWidget> windowAtScale(int scaleFactor, QSize size = QSize(400, 300)) {
    auto window = std::make_unique<QWidget>();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        if (qFuzzyCompare(screen->devicePixelRatio(), qreal(scaleFactor))) {
            window->setGeometry(QRect(screen->geometry().topLeft() + QPoint(40, 40), size));
            break;
        }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// The control as drawn, one pixel per device pixel, on a transparent ground (the window's
// background is left out, so what the control leaves unpainted stays transparent).
inline QImage drawn(QWidget& control) {
    const qreal scale = control.devicePixelRatioF();
    QImage picture(control.size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    control.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    picture.setDevicePixelRatio(1);
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace TwoScreens
