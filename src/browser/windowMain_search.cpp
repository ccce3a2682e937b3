// Search: running the release search, docking the search field, the results list and keeping
// the shown page's highlights in step with the query.
#include "windowMain.h"

#include "DeferredCalls.h"
#include "DocumentationDatabase.h"
#include "Errors.h"
#include "FontPoints.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "LocalReleases.h"
#include "ReleaseSearch.h"
#include "SearchDock.h"
#include "SearchResultRows.h"
#include "SearchTexts.h"
#include "TesselAnimatorContainer.h"
#include "TesselAnimatorControl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>

namespace {

constexpr qint64 DockMilliseconds = 750;
constexpr int HighlightDelayMilliseconds = 750;
constexpr char HighlightRefresh[] = "onSearchTextChanged";
constexpr char LetGoOfWords[] = "letGoOfWords";

} // namespace

void windowMain::executeSearch() {
    // A result chosen just before: this search holds the words again.
    DeferredCalls::cancel(this, LetGoOfWords);
    listSearchResults->removeAllRows();
    // The names that are the query, or begin with it, lead the results.
    addNameResults();
    if (!addEveryReleaseResults() && ddb) {
        const QString query = HomeSearch1->SearchText();
        try {
            // The first search gathers the words of the pages, which opening the release left
            // for now; later ones find them held.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            SearchTexts::hold(ddb->Items());
            for (const ReleaseSearch::Result& result : ReleaseSearch::run(ddb->Items(), query)) {
                const int row = listSearchResults->addRow(QString());
                listSearchResults->setRowTag(row, QVariant::fromValue(result.node));
            }
        } catch (const DatabaseError& unreadable) {
            // The file changed or went since it was opened: one row says so, as a release left
            // out of a search of every release does.
            listSearchResults->removeAllRows();
            const int row = listSearchResults->addRow(QString());
            listSearchResults->setCellTag(
                row, 0,
                QVariant::fromValue(ResultOrigin{
                    {}, LocalReleases::releaseName(path), true, query, unreadable.message()}));
        }
    }
    sayWhenNothingFound();
    // Also the first search, which shows its results as the field docks, without a switch.
    showSearchBreadcrumb();
    if (pages->currentIndex() != PanelSearchResults)
        pages->setCurrentIndex(PanelSearchResults);
}

void windowMain::HomeSearch1_EnterPressed() {
    DeferredCalls::cancel(this, HighlightRefresh);
    if (HomeSearch1->SearchText().trimmed().isEmpty())
        return;
    // While the field is still on its way to the header, the search it started is about to run
    // with whatever the field holds then; another switch now would pull the panel apart.
    // That search answers this Enter too, so nothing is left changed for the next one.
    using Entry = BrowserNavigator::SearchEntry;
    if (searchAnimator && searchAnimator->State() == TesselAnimator::States::Playing) {
        // A field on its way to take the caret searches once it is there, as a first search.
        if (!mSearchWhenDocked) {
            mSearchWhenDocked = true;
            carryOut(navigator().searchEntered(Entry::FieldDocks));
        }
        HomeSearch1->isChanged = false;
        return;
    }
    if (HomeSearch1->parentWidget() == this) {
        const bool resultsShow = pages->currentIndex() == PanelSearchResults;
        carryOut(navigator().searchEntered(
            HomeSearch1->isChanged || !resultsShow ? Entry::ShowResults : Entry::ResultsShown));
    } else {
        carryOut(navigator().searchEntered(Entry::FieldDocks));
        dockSearchField();
    }
    HomeSearch1->isChanged = false;
}

void windowMain::dockSearchField(bool animated) {
    // The field leaves the home panel for the window, so it stays in sight on every panel.
    const QPoint at = HomeSearch1->mapTo(this, QPoint(0, 0));
    HomeSearch1->setParent(this);
    HomeSearch1->move(at);
    HomeSearch1->show();
    HomeSearch1->raise();

    const QRect breadcrumb(labelBreadcrumb->mapTo(this, QPoint(0, 0)), labelBreadcrumb->size());
    const QRect undocked = pages->geometry();
    const SearchDock::Places docked =
        SearchDock::place(breadcrumb, HomeSearch1->geometry(), undocked, height());

    // The panel's place under the field, down to the window's bottom edge as every later
    // switch leaves it. The anchors learn it now, before the panel is animated there, so a
    // later resize keeps it.
    pages->setGeometry(docked.panel);
    mAnchors.rebase(pages, contentArea());

    if (!animated || system.isReducedMotion()) {
        HomeSearch1->setGeometry(docked.field);
        anchorSearchField();
        HomeSearch1->setIsFullWidth(true);
        HomeSearch1->setFocus(Qt::OtherFocusReason);
        pages_Opening();
        if (HomeSearch1->isChanged && mSearchWhenDocked)
            executeSearch();
        return;
    }
    pages->setGeometry(undocked);

    QPointer<windowMain> self(this);
    if (!searchAnimator)
        searchAnimator = std::make_shared<TesselAnimatorContainer>(HomeSearch1);
    searchAnimator
        ->Move(docked.rise.x(), docked.rise.y(), DockMilliseconds / 2,
               TesselAnimator::Easings::SineOut)
        .AddKeyframe(0)
        .Resize(docked.field.width(), docked.field.height(), DockMilliseconds / 2,
                TesselAnimator::Easings::SineOut)
        .Move(docked.field.x(), docked.field.y(), DockMilliseconds / 2,
              TesselAnimator::Easings::SineOut)
        .OnComplete([self](TesselAnimatorContainer& sender) {
            if (self)
                self->onSearchAnimComplete(sender);
        })
        .Play(true);

    if (!panelAnimator)
        panelAnimator = std::make_shared<TesselAnimatorControl>(pages);
    panelAnimator
        ->Move(docked.panel.x(), docked.panel.y(), DockMilliseconds,
               TesselAnimator::Easings::SineOut)
        .Resize(docked.panel.width(), docked.panel.height(), DockMilliseconds,
                TesselAnimator::Easings::SineOut)
        // The viewer and the results list take the panel's new height once it has arrived.
        // Later switches end here too, where this changes nothing.
        .OnComplete([self](TesselAnimatorControl&) {
            if (self)
                self->pages_Opening();
        })
        .Play(true);
}

