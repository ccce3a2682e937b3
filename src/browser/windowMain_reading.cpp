// Reading comfort: links between pages of the release, back and forward, find in page, zoom,
// and opening a release where the reader left it. The logic lives in NavigationHistory,
// ViewerZoom, ReadingPlaces, ReleaseLink, FindBar and PointerGestures; this is the glue.
#include "windowMain.h"

#include "BrowserPalette.h"
#include "DocumentationDatabase.h"
#include "FindBar.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "PageComposer.h"
#include "PointerGestures.h"
#include "ReadingPlaces.h"
#include "ReleaseLink.h"
#include "ReleaseNodes.h"
#include "ReleaseScheme.h"
#include "TesselColors.h"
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

// Keeps a flag set for the life of a scope, so every way out of it clears the flag.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : mFlag(flag), mOld(flag) { mFlag = true; }
    ~FlagScope() { mFlag = mOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

} // namespace

void windowMain::setUpReading() {
    const auto makeHistoryButton = [this](const char* name, const char* icon, QString tip) {
        auto* button = new TesselMaterialIconsButton(rectHeader);
        button->setObjectName(QString::fromLatin1(name));
        button->setBorderRadius(8);
        button->setPadding(8);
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
    updateHistoryButtons();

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
}

// Links between pages.

void windowMain::followReleaseLink(const QUrl& url) {
    // The engine is still deciding about the click; the page changes once it has.
    QTimer::singleShot(0, this, [this, url] { showReleaseLink(url); });
}

void windowMain::showReleaseLink(const QUrl& url) {
    const std::optional<ReleaseLink::Target> target = ReleaseLink::parse(url);
    const DocumentationObjectPtr node =
        target && ddb ? ReleaseNodes::findById(ddb->Items(), target->id) : nullptr;
    if (!node) {
        qCWarning(lcReleaseLinks, "%s leads to no page of this release",
                  qUtf8Printable(url.toDisplayString()));
        return;
    }
    const QString anchor =
        target->anchor.isEmpty() ? QStringLiteral("tesseldocs_backtotop") : target->anchor;
    noteVisit(NavigationHistory::Entry::page(node), target->anchor);
    if (node == lastSelected && pages->currentIndex() == PanelViewer) {
        // Another place on the page shown: no reload, only a scroll.
        runPageScript(PageComposer::scrollIntoViewScript(anchor));
        return;
    }
    mPendingScroll = {node, 0, anchor};
    FlagScope noted(mVisitNoted);
    // Shown afresh with its animation, even when it was the page before the results.
    lastSelected = nullptr;
    navigateTo(node);
}

// Back and forward.

double windowMain::pageScrollOffset() const {
    if (pages->currentIndex() != PanelViewer || !viewer)
        return 0;
    // The engine reports the offset in zoomed pixels; the page scrolls in its own.
    return viewer->page()->scrollPosition().y() / viewer->zoomFactor();
}

void windowMain::noteNavigation(const QVariant& target) {
    if (fromSearch)
        return; // the same page again, with the query's new highlights
    if (const DocumentationObjectPtr node = nodeTarget(target))
        noteVisit(NavigationHistory::Entry::page(node), scrollTarget);
    else if (target.metaType() == QMetaType::fromType<int>() &&
             target.toInt() == PanelSearchResults)
        noteVisit(NavigationHistory::Entry::results(HomeSearch1->SearchText()));
}

void windowMain::noteVisit(const NavigationHistory::Entry& destination, const QString& section) {
    if (mVisitNoted)
        return;
    // A new place: an offset still waiting for an earlier page no longer applies.
    mPendingScroll = {};
    mHistory.visit(destination, pageScrollOffset());
    updateHistoryButtons();
    if (const DocumentationObjectPtr node = destination.node.lock())
        ReadingPlaces::save(settings, path, {node->ID, section});
}

void windowMain::goBack() {
    if (const auto entry = mHistory.goBack(pageScrollOffset()))
        showHistoryEntry(*entry);
    updateHistoryButtons();
}

void windowMain::goForward() {
    if (const auto entry = mHistory.goForward(pageScrollOffset()))
        showHistoryEntry(*entry);
    updateHistoryButtons();
}

void windowMain::showHistoryEntry(const NavigationHistory::Entry& entry) {
    FlagScope noted(mVisitNoted);
    if (mFindBar)
        mFindBar->dismiss();
    switch (entry.kind) {
    case NavigationHistory::Kind::Home:
        ignoreSelection = true;
        listCategories->setSelectedRow(-1);
        ignoreSelection = false;
        labelBreadcrumb->setText(QStringLiteral("Home"));
        buttonPrint->hide();
        scrollTarget.clear();
        lastSelected = nullptr;
        pages->setCurrentIndex(PanelHome);
        return;
    case NavigationHistory::Kind::Page: {
        const DocumentationObjectPtr node = entry.node.lock();
        if (!node)
            return;
        ReadingPlaces::save(settings, path, {node->ID, {}});
        scrollTarget.clear();
        if (node == lastSelected && pages->currentIndex() == PanelViewer) {
            runPageScript(PageComposer::scrollToOffsetScript(entry.scrollOffset));
            return;
        }
        mPendingScroll = {node, entry.scrollOffset, {}};
        lastSelected = nullptr;
        navigateTo(node);
        return;
    }
    case NavigationHistory::Kind::Results:
        if (HomeSearch1->SearchText() != entry.query)
            HomeSearch1->setSearchText(entry.query);
        HomeSearch1->isChanged = false;
        toSearchPanel = true;
        navigateTo(QVariant(int(PanelSearchResults)));
        return;
    }
}

void windowMain::restorePendingScroll() {
    // Only the page it waits for takes it: the engine also reports the end of loads it
    // abandoned, such as the refused load of a release link.
    if (!mPendingScroll.node || mPendingScroll.node != lastSelected)
        return;
    const PendingScroll pending = std::exchange(mPendingScroll, {});
    runPageScript(pending.anchor.isEmpty() ? PageComposer::scrollToOffsetScript(pending.offset)
                                           : PageComposer::scrollIntoViewScript(pending.anchor));
}

void windowMain::updateHistoryButtons() {
    // A button with nowhere to go fades into the header and takes no clicks.
    const QColor faded = BrowserPalette::mode(isDarkDrawing()).buttonDisabled;
    const auto update = [&](TesselMaterialIconsButton* button, bool enabled) {
        button->setEnabled(enabled);
        button->setBackgroundColor(TesselColorPair(enabled ? BrowserPalette::brandBlue() : faded));
        button->setBackgroundColorHover(
            TesselColorPair(enabled ? BrowserPalette::buttonHover() : faded));
    };
    update(buttonBack, mHistory.canGoBack());
    update(buttonForward, mHistory.canGoForward());
}

void windowMain::startHistory() {
    mHistory.reset(NavigationHistory::Entry::home());
    updateHistoryButtons();
    const auto place = ReadingPlaces::load(settings, path);
    const DocumentationObjectPtr node =
        place && ddb ? ReleaseNodes::findById(ddb->Items(), place->node) : nullptr;
    if (!node)
        return; // a page that is gone leaves the reader at home
    mHistory.reset(NavigationHistory::Entry::page(node));
    FlagScope noted(mVisitNoted);
    if (!place->section.isEmpty())
        mPendingScroll = {node, 0, place->section};
    navigateTo(node);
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
