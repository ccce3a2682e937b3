// Reading comfort: links between pages of the release, back and forward, find in page, zoom,
// and opening a release where the reader left it. The logic lives in BrowserNavigator,
// ViewerZoom, ReadingPlaces, ReleaseLink, FindBar and PointerGestures; this is the glue.
#include "windowMain.h"

#include "BrowserPalette.h"
#include "DocumentationDatabase.h"
#include "FindBar.h"
#include "PointerGestures.h"
#include "ReadingPlaces.h"
#include "ReleaseLink.h"
#include "ReleaseNodes.h"
#include "ReleaseScheme.h"
#include "TesselMaterialIconsButton.h"
#include "ViewerZoom.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcReleaseLinks, "lorebook.links")

namespace {

constexpr Qt::KeyboardModifiers KeypadControl = Qt::ControlModifier | Qt::KeypadModifier;

} // namespace

void windowMain::setUpReading() {
    const auto makeHistoryButton = [this](const char* name, const char* icon, QString tip) {
        auto* button = new TesselMaterialIconsButton(rectHeader);
        button->setObjectName(QString::fromLatin1(name));
        BrowserPalette::styleHeaderButton(*button);
        button->setIconType(TesselMaterialIconsButton::IconTypes::materialicons);
        button->setIconCategory(TesselMaterialIconsButton::IconCategories::navigation);
        button->setIconName(QString::fromLatin1(icon));
        button->setToolTip(tip);
        return button;
    };
    buttonBack = makeHistoryButton("buttonBack", "arrow_back", QStringLiteral("Back (Alt+Left)"));
    buttonForward =
        makeHistoryButton("buttonForward", "arrow_forward", QStringLiteral("Forward (Alt+Right)"));
    mHeaderAnchors.add(buttonBack, {10, 9, 24, 24}, Qt::LeftEdge | Qt::TopEdge);
    mHeaderAnchors.add(buttonForward, {38, 9, 24, 24}, Qt::LeftEdge | Qt::TopEdge);
    connect(buttonBack, &TesselMaterialIconsButton::Pressed, this, &windowMain::goBack);
    connect(buttonForward, &TesselMaterialIconsButton::Pressed, this, &windowMain::goForward);
    showHeader();

    const auto addKeys = [this](std::initializer_list<QKeySequence> keys, auto action) {
        QList<QKeySequence> distinct;
        for (const QKeySequence& key : keys) {
            // The platform's standard key may be one of the others: a second shortcut on the
            // same key would make both ambiguous, and neither would act.
            if (distinct.contains(key))
                continue;
            distinct.append(key);
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, action);
        }
    };
    addKeys({QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(QKeySequence::Back)},
            &windowMain::goBack);
    addKeys({QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(QKeySequence::Forward)},
            &windowMain::goForward);
    addKeys({QKeySequence(QKeySequence::Find)}, &windowMain::openFindBar);
    // Closes the tab (the window with its last tab), as in every other reading program.
    addKeys({QKeySequence(QKeySequence::Close), QKeySequence(Qt::CTRL | Qt::Key_W)},
            [this] { closeTab(mCurrentTab); });
    addKeys({QKeySequence(QKeySequence::AddTab), QKeySequence(Qt::CTRL | Qt::Key_T)},
            &windowMain::newTab);
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
            [this] { cycleTab(1); });
    // Shift turns Tab into Backtab.
    addKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
             QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            [this] { cycleTab(-1); });
    // Ctrl and "+" is Ctrl+Shift+"=" on most keyboards, so the unshifted key zooms in too.
    addKeys({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal),
             QKeySequence(QKeyCombination(KeypadControl, Qt::Key_Plus))},
            [this] { zoomBy(1); });
    addKeys({QKeySequence(QKeySequence::ZoomOut),
             QKeySequence(QKeyCombination(KeypadControl, Qt::Key_Minus))},
            [this] { zoomBy(-1); });
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_0),
             QKeySequence(QKeyCombination(KeypadControl, Qt::Key_0))},
            [this] { setZoom(ViewerZoom::Default); });

    // The wheel zooms over the page once there is one (setUpViewerReading).
    mGestures = new PointerGestures(this, nullptr);
    connect(mGestures, &PointerGestures::backPressed, this, &windowMain::goBack);
    connect(mGestures, &PointerGestures::forwardPressed, this, &windowMain::goForward);
    connect(mGestures, &PointerGestures::zoomSteps, this, &windowMain::zoomBy);
}

