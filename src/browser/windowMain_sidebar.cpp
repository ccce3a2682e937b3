// The tree's width: a handle between the tree and the page widens or narrows it, and the width
// is remembered; a name the tree cuts short shows whole in a tooltip.
#include "windowMain.h"

#include "CategoryRows.h"
#include "EventWatch.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "SidebarHandle.h"
#include "TesselSettings.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolTip>

#include <algorithm>

namespace {

const QString SidebarWidthKey = QStringLiteral("windowMain.sidebarWidth");
// The tree's width as designed, and what it may be made: never so narrow that its names are
// lost, never so wide that the page has no room.
constexpr int DesignSidebarWidth = 234;
constexpr int NarrowestSidebar = 160;
constexpr int NarrowestPage = 480;

} // namespace

int windowMain::sidebarWidth() const {
    return listCategories->width();
}

void windowMain::setUpSidebar() {
    mSidebarHandle = new SidebarHandle(this);
    connect(mSidebarHandle, &SidebarHandle::dragged, this, &windowMain::setSidebarWidth);
    connect(mSidebarHandle, &SidebarHandle::released, this,
            [this] { settings.setValue(SidebarWidthKey, QVariant(sidebarWidth())); });
    // The menu bar the application gives the window comes with the desktop's colours.
    new EventWatch(this, [this](QEvent* event) {
        if (event->type() == QEvent::ChildPolished &&
            qobject_cast<QMenuBar*>(static_cast<QChildEvent*>(event)->child()))
            applyChrome();
        return false;
    });
    new EventWatch(listCategories->viewport(), [this](QEvent* event) {
        return event->type() == QEvent::ToolTip &&
               listCategories_ToolTip(*static_cast<QHelpEvent*>(event));
    });
}

void windowMain::restoreSidebarWidth() {
    bool stored = false;
    const int width = settings.Lookup(SidebarWidthKey, DesignSidebarWidth).toInt(&stored);
    setSidebarWidth(stored ? width : DesignSidebarWidth);
}

void windowMain::setSidebarWidth(int width) {
    const int widest = std::max(NarrowestSidebar, contentArea().width() - NarrowestPage);
    const int shift = std::clamp(width, NarrowestSidebar, widest) - sidebarWidth();
    if (shift != 0) {
        // The tree and the logo above it grow; the header and the page panel, and the search
        // field once it has docked over the panel, start further right by as much.
        for (QWidget* grows : {canvasLogo, static_cast<QWidget*>(listCategories)})
            grows->resize(grows->width() + shift, grows->height());
        QList<QWidget*> moving{rectHeader, pages};
        if (HomeSearch1->parentWidget() == this)
            moving.append(HomeSearch1);
        for (QWidget* moves : moving)
            moves->setGeometry(moves->geometry().adjusted(shift, 0, 0, 0));
        for (QWidget* placed : {canvasLogo, static_cast<QWidget*>(listCategories)})
            mSidebarAnchors.rebase(placed, sidebarArea());
        for (QWidget* placed :
             {rectHeader, static_cast<QWidget*>(pages), static_cast<QWidget*>(HomeSearch1)})
            mAnchors.rebase(placed, contentArea());
        layoutContent();
    }
    placeSidebarHandle();
}

void windowMain::placeSidebarHandle() {
    if (!mSidebarHandle)
        return;
    const QRect tree = listCategories->geometry();
    mSidebarHandle->setGeometry(tree.right() + 1 - SidebarHandle::Width / 2, sidebarArea().top(),
                                SidebarHandle::Width, sidebarArea().height());
    mSidebarHandle->raise();
}

bool windowMain::listCategories_ToolTip(const QHelpEvent& help) {
    const int row = listCategories->rowAt(help.pos().y());
    if (row < 0 || row >= listCategories->rowCount())
        return false;
    const QString text = listCategories->cellText(row, 0);
    // As the row draws it: bold for a node, after the icon.
    QFont font = listCategories->font();
    font.setBold(CategoryRows::nodeOf(listCategories->rowTag(row)) != nullptr);
    const int room = listCategories->viewport()->width() - listCategories->textX(row, 0) - 22;
    if (QFontMetrics(font).horizontalAdvance(text) <= room) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help.globalPos(), text, listCategories->viewport());
    return true;
}
