#pragma once

#include <QWebEnginePage>

#include <functional>

class QWebEngineNewWindowRequest;

// The viewer's page. A release's pages are untrusted content: whatever their HTML does, the
// page shows no script dialog, opens no window and loads nothing but the page the viewer
// composed. A link leaves the page only when the reader clicked that very link: a link to the
// web then goes to the owner (who hands it to the user's browser), a link between pages of the
// release to the owner, who shows that page. Frames, refreshes, forms and navigations by script
// are refused, and each kind is reported once per page.
class DocumentationPage : public QWebEnginePage {
    Q_OBJECT

public:
    // Asked before a file of the computer is loaded (true refuses it), and told of a web link
    // the reader clicked (the owner hands it to the user's browser; the viewer never loads it).
    using CancelLoad = std::function<bool(const QUrl& url)>;

    // Told of a link between pages of the release ("lorebook:...") that the reader clicked; the
    // engine never loads one. `inNewTab`: the reader asked for it in a new tab (a middle click
    // or Ctrl+click).
    using FollowReleaseLink = std::function<void(const QUrl& url, bool inNewTab)>;

    explicit DocumentationPage(QObject* parent = nullptr);
    void setCancelLoad(CancelLoad cancelLoad) { mCancelLoad = std::move(cancelLoad); }
    void setFollowReleaseLink(FollowReleaseLink follow) { mFollowReleaseLink = std::move(follow); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // The viewer shows one page at a time: a link meant for a new window is followed here when
    // the reader clicked it (newWindowRequested), and no window is ever made.
    QWebEnginePage* createWindow(WebWindowType type) override;
    // A page's dialogs would be modal: one called in a loop holds the whole program. None is
    // shown; a question is answered "no", the question before leaving a page "leave".
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                          const QString& defaultValue, QString* result) override;

private:
    // What the page tried that the viewer refused, each reported once per page.
    enum class Refused {
        Frame,
        Refresh,
        Form,
        ScriptNavigation,
        Window,
        OtherAddress,
        Dialog,
    };
    static const char* describe(Refused what);
    void report(Refused what, const QUrl& url);

    void handleNewWindow(QWebEngineNewWindowRequest& request);
    // Follows a link once the page confirms that the reader's last click was on a link to
    // exactly this address; refuses it as a script's doing otherwise.
    void followIfClicked(const QUrl& url, bool inNewTab = false);
    void follow(const QUrl& url, bool inNewTab);

    CancelLoad mCancelLoad;
    FollowReleaseLink mFollowReleaseLink;
    // The refusals reported for the page at mReportedPage, one bit each.
    QUrl mReportedPage;
    unsigned mReported = 0;
};
