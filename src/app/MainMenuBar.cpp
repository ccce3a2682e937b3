/*
 * Builds one set of File, Edit and Help menus and shares them between windows: showIn gives each
 * window its own menu bar holding those menus, and on macOS one parentless global bar holds them
 * instead. MenuBarPlacement keeps a window's bar across its top by matching the window's top
 * contents margin to the bar's height. Each Edit item carries its EditCommands command in its
 * data; updateEditItems enables the items for the focus widget whenever the focus changes and
 * before the menu opens, and a chosen item acts on whatever has the focus then.
 */
#include "MainMenuBar.h"

#include "EditCommands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// Set by the constructor; the destructor clears it only while it still points at the object being
// destroyed.
MainMenuBar* sharedInstance = nullptr;

// Keeps a window's menu bar across its full width and the window's content below the bar.
class MenuBarPlacement : public QObject {
public:
    // Parented to the bar, so the placement goes away with the bar; placing at once sizes the bar
    // before the first resize arrives.
    MenuBarPlacement(QWidget* window, QMenuBar* bar) : QObject(bar), mWindow(window), mBar(bar) {
        window->installEventFilter(this);
        bar->installEventFilter(this);
        place();
    }

protected:
    // The event always goes on to the watched object; the filter only reacts to it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool barChanged = watched == mBar && (event->type() == QEvent::FontChange ||
                                                    event->type() == QEvent::StyleChange ||
                                                    event->type() == QEvent::LayoutRequest);
        if ((watched == mWindow && event->type() == QEvent::Resize) || barChanged)
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place() {
        // A desktop with a global menu bar shows the menus there, and the bar takes no room.
        int barHeight = 0;
        if (!mBar->isNativeMenuBar()) {
            // heightForWidth gives -1 when the bar has no height-for-width, so the size hint's
            // height is used then.
            barHeight = mBar->heightForWidth(mWindow->width());
            if (barHeight <= 0)
                barHeight = mBar->sizeHint().height();
        }
        mBar->setGeometry(0, 0, mWindow->width(), barHeight);
        mBar->raise();
        const QMargins margins = mWindow->contentsMargins();
        // Once the margin matches, repeated resizes return here and the window's limits are not
        // grown again.
        if (margins.top() == barHeight)
            return;
        // The window's own limits are for its content; the bar comes on top of them. A window
        // of fixed size stays fixed, taller by the bar.
        const int grown = barHeight - margins.top();
        auto growMaximum = [this, grown] {
            // An unlimited maximum stays unlimited; a grown one is capped at QWIDGETSIZE_MAX.
            if (mWindow->maximumHeight() < QWIDGETSIZE_MAX)
                mWindow->setMaximumHeight(
                    std::min(mWindow->maximumHeight() + grown, QWIDGETSIZE_MAX));
        };
        auto growMinimum = [this, grown] {
            mWindow->setMinimumHeight(std::max(0, mWindow->minimumHeight() + grown));
        };
        // The minimum never passes the maximum on the way.
        if (grown > 0) {
            growMaximum();
            growMinimum();
        } else {
            growMinimum();
            growMaximum();
        }
        // Only the top margin changes; left, right and bottom stay as the window had them.
        mWindow->setContentsMargins(margins.left(), barHeight, margins.right(), margins.bottom());
    }

    QWidget* mWindow;
    QMenuBar* mBar;
};

// The object name lets the action be found by name; without a shortcut the item has none.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                 const QString& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // "Ctrl" is the Command key on macOS.
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    return action;
}

QAction* addSeparator(QMenu* menu, const QString& name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

QMenu* newMenu(const QString& name, const QString& caption) {
    auto* menu = new QMenu(caption);
    menu->setObjectName(name);
    return menu;
}

} // namespace

// The menus must exist before updateEditItems runs, since it reads EditMenu's actions.
MainMenuBar::MainMenuBar() {
    buildFileMenu();
    buildEditMenu();
    buildHelpMenu();
    connect(qApp, &QApplication::focusChanged, this, &MainMenuBar::updateEditItems);
    updateEditItems();
#ifdef Q_OS_MACOS
    // A menu bar without a parent is the application's global one.
    mGlobalBar = std::make_unique<QMenuBar>();
    for (QMenu* menu : {FileMenu, EditMenu, HelpMenu})
        mGlobalBar->addMenu(menu);
#endif
    sharedInstance = this;
}

MainMenuBar::~MainMenuBar() {
    if (sharedInstance == this)
        sharedInstance = nullptr;
}

MainMenuBar* MainMenuBar::instance() {
    return sharedInstance;
}

