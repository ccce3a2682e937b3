#pragma once

#include "System.h"

#include <QUrl>

// A desktop for tests: answers appearance, motion and displays as told, and records what the
// program asked to open or show instead of doing it. Installs itself while it lives.
class TestSystem : public System {
public:
    TestSystem() { System::setInstance(this); }
    ~TestSystem() override { System::setInstance(nullptr); }

    bool dark = false;
    bool reducedMotion = false;
    QList<QRect> displays{QRect(0, 0, 1920, 1080)};
    QList<QUrl> openedUrls;
    QStringList messages;

    bool isDarkAppearance() const override { return dark; }
    bool isReducedMotion() const override { return reducedMotion; }
    QList<QRect> displayAreas() const override { return displays; }
    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return true;
    }
    void showMessage(QWidget*, const QString& title, const QString& text) override {
        messages.append(title + QLatin1String(": ") + text);
    }
};
