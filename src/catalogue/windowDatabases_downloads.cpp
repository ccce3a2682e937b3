// Downloading and opening releases: the window hands the selection to its DownloadRun and
// shows what the run reports (the rows' bars, the messages, the controls held while it lasts);
// the keys, double click and the context menu that start it.
#include "CatalogueTexts.h"
#include "DownloadRun.h"
#include "ListBox.h"
#include "System.h"
#include "TesselBadge.h"
#include "windowDatabases.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace {

bool isContextualClick(const QMouseEvent& press) {
    if (press.button() == Qt::RightButton)
        return true;
#ifdef Q_OS_MACOS
    // Control-click, which Qt reports with the Meta modifier on macOS.
    return press.button() == Qt::LeftButton && press.modifiers().testFlag(Qt::MetaModifier);
#else
    return false;
#endif
}

} // namespace

void windowDatabases::connectRun() {
    mRun->setObjectName(QStringLiteral("downloadRun"));
    connect(mRun, &DownloadRun::started, this, &windowDatabases::runStarted);
    connect(mRun, &DownloadRun::rowProgress, this, &windowDatabases::showProgress);
    connect(mRun, &DownloadRun::rowFinished, this, &windowDatabases::rowFinished);
    connect(mRun, &DownloadRun::failed, this, &windowDatabases::showMessage);
    connect(mRun, &DownloadRun::openReleases, this, &windowDatabases::openReleases);
    connect(mRun, &DownloadRun::ended, this, &windowDatabases::runEnded);
}

void windowDatabases::downloadSelected() {
    mRun->download(selection());
}

void windowDatabases::launchSelected() {
    mRun->open(selection());
}

void windowDatabases::runStarted() {
    listVersions->setEnabled(false);
    buttonContinue->setEnabled(false);
    setCloseButton(false);
}

void windowDatabases::showProgress(int row, double percent) {
    listVersions->setCellTag(row, LocationColumn, percent);
    // The whole row changes, not just the bar's cell: its texts hide while it downloads.
    listVersions->viewport()->update();
}

void windowDatabases::rowFinished(int row, bool unpacked) {
    // A bar left standing would hide the row's texts and read as a download that finished.
    listVersions->setCellTag(row, LocationColumn, QVariant());
    listVersions->viewport()->update();
    if (!unpacked)
        return;
    ReleaseRecord local = recordAt(row);
    local.location = ReleaseRecord::locationText(true);
    listVersions->setRowTag(row, QVariant::fromValue(local));
    listVersions->setCellText(row, LocationColumn, local.location);
}

void windowDatabases::openReleases(const QStringList& files) {
    if (!mOpenRelease)
        return;
    for (const QString& file : files)
        mOpenRelease(file);
}

void windowDatabases::runEnded() {
    listVersions->setEnabled(true);
    buttonContinue->setEnabled(!listVersions->selectedRows().isEmpty());
    setCloseButton(true);
}

void windowDatabases::setCloseButton(bool shown) {
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowCloseButtonHint, shown);
    if (flags == windowFlags())
        return;
    // Changed on the live window, which QWidget::setWindowFlags would hide and re-create.
    overrideWindowFlags(flags);
    if (QWindow* handle = windowHandle())
        handle->setFlags(flags);
}

void windowDatabases::listVersions_SelectionChanged() {
    buttonContinue->setEnabled(!mRun->isRunning() && !listVersions->selectedRows().isEmpty());
}

void windowDatabases::listVersions_DoublePressed(int) {
    const int row = listVersions->selectedRow();
    if (row >= 0 && row < listVersions->rowCount())
        launchSelected();
}

bool windowDatabases::listVersions_KeyDown(int code) {
    return code == 13;
}

void windowDatabases::listVersions_KeyUp(int code) {
    const int row = listVersions->selectedRow();
    if (code == 13 && row >= 0 && row < listVersions->rowCount())
        launchSelected();
}

