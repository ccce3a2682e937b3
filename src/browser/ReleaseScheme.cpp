/*
 * Registers the release scheme with the web engine once. For each profile, it installs a handler
 * that fails every request of that scheme with RequestDenied.
 */
#include "ReleaseScheme.h"

#include "ReleaseLink.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

class RefusingHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

} // namespace

namespace ReleaseScheme {

void registerScheme() {
    // schemeByName gives a scheme with an empty name when none is registered, so a matching name
    // means the scheme is already registered and registering it again is skipped.
    if (QWebEngineUrlScheme::schemeByName(ReleaseLink::Scheme).name() == ReleaseLink::Scheme)
        return;
    QWebEngineUrlScheme scheme(ReleaseLink::Scheme);
    // Path syntax means the link has no host or port, matching the "lorebook:node/ID" form.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Pages are local files; a local page may link to its release's other pages.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void installHandler(QWebEngineProfile* profile) {
    // A handler already installed for the scheme, this one or any other, is left in place. A null
    // profile does nothing.
    if (!profile || profile->urlSchemeHandler(ReleaseLink::Scheme))
        return;
    // The profile becomes the handler's QObject parent, so the profile owns it and deletes it.
    profile->installUrlSchemeHandler(ReleaseLink::Scheme, new RefusingHandler(profile));
}

} // namespace ReleaseScheme
