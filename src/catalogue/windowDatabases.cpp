/*
 * Builds the catalogue window and fills its list. The constructor creates and places the controls
 * and wires the run. The first show then schedules reloadDatabases, which swaps the wheel for the
 * list once the rows are in. Each row carries its ReleaseRecord as its tag; recordAt and selection
 * read it back, selection adding the row number. Closing is refused and the window merely hidden
 * unless closeForQuit set mQuitting, and it stays up while the run is active.
 */
#include "windowDatabases.h"

#include "CatalogueTexts.h"
#include "DeferredCalls.h"
#include "DownloadRun.h"
#include "ListBox.h"
#include "ProgressWheel.h"
#include "StartupMarks.h"
#include "System.h"
#include "TesselBadge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>

windowDatabases::windowDatabases(const QString& applicationIdentifier, System& system,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mSystem(system), mVersions(VersionsFolder::forApplication(applicationIdentifier)),
      mSource(mVersions), mRun(new DownloadRun(mVersions, this)) {
    setWindowTitle(CatalogueTexts::title);
    // Not resizable: the rows and the button are laid out for this size.
    setFixedSize(WindowSize);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor::fromRgb(BackgroundColor));
    setPalette(background);
    // Without auto-fill the palette's blue would not be painted behind the controls.
    setAutoFillBackground(true);
    createControls();
    connectRun();

    // Centred on the main display.
    mSystem.centreOnMainDisplay(*this);
    StartupMarks::note("catalogueMade");
}

// The run is a child: its transfer stops with the window, and its partial file goes with it.
windowDatabases::~windowDatabases() = default;

void windowDatabases::setOpenRelease(std::function<void(const QString& file)> open) {
    mOpenRelease = std::move(open);
}

void windowDatabases::setReleaseWindows(std::function<bool(const QString& file)> isOpen,
                                        std::function<void(const QString& file)> close) {
    mIsReleaseOpen = std::move(isOpen);
    mCloseRelease = std::move(close);
}

void windowDatabases::createControls() {
    Label1 = new QLabel(CatalogueTexts::instructions, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(16);
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QPalette labelColours = Label1->palette();
    labelColours.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(labelColours);

    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));

    listVersions = new ListBox(this);
    listVersions->setAccessibleName(QStringLiteral("Releases"));
    listVersions->setObjectName(QStringLiteral("listVersions"));
    listVersions->setColumnCount(ColumnCount);
    // Four equal columns of 156 fill the list's 624 pixels until fitColumns measures the real
    // texts.
    listVersions->setColumnWidths({156, 156, 156, 156});
    listVersions->setDefaultRowHeight(38);
    listVersions->setHasHeader(false);
    listVersions->setFrameShape(QFrame::NoFrame);
    listVersions->setAttribute(Qt::WA_MacShowFocusRect, false);
    listVersions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listVersions->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listVersions->setSelectionKind(ListBox::SelectionKind::Multiple);
    // Rows are chosen whole: Tab leaves the list for Continue rather than walking its cells.
    listVersions->setTabKeyNavigation(false);
    // Columns never sort: the rows keep the catalogue's order.
    listVersions->setSortingEnabled(false);
    QPalette listColours = listVersions->palette();
    listColours.setColor(QPalette::Base, QColor::fromRgb(BackgroundColor));
    listVersions->setPalette(listColours);
    // Both drawing callbacks capture this; the list is a child widget, so it cannot outlive the
    // window they point into.
    listVersions->setPaintCellBackground([this](QPainter& g, QSize size, int row, int column) {
        return listVersions_PaintCellBackground(g, size, row, column);
    });
    listVersions->setPaintCellText(
        [this](QPainter& g, QSize size, int row, int column, int x, int y) {
            return listVersions_PaintCellText(g, size, row, column, x, y);
        });
    listVersions->setKeyDown(
        [this](QKeyEvent& key) { return listVersions_KeyDown(ListBox::characterCode(key)); });
    // The filter goes on the list and on its viewport, because the viewport receives the mouse
    // presses and the list itself the keys.
    listVersions->installEventFilter(this);
    listVersions->viewport()->installEventFilter(this);
    connect(listVersions, &ListBox::rowSelectionChanged, this,
            &windowDatabases::listVersions_SelectionChanged);
    connect(listVersions, &ListBox::rowDoubleClicked, this,
            &windowDatabases::listVersions_DoublePressed);
    // The list stays hidden until the first load; until then the wheel shows in its place.
    listVersions->hide();

    buttonContinue = new TesselBadge(this);
    buttonContinue->setObjectName(QStringLiteral("buttonContinue"));
    buttonContinue->setText(CatalogueTexts::continueCaption);
    buttonContinue->setBackgroundColor(TesselColorPair(QColor::fromRgb(0x00B880)));
    buttonContinue->setTextColor(TesselColorPair(QColor(Qt::white)));
    buttonContinue->setBorderRadius(12);
    buttonContinue->setTextPadding(0);
    // "System": the desktop's own user-interface font.
    buttonContinue->setTextFont(QApplication::font().family());
    buttonContinue->setIsPill(false);
    buttonContinue->setIsButton(false);
    // It starts disabled; nothing is chosen yet.
    buttonContinue->setEnabled(false);
    // Tab reaches it from the list, and it shows when it has the keyboard.
    buttonContinue->setTakesKeyboardFocus(true);
    buttonContinue->setAccessibleName(CatalogueTexts::continueCaption);
    connect(buttonContinue, &TesselBadge::Pressed, this, &windowDatabases::buttonContinue_Pressed);
    connect(buttonContinue, &TesselBadge::MouseEnter, this,
            &windowDatabases::buttonContinue_MouseEnter);
    connect(buttonContinue, &TesselBadge::MouseExit, this,
            &windowDatabases::buttonContinue_MouseExit);
    buttonContinue_Opening();
    placeControls();
}

