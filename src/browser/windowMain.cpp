#include "windowMain.h"

#include "DataPaths.h"
#include "DeferredCalls.h"
#include "DocumentationDatabase.h"
#include "DocumentationPage.h"
#include "ElidedLabel.h"
#include "FontPoints.h"
#include "HomeSearch.h"
#include "KeyCodes.h"
#include "ListBox.h"
#include "PageFile.h"
#include "ReadingPlaces.h"
#include "ReadingTab.h"
#include "SearchResultRows.h"
#include "StartupMarks.h"
#include "TesselAnimatorContainer.h"
#include "TesselAnimatorControl.h"
#include "TesselMaterialIconsButton.h"
#include "TesselSettings.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QQuickWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

constexpr char ViewerStart[] = "createViewer";
// How long a release may take to load before the web engine starts anyway.
constexpr int LoadingViewerDelayMilliseconds = 300;

constexpr Qt::Edges LeftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges LeftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges TopRight = Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges LeftTopBottom = Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge;
constexpr Qt::Edges AllEdges = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

// The header's own controls are placed in the header, which starts at x = 233 of the window.
constexpr int HeaderLeft = 233;
constexpr QSize HeaderDesignSize{653, 43};
// The back and forward buttons end 62 points into the header, and the print button starts 62
// points before its right end.
constexpr int HeaderTextMargin = 66;

