// The page viewer: composing and loading pages, the scroll after a load, web links, printing.
#include "windowMain.h"

#include "Errors.h"
#include "HomeSearch.h"
#include "PageComposer.h"
#include "PageFile.h"
#include "PageHeader.h"
#include "TesselMaterialIconsButton.h"
#include "WebLink.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QPrinter>
#include <QStackedWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcFileLinks, "lorebook.links")

std::optional<QByteArray> windowMain::pageOf(const DocumentationObject& node) {
    try {
        return node.Content();
    } catch (const DatabaseError& unreadable) {
        system.showMessage(this, QStringLiteral("The page cannot be shown"), unreadable.message());
        return std::nullopt;
    }
}

void windowMain::loadContent(const QByteArray& content, bool sameAddress, quint64 load) {
    const QByteArray modeText = PageComposer::modeText(colorMode, system.isDarkAppearance());
    const QByteArray page =
        PageHeader::composer().compose(modeText, content, HomeSearch1->SearchText());
    // A re-render of the page shown (its highlights following the query) keeps its address,
    // and with it the reader's place; any other page opens at its top.
    if (!sameAddress)
        ++mPageVisit;
    createViewer();
    if (mPageFile && mPageFile->write(page)) {
        mLoadAwaited = load;
        mLoadAwaitedAddress = mPageFile->url(mPageVisit);
        viewer->load(mLoadAwaitedAddress);
    } else
        system.showMessage(this, QStringLiteral("The page cannot be shown"),
                           mPageFile ? mPageFile->errorString() : QString());
    pages->setCurrentIndex(PanelViewer);
}

void windowMain::runPageScript(const QString& script) {
    // Before the viewer is made no page is shown, and there is nothing for a script to change.
    if (viewer)
        viewer->page()->runJavaScript(script);
}

void windowMain::viewer_DocumentComplete(const QUrl& url, bool finished) {
    if (finished && url.adjusted(QUrl::RemoveFragment) == mLoadAwaitedAddress)
        carryOut(navigator().pageLoaded(mLoadAwaited));
}

bool windowMain::viewer_CancelLoad(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0 &&
        !(mPageFile && mPageFile->isPageAddress(url))) {
        // The viewer shows its own page file only. Any other file (a page the release does
        // not have, a file of the computer) would bring the engine's error page with a local
        // path, or a file no page should open: the reader stays where they are.
        qCWarning(lcFileLinks, "%s is no page of this release",
                  qUtf8Printable(url.toDisplayString()));
        return true;
    }
    if (!isWebLink(url))
        return false;
    system.openUrl(url);
    // The user's browser shows it; the viewer keeps the documentation page.
    return true;
}

void windowMain::buttonPrint_Pressed() {
    if (mPrinter || !viewer)
        return; // a print job is still being prepared, or there is no page
    // The viewer rasterises each sheet at the printer's resolution; the screen's keeps a long page
    // from taking hundreds of megabytes per sheet.
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    if (!system.showPrintPanel(this, *printer))
        return;
    mPrinter = std::move(printer);
    if (!isDarkDrawing()) {
        viewer->print(mPrinter.get());
        return;
    }
    // Paper is white whatever the window's mode: the page prints light, then takes its mode
    // back.
    connect(
        viewer, &QWebEngineView::printFinished, this,
        [this] { runPageScript(PageComposer::themeScript(QStringLiteral("dark"))); },
        Qt::SingleShotConnection);
    QPointer<windowMain> self(this);
    viewer->page()->runJavaScript(PageComposer::themeScript(QStringLiteral("light")),
                                  [self](const QVariant&) {
                                      if (self && self->mPrinter)
                                          self->viewer->print(self->mPrinter.get());
                                  });
}
