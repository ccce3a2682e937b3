#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class DesktopSettings;
class QDBusConnection;
class QDialog;
class QMessageBox;
class QObject;
class QPoint;
class QPrinter;
class QUrl;
class QWidget;

// One item of a pop-up menu. The caption "-" makes a separator.
struct PopUpMenuItem {
    QString caption;
    bool enabled = true;
    bool checked = false;
    QString tag;
};

// What the program asks of the desktop it runs on: appearance, accessibility, displays,
// opening things with their default handler, and the modal questions it puts to the user.
// Windows reach it through System::instance(); tests install a subclass that records what was
// asked and answers without blocking.
//
// The desktop's appearance and motion settings are asked once, when the object is made, and
// then followed as the desktop reports changes: the answers below cost nothing, so painting
// may ask them at every row.
class System {
public:
    // The desktop of the session bus.
    System();
    // The desktop whose settings portal is on `bus`.
    explicit System(const QDBusConnection& bus);
    virtual ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    static System& instance();
    // Installs a replacement (not owned); nullptr restores the desktop's own.
    static void setInstance(System* replacement);

    // Dark appearance; LOREBOOK_APPEARANCE=dark|light overrides the desktop's answer.
    virtual bool isDarkAppearance() const;
    // Reduce motion; LOREBOOK_REDUCE_MOTION=1|0 overrides the desktop's answer.
    virtual bool isReducedMotion() const;
    // Runs `reaction` each time the desktop's portal reports a new appearance or motion
    // setting, for as long as `context` lives. Where there is no portal, the toolkit's palette
    // follows the desktop instead: widgets hear of it as a palette change.
    void followDesktopChanges(const QObject* context, std::function<void()> reaction);
    // The available area of every display, the primary one first.
    virtual QList<QRect> displayAreas() const;
    // Moves `window` to the centre of the main display (the first of displayAreas()); leaves
    // it where it is when there is no display.
    void centreOnMainDisplay(QWidget& window) const;
    // Hands a web address or a local file to its default application.
    virtual bool openUrl(const QUrl& url);
    // A window whose own colour mode differs from the desktop's carries the palette of its
    // toolkit parts in this property (a QPalette): message boxes and menus over it take it.
    static constexpr char ChromePaletteProperty[] = "lorebookChromePalette";

    // A modal message with one button. The text is shown as it stands, never read as markup:
    // messages carry names and answers from outside (servers, archives, files).
    virtual void showMessage(QWidget* parent, const QString& title, const QString& text);
    // A modal question with the button `confirm` and Cancel, Cancel the default: true when the
    // user confirmed. The text is shown as it stands, as showMessage's.
    virtual bool askToConfirm(QWidget* parent, const QString& title, const QString& text,
                              const QString& confirm);
    // `shown` (a box or a menu over `parent`) in the colours of the parent's window.
    static void takeChromeOf(const QWidget* parent, QWidget& shown);
    // The box showMessage shows, made but not shown.
    static std::unique_ptr<QMessageBox> messageBox(QWidget* parent, const QString& title,
                                                   const QString& text);
    // A pop-up menu at a screen position; the index of the chosen item, or -1 for none.
    virtual int showPopUpMenu(QWidget* parent, const QList<PopUpMenuItem>& items,
                              const QPoint& globalPosition);
    // The system print panel for this printer; true when the user chose to print.
    virtual bool showPrintPanel(QWidget* parent, QPrinter& printer);
    // Shows a window modally and returns once it has closed.
    virtual void showModalWindow(QDialog& window);
    // Asks the application to end. Before the main loop runs (the update check at start-up)
    // there is no loop to leave yet: the start-up sequence asks quitRequested() and stops.
    virtual void quitApplication();
    virtual bool quitRequested() const;

protected:
    // For a subclass that answers the desktop's questions itself: asks the desktop nothing.
    struct AnswersItself {};
    explicit System(AnswersItself);

    // The desktop's own answers, before the environment overrides.
    virtual bool desktopPrefersDark() const;
    virtual bool desktopReducesMotion() const;

private:
    std::unique_ptr<DesktopSettings> mDesktop;
    bool mQuitRequested = false;
};