void windowMain::setUpViewerReading() {
    ReleaseScheme::installHandler(viewer->page()->profile());
    mFindBar = new FindBar(viewer, pages->widget(PanelViewer));
    mFindBar->setDark(isDarkDrawing());
    mGestures->setPage(viewer);
    viewer->setZoomFactor(mZoom);
    setUpPageMenu();
}

// Links between pages.

void windowMain::followReleaseLink(const QUrl& url, bool inNewTab) {
    // Told from within the engine's callbacks; the page changes once they have returned.
    QTimer::singleShot(0, this, [this, url, inNewTab] { showReleaseLink(url, inNewTab); });
}

void windowMain::showReleaseLink(const QUrl& url, bool behind) {
    const std::optional<ReleaseLink::Target> target = ReleaseLink::parse(url);
    const DocumentationObjectPtr node =
        target && ddb ? ReleaseNodes::findById(ddb->Items(), target->id) : nullptr;
    if (!node) {
        qCWarning(lcReleaseLinks, "%s leads to no page of this release",
                  qUtf8Printable(url.toDisplayString()));
        return;
    }
    if (behind)
        openBehind(node, target->anchor);
    else
        carryOut(navigator().linkFollowed(node, target->anchor));
}

// Back and forward.

double windowMain::pageScrollOffset() const {
    if (pages->currentIndex() != PanelViewer || !viewer)
        return 0;
    // The engine reports the offset in zoomed pixels; the page scrolls in its own.
    return viewer->page()->scrollPosition().y() / viewer->zoomFactor();
}

void windowMain::goBack() {
    carryOut(navigator().goBack());
}

void windowMain::goForward() {
    carryOut(navigator().goForward());
}

void windowMain::updateHistoryButtons() {
    tab().updateHistory();
}

void windowMain::showHeader() {
    const ReadingTab::Header& header = tab().header();
    labelBreadcrumb->setText(header.breadcrumb);
    buttonPrint->setVisible(header.printable);
    // A button with nowhere to go fades into the header and takes no clicks.
    const bool dark = isDarkDrawing();
    const auto update = [dark](TesselMaterialIconsButton* button, bool enabled) {
        button->setEnabled(enabled);
        BrowserPalette::styleHeaderButton(*button, enabled, dark);
    };
    update(buttonBack, header.canGoBack);
    update(buttonForward, header.canGoForward);
}

void windowMain::startHistory() {
    const auto place = restoreTabs();
    const DocumentationObjectPtr node =
        place && ddb ? ReleaseNodes::findById(ddb->Items(), place->node) : nullptr;
    carryOut(navigator().start(node, node ? place->section : QString()));
}

// Find in page.

void windowMain::openFindBar() {
    if (pages->currentIndex() == PanelViewer && mFindBar)
        mFindBar->open();
}

// Zoom.

void windowMain::zoomBy(int steps) {
    setZoom(ViewerZoom::stepped(mZoom, steps));
}

void windowMain::setZoom(double factor) {
    mZoom = ViewerZoom::clamped(factor);
    if (viewer)
        viewer->setZoomFactor(mZoom);
    ViewerZoom::save(settings, mZoom);
}

void windowMain::applyStoredZoom() {
    mZoom = ViewerZoom::load(settings);
    if (viewer)
        viewer->setZoomFactor(mZoom);
}