void windowMain::anchorSearchField() {
    // From now on the field follows the window's right edge, like the breadcrumb above it.
    mAnchors.add(HomeSearch1, HomeSearch1->geometry(), Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    mAnchors.rebase(HomeSearch1, contentArea());
}

void windowMain::onSearchAnimComplete(TesselAnimatorContainer&) {
    HomeSearch1->setIsFullWidth(true);
    anchorSearchField();
    if (!std::exchange(mSearchWhenDocked, true))
        return; // docked to take the caret, which is in the field already
    HomeSearch1->setFocus(Qt::OtherFocusReason);
    executeSearch();
}

void windowMain::HomeSearch1_TextChanged() {
    DeferredCalls::cancel(this, HighlightRefresh);
    if (pages->currentIndex() != PanelViewer)
        return;
    DeferredCalls::schedule(this, HighlightRefresh, HighlightDelayMilliseconds,
                            [this] { onSearchTextChanged(); });
}

void windowMain::onSearchTextChanged() {
    carryOut(navigator().queryEdited());
}

bool windowMain::listSearchResults_PaintCellBackground(QPainter& g, QSize size, int row, int) {
    g.fillRect(
        QRect(QPoint(0, 0), size),
        SearchResultRows::background(row, listSearchResults->isSelected(row), isDarkDrawing()));
    return true;
}

bool windowMain::listSearchResults_PaintCellText(QPainter& g, QSize size, int row, int, int, int) {
    if (row < 0 || row >= listSearchResults->rowCount())
        return false;
    QString name;
    QString context;
    if (!resultLines(row, name, context))
        return true;
    const bool selected = listSearchResults->isSelected(row);
    const bool dark = isDarkDrawing();

    // Each line is shortened with an ellipsis only when it does not fit the row.
    auto drawLine = [&g, &size](const QString& text, int x, int baseline) {
        const QFontMetrics metrics(g.font());
        const int room = std::max(0, size.width() - x);
        g.drawText(x, baseline,
                   metrics.horizontalAdvance(text) <= room
                       ? text
                       : metrics.elidedText(text, Qt::ElideRight, room));
    };

    QFont nameFont = g.font();
    FontPoints::apply(nameFont, SearchResultRows::NamePoints);
    nameFont.setBold(true);
    g.setFont(nameFont);
    g.setPen(SearchResultRows::nameColour(selected, dark));
    const int lineHeight = QFontMetrics(nameFont).height();
    const int nameBaseline = std::max(4, lineHeight);
    drawLine(name, SearchResultRows::NameX, nameBaseline);

    if (!context.isEmpty()) {
        QFont parentFont = nameFont;
        FontPoints::apply(parentFont, SearchResultRows::ParentPoints);
        parentFont.setBold(false);
        g.setFont(parentFont);
        g.setPen(SearchResultRows::parentColour(selected, dark));
        drawLine(context, SearchResultRows::ParentX, nameBaseline + lineHeight);
    }
    return true;
}

QString windowMain::listSearchResults_AccessibleText(int row) const {
    QString name;
    QString context;
    if (!resultLines(row, name, context))
        return {};
    return context.isEmpty() ? name : name + QStringLiteral(", ") + context;
}

void windowMain::listSearchResults_SelectionChanged() {
    // Once the page is on its way: letting go takes a few milliseconds.
    if (listSearchResults->selectedRow() >= 0)
        DeferredCalls::schedule(this, LetGoOfWords, 0, [this] { letGoOfWords(); });
    if (chooseNameResult(listSearchResults->selectedRow(), false) ||
        chooseEveryReleaseResult(listSearchResults->selectedRow()))
        return;
    listCategories->setSelectedRow(-1);
    const int row = listSearchResults->selectedRow();
    if (row < 0)
        return;
    const DocumentationObjectPtr node = nodeTarget(listSearchResults->rowTag(row));
    if (!node)
        return;
    // Opened at the section the match is in, as a result of another release is.
    carryOut(navigator().openSearchResult(node, resultSection(row, *node)));
}
