// Searching every release: the scope switch beside the search field, the search over the
// releases of the versions folder, the rows of other releases and opening them in their own
// windows, and what the results panel says when nothing was found. The logic lives in
// AllReleasesSearch, MatchSection, ReleaseShelf and SearchScope; this is the glue.
#include "windowMain.h"

#include "AllReleasesSearch.h"
#include "DocumentationDatabase.h"
#include "Errors.h"
#include "EventWatch.h"
#include "HeapSettings.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "LocalReleases.h"
#include "MatchSection.h"
#include "ReadingPlaces.h"
#include "ReleaseLink.h"
#include "ReleaseShelf.h"
#include "ReleasesAhead.h"
#include "ResultsNotice.h"
#include "SearchResultRows.h"
#include "SearchScope.h"
#include "SearchScopeSwitch.h"
#include "SymbolSearch.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>

struct windowMain::SearchEverywhere {
    QString releasesFolder;
    std::function<void(const QString& file, qint64 id, const QString& anchor, const QString& query)>
        openReleasePage;
    SearchScopeSwitch* scopeSwitch = nullptr;
    ResultsNotice* notice = nullptr;
    // This window's tree, on the shelf once it has loaded, so searches from other windows
    // read it rather than a copy.
    std::shared_ptr<const ShelvedRelease> ownTree;
    // The releases the rows shown came from: their trees live while the rows do.
    std::vector<AllReleasesSearch::Release> searched;
    // Reading the releases while the reader types, until the search.
    std::unique_ptr<ReleasesAhead> readAhead;
    // A search from the editor named this release: the switch shows this release until the
    // reader turns it, whatever was chosen elsewhere.
    bool scopePinned = false;
};

