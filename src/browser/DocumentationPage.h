#pragma once

#include <QWebEnginePage>

#include <functional>

// The viewer's page: asks its owner before every navigation, so links to the web can go to
// the user's browser instead of replacing the documentation. Links between pages of the
// release are never loaded: a click on one (or a script of the page setting its location to
// one) is handed to the owner, which shows that page; one that a frame would load is dropped.
class DocumentationPage : public QWebEnginePage {
    Q_OBJECT

public:
    // Answers true to cancel the navigation to this address.
    using CancelLoad = std::function<bool(const QUrl& url)>;

    // Called for a click on a link between pages of the release ("lorebook:..."), while the
    // engine is still asking: the owner must not load another page before it returns.
    using FollowReleaseLink = std::function<void(const QUrl& url)>;

    explicit DocumentationPage(QObject* parent = nullptr);
    void setCancelLoad(CancelLoad cancelLoad) { mCancelLoad = std::move(cancelLoad); }
    void setFollowReleaseLink(FollowReleaseLink follow) { mFollowReleaseLink = std::move(follow); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // A link meant for a new window is asked about like any other navigation, then dropped:
    // the viewer shows one page at a time.
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    CancelLoad mCancelLoad;
    FollowReleaseLink mFollowReleaseLink;
    // A page made only to hear where a link for a new window leads (see createWindow).
    bool mIsProbe = false;
};
