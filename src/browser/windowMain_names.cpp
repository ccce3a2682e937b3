// Names as the reader types: the list of names under the search field, the keys that move in
// it and open a name, the names that lead a search's results, the keys that bring the caret
// to the field from anywhere, and the breadcrumb's "Home" and the logo. Matching is
// SymbolSearch's, off this thread; this is the glue.
#include "windowMain.h"

#include "DocumentationDatabase.h"
#include "ElidedLabel.h"
#include "EventWatch.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "ReleaseNodes.h"
#include "SearchTexts.h"
#include "SymbolSearch.h"
#include "SymbolShelf.h"
#include "SymbolSuggestions.h"
#include "TesselAnimatorContainer.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QStackedWidget>

struct windowMain::NameSearch {
    SymbolSearch* session = nullptr;
    SymbolSuggestions* list = nullptr;
    // The name Return went down on: its release comes up, not a search.
    std::optional<SymbolHit> openOnRelease;
};

namespace {

const QString HomeCrumb = QStringLiteral("Home");

bool isReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Whether the breadcrumb's "Home" is drawn under the point.
bool isOnHome(const QLabel* breadcrumb, const QPoint& at) {
    const auto* crumb = qobject_cast<const ElidedLabel*>(breadcrumb);
    if (!crumb)
        return false;
    const QString shown = crumb->shownText();
    const bool startsHome = shown == HomeCrumb || shown.startsWith(HomeCrumb + QLatin1Char(' '));
    return startsHome && crumb->shownSpan(0, HomeCrumb.size()).contains(at);
}

// Under the white panel of the search box, as far down as the window reaches.
void placeNames(SymbolSuggestions& list, const QWidget& box, const QWidget& window) {
    const QRect boxInWindow(box.mapTo(&window, QPoint(0, 0)), box.size());
    list.placeUnder(boxInWindow.adjusted(10, 10, -10, -10), window.height());
}

} // namespace

void windowMain::setUpNameSearch() {
    mNames = std::make_shared<NameSearch>();
    mNames->session = new SymbolSearch(SymbolShelf::shared(), this);
    mNames->list = new SymbolSuggestions(this);
    mNames->list->setObjectName(QStringLiteral("listNames"));
    mNames->list->hide();

    connect(HomeSearch1, &HomeSearch::TextChanged, this, &windowMain::namesFollowQuery);
    connect(mNames->session, &SymbolSearch::answered, this,
            [this](const QString& query, const std::vector<SymbolHit>& hits) {
                QLineEdit* field = HomeSearch1->fieldSearch();
                if (query != HomeSearch1->SearchText() || hits.empty() || !field->hasFocus()) {
                    hideNames();
                    return;
                }
                mNames->list->setHits(hits);
                mNames->list->setDark(isDarkDrawing());
                placeNames(*mNames->list, *HomeSearch1, *this);
                mNames->list->show();
                mNames->list->raise();
            });
    connect(mNames->list, &SymbolSuggestions::rowClicked, this, [this](int row) {
        const SymbolHit hit = mNames->list->hits()[std::size_t(row)];
        openName(hit, hit.name);
    });

    // The watches outlive this part of the window while it is taken down: they act only while
    // it is there. The field's own is installed after the search box's, so it sees keys first.
    const std::weak_ptr<NameSearch> alive = mNames;
    new EventWatch(HomeSearch1->fieldSearch(), [this, alive](QEvent* event) {
        return !alive.expired() && fieldSearch_NameKeys(event);
    });
    // The list stays under the field while the field moves (docking, a resized window).
    new EventWatch(HomeSearch1, [this, alive](QEvent* event) {
        if (!alive.expired() && mNames->list->isVisible() &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            placeNames(*mNames->list, *HomeSearch1, *this);
        return false;
    });

    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::Key_Slash)}) {
        // A text field that has the focus takes "/" as text before a shortcut sees it.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &windowMain::focusSearchField);
    }

    // The release's own names are read on the worker now, while the window opens, so the
    // first letter typed finds them there.
    updateNameReleases();

    canvasLogo->setCursor(Qt::PointingHandCursor);
    canvasLogo->setToolTip(QStringLiteral("Home"));
    new EventWatch(canvasLogo, [this, alive](QEvent* event) {
        if (!alive.expired() && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            goHome();
        return false;
    });
    labelBreadcrumb->setMouseTracking(true);
    new EventWatch(labelBreadcrumb, [this, alive](QEvent* event) {
        if (alive.expired())
            return false;
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            labelBreadcrumb->setCursor(isOnHome(labelBreadcrumb, at) ? Qt::PointingHandCursor
                                                                     : Qt::ArrowCursor);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                isOnHome(labelBreadcrumb, mouse->position().toPoint())) {
                goHome();
                return true;
            }
        }
        return false;
    });
}

void windowMain::updateNameReleases() {
    const QStringList files = searchedReleaseFiles();
    if (files != mNames->session->releases())
        mNames->session->setReleases(files);
}

void windowMain::namesFollowQuery() {
    // Only what the reader types asks for names: a query put into the field (a search from the
    // editor, a step back through the history) shows no list over its results.
    if (!HomeSearch1->fieldSearch()->isModified() ||
        HomeSearch1->SearchText().trimmed().isEmpty()) {
        mNames->session->setQuery(QString());
        hideNames();
        return;
    }
    updateNameReleases();
    mNames->session->setQuery(HomeSearch1->SearchText());
    // A query on its way: the words its search reads are made meanwhile, and the other
    // releases read when it goes to every release.
    if (!mWordsAhead && mTreeFilled && ddb)
        mWordsAhead = SearchTexts::gatherAhead(ddb->Items());
    readReleasesAhead();
}