void windowDatabases::placeControls() {
    // Geometries are offsets from the contents rectangle's corner, so changeEvent re-places
    // everything when that rectangle moves.
    const QPoint origin = contentsRect().topLeft();
    Label1->setGeometry(QRect(20, 39, 624, 41).translated(origin));
    ProgressWheel1->setGeometry(QRect(324, 212, 16, 16).translated(origin));
    listVersions->setGeometry(QRect(20, 92, 624, 256).translated(origin));
    buttonContinue->setGeometry(QRect(255, 360, 154, 32).translated(origin));
}

void windowDatabases::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ContentsRectChange)
        placeControls();
}

void windowDatabases::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads; a window hidden by closeEvent and shown again keeps its list.
    if (!mOpened) {
        mOpened = true;
        Event_Opening();
    }
}

void windowDatabases::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    StartupMarks::note("cataloguePainted");
}

void windowDatabases::Event_Opening() {
    // The catalogue is fetched once the window is on screen, so the wheel shows while it comes.
    DeferredCalls::schedule(this, "reloadDatabases", 0, [this] { reloadDatabases(); });
}

void windowDatabases::closeForQuit() {
    mQuitting = true;
    close();
}

void windowDatabases::closeEvent(QCloseEvent* event) {
    // Accepting lets the widget really close; every other path ignores the event.
    if (mQuitting) {
        event->accept();
        return;
    }
    // While a run is active the window has no close button; a desktop that closes it anyway
    // (a keyboard shortcut, the task bar) is refused, so the run is never cut off unseen.
    event->ignore();
    // While the run is active nothing happens, so the window stays up; otherwise it is only
    // hidden.
    if (!mRun->isRunning())
        hide();
}

ReleaseRecord windowDatabases::recordAt(int row) const {
    // A row without a ReleaseRecord tag yields a default record: empty strings and rowIndex -1.
    return listVersions->rowTag(row).value<ReleaseRecord>();
}

void windowDatabases::showList(bool shown) {
    listVersions->setVisible(shown);
    // The wheel lies behind the list; it turns only while it can be seen.
    ProgressWheel1->setVisible(!shown);
}

void windowDatabases::reloadDatabases() {
    DeferredCalls::cancel(this, "reloadDatabases");
    listVersions->removeAllRows();
    // The list is cleared and hidden, so the wheel turns for as long as the load takes.
    showList(false);

    // The source is given a callable that reports whether the run is active at the moment the
    // source asks.
    const CatalogueListing listing = mSource.load([this] { return mRun->isRunning(); });
    for (const ReleaseRecord& record : listing.records) {
        // The first three columns come from the record; the location text goes into
        // LocationColumn, the fourth column, separately.
        const int row = listVersions->addRow(
            QStringList{record.name, CatalogueTexts::releaseColumn(record.number),
                        CatalogueTexts::dateColumn(record.date)});
        listVersions->setRowTag(row, QVariant::fromValue(record));
        listVersions->setCellText(row, LocationColumn, record.location);
    }
    fitColumns();
    showList(true);
    listVersions->setFocus();
    StartupMarks::note("catalogueListed");
}

void windowDatabases::fitColumns() {
    // Measured as the rows draw their text: bold, and italic for a local release.
    QFont font = listVersions->font();
    font.setBold(true);
    // Every row is measured in italic, whether or not its release is local, so a width fits
    // whichever style the row draws in.
    font.setItalic(true);
    const QFontMetrics metrics(font);
    QList<int> needed(ColumnCount, 0);
    for (int row = 0; row < listVersions->rowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            needed[column] = std::max(
                needed[column], listVersions->textX(row, column) +
                                    metrics.horizontalAdvance(listVersions->cellText(row, column)) +
                                    ColumnMargin);
    // For example, in a 624-wide list the share is 156. With needs {300, 90, 200, 100}, columns 1
    // to 3 get 90, 156 and 100, and the name column gets 624 - 346 = 278.
    listVersions->setColumnWidths(ReleaseRowPainter::columnWidths(listVersions->width(), needed));
}

std::vector<ReleaseRecord> windowDatabases::selection() const {
    std::vector<ReleaseRecord> releases;
    for (int row : listVersions->selectedRows()) {
        ReleaseRecord release = recordAt(row);
        // The tag's rowIndex is -1 as stored; it is stamped here with the row the record sits in
        // now.
        release.rowIndex = row;
        releases.push_back(std::move(release));
    }
    return releases;
}

void windowDatabases::showMessage(const QString& text) {
    // The message carries the window's title as its heading.
    mSystem.showMessage(this, windowTitle(), text);
}
