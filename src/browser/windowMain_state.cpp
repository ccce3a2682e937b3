// Window layout, saved bounds, the colour mode, the settings menu and the logo panel.
#include "windowMain.h"

#include "BrowserPalette.h"
#include "BundlePictures.h"
#include "FindBar.h"
#include "HomeLayout.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "LogoFit.h"
#include "PageComposer.h"
#include "SettingsMenu.h"
#include "StartupMarks.h"
#include "TesselMaterialIconsButton.h"
#include "TesselSettings.h"
#include "WindowBounds.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QWebEngineView>

namespace {

const QString BoundsKey = QStringLiteral("windowMain.bounds");
const QString ColorModeKey = QStringLiteral("colorMode");

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void setupHeaderButton(TesselMaterialIconsButton* button, const QString& iconName) {
    BrowserPalette::styleHeaderButton(*button);
    button->setIconType(TesselMaterialIconsButton::IconTypes::materialicons);
    button->setIconCategory(TesselMaterialIconsButton::IconCategories::action);
    button->setIconName(iconName);
}

} // namespace

bool windowMain::isDarkDrawing() const {
    if (colorMode.compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0)
        return true;
    return colorMode.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0 &&
           system.isDarkAppearance();
}

void windowMain::restoreBounds() {
    // A stored value that is not usable leaves the window at its default place.
    const auto bounds = settings.HasKey(BoundsKey)
                            ? WindowBounds::fromJsonText(settings.Value(BoundsKey).toString())
                            : std::nullopt;
    if (bounds)
        setGeometry(bounds->left, bounds->top, std::max(int(bounds->width), MinimumSize.width()),
                    std::max(int(bounds->height), MinimumSize.height()));
    cascadeFromOtherWindows();
    if (!bounds)
        return;
    moveToNearestDisplay();
    if (bounds->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void windowMain::cascadeFromOtherWindows() {
    QList<QPoint> taken;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != this && qobject_cast<windowMain*>(other) && other->isVisible())
            taken.append(other->geometry().topLeft());
    const QPoint place = cascaded(geometry().topLeft(), taken, CascadeStep);
    if (place != geometry().topLeft())
        setGeometry(QRect(place, size()));
}

void windowMain::updateBounds() {
    if (!mBoundsReady)
        return;
    const QRect now = geometry();
    WindowBounds bounds;
    bounds.left = now.x();
    bounds.top = now.y();
    bounds.width = std::clamp(now.width(), minimumWidth(), maximumWidth());
    bounds.height = std::clamp(now.height(), minimumHeight(), maximumHeight());
    bounds.maximized = mIsMaximized;
    bounds.minimized = mIsMinimized;
    settings.setValue(BoundsKey, bounds.toJson());
}

void windowMain::moveToNearestDisplay() {
    const QRect frame = frameGeometry();
    const QRect fitted = ::moveToNearestDisplay(frame, system.displayAreas());
    if (fitted == frame)
        return;
    // The frame includes the desktop's decoration; the geometry is what lies inside it.
    const QRect inside = geometry();
    setGeometry(fitted.adjusted(inside.left() - frame.left(), inside.top() - frame.top(),
                                inside.right() - frame.right(), inside.bottom() - frame.bottom()));
}

void windowMain::positionLabels() {
    const QRect r = pages->geometry();
    const HomeLayout::Places places =
        HomeLayout::place(r, {labelWait->height(), progressWait->size(),
                              labelInstructions->height(), HomeSearch1->size()});
    // The places are in window coordinates; the controls sit on their panel, which starts at
    // r's top-left corner.
    const QPoint panel = r.topLeft();
    labelWait->setGeometry(places.wait.translated(-panel));
    progressWait->move(places.progress - panel);
    labelInstructions->setGeometry(places.instructions.translated(-panel));
    // In its full-width state the field stays where the search put it.
    if (!HomeSearch1->isFullWidth() && HomeSearch1->parentWidget() == pages->widget(PanelHome))
        HomeSearch1->move(places.search - panel);
}

void windowMain::takeStoredColorMode() {
    colorMode = settings.Lookup(ColorModeKey, QStringLiteral("Auto")).toString();
}

void windowMain::updateColorMode() {
    const bool dark = isDarkDrawing();
    const BrowserPalette::Mode colours = BrowserPalette::mode(dark);
    setTextColour(labelBreadcrumb, colours.breadcrumbText);
    setTextColour(labelInstructions, colours.labelText);
    setTextColour(labelTitle, colours.labelText);
    setTextColour(labelWait, colours.labelText);
    QPalette header = rectHeader->palette();
    header.setColor(QPalette::Window, colours.header);
    rectHeader->setPalette(header);
    update();
    listCategories->viewport()->update();
    listSearchResults->viewport()->update();
    if (mFindBar)
        mFindBar->setDark(dark);
    // A history button with nowhere to go fades into the header of this mode.
    showHeader();
    runPageScript(PageComposer::themeScript(QLatin1String(colours.pageTheme)));
    applyChrome();
}

void windowMain::applyChrome() {
    const QPalette chrome = BrowserPalette::chrome(isDarkDrawing(), QApplication::palette());
    // The message boxes and menus the desktop seam shows over this window take it too.
    setProperty(System::ChromePaletteProperty, QVariant::fromValue(chrome));
    for (ListBox* list : {listCategories, listSearchResults}) {
        list->verticalScrollBar()->setPalette(chrome);
        list->horizontalScrollBar()->setPalette(chrome);
    }
    for (QMenuBar* bar : findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setPalette(chrome);
    if (tabBar)
        tabBar->setPalette(chrome);
}

void windowMain::buttonSettings_Opening() {
    setupHeaderButton(buttonSettings, QStringLiteral("settings"));
}

void windowMain::buttonPrint_Opening() {
    setupHeaderButton(buttonPrint, QStringLiteral("print"));
}

QList<PopUpMenuItem> windowMain::settingsMenuItems() const {
    QList<PopUpMenuItem> shown;
    for (const SettingsMenu::Item& item : SettingsMenu::items(colorMode))
        shown.append({item.caption, item.enabled, item.checked,
                      item.action == SettingsMenu::Action::SetColorMode
                          ? SettingsMenu::colorModeTag()
                          : QString()});
    return shown;
}

void windowMain::buttonSettings_Pressed() {
    // The menu shown lists the same items in the same order: the chosen index names the item.
    const QList<SettingsMenu::Item> items = SettingsMenu::items(colorMode);
    const QList<PopUpMenuItem> shown = settingsMenuItems();
    const int chosen = system.showPopUpMenu(this, shown, QCursor::pos());
    if (chosen >= 0 && chosen < items.size())
        chooseSettingsMenuItem(items[chosen]);
}

void windowMain::chooseSettingsMenuItem(const SettingsMenu::Item& item) {
    switch (item.action) {
    case SettingsMenu::Action::None:
        break;
    case SettingsMenu::Action::SetColorMode:
        // This window takes the mode, and windows opened later start with it; the windows
        // open already keep their own.
        colorMode = item.colorMode;
        settings.setValue(ColorModeKey, item.colorMode);
        updateColorMode();
        break;
    case SettingsMenu::Action::ShowAbout:
        if (showAbout)
            showAbout(this);
        break;
    case SettingsMenu::Action::CheckForUpdates:
        if (checkForUpdates)
            checkForUpdates();
        break;
    case SettingsMenu::Action::VisitWebSite:
        system.openUrl(SettingsMenu::webSite());
        break;
    }
}

void windowMain::canvasLogo_Paint() {
    QPainter g(canvasLogo);
    const int w = canvasLogo->width();
    const int h = canvasLogo->height();
    g.fillRect(canvasLogo->rect(), BrowserPalette::brandBlue());
    g.setPen(BrowserPalette::logoShadowLine());
    g.drawLine(0, h - 2, w, h - 2);
    g.setPen(BrowserPalette::logoHighlightLine());
    g.drawLine(0, h - 1, w, h - 1);

    const QImage logo = BundlePictures::picture(QStringLiteral("long"));
    if (logo.isNull())
        return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(fittedLogoRect(canvasLogo->size(), logo.size()), logo);
}

void windowMain::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), BrowserPalette::mode(isDarkDrawing()).windowBackground);
    StartupMarks::note("browserPainted");
    viewerWhenIdle();
}

void windowMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    updateBounds();
}

void windowMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
    updateBounds();
}

void windowMain::layoutContent() {
    // The content lies in the contents rectangle: below the menu bar where the window shows one.
    // While there are several tabs, their bar stands over the reading side, beside the tree.
    mSidebarAnchors.apply(sidebarArea());
    if (tabBar && tabBar->isVisibleTo(this)) {
        const QRect top = contentsRect();
        const int left = listCategories->geometry().right() + 1;
        tabBar->setGeometry(left, top.top(), top.right() + 1 - left, tabBar->sizeHint().height());
    }
    mAnchors.apply(contentArea());
    pages_Opening();
    positionLabels();
    placeSidebarHandle();
}

void windowMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ContentsRectChange)
        layoutContent();
    // Without a desktop portal the toolkit's palette carries the desktop's appearance. Before
    // the controls are made, there is nothing to recolour yet.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) &&
        mControlsMade)
        updateColorMode();
    // Another window may have changed the zoom every window shares.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyStoredZoom();
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (windowState().testFlag(Qt::WindowMinimized)) {
        // Minimising is remembered but not saved on its own.
        mIsMinimized = true;
    } else if (windowState().testFlag(Qt::WindowMaximized)) {
        mIsMaximized = true;
        mIsMinimized = false;
        updateBounds();
    } else {
        mIsMaximized = false;
        mIsMinimized = false;
        updateBounds();
    }
}
