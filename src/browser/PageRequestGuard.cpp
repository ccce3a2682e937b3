/*
 * Decides each request made by the profile's pages from its scheme alone. For a blocked request it
 * logs one warning per scheme per page, keeping the last page and the schemes already reported as
 * state between calls.
 */
#include "PageRequestGuard.h"

#include "ReleaseLink.h"

#include <QLoggingCategory>
#include <QWebEngineProfile>

Q_DECLARE_LOGGING_CATEGORY(lcUntrustedPage)

void PageRequestGuard::installOn(QWebEngineProfile* profile) {
    // A guard already among the profile's direct children means installOn has run before. The new
    // guard is parented to the profile so that this check finds it next time.
    if (!profile || profile->findChild<PageRequestGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    profile->setUrlRequestInterceptor(new PageRequestGuard(profile));
}

bool PageRequestGuard::allows(const QUrl& url, bool isPageDocument) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return isPageDocument;
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
           scheme == QLatin1String(ReleaseLink::Scheme);
}

void PageRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (allows(url, info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame))
        return;
    info.block(true);
    const QUrl page = info.firstPartyUrl();
    // Moving to another first-party page clears the set, so a scheme blocked on one page is
    // reported again on the next.
    if (page != mReportedPage) {
        mReportedPage = page;
        mReportedSchemes.clear();
    }
    if (!mReportedSchemes.contains(url.scheme())) {
        mReportedSchemes.insert(url.scheme());
        // The address is cut to 200 characters so that one long address cannot flood the log.
        qCWarning(lcUntrustedPage, "A request of the page for %s was blocked",
                  qUtf8Printable(url.toDisplayString().left(200)));
    }
}