template <class Label = QLabel>
Label* makeLabel(QWidget* parent, const QString& text, qreal pointSize, bool bold) {
    auto* label = new Label(parent);
    // Labels carry release and file names and search terms: shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    if (pointSize > 0)
        FontPoints::apply(font, pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace

windowMain::windowMain(const QString& releasePath, TesselSettings& settingsStore, System& desktop,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), settings(settingsStore), system(desktop), path(releasePath),
      mAnchors(DesignSize), mSidebarAnchors(DesignSize), mHeaderAnchors(HeaderDesignSize) {
    addTab(0);
    setWindowTitle(QStringLiteral("Untitled"));
    // The file the window shows, as the desktop may present it (a title bar's file icon).
    setWindowFilePath(path);
    setMinimumSize(MinimumSize);
    setMaximumSize(MaximumSize);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setWindowFlag(Qt::WindowCloseButtonHint);
    // The release is read on its own thread while the window builds its controls and paints;
    // what it reads reaches the window only once the window is running.
    startLoading();
    createControls();
    Event_Opening();
    StartupMarks::note("browserMade");
}

windowMain::~windowMain() {
    stopLoading();
    // The web engine cannot abandon a print job: a window destroyed without closing first
    // lets a running one finish (closing waits for it without blocking, see closeEvent).
    if (mPrinter) {
        QEventLoop printing;
        connect(viewer, &QWebEngineView::printFinished, &printing, &QEventLoop::quit);
        QTimer::singleShot(PrintWaitMilliseconds, &printing, &QEventLoop::quit);
        printing.exec();
    }
}

void windowMain::createControls() {
    canvasLogo = new QWidget(this);
    canvasLogo->setObjectName(QStringLiteral("canvasLogo"));
    canvasLogo->installEventFilter(this);
    mSidebarAnchors.add(canvasLogo, {0, 0, 234, 134}, LeftTop);

    listCategories = new ListBox(this);
    listCategories->setObjectName(QStringLiteral("listCategories"));
    listCategories->setAccessibleName(QStringLiteral("Contents"));
    listCategories->setFrameShape(QFrame::NoFrame);
    listCategories->setDefaultRowHeight(28);
    listCategories->setFocusPolicy(Qt::StrongFocus);
    listCategories->setPaintCellBackground([this](QPainter& g, QSize size, int row, int column) {
        return listCategories_PaintCellBackground(g, size, row, column);
    });
    listCategories->setPaintCellText(
        [this](QPainter& g, QSize size, int row, int column, int x, int y) {
            return listCategories_PaintCellText(g, size, row, column, x, y);
        });
    listCategories->setPaintDisclosureWidget([this](QPainter& g, int row, const QRectF& widget) {
        return listCategories_PaintDisclosureWidget(g, row, widget);
    });
    listCategories->setKeyDown(
        [this](QKeyEvent& key) { return listCategories_KeyDown(KeyCodes::characterCode(key)); });
    connect(listCategories, &ListBox::rowExpanded, this, &windowMain::listCategories_RowExpanded);
    connect(listCategories, &ListBox::rowSelectionChanged, this,
            &windowMain::listCategories_SelectionChanged);
    mSidebarAnchors.add(listCategories, {0, 134, 234, 542}, LeftTopBottom);
    // The web engine starts once the tree has been painted (viewerWhenIdle).
    listCategories->viewport()->installEventFilter(this);

    rectHeader = new QWidget(this);
    rectHeader->setObjectName(QStringLiteral("rectHeader"));
    rectHeader->setAutoFillBackground(true);
    mAnchors.add(rectHeader, {HeaderLeft, 0, 653, 43}, LeftTopRight);
    // The title and the breadcrumb stay clear of the history buttons on the left and, keeping
    // centred, of the print and settings buttons on the right.
    auto* title = makeLabel<ElidedLabel>(rectHeader, QStringLiteral("Untitled"), 0, true);
    title->setSideMargin(HeaderTextMargin);
    labelTitle = title;
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    auto* breadcrumb = makeLabel<ElidedLabel>(rectHeader, QStringLiteral("Home"), 10, true);
    breadcrumb->setSideMargin(HeaderTextMargin);
    labelBreadcrumb = breadcrumb;
    labelBreadcrumb->setObjectName(QStringLiteral("labelBreadcrumb"));
    buttonPrint = new TesselMaterialIconsButton(rectHeader);
    buttonPrint->setObjectName(QStringLiteral("buttonPrint"));
    buttonPrint->hide();
    buttonSettings = new TesselMaterialIconsButton(rectHeader);
    buttonSettings->setObjectName(QStringLiteral("buttonSettings"));
    buttonPrint_Opening();
    buttonSettings_Opening();
    // Drawn as glyphs only: screen readers need their names.
    buttonPrint->setAccessibleName(QStringLiteral("Print"));
    buttonSettings->setAccessibleName(QStringLiteral("Settings"));
    connect(buttonPrint, &TesselMaterialIconsButton::Pressed, this,
            &windowMain::buttonPrint_Pressed);
    connect(buttonSettings, &TesselMaterialIconsButton::Pressed, this,
            &windowMain::buttonSettings_Pressed);
    // The header's controls follow the header, which follows the window.
    mHeaderAnchors.add(labelTitle, {233 - HeaderLeft, 0, 653, 20}, LeftTopRight);
    mHeaderAnchors.add(labelBreadcrumb, {233 - HeaderLeft, 20, 653, 20}, LeftTopRight);
    mHeaderAnchors.add(buttonPrint, {824 - HeaderLeft, 9, 24, 24}, TopRight);
    mHeaderAnchors.add(buttonSettings, {852 - HeaderLeft, 9, 24, 24}, TopRight);
    rectHeader->installEventFilter(this);

    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    mAnchors.add(pages, {234, 43, 653, 633}, AllEdges);
    for (int page = 0; page < 4; ++page) {
        auto* panel = new QWidget(pages);
        panel->setObjectName(QStringLiteral("page%1").arg(page));
        pages->addWidget(panel);
    }

    // Panel 0: waiting for the release.
    labelWait = makeLabel(pages->widget(PanelLoading), QStringLiteral("Loading Data...Please Wait"),
                          18, true);
    labelWait->setObjectName(QStringLiteral("labelWait"));
    labelWait->setWordWrap(true);
    labelWait->resize(327, 38);
    progressWait = new QProgressBar(pages->widget(PanelLoading));
    progressWait->setObjectName(QStringLiteral("progressWait"));
    progressWait->setRange(0, 0); // indeterminate
    progressWait->setTextVisible(false);
    progressWait->resize(333, 20);

    // Panel 1: home.
    labelInstructions = makeLabel(
        pages->widget(PanelHome),
        QStringLiteral("Select an item from the Table of Contents on the left."), 18, true);
    labelInstructions->setObjectName(QStringLiteral("labelInstructions"));
    labelInstructions->setWordWrap(true);
    labelInstructions->resize(367, 53);
    HomeSearch1 = new HomeSearch(pages->widget(PanelHome));
    HomeSearch1->setObjectName(QStringLiteral("HomeSearch1"));
    HomeSearch1->resize(650, 60);
    connect(HomeSearch1, &HomeSearch::EnterPressed, this, &windowMain::HomeSearch1_EnterPressed);
    connect(HomeSearch1, &HomeSearch::TextChanged, this, &windowMain::HomeSearch1_TextChanged);

    // Panel 2, the page viewer, is made by createViewer: the web engine is not needed to show
    // the tree, and starting it is the longest part of opening a window. The viewer draws
    // through a texture, and the toolkit gives a window the surface for that only when such a
    // widget is in it as the window is first shown: added later, it makes the toolkit replace
    // the window on screen. A hidden widget of that kind stands in for the viewer until then.
    viewerStandIn = new QQuickWidget(pages->widget(PanelViewer));
    viewerStandIn->hide();

    // Panel 3: search results.
    listSearchResults = new ListBox(pages->widget(PanelSearchResults));
    listSearchResults->setObjectName(QStringLiteral("listSearchResults"));
    listSearchResults->setAccessibleName(QStringLiteral("Search results"));
    listSearchResults->setDefaultRowHeight(SearchResultRows::RowHeight);
    listSearchResults->setFrameShape(QFrame::StyledPanel);
    listSearchResults->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listSearchResults->setPaintCellBackground([this](QPainter& g, QSize size, int row, int column) {
        return listSearchResults_PaintCellBackground(g, size, row, column);
    });
    listSearchResults->setPaintCellText(
        [this](QPainter& g, QSize size, int row, int column, int x, int y) {
            return listSearchResults_PaintCellText(g, size, row, column, x, y);
        });
    // Choosing a result opens its page: the keyboard walks the results and Return opens one.
    listSearchResults->setSelectionFollowsKeys(false);
    listSearchResults->setRowAccessibleText(
        [this](int row) { return listSearchResults_AccessibleText(row); });
    connect(listSearchResults, &ListBox::rowSelectionChanged, this,
            &windowMain::listSearchResults_SelectionChanged);

    pages->setCurrentIndex(PanelLoading);
    setUpReading();
    // Tab goes round the window as the eye does: the tree, the header's buttons, the search
    // field and its results (the page joins beside them once it is made, see createViewer).
    const QList<QWidget*> tabOrder{listCategories,   buttonBack,     buttonForward,
                                   buttonPrint,      buttonSettings, HomeSearch1->fieldSearch(),
                                   listSearchResults};
    for (qsizetype next = 1; next < tabOrder.size(); ++next)
        QWidget::setTabOrder(tabOrder[next - 1], tabOrder[next]);
    setUpSearchEverywhere();
    setUpSidebar();
    setUpNameSearch();
    setUpTabs();
    mControlsMade = true;
}

void windowMain::createViewer() {
    DeferredCalls::cancel(this, ViewerStart);
    if (viewer)
        return;
    viewer = new QWebEngineView(pages->widget(PanelViewer));
    viewer->setObjectName(QStringLiteral("viewer"));
    auto* page = new DocumentationPage(viewer);
    page->setCancelLoad([this](const QUrl& url) { return viewer_CancelLoad(url); });
    page->setFollowReleaseLink(
        [this](const QUrl& url, bool inNewTab) { followReleaseLink(url, inNewTab); });
    viewer->setPage(page);
    StartupMarks::note("webEngineStarted");
    QWebEngineSettings* web = viewer->settings();
    // A page of a release may not read other local files nor open windows by script.
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(viewer, &QWebEngineView::loadFinished, this,
            [](bool) { StartupMarks::note("pageShown"); });
    // The end of each load with its own address: loadFinished names none, and on a busy
    // machine the end of a load abandoned earlier may come after the next page was asked for.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& load) {
        viewer_DocumentComplete(load.url(),
                                load.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                                    load.status() == QWebEngineLoadingInfo::LoadFailedStatus);
    });
    connect(viewer, &QWebEngineView::printFinished, this, [this](bool) {
        mPrinter.reset();
        if (mCloseAfterPrint)
            close();
    });
    delete viewerStandIn;
    viewerStandIn = nullptr;
    // Tab reaches the page where it did when the viewer was made with the other controls.
    QWidget::setTabOrder(listSearchResults->previousInFocusChain(), viewer);
    setUpViewerReading();
    pages_Opening();
    viewer->show();
    // The page starts its renderer process when it is first asked to do something: asked now,
    // the renderer starts while the reader looks at the tree, not when the first page is due.
    page->runJavaScript(QString());
}

