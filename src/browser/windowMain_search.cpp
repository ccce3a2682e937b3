// Search: where the release search meets the window.
#include "windowMain.h"

#include <QStackedWidget>

void windowMain::executeSearch() {
    // The release search fills listSearchResults here before the results panel is shown.
    if (pages->currentIndex() != PanelSearchResults)
        pages->setCurrentIndex(PanelSearchResults);
}
