#include "DocumentationPage.h"

#include "PageEngine.h"
#include "PageRequestGuard.h"
#include "ReleaseLink.h"
#include "WebLink.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

Q_LOGGING_CATEGORY(lcUntrustedPage, "lorebook.page")

namespace {

// Runs in a world of its own before the page's scripts: the page can neither see nor change
// it. It keeps the address of the link the reader last clicked (with the mouse or the keyboard,
// which the engine reports as trusted events; a script's click is not), to be taken once by
// the navigation it starts.
constexpr char ClickedLinkScript[] = R"JS((() => {
  let clicked = '';
  const remember = (event) => {
    if (!event.isTrusted) return;
    const target = event.target instanceof Element ? event.target : null;
    const link = target ? target.closest('a[href], area[href]') : null;
    if (!link) { clicked = ''; return; }
    const href = link.href;
    clicked = typeof href === 'string' ? href : new URL(href.baseVal, document.baseURI).href;
  };
  addEventListener('click', remember, true);
  addEventListener('auxclick', remember, true);
  window.lorebookTakeClickedLink = () => { const link = clicked; clicked = ''; return link; };
})();)JS";

constexpr char TakeClickedLink[] =
    "window.lorebookTakeClickedLink ? window.lorebookTakeClickedLink() : ''";

// The question the engine asks through javaScriptConfirm before it leaves a page with an
// unload handler.
bool isLeavePageQuestion(const QString& message) {
    return message ==
           QCoreApplication::translate(
               "QWebEnginePage",
               "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

} // namespace

DocumentationPage::DocumentationPage(QObject* parent) : QWebEnginePage(parent) {
    // The engine runs by now, with the switches it was given.
    PageEngine::engineStarted();
    PageRequestGuard::installOn(profile());
    QWebEngineScript clickedLink;
    clickedLink.setName(QStringLiteral("lorebook-clicked-link"));
    clickedLink.setSourceCode(QString::fromLatin1(ClickedLinkScript));
    clickedLink.setInjectionPoint(QWebEngineScript::DocumentCreation);
    clickedLink.setWorldId(QWebEngineScript::ApplicationWorld);
    clickedLink.setRunsOnSubFrames(false);
    scripts().insert(clickedLink);
    connect(this, &QWebEnginePage::newWindowRequested, this, &DocumentationPage::handleNewWindow);
}

bool DocumentationPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                                bool isMainFrame) {
    if (!isMainFrame) {
        // The page's policy allows no frame; one that comes anyway loads nothing.
        report(Refused::Frame, url);
        return false;
    }
    if (ReleaseLink::isReleaseLink(url) || isWebLink(url)) {
        // The engine reports a script setting the page's location after its load as a link
        // too: only the reader's click lets a link through (followIfClicked).
        if (type == NavigationTypeLinkClicked)
            followIfClicked(url);
        else
            report(type == NavigationTypeRedirect        ? Refused::Refresh
                   : type == NavigationTypeFormSubmitted ? Refused::Form
                                                         : Refused::ScriptNavigation,
                   url);
        return false;
    }
    if (url.isLocalFile())
        return !(mCancelLoad && mCancelLoad(url));
    // Any other address (mail, another program's scheme) the engine would hand to the desktop
    // itself, past the owner.
    report(Refused::OtherAddress, url);
    return false;
}

QWebEnginePage* DocumentationPage::createWindow(WebWindowType) {
    return nullptr;
}

void DocumentationPage::handleNewWindow(QWebEngineNewWindowRequest& request) {
    const QUrl url = request.requestedUrl();
    using Destination = QWebEngineNewWindowRequest::DestinationType;
    const bool inNewTab = request.destination() == Destination::InNewTab ||
                          request.destination() == Destination::InNewBackgroundTab;
    if (request.isUserInitiated() && (ReleaseLink::isReleaseLink(url) || isWebLink(url)))
        followIfClicked(url, inNewTab);
    else
        report(Refused::Window, url);
}

void DocumentationPage::followIfClicked(const QUrl& url, bool inNewTab) {
    const QPointer<DocumentationPage> page(this);
    runJavaScript(QString::fromLatin1(TakeClickedLink), QWebEngineScript::ApplicationWorld,
                  [page, url, inNewTab](const QVariant& clicked) {
                      if (!page)
                          return;
                      if (QUrl(clicked.toString()) == url)
                          page->follow(url, inNewTab);
                      else
                          page->report(Refused::ScriptNavigation, url);
                  });
}

void DocumentationPage::follow(const QUrl& url, bool inNewTab) {
    if (ReleaseLink::isReleaseLink(url)) {
        if (mFollowReleaseLink)
            mFollowReleaseLink(url, inNewTab);
    } else if (mCancelLoad) {
        mCancelLoad(url);
    }
}

void DocumentationPage::javaScriptAlert(const QUrl&, const QString&) {
    report(Refused::Dialog, url());
}

bool DocumentationPage::javaScriptConfirm(const QUrl&, const QString& message) {
    report(Refused::Dialog, url());
    // Leaving is always allowed: a page must not keep the reader.
    return isLeavePageQuestion(message);
}

bool DocumentationPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    report(Refused::Dialog, url());
    return false;
}

const char* DocumentationPage::describe(Refused what) {
    switch (what) {
    case Refused::Frame:
        return "a frame";
    case Refused::Refresh:
        return "a redirect (a refresh, or a script while the page loads)";
    case Refused::Form:
        return "a form";
    case Refused::ScriptNavigation:
        return "a navigation by script";
    case Refused::Window:
        return "a new window";
    case Refused::OtherAddress:
        return "an address the viewer does not open";
    case Refused::Dialog:
        return "a dialog";
    }
    return "";
}

void DocumentationPage::report(Refused what, const QUrl& address) {
    // Each page the viewer shows (each has an address of its own) reports each refusal once. A
    // refused navigation starts a load too, so the page is known by its address, not its loads.
    if (url() != mReportedPage) {
        mReportedPage = url();
        mReported = 0;
    }
    const unsigned bit = 1U << unsigned(what);
    if (mReported & bit)
        return;
    mReported |= bit;
    // An address can be long and made by a script: its start is enough to recognise it.
    qCWarning(lcUntrustedPage, "The page tried %s (%s): refused", describe(what),
              qUtf8Printable(address.toDisplayString().left(200)));
}
