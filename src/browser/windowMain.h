#pragma once

#include "Anchors.h"
#include "DocumentationObject.h"
#include "NavigationHistory.h"
#include "System.h"

#include <QImage>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DocumentationDatabase;
class FindBar;
class HomeSearch;
class ListBox;
class PageFile;
class PointerGestures;
class QLabel;
class QPainter;
class QPrinter;
class QProgressBar;
class QStackedWidget;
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
// windowMain_search.cpp and windowMain_reading.cpp (links, history, find, zoom, last place).
class windowMain : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize DesignSize{886, 676};
    static constexpr QSize MinimumSize{950, 675};
    static constexpr QSize MaximumSize{32000, 32000};
    static constexpr QSize OpeningSize = DesignSize.expandedTo(MinimumSize);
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether drawing is dark now: "Dark", or "Auto" while the desktop is dark.
    bool isDarkDrawing() const;
    // Takes the colour mode from the settings and recolours every control and the page.
    void updateColorMode();
    // Navigation. A target is a node (DocumentationObjectPtr) or a panel number (int).
    void navigateTo(const QVariant& target);
    void navigateTo(const DocumentationObjectPtr& node) { navigateTo(QVariant::fromValue(node)); }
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
    void loadContent(const QByteArray& content);
    void viewer_DocumentComplete(const QUrl& url);
    void buttonPrint_Opening();
    // Runs a script in the page shown.
    void runPageScript(const QString& script);

    void onPanelSwitchKeyframe(const std::shared_ptr<TesselAnimatorKeyframe>& keyframe);
    void selectItem(const QVariant& target);
    // Selects the row of the page shown again (none when no page shows), quietly.
    void keepShownSelection();
    int findItemIndex(const QVariant& target) const;
    void selectParent(const DocumentationObjectPtr& node);
    void selectParent(int row);
    QString getBreadcrumb(const DocumentationObject& node) const;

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

    // Layout, state and colour mode.
    void updateBounds();
    void moveToNearestDisplay();
    void positionLabels();
    void setTitlebar();
    void buttonSettings_Opening();
    void pages_Opening();
    // The settings menu as it would be shown now.
    QList<PopUpMenuItem> settingsMenuItems() const;
    void chooseSettingsMenuItem(const PopUpMenuItem& item);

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
    // Reading comfort (windowMain_reading.cpp).
    void setUpReading();
    void setUpViewerReading();
    void followReleaseLink(const QUrl& url);
    void showReleaseLink(const QUrl& url);
    // Remembers the move to a target of navigateTo / to a place, with the section shown.
    void noteNavigation(const QVariant& target);
    void noteVisit(const NavigationHistory::Entry& destination, const QString& section = {});
    void goBack();
    void goForward();
    void showHistoryEntry(const NavigationHistory::Entry& entry);
    void restorePendingScroll();
    void updateHistoryButtons();
    // After loading: the history starts, at the place the reader left the release.
    void startHistory();
    double pageScrollOffset() const;
    void openFindBar();
    void zoomBy(int steps);
    void setZoom(double factor);
    void applyStoredZoom();
    void stopLoading();
    void dockSearchField();
    void anchorSearchField();
    // The navigation target a row tag or a variant stands for.
    static DocumentationObjectPtr nodeTarget(const QVariant& target);

    TesselSettings& settings;
    System& system;
    std::function<void(QWidget* over)> showAbout;
    std::function<void()> checkForUpdates;

    std::unique_ptr<DocumentationDatabase> ddb;
    DocumentationObjectPtr lastSelected;
    std::shared_ptr<TesselAnimatorControl> panelAnimator;
    QString path;
    QString scrollTarget;
    std::shared_ptr<TesselAnimatorContainer> searchAnimator;
    // Set while the window selects a row itself, so that the selection does not navigate.
    bool ignoreSelection = false;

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
    bool fromSearch = false;
    QImage iconFolderDark;
    QImage iconFolderLight;
    QImage iconItemDark;
    QImage iconItemLight;
    // Saved with the bounds. (QWidget's isMaximized()/isMinimized() answer the live state.)
    bool mIsMaximized = false;
    bool mIsMinimized = false;
    bool toSearchPanel = false;
    Anchors mAnchors;
    Anchors mHeaderAnchors;
    std::unique_ptr<PageFile> mPageFile;
    std::unique_ptr<QPrinter> mPrinter;
    bool mCloseAfterPrint = false;
    // Counts the pages shown; part of each new page's address.
    quint64 mPageVisit = 0;
    static constexpr int PrintWaitMilliseconds = 30000;
    // Bounds are saved only once the window has taken its place, not while it is being built.
    bool mBoundsReady = false;

    NavigationHistory mHistory;
    // Set while a navigation that is no new visit, or one already noted, is under way.
    bool mVisitNoted = false;
    // Where to scroll the node's page once it has loaded: the anchor, else the offset.
    struct PendingScroll {
        DocumentationObjectPtr node;
        double offset = 0;
        QString anchor;
    };
    PendingScroll mPendingScroll;
    // The page read when its navigation started, for the panel switch to show.
    struct PendingPage {
        DocumentationObjectPtr node;
        QByteArray content;
    };
    PendingPage mPendingPage;
    FindBar* mFindBar = nullptr;
    PointerGestures* mGestures = nullptr;
    // Opening: every control but the viewer is made; the tree has its rows; the load failed;
    // a page is to be shown as soon as the tree is there.
    bool mControlsMade = false;
    bool mPageAwaited = false;
    bool mTreeFilled = false;
    bool mLoadFailed = false;
    double mZoom = 1.0;
};