void MainMenuBar::buildFileMenu() {
    // mFileMenu holds the menu; FileMenu is the plain pointer the rest of the class and showIn
    // use.
    mFileMenu.reset(newMenu(QStringLiteral("FileMenu"), QStringLiteral("&File")));
    FileMenu = mFileMenu.get();
    FileNew = addItem(FileMenu, QStringLiteral("FileNew"), QStringLiteral("New"),
                      QStringLiteral("Ctrl+N"));
    FileQuit = addItem(FileMenu, QStringLiteral("FileQuit"), QStringLiteral("&Quit"),
                       QStringLiteral("Ctrl+Q"));
    // With QuitRole, Qt on macOS moves the item into the application menu.
    FileQuit->setMenuRole(QAction::QuitRole);
    // Queued, so the menu and the window it was chosen in have finished with the click before
    // the windows are asked to close.
    connect(FileQuit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainMenuBar::buildEditMenu() {
    using EditCommands::Command;
    mEditMenu.reset(newMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit")));
    EditMenu = mEditMenu.get();
    EditUndo = addItem(EditMenu, QStringLiteral("EditUndo"), QStringLiteral("&Undo"),
                       QStringLiteral("Ctrl+Z"));
    EditSeparator1 = addSeparator(EditMenu, QStringLiteral("EditSeparator1"));
    EditCut = addItem(EditMenu, QStringLiteral("EditCut"), QStringLiteral("Cu&t"),
                      QStringLiteral("Ctrl+X"));
    EditCopy = addItem(EditMenu, QStringLiteral("EditCopy"), QStringLiteral("&Copy"),
                       QStringLiteral("Ctrl+C"));
    EditPaste = addItem(EditMenu, QStringLiteral("EditPaste"), QStringLiteral("&Paste"),
                        QStringLiteral("Ctrl+V"));
    EditClear = addItem(EditMenu, QStringLiteral("EditClear"), QStringLiteral("&Delete"));
    EditSeparator2 = addSeparator(EditMenu, QStringLiteral("EditSeparator2"));
    EditSelectAll = addItem(EditMenu, QStringLiteral("EditSelectAll"),
                            QStringLiteral("Select &All"), QStringLiteral("Ctrl+A"));

    // Pairs each Edit item with the command it runs and enables it for.
    const std::pair<QAction*, Command> commands[] = {
        {EditUndo, Command::Undo},   {EditCut, Command::Cut},
        {EditCopy, Command::Copy},   {EditPaste, Command::Paste},
        {EditClear, Command::Clear}, {EditSelectAll, Command::SelectAll},
    };
    for (const auto& [action, command] : commands) {
        // updateEditItems reads this value back as the command; every non-separator action in
        // EditMenu depends on it.
        action->setData(int(command));
        connect(action, &QAction::triggered, this,
                [command] { EditCommands::perform(command, QApplication::focusWidget()); });
    }
    // Checked again as the menu opens, for focus that moved inside a widget without a focus
    // change.
    connect(EditMenu, &QMenu::aboutToShow, this, &MainMenuBar::updateEditItems);
}

void MainMenuBar::buildHelpMenu() {
    mHelpMenu.reset(newMenu(QStringLiteral("HelpMenu"), QStringLiteral("&Help")));
    HelpMenu = mHelpMenu.get();
}

void MainMenuBar::updateEditItems() {
    const QWidget* focus = QApplication::focusWidget();
    // Separators carry no command and are skipped.
    for (QAction* action : EditMenu->actions())
        if (!action->isSeparator())
            action->setEnabled(
                EditCommands::canPerform(EditCommands::Command(action->data().toInt()), focus));
}

// On macOS returns null and adds nothing to the window, since the global bar built in the
// constructor serves every window.
QMenuBar* MainMenuBar::showIn(QWidget* window) {
#ifdef Q_OS_MACOS
    Q_UNUSED(window);
    return nullptr;
#else
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("menuBar"));
    // The desktop's own menu colours, not the window's background (the catalogue's is blue).
    QPalette menuColours = QApplication::palette(bar);
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
        menuColours.setColor(role, menuColours.color(role)); // set, so not taken from the window
    bar->setPalette(menuColours);
    // The bar paints its own background instead of showing the window's through it.
    bar->setAutoFillBackground(true);
    for (QMenu* menu : {FileMenu, EditMenu, HelpMenu})
        bar->addMenu(menu);
    // Parented to the bar, which is a child of the window, so the placement lives as long as this
    // window's bar.
    new MenuBarPlacement(window, bar);
    bar->show();
    return bar;
#endif
}
