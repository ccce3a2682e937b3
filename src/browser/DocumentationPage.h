#pragma once

#include <QWebEnginePage>

#include <functional>

// The viewer's page: asks its owner before every navigation, so links to the web can go to
// the user's browser instead of replacing the documentation.
class DocumentationPage : public QWebEnginePage {
    Q_OBJECT

public:
    // Answers true to cancel the navigation to this address.
    using CancelLoad = std::function<bool(const QUrl& url)>;

    explicit DocumentationPage(QObject* parent = nullptr);
    void setCancelLoad(CancelLoad cancelLoad) { mCancelLoad = std::move(cancelLoad); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // A link meant for a new window is asked about like any other navigation, then dropped:
    // the viewer shows one page at a time.
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    CancelLoad mCancelLoad;
};
