#pragma once

#include <QSet>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

// The last word on what the viewer's engine loads: the page itself from its file, and what the
// page carries inside it (data: and blob: addresses). Every other request (the web, a socket,
// another local file) is blocked before it is made, whatever asked for it: the page's policy
// stops the page's own requests first, this also those the policy does not govern.
class PageRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Installs the guard on the profile, once; later calls change nothing.
    static void installOn(QWebEngineProfile* profile);

    // Whether a request may be made: a file only as the page itself (the document of the main
    // frame), data:, blob: and release links (whose handler refuses them) always.
    static bool allows(const QUrl& url, bool isPageDocument);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    // Each page reports a blocked kind of address once.
    QUrl mReportedPage;
    QSet<QString> mReportedSchemes;
};
