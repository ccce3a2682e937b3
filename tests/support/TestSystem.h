#pragma once

#include "System.h"

#include <QDialog>
#include <QPrinter>
#include <QUrl>

#include <functional>

// A desktop for tests: answers appearance, motion and displays as told, and records what the
// program asked to open or show instead of doing it. Installs itself while it lives.
class TestSystem : public System {
public:
    TestSystem() : System(AnswersItself{}) { System::setInstance(this); }
    ~TestSystem() override { System::setInstance(nullptr); }

    bool dark = false;
    bool reducedMotion = false;
    QList<QRect> displays{QRect(0, 0, 1920, 1080)};
    QList<QUrl> openedUrls;
    QStringList messages;
    // The questions asked (title, text and the confirming button), and the answer to give.
    QStringList questions;
    bool confirmAnswer = false;
    // The menus shown, and the caption to choose from the next ones (none when empty).
    QList<QList<PopUpMenuItem>> menus;
    QString menuChoice;
    // Print panels shown; when printToFile is set the panel prints there as PDF, else cancels.
    int printPanels = 0;
    QString printToFile;
    // Modal windows are shown without blocking and handed to this, if set, which drives them
    // (keys, clicks, waiting for a download); when it returns the window is treated as closed.
    std::function<void(QDialog&)> modalWindowHandler;
    QStringList modalWindows;
    int quitRequests = 0;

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
    bool askToConfirm(QWidget*, const QString& title, const QString& text,
                      const QString& confirm) override {
        questions.append(title + QLatin1String(": ") + text + QLatin1String(" [") + confirm +
                         QLatin1Char(']'));
        return confirmAnswer;
    }
    int showPopUpMenu(QWidget*, const QList<PopUpMenuItem>& items, const QPoint&) override {
        menus.append(items);
        for (int index = 0; index < items.size(); ++index)
            if (!menuChoice.isEmpty() && items[index].caption == menuChoice && items[index].enabled)
                return index;
        return -1;
    }
    bool showPrintPanel(QWidget*, QPrinter& printer) override {
        ++printPanels;
        if (printToFile.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToFile);
        return true;
    }
    void showModalWindow(QDialog& window) override {
        modalWindows.append(window.windowTitle());
        window.show();
        if (modalWindowHandler)
            modalWindowHandler(window);
        window.hide();
    }
    void quitApplication() override { ++quitRequests; }
    bool quitRequested() const override { return quitRequests > 0; }
};
