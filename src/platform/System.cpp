/*
 * Answers the desktop questions from three sources in order: an environment override, then the
 * DesktopSettings portal object, then the toolkit's palette or a plain false. Modal boxes and
 * menus take the parent window's chrome palette through takeChromeOf. The single instance() may be
 * swapped through setInstance, and quitApplication keeps a flag that start-up code checks before
 * the main loop runs.
 */
#include "System.h"

#include "DesktopSettings.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <optional>

namespace {

// Set by setInstance and not owned; while non-null, instance() returns it instead of the desktop's
// own object.
System* replacement = nullptr;

// "1"/"0", "dark"/"light", "true"/"false": an override set in the environment, if any.
std::optional<bool> environmentSwitch(const char* name, QLatin1StringView onWord,
                                      QLatin1StringView offWord) {
    // Trimmed and compared without case, so "DARK " forces dark; an unset, empty or unknown value
    // such as "yes" gives nullopt, and the desktop decides.
    const QString value = qEnvironmentVariable(name).trimmed();
    if (value.compare(onWord, Qt::CaseInsensitive) == 0 || value == QLatin1String("1") ||
        value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(offWord, Qt::CaseInsensitive) == 0 || value == QLatin1String("0") ||
        value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

System::System() : System(QDBusConnection::sessionBus()) {}

System::System(const QDBusConnection& bus) : mDesktop(std::make_unique<DesktopSettings>(bus)) {}

// Leaves mDesktop null, so followDesktopChanges connects nothing and the desktop answers fall back
// to the palette and to false.
System::System(AnswersItself) {}

System::~System() = default;

System& System::instance() {
    // Made on first use and kept to the very end: the bus connection it holds must not be
    // torn down after the application object.
    static System* const desktop = new System();
    // The static is initialised on the first call whether or not a replacement is installed, so
    // the session-bus object is made even then.
    return replacement ? *replacement : *desktop;
}

void System::setInstance(System* system) {
    replacement = system;
}

bool System::isDarkAppearance() const {
    if (auto forced = environmentSwitch("LOREBOOK_APPEARANCE", QLatin1StringView("dark"),
                                        QLatin1StringView("light")))
        return *forced;
    return desktopPrefersDark();
}

bool System::isReducedMotion() const {
    if (auto forced = environmentSwitch("LOREBOOK_REDUCE_MOTION", QLatin1StringView("on"),
                                        QLatin1StringView("off")))
        return *forced;
    return desktopReducesMotion();
}

void System::followDesktopChanges(const QObject* context, std::function<void()> reaction) {
    if (mDesktop)
        QObject::connect(mDesktop.get(), &DesktopSettings::changed, context, std::move(reaction));
}

bool System::desktopPrefersDark() const {
    if (mDesktop)
        if (const std::optional<bool> dark = mDesktop->prefersDark())
            return *dark;
    // Without a portal the toolkit's palette, which follows the desktop's theme, tells.
    const QPalette palette = QGuiApplication::palette();
    // Dark when the window background is darker than its text: for example, a background of
    // lightness 40 under text of 230 answers true.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

bool System::desktopReducesMotion() const {
    if (mDesktop)
        return mDesktop->reducesMotion().value_or(false);
    return false;
}

QList<QRect> System::displayAreas() const {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    // The remaining screens follow in the order QGuiApplication::screens() lists them; with no
    // screens the list is empty.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

void System::centreOnMainDisplay(QWidget& window) const {
    const QList<QRect> displays = displayAreas();
    if (!displays.isEmpty())
        window.move(displays.first().center() - QPoint(window.width() / 2, window.height() / 2));
}

bool System::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void System::takeChromeOf(const QWidget* parent, QWidget& shown) {
    if (!parent)
        return;
    const QVariant chrome = parent->window()->property(ChromePaletteProperty);
    // A window without the property leaves `shown` in its own palette.
    if (chrome.canConvert<QPalette>())
        shown.setPalette(chrome.value<QPalette>());
}

std::unique_ptr<QMessageBox> System::messageBox(QWidget* parent, const QString& title,
                                                const QString& text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, title, QString(),
                                             QMessageBox::Ok, parent);
    takeChromeOf(parent, *box);
    // Before the text, so the box lays itself out for plain text.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

void System::showMessage(QWidget* parent, const QString& title, const QString& text) {
    // exec blocks until the box closes; the temporary unique_ptr then deletes it.
    messageBox(parent, title, text)->exec();
}

bool System::askToConfirm(QWidget* parent, const QString& title, const QString& text,
                          const QString& confirm) {
    std::unique_ptr<QMessageBox> box = messageBox(parent, title, text);
    // Replaces the Ok button messageBox made with Cancel alone.
    box->setStandardButtons(QMessageBox::Cancel);
    QPushButton* confirmButton = box->addButton(confirm, QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    box->exec();
    // Escape or closing the box counts as Cancel, so anything but the confirm button gives false.
    return box->clickedButton() == confirmButton;
}

int System::showPopUpMenu(QWidget* parent, const QList<PopUpMenuItem>& items,
                          const QPoint& globalPosition) {
    QMenu menu(parent);
    takeChromeOf(parent, menu);
    QList<QAction*> actions;
    for (const PopUpMenuItem& item : items) {
        // Separators are added to `actions` too, so indices match `items`: for [A, "-", B],
        // choosing B returns 2.
        if (item.caption == QLatin1String("-")) {
            actions.append(menu.addSeparator());
            continue;
        }
        QAction* action = menu.addAction(item.caption);
        action->setEnabled(item.enabled);
        // Only a checked item is checkable, so unchecked items show no check mark at all.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        actions.append(action);
    }
    QAction* chosen = menu.exec(globalPosition);
    return chosen ? int(actions.indexOf(chosen)) : -1;
}

bool System::showPrintPanel(QWidget* parent, QPrinter& printer) {
    QPrintDialog panel(&printer, parent);
    return panel.exec() == QDialog::Accepted;
}

void System::showModalWindow(QDialog& window) {
    window.exec();
}

void System::quitApplication() {
    // Set before quit(), because quit() does nothing while no event loop runs.
    mQuitRequested = true;
    QCoreApplication::quit();
}

bool System::quitRequested() const {
    return mQuitRequested;
}