void windowMain::viewerWhenIdle() {
    // Nothing will ever be shown in a release that is not there or cannot be read.
    if (viewer || !ddb || mLoadFailed)
        return;
    if (mTreeFilled || mPageAwaited) {
        // The tree has been painted, or the window is about to show the page the reader left
        // the release at: the engine starts as soon as nothing else is waiting.
        DeferredCalls::schedule(this, ViewerStart, 0, [this] { createUsefulViewer(); });
    } else if (!DeferredCalls::isPending(this, ViewerStart)) {
        // A long load leaves the engine time to start before the tree comes.
        DeferredCalls::schedule(this, ViewerStart, LoadingViewerDelayMilliseconds,
                                [this] { createUsefulViewer(); });
    }
}

void windowMain::createUsefulViewer() {
    // A load that failed meanwhile leaves nothing to show.
    if (ddb && !mLoadFailed)
        createViewer();
}

void windowMain::Event_Opening() {
    // The desktop's own title bar stays: it shows the title and the window buttons as the
    // user's desktop draws them. labelTitle repeats the title inside the window.
    takeStoredColorMode();
    updateColorMode();
    // "Auto" follows the desktop while the window is open, not only at the next paint.
    system.followDesktopChanges(this, [this] { updateColorMode(); });

    // The design width is below the minimum width: the window opens at the minimum width and
    // the design height, centred.
    resize(OpeningSize);
    system.centreOnMainDisplay(*this);
    restoreBounds();

    const QString fileName = QFileInfo(path).fileName();
    const QString releaseName = fileName.section(QLatin1Char('.'), 0, 0);
    setWindowTitle(QStringLiteral("Tesselware Documentation [%1]").arg(releaseName));
    labelTitle->setText(windowTitle());
    layoutContent();
    restoreSidebarWidth();

    mPageFile = std::make_unique<PageFile>(DataPaths::temporaryFolder());
    if (!mPageFile->isValid())
        system.showMessage(this, QStringLiteral("Pages cannot be shown"), mPageFile->errorString());

    loadIcons();
    applyStoredZoom();
    mBoundsReady = true;
}