namespace {

bool isReturnKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void windowMain::setReleasesFolder(const QString& folder) {
    mEverywhere->releasesFolder = folder;
}

void windowMain::setOpenReleasePage(
    std::function<void(const QString& file, qint64 id, const QString& anchor, const QString& query)>
        open) {
    mEverywhere->openReleasePage = std::move(open);
}

void windowMain::showNode(qint64 id, const QString& anchor, const QString& query) {
    if (!query.isEmpty() && HomeSearch1->SearchText() != query) {
        // The page is about to be shown afresh with the new terms: no refresh of the page
        // shown now is to follow the edit.
        const QSignalBlocker quiet(HomeSearch1);
        HomeSearch1->setSearchText(query);
    }
    // The query shows in the field, which stays in sight on the page.
    if (!query.isEmpty())
        dockSearchFieldQuietly();
    if (mTreeFilled) {
        showReleaseLink(ReleaseLink::linkTo(id, anchor));
        return;
    }
    // Still loading: the window opens where its release was left, which is now here.
    if (!mLoadFailed)
        ReadingPlaces::save(settings, path, {id, anchor});
}

void windowMain::setUpSearchEverywhere() {
    mEverywhere = std::make_shared<SearchEverywhere>();
    auto* scopeSwitch = new SearchScopeSwitch(HomeSearch1);
    scopeSwitch->setChecked(SearchScope::load(settings) == SearchScope::Scope::AllReleases);
    HomeSearch1->setAccessory(scopeSwitch);
    QWidget::setTabOrder(HomeSearch1->fieldSearch(), scopeSwitch);
    mEverywhere->scopeSwitch = scopeSwitch;
    connect(scopeSwitch, &SearchScopeSwitch::toggled, this, [this](bool all) {
        mEverywhere->scopePinned = false;
        SearchScope::save(settings,
                          all ? SearchScope::Scope::AllReleases : SearchScope::Scope::ThisRelease);
        // Results in sight follow the switch at once; otherwise the next search takes it.
        if (pages->currentIndex() == PanelSearchResults &&
            !HomeSearch1->SearchText().trimmed().isEmpty())
            executeSearch();
    });

    // Return on the switch searches, as it does in the field beside it.
    connect(scopeSwitch, &SearchScopeSwitch::searchRequested, this,
            &windowMain::HomeSearch1_EnterPressed);

    mEverywhere->notice = new ResultsNotice(
        listSearchResults->viewport(),
        [this] { return listSearchResults->rowCount() * listSearchResults->defaultRowHeight(); },
        [this] { return isDarkDrawing(); });

    // A row of another release opens another window, so moving through the list with the
    // keyboard must not: a click opens it, and Return opens the keyboard's row.
    connect(listSearchResults, &ListBox::cellPressed, this,
            [this](int row, int) { openInItsRelease(row); });
    // The watches outlive this part of the window while it is taken down: they act only while
    // it is there.
    const std::weak_ptr<SearchEverywhere> alive = mEverywhere;
    new EventWatch(listSearchResults, [this, alive](QEvent* event) {
        return !alive.expired() && isReturnKey(event) &&
               openInItsRelease(listSearchResults->currentIndex().row());
    });
    // The choice is every window's: one brought to the front takes what another chose since.
    new EventWatch(this, [this, alive](QEvent* event) {
        if (!alive.expired() && event->type() == QEvent::WindowActivate &&
            !mEverywhere->scopePinned)
            mEverywhere->scopeSwitch->setChecked(SearchScope::load(settings) ==
                                                 SearchScope::Scope::AllReleases);
        return false;
    });

    if (ddb)
        connect(ddb.get(), &DocumentationDatabase::Loaded, this,
                [this](DocumentationDatabase* loader) {
                    mEverywhere->ownTree = ReleaseShelf::shared().share(path, loader->Items());
                });
}

void windowMain::pinScopeToThisRelease() {
    mEverywhere->scopePinned = true;
    // Shown, not stored: the reader's own choice stays for the other windows.
    const QSignalBlocker quiet(mEverywhere->scopeSwitch);
    mEverywhere->scopeSwitch->setChecked(false);
}

bool windowMain::addEveryReleaseResults() {
    mEverywhere->searched.clear();
    if (!mEverywhere->scopeSwitch->isAllReleases())
        return false;
    const QString query = HomeSearch1->SearchText();
    // Releases not searched before are read now, which takes a moment for large ones; those
    // read while the query was typed are on the shelf while the search runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<std::shared_ptr<const ShelvedRelease>> readAhead =
        mEverywhere->readAhead ? mEverywhere->readAhead->finish()
                               : std::vector<std::shared_ptr<const ShelvedRelease>>();
    mEverywhere->readAhead.reset();
    AllReleasesSearch::Outcome outcome = AllReleasesSearch::run(
        query, mEverywhere->ownTree, LocalReleases::releaseFiles(mEverywhere->releasesFolder),
        ReleaseShelf::shared());
    QApplication::restoreOverrideCursor();

    for (const AllReleasesSearch::Hit& hit : outcome.hits) {
        const AllReleasesSearch::Release& release = outcome.releases[hit.release];
        const int row = listSearchResults->addRow(QString());
        listSearchResults->setRowTag(row, QVariant::fromValue(hit.node));
        ResultOrigin origin{release.path,
                            release.name,
                            !mEverywhere->ownTree || release.tree != mEverywhere->ownTree,
                            query,
                            {}};
        listSearchResults->setCellTag(row, 0, QVariant::fromValue(origin));
    }
    for (const AllReleasesSearch::Skipped& skipped : outcome.skipped) {
        const int row = listSearchResults->addRow(QString());
        listSearchResults->setCellTag(
            row, 0,
            QVariant::fromValue(ResultOrigin{{}, skipped.name, true, query, skipped.reason}));
    }
    mEverywhere->searched = std::move(outcome.releases);
    return true;
}

void windowMain::readReleasesAhead() {
    if (!mEverywhere->readAhead && mEverywhere->scopeSwitch->isAllReleases())
        mEverywhere->readAhead = std::make_unique<ReleasesAhead>(
            ReleaseShelf::shared(), LocalReleases::releaseFiles(mEverywhere->releasesFolder));
}

void windowMain::letGoOfWords() {
    mWordsAhead.reset();
    // Words that searches from other windows held on this tree were charged to it.
    TextBudget::Charge* charge =
        mEverywhere && mEverywhere->ownTree ? mEverywhere->ownTree->textCharge.get() : nullptr;
    if (ddb && SearchTexts::letGo(ddb->Items(), charge) > 0)
        HeapSettings::giveBackFreedMemory();
}

void windowMain::sayWhenNothingFound() {
    bool found = false;
    for (int row = 0; row < listSearchResults->rowCount() && !found; ++row)
        found = nodeTarget(listSearchResults->rowTag(row)) != nullptr ||
                listSearchResults->cellTag(row, 0).metaType() == QMetaType::fromType<SymbolHit>();
    mEverywhere->notice->say(found ? QString()
                                   : SearchResultRows::noResultsText(HomeSearch1->SearchText()));
}

bool windowMain::resultLines(int row, QString& name, QString& context) const {
    if (const QVariant tag = listSearchResults->cellTag(row, 0);
        tag.metaType() == QMetaType::fromType<SymbolHit>()) {
        const SymbolHit hit = tag.value<SymbolHit>();
        name = hit.name;
        context = SearchResultRows::nameLine(hit.kind, hit.pageName,
                                             hit.otherRelease ? hit.releaseName : QString());
        return true;
    }
    const ResultOrigin origin = listSearchResults->cellTag(row, 0).value<ResultOrigin>();
    if (const DocumentationObjectPtr node = nodeTarget(listSearchResults->rowTag(row))) {
        name = node->Name;
        context = origin.otherRelease ? SearchResultRows::parentLine(*node, origin.releaseName)
                                      : SearchResultRows::parentLine(*node);
        return true;
    }
    if (origin.skippedReason.isEmpty())
        return false;
    name = SearchResultRows::skippedLine(origin.releaseName);
    context = origin.skippedReason;
    return true;
}

QStringList windowMain::searchedReleaseFiles() const {
    if (path.isEmpty())
        return {};
    QStringList files{path};
    if (!mEverywhere->scopeSwitch->isAllReleases())
        return files;
    const QString own = QFileInfo(path).canonicalFilePath();
    for (const QString& file : LocalReleases::releaseFiles(mEverywhere->releasesFolder))
        if (own.isEmpty() || QFileInfo(file).canonicalFilePath() != own)
            files << file;
    return files;
}

void windowMain::openOtherReleasePage(const QString& file, qint64 id, const QString& anchor,
                                      const QString& query) {
    if (mEverywhere->openReleasePage)
        mEverywhere->openReleasePage(file, id, anchor, query);
}

ResultOrigin windowMain::resultOrigin(int row) const {
    return row < 0 ? ResultOrigin() : listSearchResults->cellTag(row, 0).value<ResultOrigin>();
}

QString windowMain::resultSection(int row, const DocumentationObject& node) const {
    // A row of this release's own search carries no origin: its query is the field's.
    QString query = resultOrigin(row).query;
    if (query.isEmpty())
        query = HomeSearch1->SearchText();
    try {
        return MatchSection::sectionFor(node, query);
    } catch (const DatabaseError&) {
        return {}; // the window it opens in says why the page cannot be shown
    }
}

bool windowMain::chooseEveryReleaseResult(int row) {
    if (row < 0 || !listSearchResults->cellTag(row, 0).canConvert<ResultOrigin>())
        return false; // a row of this release's own search
    const DocumentationObjectPtr node = nodeTarget(listSearchResults->rowTag(row));
    // Rows of other releases, and of releases left out, wait for a click or Return.
    if (node && !resultOrigin(row).otherRelease)
        showNode(node->ID, resultSection(row, *node));
    return true;
}

bool windowMain::openInItsRelease(int row) {
    if (chooseNameResult(row, true))
        return true;
    const ResultOrigin origin = resultOrigin(row);
    const DocumentationObjectPtr node =
        row < 0 ? nullptr : nodeTarget(listSearchResults->rowTag(row));
    if (!node || !origin.otherRelease)
        return false;
    if (mEverywhere->openReleasePage)
        mEverywhere->openReleasePage(origin.releasePath, node->ID, resultSection(row, *node),
                                     origin.query);
    return true;
}
