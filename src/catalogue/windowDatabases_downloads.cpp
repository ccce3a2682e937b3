// Downloading and opening releases: the run that fetches the selected releases one after
// another, unpacks each archive, and opens what was asked for; the keys, double click and the
// context menu that start it.
#include "CatalogueTexts.h"
#include "DownloadQueue.h"
#include "FileDownload.h"
#include "ListBox.h"
#include "ReleaseUnpacker.h"
#include "System.h"
#include "TesselBadge.h"
#include "UrlPolicy.h"
#include "windowDatabases.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QUrl>
#include <QWindow>

#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)

namespace {

// A transfer that receives nothing for this long has failed.
constexpr std::chrono::seconds downloadTimeout{60};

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

void windowDatabases::downloadSelected() {
    const QList<int> selected = listVersions->selectedRows();
    if (selected.isEmpty())
        return;
    listVersions->setEnabled(false);
    buttonContinue->setEnabled(false);
    std::vector<ReleaseRecord> selection;
    for (int row : selected) {
        ReleaseRecord record = recordAt(row);
        record.rowIndex = row;
        selection.push_back(std::move(record));
    }
    urls = releasesToFetch(selection,
                           [this](const QString& filename) { return localFileExists(filename); });
    setCloseButton(false);
    mIsDownloading = true;
    onFileReceived(nullptr, QString(), 0, QString());
}

void windowDatabases::onFileReceived(FileDownload* connection, const QString& address, int status,
                                     const QString& file) {
    // Only the transfer in progress speaks; the call that starts a run has no connection.
    if (connection && (connection != mDownloader || urls.empty()))
        return;
    const QString archiveName = UrlPolicy::lastPathSegment(address);
    if (!file.isEmpty() && status == 200) {
        const ReleaseRecord record = urls.front();
        urls.erase(urls.begin());
        QString failure;
        try {
            ReleaseUnpacker::unpackRelease(file, record.filename, mVersions.path(),
                                           unpackByteLimit);
        } catch (const ArchiveContentError& unusable) {
            qCWarning(lcCatalogue).noquote() << "Unpacking failed:" << unusable.message();
            failure = CatalogueTexts::extractFailed(archiveName);
        } catch (const LorebookError& refused) {
            qCWarning(lcCatalogue).noquote() << "Unpacking failed:" << refused.message();
            failure = CatalogueTexts::extractFailed(archiveName, refused.message());
        }
        // The archive goes before anything is shown: a message waits for the user, who may
        // quit from it, and no outcome may leave an archive behind.
        QFile::remove(file);
        // A release that did not unpack keeps its location: a remote one stays remote, so
        // choosing it again downloads it again rather than opening nothing.
        const int row = int(record.rowIndex);
        clearProgress(record);
        if (failure.isEmpty()) {
            ReleaseRecord local = recordAt(row);
            local.location = ReleaseRecord::locationText(true);
            listVersions->setRowTag(row, QVariant::fromValue(local));
            listVersions->setCellText(row, LocationColumn, local.location);
        } else {
            showMessage(failure);
        }
    } else if (status != 0) {
        showMessage(CatalogueTexts::downloadFailed(archiveName));
        clearProgress(urls.front());
        urls.erase(urls.begin());
    }

    if (urls.empty()) {
        replaceDownloader(nullptr);
        launchDownloadedSelection();
        endRun();
        return;
    }
    startNextDownload();
}

void windowDatabases::startNextDownload() {
    auto* connection = new FileDownload(this);
    replaceDownloader(connection);
    connect(connection, &FileDownload::finished, this,
            [this, connection](int status, const QString& file) {
                onFileReceived(connection, connection->url().toString(), status, file);
            });
    connect(connection, &FileDownload::progress, this,
            [this, connection](qint64 received, qint64 total) {
                onReceivingProgress(connection, received, total);
            });
    connect(connection, &FileDownload::failed, this,
            [this, connection](const QString& message, int number) {
                onFileError(connection, message, number);
            });
    const QString address = urls.front().url;
    QString problem;
    const QString folder = mVersions.downloadFolder(&problem);
    if (folder.isEmpty()) {
        // Told like any transfer that cannot start: the run ends and says why.
        onFileError(connection, problem, QFileDevice::OpenError);
        return;
    }
    connection->start(QUrl(address), QDir(folder).filePath(UrlPolicy::lastPathSegment(address)),
                      downloadTimeout);
}

void windowDatabases::replaceDownloader(FileDownload* connection) {
    if (FileDownload* previous = mDownloader.data(); previous && previous != connection) {
        // An abandoned transfer stops at once and never reaches the window again.
        previous->disconnect(this);
        previous->cancel();
        previous->deleteLater();
    }
    mDownloader = connection;
}

void windowDatabases::onReceivingProgress(FileDownload* connection, qint64 received, qint64 total) {
    if (connection != mDownloader || urls.empty())
        return;
    listVersions->setCellTag(int(urls.front().rowIndex), LocationColumn,
                             CatalogueTexts::progressPercent(received, total));
    // The whole row changes, not just the bar's cell: its texts hide while it downloads.
    listVersions->viewport()->update();
}

void windowDatabases::onFileError(FileDownload* connection, const QString& message, int number) {
    if (connection != mDownloader)
        return;
    replaceDownloader(nullptr);
    showMessage(CatalogueTexts::retrieveFailed(message, number));
    if (!urls.empty())
        clearProgress(urls.front());
    // The run is over: nothing opens by itself later on the back of it.
    launchAfterDownload = -1;
    endRun();
}

void windowDatabases::clearProgress(const ReleaseRecord& record) {
    // A bar left standing would hide the row's texts and read as a download that finished.
    listVersions->setCellTag(int(record.rowIndex), LocationColumn, QVariant());
    listVersions->viewport()->update();
}

void windowDatabases::endRun() {
    listVersions->setEnabled(true);
    buttonContinue->setEnabled(!listVersions->selectedRows().isEmpty());
    mIsDownloading = false;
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

void windowDatabases::launchSelected() {
    const QList<int> selected = listVersions->selectedRows();
    for (int row : selected) {
        const QString fileName = recordAt(row).filename;
        if (!localFileExists(fileName)) {
            launchAfterDownload = row;
            downloadSelected();
            return;
        }
        if (openRelease)
            openRelease(getLocalPath(fileName));
    }
}

void windowDatabases::launchDownloadedSelection() {
    // Waits for the whole run, so that every release of the selection has had its chance.
    // The rows before the one that started the run were opened then; of the others, only
    // what is on disk now opens, so a release that failed is never fetched again on its own.
    if (launchAfterDownload == -1)
        return;
    const qint64 firstUnopened = launchAfterDownload;
    launchAfterDownload = -1;
    for (int row : listVersions->selectedRows()) {
        const QString fileName = recordAt(row).filename;
        if (row >= firstUnopened && localFileExists(fileName) && openRelease)
            openRelease(getLocalPath(fileName));
    }
}

void windowDatabases::listVersions_SelectionChanged() {
    buttonContinue->setEnabled(!mIsDownloading && !listVersions->selectedRows().isEmpty());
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

    const QString fileName = recordAt(row).filename;
    const bool exists = localFileExists(fileName);
    const QList<PopUpMenuItem> items{
        {exists ? QStringLiteral("View") : QStringLiteral("Download"), true, false, {}},
        {QStringLiteral("-"), true, false, {}},
        {QStringLiteral("Delete"), exists, false, {}},
    };
    const int chosen = System::instance().showPopUpMenu(
        this, items, listVersions->viewport()->mapToGlobal(position));
    if (chosen >= 0 && chosen < items.size())
        chooseRowMenuItem(row, items[chosen].caption);
    return true;
}

void windowDatabases::chooseRowMenuItem(int row, const QString& caption) {
    if (caption == QStringLiteral("View")) {
        launchSelected();
    } else if (caption == QStringLiteral("Download")) {
        downloadSelected();
    } else if (caption == QStringLiteral("Delete")) {
        if (!mVersions.removeRelease(recordAt(row).filename))
            return;
        reloadDatabases();
        if (row < listVersions->rowCount())
            listVersions->setSelectedRow(row);
    }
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
            const int row = std::max(0, listVersions->selectedRow());
            const QPoint position(8, listVersions->rowViewportPosition(row) + 8);
            listVersions_MouseDown(position, true);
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
