// The page viewer: composing and loading pages, the scroll after a load, web links, printing.
#include "windowMain.h"

#include "HomeSearch.h"
#include "PageComposer.h"
#include "PageFile.h"
#include "PageHeader.h"
#include "TesselMaterialIconsButton.h"
#include "WebLink.h"

#include <QPrinter>
#include <QStackedWidget>
#include <QWebEngineView>

void windowMain::loadContent(const QByteArray& content) {
    const QByteArray modeText = PageComposer::modeText(colorMode, system.isDarkAppearance());
    const QByteArray page =
        PageHeader::composer().compose(modeText, content, HomeSearch1->SearchText());
    // A re-render of the page shown (its highlights following the query) keeps its address,
    // and with it the reader's place; any other page opens at its top.
    if (!fromSearch)
        ++mPageVisit;
    createViewer();
    if (mPageFile && mPageFile->write(page))
        viewer->load(mPageFile->url(mPageVisit));
    else
        system.showMessage(this, QStringLiteral("The page cannot be shown"),
                           mPageFile ? mPageFile->errorString() : QString());
    pages->setCurrentIndex(PanelViewer);
}

void windowMain::runPageScript(const QString& script) {
    // Before the viewer is made no page is shown, and there is nothing for a script to change.
    if (viewer)
        viewer->page()->runJavaScript(script);
}

void windowMain::viewer_DocumentComplete(const QUrl&) {
    if (!scrollTarget.isEmpty())
        runPageScript(PageComposer::scrollIntoViewScript(scrollTarget));
    scrollTarget.clear();
    restorePendingScroll();
}

bool windowMain::viewer_CancelLoad(const QUrl& url) {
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
    viewer->print(mPrinter.get());
}
