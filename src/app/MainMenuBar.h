#pragma once

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The application's one menu structure: File (New, Quit), Edit and an empty Help menu. Quit
// asks the application to quit; the Edit items act on the focused text field or web page;
// New has no handler here: the application connects FileNew, so it applies whichever window
// is in front. On Linux each top-level window shows these menus at its top (showIn); on macOS
// they form the one global menu bar.
class MainMenuBar : public QObject {
    Q_OBJECT

public:
    MainMenuBar();
    ~MainMenuBar() override;

    // The shared instance, or nullptr while the application has none.
    static MainMenuBar* instance();

    // The menus in their order, and their items.
    QMenu* FileMenu = nullptr;
    QAction* FileNew = nullptr;
    QAction* FileQuit = nullptr;
    QMenu* EditMenu = nullptr;
    QAction* EditUndo = nullptr;
    QAction* EditSeparator1 = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditCopy = nullptr;
    QAction* EditPaste = nullptr;
    QAction* EditClear = nullptr;
    QAction* EditSeparator2 = nullptr;
    QAction* EditSelectAll = nullptr;
    QMenu* HelpMenu = nullptr;

    // Shows the menus at the top of `window`, a top-level window, and moves its content below
    // them: the window's contents rectangle starts under the bar, and its minimum height grows
    // by the bar's height. Returns the bar, or nullptr where the platform has one global bar.
    QMenuBar* showIn(QWidget* window);

private:
    void buildFileMenu();
    void buildEditMenu();
    void buildHelpMenu();
    // The Edit items are on while the focused control answers them.
    void updateEditItems();

    std::unique_ptr<QMenu> mFileMenu;
    std::unique_ptr<QMenu> mEditMenu;
    std::unique_ptr<QMenu> mHelpMenu;
#ifdef Q_OS_MACOS
    std::unique_ptr<QMenuBar> mGlobalBar;
#endif
};
