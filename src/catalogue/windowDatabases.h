#pragma once

#include "CatalogueSource.h"
#include "ReleaseRecord.h"
#include "ReleaseRowPainter.h"
#include "VersionsFolder.h"

#include <QWidget>

#include <functional>
#include <vector>

class DownloadRun;
class ListBox;
class ProgressWheel;
class QLabel;
class QPainter;
class System;
class TesselBadge;

// The release catalogue: the first window a user sees. It lists the releases of the maker's
// catalogue merged with those already in the versions folder (CatalogueSource), lets a
// DownloadRun fetch and unpack the chosen ones with a progress bar in their rows, and opens a
// release through the function the application sets. Closing only hides it, unless the
// application is quitting.
//
// Tests and the application reach its controls by their object names: "Label1",
// "ProgressWheel1", "listVersions", "buttonContinue", and its run by "downloadRun".
//
// Methods are spread over windowDatabases.cpp (controls, opening, closing, the list's contents),
// windowDatabases_rows.cpp (drawing the rows) and windowDatabases_downloads.cpp (what the run
// reports, launching, keys and the context menu).
class windowDatabases : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize WindowSize{664, 412};
    static constexpr QRgb BackgroundColor = ReleaseRowPainter::windowBlue;
    static constexpr int ColumnCount = ReleaseRowPainter::columnCount;
    static constexpr int LocationColumn = ReleaseRowPainter::locationColumn;

    // The window lists the releases of the application `applicationIdentifier` and puts its
    // questions to the desktop through `system`, which must outlive it.
    windowDatabases(const QString& applicationIdentifier, System& system,
                    QWidget* parent = nullptr);
    ~windowDatabases() override;

    // Opens a release database file in a browser window; the application sets it. Unset,
    // nothing opens.
    void setOpenRelease(std::function<void(const QString& file)> open);

    // Whether a release file is open in a browser window, and closing its windows: deleting an
    // open release asks first and closes them. The application sets both; unset, no release
    // counts as open.
    void setReleaseWindows(std::function<bool(const QString& file)> isOpen,
                           std::function<void(const QString& file)> close);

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
    void connectRun();
    void Event_Opening();
    void showList(bool shown);

    // The list.
    void reloadDatabases();
    // Gives the name column the room the other columns leave (ReleaseRowPainter::columnWidths).
    void fitColumns();
    static constexpr int ColumnMargin = 8;
    ReleaseRecord recordAt(int row) const;
    // The selected rows' releases, each knowing its row.
    std::vector<ReleaseRecord> selection() const;
    bool listVersions_PaintCellBackground(QPainter& g, QSize size, int row, int column);
    bool listVersions_PaintCellText(QPainter& g, QSize size, int row, int column, int x, int y);

    // Downloads and launching.
    void downloadSelected();
    void launchSelected();
    void runStarted();
    void runEnded();
    void showProgress(int row, double percent);
    void rowFinished(int row, bool unpacked);
    void openReleases(const QStringList& files);
    // Deletes the row's release, once the user agreed when it is open in a window.
    void deleteRelease(int row);
    void setCloseButton(bool shown);
    void showMessage(const QString& text);

    // Control events.
    void listVersions_SelectionChanged();
    void listVersions_DoublePressed(int row);
    // `code` is the key's character code (13 for Return).
    bool listVersions_KeyDown(int code);
    void listVersions_KeyUp(int code);
    // True when the press is taken (a contextual click); false lets the list handle it.
    bool listVersions_MouseDown(const QPoint& position, bool contextual);
    // The menu key or Shift+F10: the menu of the keyboard's row, at the row.
    void showRowMenuFromKeyboard();
    void buttonContinue_Opening();
    void buttonContinue_Pressed();
    void buttonContinue_MouseEnter();
    void buttonContinue_MouseExit();

    // Controls.
    QLabel* Label1 = nullptr;
    ListBox* listVersions = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;
    TesselBadge* buttonContinue = nullptr;

    System& mSystem;
    VersionsFolder mVersions;
    CatalogueSource mSource;
    DownloadRun* mRun = nullptr;
    std::function<void(const QString& file)> mOpenRelease;
    std::function<bool(const QString& file)> mIsReleaseOpen;
    std::function<void(const QString& file)> mCloseRelease;
    bool mOpened = false;
    bool mQuitting = false;
};
