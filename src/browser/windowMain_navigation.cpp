// Navigation: the one way items get shown, the panel switch, and keeping the tree in step.
#include "windowMain.h"

#include "CategoryRows.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "PageComposer.h"
#include "TesselAnimatorControl.h"
#include "TesselAnimatorKeyframe.h"
#include "TesselMaterialIconsButton.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <algorithm>

namespace {

constexpr qint64 HalfSwitchMilliseconds = 250;

} // namespace

void windowMain::navigateTo(const QVariant& target) {
    const DocumentationObjectPtr node = nodeTarget(target);
    const bool isShown = node && node == lastSelected;
    if (isShown && !fromSearch) {
        runPageScript(PageComposer::scrollIntoViewScript(QStringLiteral("tesseldocs_backtotop")));
        return;
    }
    // The page is read before anything moves: one the release can no longer give is refused
    // here, with the page shown still in sight.
    mPendingPage = {};
    if (node && (node->TableOfContents || node->hasContent())) {
        std::optional<QByteArray> content = pageOf(*node);
        if (!content) {
            keepShownSelection();
            return;
        }
        mPendingPage = {node, std::move(*content)};
    }
    noteNavigation(target);
    selectItem(target);
    auto keyframe = std::make_shared<TesselAnimatorKeyframe>(QStringLiteral("panelSwitch"), 0);
    keyframe->Tag = target;
    if (isShown) {
        onPanelSwitchKeyframe(keyframe);
        return;
    }
    if (!panelAnimator)
        panelAnimator = std::make_shared<TesselAnimatorControl>(pages);
    QPointer<windowMain> self(this);
    panelAnimator
        ->Resize(pages->width(), 0, HalfSwitchMilliseconds, TesselAnimator::Easings::SineOut)
        .AddKeyframe(keyframe)
        .Resize(pages->width(), height() - pages->y(), HalfSwitchMilliseconds,
                TesselAnimator::Easings::SineOut)
        .OnKeyframe([self](const std::shared_ptr<TesselAnimatorKeyframe>& reached) {
            if (self)
                self->onPanelSwitchKeyframe(reached);
        })
        .Play(true);
}

void windowMain::onPanelSwitchKeyframe(const std::shared_ptr<TesselAnimatorKeyframe>& keyframe) {
    if (!keyframe || !keyframe->Tag.isValid())
        return;
    const QVariant& tag = keyframe->Tag;
    if (const DocumentationObjectPtr node = nodeTarget(tag)) {
        const bool hasPage = node->TableOfContents || node->hasContent();
        std::optional<QByteArray> content;
        if (!hasPage)
            content.emplace();
        else if (mPendingPage.node == node)
            content = std::move(mPendingPage.content);
        else
            content = pageOf(*node);
        mPendingPage = {};
        if (!content) {
            // The reader has been told why; the page shown stays, and so does its row.
            keepShownSelection();
            toSearchPanel = false;
            return;
        }
        selectItem(tag);
        labelBreadcrumb->setText(getBreadcrumb(*node));
        if (hasPage) {
            loadContent(*content);
            buttonPrint->show();
            pages->setCurrentIndex(PanelViewer);
            toSearchPanel = false;
            lastSelected = node;
        } else {
            buttonPrint->hide();
            scrollTarget.clear();
            pages->setCurrentIndex(PanelHome);
            lastSelected = nullptr;
        }
    } else if (tag.metaType() == QMetaType::fromType<int>()) {
        labelBreadcrumb->setText(QStringLiteral("Search > '") + HomeSearch1->SearchText() +
                                 QStringLiteral("']"));
        const int panel = tag.toInt();
        if (panel >= 0 && panel < pages->count())
            pages->setCurrentIndex(panel);
        buttonPrint->hide();
    }
    if (toSearchPanel)
        executeSearch();
}

void windowMain::keepShownSelection() {
    if (lastSelected) {
        selectItem(QVariant::fromValue(lastSelected));
        return;
    }
    ignoreSelection = true;
    listCategories->setSelectedRow(-1);
    ignoreSelection = false;
}

void windowMain::selectItem(const QVariant& target) {
    ignoreSelection = true;
    if (const DocumentationObjectPtr node = nodeTarget(target)) {
        std::vector<DocumentationObjectPtr> ancestors;
        for (DocumentationObjectPtr parent = node->ParentRef.lock(); parent;
             parent = parent->ParentRef.lock()) {
            ancestors.push_back(parent);
            if (ancestors.size() > 100000)
                break; // a looping chain of parents cannot hold the window
        }
        std::reverse(ancestors.begin(), ancestors.end());
        // Root first, so each next ancestor's row exists by the time it is looked for.
        for (const DocumentationObjectPtr& ancestor : ancestors) {
            const int row = findItemIndex(QVariant::fromValue(ancestor));
            if (row >= 0)
                listCategories->setExpanded(row, true);
        }
        const int row = findItemIndex(target);
        if (row >= 0)
            listCategories->setSelectedRow(row);
    }
    ignoreSelection = false;
}

int windowMain::findItemIndex(const QVariant& target) const {
    const DocumentationObjectPtr node = nodeTarget(target);
    if (!node)
        return -1;
    for (int row = 0; row < listCategories->rowCount(); ++row)
        if (CategoryRows::nodeOf(listCategories->rowTag(row)) == node)
            return row;
    return -1;
}

void windowMain::selectParent(const DocumentationObjectPtr& node) {
    if (!node)
        return;
    if (node == lastSelected) {
        // The page is already loaded and the caller scrolls it; nothing is left to wait for.
        // It may be hidden behind the search results, though: it comes forward as it is.
        scrollTarget.clear();
        if (pages->currentIndex() != PanelViewer) {
            pages->setCurrentIndex(PanelViewer);
            labelBreadcrumb->setText(getBreadcrumb(*node));
            buttonPrint->show();
        }
        return;
    }
    const std::optional<QByteArray> content = pageOf(*node);
    if (!content)
        return;
    lastSelected = node;
    loadContent(*content);
    labelBreadcrumb->setText(getBreadcrumb(*node));
    buttonPrint->show();
}

void windowMain::selectParent(int row) {
    DocumentationObjectPtr parent;
    const QVariant tag = listCategories->rowTag(row);
    if (const DocumentationObjectPtr node = CategoryRows::nodeOf(tag))
        parent = node->ParentRef.lock();
    else if (const auto section = CategoryRows::sectionOf(tag))
        parent = section->parentRef.lock();
    if (!parent)
        return;
    int found = -1;
    for (int above = row - 1; above >= 0 && found < 0; --above)
        if (CategoryRows::nodeOf(listCategories->rowTag(above)) == parent)
            found = above;
    lastSelected = nullptr;
    listCategories->setSelectedRow(found);
}

QString windowMain::getBreadcrumb(const DocumentationObject& node) const {
    return CategoryRows::getBreadcrumb(node);
}