void windowMain::hideNames() {
    mNames->list->hide();
    mNames->list->setHits({});
}

bool windowMain::fieldSearch_NameKeys(QEvent* event) {
    SymbolSuggestions& list = *mNames->list;
    if (event->type() == QEvent::FocusOut) {
        hideNames();
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isReturn(key->key()) || key->isAutoRepeat() || !mNames->openOnRelease)
            return false;
        const SymbolHit hit = *std::exchange(mNames->openOnRelease, std::nullopt);
        openName(hit, hit.name);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool shown = list.isVisible() && !list.hits().empty();
    if (isReturn(key)) {
        if (shown && list.chosenRow() >= 0) {
            mNames->openOnRelease = list.hits()[std::size_t(list.chosenRow())];
            return true;
        }
        // The search the field always ran: no list comes up over its results.
        mNames->session->setQuery(QString());
        hideNames();
        return false;
    }
    if (!shown)
        return false;
    switch (key) {
    case Qt::Key_Down:
        list.moveChoice(1);
        return true;
    case Qt::Key_Up:
        list.moveChoice(-1);
        return true;
    case Qt::Key_Escape:
        mNames->session->setQuery(QString());
        hideNames();
        return true;
    default:
        return false;
    }
}

void windowMain::openName(const SymbolHit& hit, const QString& highlight) {
    mNames->session->setQuery(QString());
    hideNames();
    if (hit.otherRelease) {
        openOtherReleasePage(hit.releasePath, hit.node, hit.anchor, highlight);
        return;
    }
    // The field stays in sight, holding the name, wherever the page opens.
    dockSearchFieldQuietly();
    showNode(hit.node, hit.anchor, highlight);
}

void windowMain::addNameResults() {
    const QString query = HomeSearch1->SearchText();
    updateNameReleases();
    for (const SymbolHit& hit : mNames->session->matchNow(query, SymbolMatcher::Tier::Member)) {
        const int row = listSearchResults->addRow(QString());
        if (!hit.otherRelease && ddb)
            if (const DocumentationObjectPtr node = ReleaseNodes::findById(ddb->Items(), hit.node))
                listSearchResults->setRowTag(row, QVariant::fromValue(node));
        listSearchResults->setCellTag(row, 0, QVariant::fromValue(hit));
    }
}

bool windowMain::chooseNameResult(int row, bool clicked) {
    if (row < 0)
        return false;
    const QVariant tag = listSearchResults->cellTag(row, 0);
    if (tag.metaType() != QMetaType::fromType<SymbolHit>())
        return false;
    const SymbolHit hit = tag.value<SymbolHit>();
    if (clicked) {
        // A name of another release opens in its window on a click or Return, like the other
        // rows of other releases; one of this release opens as its row is selected.
        if (!hit.otherRelease)
            return false;
        openOtherReleasePage(hit.releasePath, hit.node, hit.anchor, HomeSearch1->SearchText());
        return true;
    }
    if (!hit.otherRelease) {
        listCategories->setSelectedRow(-1);
        showNode(hit.node, hit.anchor);
    }
    return true;
}

std::optional<SymbolHit> windowMain::onlySymbolNamed(const QString& terms) {
    updateNameReleases();
    const std::vector<SymbolHit> exact =
        mNames->session->matchNow(terms, SymbolMatcher::Tier::Exact);
    if (exact.empty())
        return std::nullopt;
    // One place: entries of one name on one page (overloads, say) are one symbol to open.
    for (const SymbolHit& hit : exact)
        if (hit.releasePath != exact.front().releasePath || hit.node != exact.front().node)
            return std::nullopt;
    return exact.front();
}

void windowMain::dockSearchFieldQuietly() {
    if (HomeSearch1->parentWidget() == this ||
        (searchAnimator && searchAnimator->State() == TesselAnimator::States::Playing))
        return;
    mSearchWhenDocked = false;
    dockSearchField(false);
    mSearchWhenDocked = true;
}

void windowMain::focusSearchField() {
    QLineEdit* field = HomeSearch1->fieldSearch();
    if (HomeSearch1->parentWidget() != this &&
        !(searchAnimator && searchAnimator->State() == TesselAnimator::States::Playing)) {
        // The field comes to the header first, so it is there on every panel; it searches
        // when the reader presses Return, not as it arrives.
        mSearchWhenDocked = false;
        dockSearchField(true);
        if (!searchAnimator || searchAnimator->State() != TesselAnimator::States::Playing)
            mSearchWhenDocked = true; // docked at once
    }
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void windowMain::goHome() {
    if (!mTreeFilled)
        return;
    hideNames();
    if (pages->currentIndex() != PanelHome)
        carryOut(navigator().goHome());
    if (HomeSearch1->isVisible())
        HomeSearch1->fieldSearch()->setFocus(Qt::OtherFocusReason);
}

bool windowMain::focusNextPrevChild(bool next) {
    // The field waits on the home panel until the first search; with a page in front it is
    // out of sight, and Tab would pass it by. Tab brings it to the header instead.
    QLineEdit* field = HomeSearch1->fieldSearch();
    QWidget* from = focusWidget();
    if (from && HomeSearch1->parentWidget() != this && !field->isVisible()) {
        for (QWidget* candidate = next ? from->nextInFocusChain() : from->previousInFocusChain();
             candidate && candidate != from;
             candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain()) {
            if (candidate == field) {
                dockSearchFieldQuietly();
                field->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                field->selectAll();
                return true;
            }
            if (candidate->isVisible() && candidate->isEnabled() &&
                (candidate->focusPolicy() & Qt::TabFocus) && candidate->window() == this)
                break; // Tab lands on another control first
        }
    }
    return QWidget::focusNextPrevChild(next);
}
