#pragma once

#include "Anchors.h"
#include "BrowserNavigator.h"
#include "DocumentationObject.h"
#include "ReadingTab.h"
#include "SettingsMenu.h"
#include "System.h"

#include <QImage>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DocumentationDatabase;
namespace SearchTexts {
class Gathering;
}
class FindBar;
class HomeSearch;
class ListBox;
struct ResultOrigin;
struct SymbolHit;
class PageFile;
class PointerGestures;
class SidebarHandle;
class QHelpEvent;
class QLabel;
class QMouseEvent;
class QPainter;
class QPrinter;
class QProgressBar;
class QStackedWidget;
class QTabBar;
class QWebEngineView;
class TesselAnimatorContainer;
class TesselAnimatorControl;
class TesselAnimatorKeyframe;
class TesselMaterialIconsButton;
class TesselSettings;

// The documentation browser: one window per opened release. The category tree on the left,
// the header with title, breadcrumb and buttons on top, and the page panel (loading, home,
// page viewer, search results) filling the rest. Its methods are spread over files by concern:
// windowMain.cpp (controls, opening, closing), windowMain_state.cpp (bounds, colour mode,
// settings menu, logo), windowMain_tree.cpp, windowMain_page.cpp, windowMain_navigation.cpp
// windowMain_search.cpp and windowMain_reading.cpp (links, history, find, zoom, last place),
// windowMain_tabs.cpp (the tabs). Where a choice, a link, back and forward or a search result
// leads is the navigator's decision, of the tab in front (ReadingTab); the window carries out
// the commands it answers with (windowMain_navigation.cpp).
class windowMain : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize DesignSize{886, 676};
    static constexpr QSize MinimumSize{950, 675};
    static constexpr QSize MaximumSize{32000, 32000};
    static constexpr QSize OpeningSize = DesignSize.expandedTo(MinimumSize);
    // How far down and right a new window opens from one at its place.
    static constexpr int CascadeStep = 28;
    // Panels of `pages`.
    enum Panel { PanelLoading = 0, PanelHome = 1, PanelViewer = 2, PanelSearchResults = 3 };

    // Opens the release file `path` (none: the window stays on its loading panel), which is
    // also its windowFilePath. The window reads and writes its colour mode and bounds in
    // `settings` and puts its questions to the desktop through `system`; both must outlive it.
    windowMain(const QString& path, TesselSettings& settings, System& system,
               QWidget* parent = nullptr);
    ~windowMain() override;

    // What the settings menu's "About" and "Check for Updates" items do; the application
    // fills them in. Unset, the items do nothing.
    void setShowAbout(std::function<void(QWidget* over)> show);
    void setCheckForUpdates(std::function<void()> check);
    // The folder of the releases on this computer, which the search over every release reads;
    // none: that search finds this release's pages only.
    void setReleasesFolder(const QString& folder);
    // What opening a result of another release does: show the node `id` of the release `file`
    // at the element `anchor`, with the terms of `query` highlighted, in that release's window.
    // The application fills it in; unset, such results open nothing.
    void setOpenReleasePage(std::function<void(const QString& file, qint64 id,
                                               const QString& anchor, const QString& query)>
                                open);
    // Shows the node `id` of this release at the element `anchor` (empty: its top): now, or
    // while the release is still loading, as soon as it is there. A `query` takes the search
    // field's place, so the page shows its terms highlighted and Return searches for them here.
    void showNode(qint64 id, const QString& anchor, const QString& query = {});

    // Puts `terms` into the search field and searches as Enter there would, docking the field
    // at once when it is still on the home panel; terms that are exactly one name of the
    // releases searched open that name's page instead. A window still loading its release
    // searches once the tree is there (windowMain_editor.cpp). `thisReleaseOnly` searches this
    // release whatever scope the reader chose last, until the reader changes it here.
    void searchFor(const QString& terms, bool thisReleaseOnly = false);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Whether drawing is dark now: "Dark", or "Auto" while the desktop is dark.
    bool isDarkDrawing() const;
    // The colour mode stored last, which a new window opens with; each window keeps its own
    // after that.
    void takeStoredColorMode();
    // Recolours every control and the page for the window's colour mode and the desktop's look.
    void updateColorMode();
    // The toolkit's parts follow the mode too: scroll bars, the menu bar, boxes and menus.
    void applyChrome();
    // Tabs (windowMain_tabs.cpp). The window routes to the tab in front; it keeps no copy of
    // a tab's state.
    ReadingTab& tab() const { return *mTabs[size_t(mCurrentTab)]; }
    BrowserNavigator& navigator() const { return tab().navigator(); }
    // A new tab at `position`, behind the others (the tab in front stays in front).
    ReadingTab& addTab(int position);
    void setUpTabs();
    // Ctrl+T: a tab at home, in front.
    void newTab();
    // Ctrl+W: the tab goes; the window with its last tab.
    void closeTab(int index);
    // A tab dragged along the bar from `from` to `to`.
    void moveTab(int from, int to);
    // A middle click on a tab closes it, as in a web browser.
    bool tabBar_CloseOnMiddleClick(const QMouseEvent& click);
    void showTab(int index);
    void cycleTab(int steps);
    // The tab in front goes behind, keeping its place; `index` comes to the front.
    void leaveTab();
    void enterTab(int index);
    // A tab behind the one in front, opening at the node's page at `anchor` when it is shown.
    void openBehind(const DocumentationObjectPtr& node, const QString& anchor);
    // A middle click or Ctrl+click on a row of the tree opens it behind; true when taken.
    bool listCategories_OpenBehind(const QMouseEvent& click);
    // The tabs the release was left with come back, the tab in front at the returned place.
    std::optional<ReadingPlaces::Place> restoreTabs();
    ReadingTab::Header headerFor(const DocumentationObjectPtr& node) const;
    // The tab bar shows while there are several tabs, each named after its page.
    void updateTabBar();
    // After a tab came or went behind the one in front: when that showed or hid the bar, the
    // page scrolls by the bar's height, so the text under the pointer stays where it was.
    void keepPageStill(bool barWasShown);
    // Stores the places of the tabs for the next time the release opens.
    void saveTabs();
    // The reading side of the window's contents: below the menu bar and, while it shows, the
    // tab bar.
    QRect contentArea() const;
    // The logo and the tree's side: below the menu bar, whatever the tabs. The tab bar stands
    // beside it, so a tree row keeps its place when the bar comes or goes.
    QRect sidebarArea() const;
    // The header shows what the tab in front says of itself (ReadingTab::Header).
    void showHeader();
    void showPageHeader(const DocumentationObject& node, bool printable);
    // Navigation: the navigator decides, the window carries out its commands in order.
    void navigateTo(const DocumentationObjectPtr& node) { carryOut(navigator().navigateTo(node)); }
    void carryOut(const BrowserNavigator::Commands& commands);
    void carryOut(const BrowserNavigator::Command& command);
    void startPanelSwitch(const BrowserNavigator::Target& target);
    void buttonPrint_Pressed();
    void buttonSettings_Pressed();
    // True cancels the navigation: web links go to the user's browser instead.
    bool viewer_CancelLoad(const QUrl& url);

    // Category tree.
    void onDatabaseLoaded(DocumentationDatabase* loader);
    void onDatabaseLoadFailed(DocumentationDatabase* loader, const QString& message);
    void loadIcons();
    // `code` is the key's character code (KeyCodes); true when the tree took the key.
    bool listCategories_KeyDown(int code);
    void listCategories_RowExpanded(int row);
    void listCategories_SelectionChanged();
    bool listCategories_PaintCellBackground(QPainter& g, QSize size, int row, int column);
    bool listCategories_PaintCellText(QPainter& g, QSize size, int row, int column, int x, int y);
    bool listCategories_PaintDisclosureWidget(QPainter& g, int row, const QRectF& widget);

    // Pages.
    // The node's page from the release; nothing, once the reader has been told why, when the
    // release file can no longer give it.
    std::optional<QByteArray> pageOf(const DocumentationObject& node);
    // sameAddress: the page shown is rendered again and keeps its address, and the reading place.
    // `load` is the navigator's number for it, which its end is reported with.
    void loadContent(const QByteArray& content, bool sameAddress, quint64 load);
    // A load of the viewer ended (`finished`: it was not abandoned nor replaced).
    void viewer_DocumentComplete(const QUrl& url, bool finished);
    void buttonPrint_Opening();
    // Runs a script in the page shown.
    void runPageScript(const QString& script);

    void onPanelSwitchKeyframe(const std::shared_ptr<TesselAnimatorKeyframe>& keyframe);
    // Selects the node's row, its ancestors opened, without navigating; none: no row.
    void selectItem(const DocumentationObjectPtr& node);
    int findItemIndex(const DocumentationObjectPtr& node) const;
    // Selects the row of the parent of the row `row`, which navigates there.
    void selectParent(int row);
    QString getBreadcrumb(const DocumentationObject& node) const;
    // The breadcrumb of the results panel: the query searched for.
    void showSearchBreadcrumb();

    // Search. executeSearch fills the results list from the field's query and shows it.
    void executeSearch();
    // The first search docks the field under the breadcrumb; later ones switch to the results.
    void HomeSearch1_EnterPressed();
    void onSearchAnimComplete(TesselAnimatorContainer& sender);
    // Editing the query while a page shows re-renders it, once the typing has paused.
    void HomeSearch1_TextChanged();
    void onSearchTextChanged();
    bool listSearchResults_PaintCellBackground(QPainter& g, QSize size, int row, int column);
    bool listSearchResults_PaintCellText(QPainter& g, QSize size, int row, int column, int x,
                                         int y);
    void listSearchResults_SelectionChanged();
    // The reader has left the results for a page: the words of the release's pages go until
    // the next query is typed, which gathers them again.
    void letGoOfWords();
    // What a screen reader says for a result: the lines the row shows.
    QString listSearchResults_AccessibleText(int row) const;
    // Search over every release (windowMain_everywhere.cpp). addEveryReleaseResults fills the
    // list and is true when the scope switch asks for every release.
    void setUpSearchEverywhere();
    bool addEveryReleaseResults();
    // A query for every release on its way: the releases not read yet are read meanwhile.
    void readReleasesAhead();
    void sayWhenNothingFound();
    // A result row's two lines; false for a row that shows nothing.
    bool resultLines(int row, QString& name, QString& context) const;
    // A row of the search over every release was chosen: one of this release is shown, at
    // the section it was found in. False for a row of this release's own search.
    bool chooseEveryReleaseResult(int row);
    // Opens a row of another release in that release's window; false for any other row.
    bool openInItsRelease(int row);
    ResultOrigin resultOrigin(int row) const;
    // The release files a search looks in now: this one, and under "All releases" the others.
    QStringList searchedReleaseFiles() const;
    // Shows a page of another release in that release's window (setOpenReleasePage).
    void openOtherReleasePage(const QString& file, qint64 id, const QString& anchor,
                              const QString& query);
    QString resultSection(int row, const DocumentationObject& node) const;

    // Names as the reader types (windowMain_names.cpp): the list under the search field, its
    // keys, the names that lead a search's results, and the ways to the field and home.
    void setUpNameSearch();
    void namesFollowQuery();
    void updateNameReleases();
    bool fieldSearch_NameKeys(QEvent* event);
    void hideNames();
    void openName(const SymbolHit& hit, const QString& highlight);
    void addNameResults();
    // A row of names in the results was chosen (by the keys, or `clicked`): false for others.
    bool chooseNameResult(int row, bool clicked);
    // The name `terms` is exactly, when it is one place of the releases searched.
    std::optional<SymbolHit> onlySymbolNamed(const QString& terms);
    void focusSearchField();
    void goHome();
    // Docks the field at once without searching, when it is still on the home panel.
    void dockSearchFieldQuietly();
    void pinScopeToThisRelease();

    // Layout, state and colour mode.
    void updateBounds();
    void moveToNearestDisplay();
    // Moves a little down and right while another browser window stands at the same place.
    void cascadeFromOtherWindows();
    void positionLabels();
    void buttonSettings_Opening();
    void pages_Opening();
    // The settings menu as it would be shown now.
    QList<PopUpMenuItem> settingsMenuItems() const;
    void chooseSettingsMenuItem(const SettingsMenu::Item& item);

    void createControls();
    // The release's loader, started before anything else so it reads while the window opens.
    void startLoading();
    // The page viewer and the web engine behind it. Made once the tree has been painted, when
    // the window is idle, or at once when a page is needed before that.
    void createViewer();
    void createUsefulViewer();
    void viewerWhenIdle();
    void layoutContent();
    void Event_Opening();
    void restoreBounds();
    void addNodeRow(const DocumentationObjectPtr& node);
    void canvasLogo_Paint();
    // The tree's width and the names it cuts short (windowMain_sidebar.cpp).
    void setUpSidebar();
    void restoreSidebarWidth();
    // Between the narrowest the tree and the page may be.
    void setSidebarWidth(int width);
    int sidebarWidth() const;
    void placeSidebarHandle();
    // A tooltip with a row's whole name when the row cuts it short; true when handled.
    bool listCategories_ToolTip(const QHelpEvent& help);
    // The page's own context menu (windowMain_share.cpp).
    void setUpPageMenu();
    void viewer_ContextMenu(const QPoint& at);
    // `section`: the anchor of the heading above the place clicked; empty for none.
    // `link`: the link between pages of the release under the pointer; none for no link.
    void showPageMenu(const DocumentationObjectPtr& node, const QPoint& global, bool hasSelection,
                      const QString& section, const QUrl& link);
    // Reading comfort (windowMain_reading.cpp).
    void setUpReading();
    void setUpViewerReading();
    void followReleaseLink(const QUrl& url, bool inNewTab);
    // `behind`: in a new tab behind the one in front.
    void showReleaseLink(const QUrl& url, bool behind = false);
    void goBack();
    void goForward();
    void updateHistoryButtons();
    // After loading: the history starts, at the place the reader left the release.
    void startHistory();
    double pageScrollOffset() const;
    void openFindBar();
    void zoomBy(int steps);
    void setZoom(double factor);
    void applyStoredZoom();
    void stopLoading();
    // Animated unless `animated` is false or the desktop asks for reduced motion.
    void dockSearchField(bool animated = true);
    void anchorSearchField();
    // The navigation target a row tag or a variant stands for.
    static DocumentationObjectPtr nodeTarget(const QVariant& target);

    TesselSettings& settings;
    System& system;
    std::function<void(QWidget* over)> showAbout;
    std::function<void()> checkForUpdates;
    struct SearchEverywhere;
    std::shared_ptr<SearchEverywhere> mEverywhere;
    struct NameSearch;
    std::shared_ptr<NameSearch> mNames;
    // The search runs once the field has docked; not when it docked to take the caret.
    bool mSearchWhenDocked = true;

    std::unique_ptr<DocumentationDatabase> ddb;
    // The words of the release's pages, gathered while the reader types the first query.
    std::shared_ptr<SearchTexts::Gathering> mWordsAhead;
    std::shared_ptr<TesselAnimatorControl> panelAnimator;
    QString path;
    std::shared_ptr<TesselAnimatorContainer> searchAnimator;

    // Controls, each named after its member: tests find them by that name.
    QWidget* canvasLogo = nullptr;
    ListBox* listCategories = nullptr;
    QWidget* rectHeader = nullptr;
    QLabel* labelTitle = nullptr;
    QLabel* labelBreadcrumb = nullptr;
    TesselMaterialIconsButton* buttonPrint = nullptr;
    TesselMaterialIconsButton* buttonSettings = nullptr;
    QStackedWidget* pages = nullptr;
    QLabel* labelWait = nullptr;
    QProgressBar* progressWait = nullptr;
    QLabel* labelInstructions = nullptr;
    HomeSearch* HomeSearch1 = nullptr;
    // Made after the rest (createViewer): none until then, and the stand-in in its place.
    QWebEngineView* viewer = nullptr;
    QWidget* viewerStandIn = nullptr;
    ListBox* listSearchResults = nullptr;
    TesselMaterialIconsButton* buttonBack = nullptr;
    TesselMaterialIconsButton* buttonForward = nullptr;

    // Window state.
    QString colorMode;
    QImage iconFolderDark;
    QImage iconFolderLight;
    QImage iconItemDark;
    QImage iconItemLight;
    // Saved with the bounds. (QWidget's isMaximized()/isMinimized() answer the live state.)
    bool mIsMaximized = false;
    bool mIsMinimized = false;
    Anchors mAnchors;
    Anchors mSidebarAnchors;
    Anchors mHeaderAnchors;
    std::unique_ptr<PageFile> mPageFile;
    std::unique_ptr<QPrinter> mPrinter;
    bool mCloseAfterPrint = false;
    // Counts the pages shown; part of each new page's address.
    quint64 mPageVisit = 0;
    // The load the navigator waits for, and the address it was asked at: the end of a load at
    // any other address (a refused link, a page left) is not that page's.
    quint64 mLoadAwaited = 0;
    QUrl mLoadAwaitedAddress;
    static constexpr int PrintWaitMilliseconds = 30000;
    // Bounds are saved only once the window has taken its place, not while it is being built.
    bool mBoundsReady = false;

    // The reading places of the window, and the one in front, which the view shows.
    std::vector<std::unique_ptr<ReadingTab>> mTabs;
    int mCurrentTab = 0;
    // The tabs opened behind the tab in front since it came there.
    int mOpenedBehind = 0;
    QTabBar* tabBar = nullptr;
    FindBar* mFindBar = nullptr;
    SidebarHandle* mSidebarHandle = nullptr;
    PointerGestures* mGestures = nullptr;
    // Opening: every control but the viewer is made; the tree has its rows; the load failed;
    // a page is to be shown as soon as the tree is there.
    bool mControlsMade = false;
    bool mPageAwaited = false;
    bool mTreeFilled = false;
    bool mLoadFailed = false;
    double mZoom = 1.0;
};