bool windowDatabases::listVersions_MouseDown(const QPoint& position, bool contextual) {
    if (!contextual)
        return false;
    const int row = listVersions->rowAt(position.y());
    if (row < 0)
        return true;
    listVersions->setSelectedRow(row);

    const bool exists = mVersions.fileExists(recordAt(row).filename);
    enum class Choice { Open, Download, None, Delete };
    const QList<std::pair<PopUpMenuItem, Choice>> menu{
        {{exists ? QStringLiteral("View") : QStringLiteral("Download"), true, false, {}},
         exists ? Choice::Open : Choice::Download},
        {{QStringLiteral("-"), true, false, {}}, Choice::None},
        {{QStringLiteral("Delete"), exists, false, {}}, Choice::Delete},
    };
    QList<PopUpMenuItem> items;
    for (const auto& [item, choice] : menu)
        items.append(item);
    const int chosen =
        mSystem.showPopUpMenu(this, items, listVersions->viewport()->mapToGlobal(position));
    if (chosen < 0 || chosen >= menu.size())
        return true;
    switch (menu[chosen].second) {
    case Choice::Open:
        launchSelected();
        break;
    case Choice::Download:
        downloadSelected();
        break;
    case Choice::Delete:
        deleteRelease(row);
        break;
    case Choice::None:
        break;
    }
    return true;
}

void windowDatabases::deleteRelease(int row) {
    const ReleaseRecord release = recordAt(row);
    const QString file = mVersions.localPath(release.filename);
    if (mIsReleaseOpen && mIsReleaseOpen(file)) {
        // A window reading it would fail at its next page: the reader decides, and the
        // windows go with the release.
        if (!mSystem.askToConfirm(this, windowTitle(),
                                  CatalogueTexts::deleteOpenRelease(release.name),
                                  CatalogueTexts::deleteCaption))
            return;
        if (mCloseRelease)
            mCloseRelease(file);
    }
    if (!mVersions.removeRelease(release.filename))
        return;
    reloadDatabases();
    if (row < listVersions->rowCount())
        listVersions->setSelectedRow(row);
}

void windowDatabases::showRowMenuFromKeyboard() {
    // The row the keyboard is on, else the first selected one, else the first.
    int row = listVersions->currentIndex().isValid() ? listVersions->currentIndex().row()
                                                     : listVersions->selectedRow();
    row = std::max(0, row);
    if (row >= listVersions->rowCount())
        return;
    const QPoint position(8, listVersions->rowViewportPosition(row) + 8);
    listVersions_MouseDown(position, true);
}

void windowDatabases::buttonContinue_Opening() {
    // The badge draws only its rounded shape; the window's blue shows round it.
    buttonContinue->setAutoFillBackground(false);
    buttonContinue->setAttribute(Qt::WA_TranslucentBackground);
}

void windowDatabases::buttonContinue_Pressed() {
    if (buttonContinue->isEnabled())
        launchSelected();
}

void windowDatabases::buttonContinue_MouseEnter() {
    buttonContinue->setCursor(Qt::PointingHandCursor);
}

void windowDatabases::buttonContinue_MouseExit() {
    buttonContinue->setCursor(Qt::ArrowCursor);
}

bool windowDatabases::eventFilter(QObject* watched, QEvent* event) {
    if (watched == listVersions->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        return listVersions_MouseDown(press->position().toPoint(), isContextualClick(*press));
    }
    if (watched == listVersions && event->type() == QEvent::ContextMenu) {
        // The menu key: the menu of the current row, at the row.
        auto* request = static_cast<QContextMenuEvent*>(event);
        if (request->reason() == QContextMenuEvent::Keyboard) {
            showRowMenuFromKeyboard();
            return true;
        }
    }
    if (watched == listVersions && event->type() == QEvent::KeyPress) {
        // Shift+F10 asks for the same menu; not every desktop turns it into a menu request.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            showRowMenuFromKeyboard();
            return true;
        }
    }
    if (watched == listVersions && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            listVersions_KeyUp(ListBox::characterCode(*key));
    }
    return QWidget::eventFilter(watched, event);
}
