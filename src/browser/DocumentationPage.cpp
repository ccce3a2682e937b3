#include "DocumentationPage.h"

#include <QPointer>

DocumentationPage::DocumentationPage(QObject* parent) : QWebEnginePage(parent) {}

bool DocumentationPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return !(mCancelLoad && mCancelLoad(url));
}

QWebEnginePage* DocumentationPage::createWindow(WebWindowType) {
    // A throw-away page that only hears where the link leads, hands that to the owner, and
    // never loads it.
    auto* probe = new DocumentationPage(this);
    probe->setCancelLoad([owner = QPointer<DocumentationPage>(this), probe](const QUrl& url) {
        if (owner && owner->mCancelLoad)
            owner->mCancelLoad(url);
        probe->deleteLater();
        return true;
    });
    return probe;
}
