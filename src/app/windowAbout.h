#pragma once

#include <QDate>
#include <QDialog>
#include <QImage>

class QLabel;
class System;

// The About window: name, version, build date and Qt version over the background picture, the
// licences of the web libraries every page embeds, the copyright line, and the Qt badge, whose
// click opens the Qt project's site. Shown modally; each opening makes a new window.
class windowAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize WindowSize{496, 272};
    static constexpr QRect BadgeFrame{329, 32, 155, 60};
    // The site the badge opens.
    static const QUrl BadgeSite;

    // The pictures it draws; null ones are taken from the bundle.
    struct Pictures {
        QImage background;
        QImage badge;
    };

    // `today` gives the copyright line its last year.
    explicit windowAbout(System& system, QWidget* parent = nullptr,
                         QDate today = QDate::currentDate(), Pictures pictures = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void Event_Opening();
    void Event_Paint();
    void labelTitle_Opening();
    void labelVersion_Opening();
    void labelCopyright_Opening();
    void canvasTKB_Paint();
    // False: the press is not kept for a drag or a release.
    bool canvasTKB_MouseDown();

    System& mSystem;
    QDate mToday;
    Pictures mPictures;

    QLabel* labelTitle = nullptr;
    QLabel* labelVersion = nullptr;
    QWidget* canvasTKB = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* labelCopyright = nullptr;
};
