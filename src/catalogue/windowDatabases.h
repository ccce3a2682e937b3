#pragma once

#include "FileDownload.h"
#include "ReleaseRecord.h"
#include "ReleaseUnpacker.h"
#include "VersionsFolder.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class ListBox;
class ProgressWheel;
class QLabel;
class QPainter;
class TesselBadge;

// The release catalogue: the first window a user sees. It lists the releases of the maker's
// catalogue merged with those already in the versions folder, downloads the chosen ones one
// after another with a progress bar in their rows, unpacks them, and opens a release through
// `openRelease`. Closing only hides it, unless the application is quitting.
//
// Methods are spread over windowDatabases.cpp (controls, opening, closing, the list's contents),
// windowDatabases_rows.cpp (drawing the rows) and windowDatabases_downloads.cpp (downloads,
// launching, keys and the context menu).
class windowDatabases : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize WindowSize{664, 412};
    static constexpr QRgb BackgroundColor = 0x2596BE;
    static constexpr int ColumnCount = 4;
    static constexpr int LocationColumn = 3;

    explicit windowDatabases(const QString& applicationIdentifier, QWidget* parent = nullptr);
    ~windowDatabases() override;

    // Opens a release database file in a browser window; the application sets it.
    std::function<void(const QString& file)> openRelease;
    // The most bytes an archive may unpack into; lower in tests.
    qint64 unpackByteLimit = ReleaseUnpacker::defaultByteLimit;

    // Controls.
    QLabel* Label1 = nullptr;
    ListBox* listVersions = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;
    TesselBadge* buttonContinue = nullptr;

    // The catalogue's address on the update server.
    static QString catalogueUrl();

    // The list.
    void reloadDatabases();
    QString getLocalPath(const QString& fileName) const;
    bool localFileExists(const QString& fileName) const;
    void setTitlebar();
    ReleaseRecord recordAt(int row) const;
    bool listVersions_PaintCellBackground(QPainter& g, QSize size, int row, int column);
    bool listVersions_PaintCellText(QPainter& g, QSize size, int row, int column, int x, int y);

    // Downloads and launching.
    void downloadSelected();
    void onFileReceived(FileDownload* connection, const QString& address, int status,
                        const QString& file);
    void onReceivingProgress(FileDownload* connection, qint64 received, qint64 total);
    void onFileError(FileDownload* connection, const QString& message, int number);
    void launchSelected();
    bool isDownloading() const { return mIsDownloading; }
    FileDownload* downloader() const { return mDownloader; }

    // Control events.
    void listVersions_SelectionChanged();
    void listVersions_DoublePressed(int row);
    // `code` is the key's character code (13 for Return).
    bool listVersions_KeyDown(int code);
    void listVersions_KeyUp(int code);
    // True when the press is taken (a contextual click); false lets the list handle it.
    bool listVersions_MouseDown(const QPoint& position, bool contextual);
    void buttonContinue_Opening();
    void buttonContinue_Pressed();
    void buttonContinue_MouseEnter();
    void buttonContinue_MouseExit();

    // The application is quitting: the next close really closes, a run or not.
    void closeForQuit();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the controls in their places, measured from the top of the contents rectangle:
    // below the menu bar where the window shows one.
    void placeControls();
    void createControls();
    void Event_Opening();
    void showList(bool shown);
    void startNextDownload();
    void endRun();
    void clearProgress(const ReleaseRecord& record);
    void replaceDownloader(FileDownload* connection);
    void setCloseButton(bool shown);
    // Opens the selected releases that are on disk, downloading none.
    void launchDownloadedSelection();
    void chooseRowMenuItem(int row, const QString& caption);
    void showMessage(const QString& text);

    VersionsFolder mVersions;
    QPointer<FileDownload> mDownloader;
    bool mIsDownloading = false;
    qint64 launchAfterDownload = -1;
    std::vector<ReleaseRecord> urls;
    bool mOpened = false;
    bool mQuitting = false;
};
