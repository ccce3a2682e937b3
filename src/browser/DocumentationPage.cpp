#include "DocumentationPage.h"

#include "ReleaseLink.h"

#include <QPointer>

DocumentationPage::DocumentationPage(QObject* parent) : QWebEnginePage(parent) {}

bool DocumentationPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                                bool isMainFrame) {
    if (ReleaseLink::isReleaseLink(url)) {
        // The engine reports a script that sets the page's location as a link too; a frame
        // loading one (a page's own doing, without the reader) is never followed.
        const bool followed = mIsProbe || (isMainFrame && type == NavigationTypeLinkClicked);
        if (followed && mFollowReleaseLink)
            mFollowReleaseLink(url);
        return false;
    }
    return !(mCancelLoad && mCancelLoad(url));
}

QWebEnginePage* DocumentationPage::createWindow(WebWindowType) {
    // A throw-away page that only hears where the link leads, hands that to the owner, and
    // never loads it.
    auto* probe = new DocumentationPage(this);
    probe->mIsProbe = true;
    const QPointer<DocumentationPage> owner(this);
    probe->setCancelLoad([owner, probe](const QUrl& url) {
        if (owner && owner->mCancelLoad)
            owner->mCancelLoad(url);
        probe->deleteLater();
        return true;
    });
    // A release link meant for a new window shows its page in this one.
    probe->setFollowReleaseLink([owner, probe](const QUrl& url) {
        if (owner && owner->mFollowReleaseLink)
            owner->mFollowReleaseLink(url);
        probe->deleteLater();
    });
    return probe;
}