void windowMain::startLoading() {
    if (path.isEmpty())
        return;
    ddb = std::make_unique<DocumentationDatabase>(path);
    // Connected with the window as context, so a load that ends after the window has gone
    // reaches nobody.
    connect(ddb.get(), &DocumentationDatabase::Loaded, this, &windowMain::onDatabaseLoaded);
    connect(ddb.get(), &DocumentationDatabase::LoadFailed, this, &windowMain::onDatabaseLoadFailed);
    ddb->start();
    mPageAwaited = ReadingPlaces::load(settings, path).has_value();
}

void windowMain::pages_Opening() {
    // The viewer and the result list keep the panel's full height while the panel itself
    // shrinks and grows during a switch, so the page is clipped rather than laid out anew.
    const int fullHeight = std::max(0, height() - pages->y());
    if (viewer)
        viewer->setGeometry(0, 0, pages->width(), fullHeight);
    listSearchResults->setGeometry(0, 0, pages->width(), fullHeight);
}

void windowMain::stopLoading() {
    if (!ddb)
        return;
    ddb->disconnect(this);
    ddb->stop();
    mWordsAhead.reset();
    ddb.reset(); // waits for the thread to end
}

void windowMain::closeEvent(QCloseEvent* event) {
    if (mPrinter) {
        // The page is still going to the printer: the window goes out of sight now and
        // closes when the job is done.
        mCloseAfterPrint = true;
        hide();
        event->ignore();
        return;
    }
    stopLoading();
    QWidget::closeEvent(event);
}

bool windowMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvasLogo && event->type() == QEvent::Paint) {
        canvasLogo_Paint();
        return true;
    }
    if (watched == rectHeader && event->type() == QEvent::Resize) {
        mHeaderAnchors.apply(rectHeader->size());
    }
    if (watched == listCategories->viewport() && event->type() == QEvent::Paint)
        viewerWhenIdle();
    return QWidget::eventFilter(watched, event);
}

DocumentationObjectPtr windowMain::nodeTarget(const QVariant& target) {
    if (target.metaType() != QMetaType::fromType<DocumentationObjectPtr>())
        return nullptr;
    return target.value<DocumentationObjectPtr>();
}

void windowMain::setShowAbout(std::function<void(QWidget* over)> show) {
    showAbout = std::move(show);
}

void windowMain::setCheckForUpdates(std::function<void()> check) {
    checkForUpdates = std::move(check);
}
