// The page's own context menu: copying, links to the page and to a section to share, find and
// print. What the menu holds and the address a link carries are PageMenu's; this is the glue.
#include "windowMain.h"

#include "PageMenu.h"
#include "ReleaseLink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

void windowMain::setUpPageMenu() {
    // The engine's own menu offers Back, Reload and "View page source", which mean nothing for
    // a page composed from a release.
    viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(viewer, &QWidget::customContextMenuRequested, this, &windowMain::viewer_ContextMenu);
}

void windowMain::viewer_ContextMenu(const QPoint& at) {
    const DocumentationObjectPtr node = navigator().shownNode();
    if (!node || pages->currentIndex() != PanelViewer)
        return;
    const QPoint global = viewer->mapToGlobal(at);
    const bool hasSelection = viewer->hasSelection();
    // The page's own pixels: the view's are zoomed.
    const double y = at.y() / std::max(0.01, viewer->zoomFactor());
    // The view keeps what the engine said of the place clicked, the link under it among it.
    const QWebEngineContextMenuRequest* request = viewer->lastContextMenuRequest();
    const QUrl link =
        request && ReleaseLink::isReleaseLink(request->linkUrl()) ? request->linkUrl() : QUrl();
    QPointer<windowMain> self(this);
    viewer->page()->runJavaScript(PageMenu::sectionAboveScript(y),
                                  [self, node, global, hasSelection, link](const QVariant& answer) {
                                      // The reader may have moved on, or closed the window,
                                      // meanwhile.
                                      if (self && self->navigator().shownNode() == node)
                                          self->showPageMenu(node, global, hasSelection,
                                                             answer.toString(), link);
                                  });
}

void windowMain::showPageMenu(const DocumentationObjectPtr& node, const QPoint& global,
                              bool hasSelection, const QString& section, const QUrl& link) {
    const QList<PageMenu::Item> items =
        PageMenu::items({hasSelection, !section.isEmpty(), !link.isEmpty()});
    QList<PopUpMenuItem> shown;
    for (const PageMenu::Item& item : items)
        shown.append({item.caption, item.enabled, false, {}});
    const int chosen = system.showPopUpMenu(this, shown, global);
    if (chosen < 0 || chosen >= items.size())
        return;
    switch (items[chosen].action) {
    case PageMenu::Action::None:
        break;
    case PageMenu::Action::OpenLinkInNewTab:
        showReleaseLink(link, true);
        break;
    case PageMenu::Action::Copy:
        viewer->triggerPageAction(QWebEnginePage::Copy);
        break;
    case PageMenu::Action::SelectAll:
        viewer->triggerPageAction(QWebEnginePage::SelectAll);
        break;
    case PageMenu::Action::CopySectionLink:
        QGuiApplication::clipboard()->setText(PageMenu::linkAddress(path, node->ID, section));
        break;
    case PageMenu::Action::CopyPageLink:
        QGuiApplication::clipboard()->setText(PageMenu::linkAddress(path, node->ID));
        break;
    case PageMenu::Action::Find:
        openFindBar();
        break;
    case PageMenu::Action::Print:
        buttonPrint_Pressed();
        break;
    }
}
