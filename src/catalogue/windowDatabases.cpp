#include "windowDatabases.h"

#include "CatalogueMerge.h"
#include "CatalogueTexts.h"
#include "DeferredCalls.h"
#include "Errors.h"
#include "HttpGet.h"
#include "ListBox.h"
#include "ProgressWheel.h"
#include "ServerAddress.h"
#include "StartupMarks.h"
#include "System.h"
#include "TesselBadge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QUrl>

#include <chrono>

Q_LOGGING_CATEGORY(lcCatalogue, "lorebook.catalogue")

namespace {

// The catalogue is small: a server that has not answered in this time is treated as absent.
constexpr std::chrono::seconds catalogueWait{10};

} // namespace

windowDatabases::windowDatabases(const QString& applicationIdentifier, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mVersions(VersionsFolder::forApplication(applicationIdentifier)) {
    setWindowTitle(CatalogueTexts::title);
    // Not resizable: the rows and the button are laid out for this size.
    setFixedSize(WindowSize);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor::fromRgb(BackgroundColor));
    setPalette(background);
    setAutoFillBackground(true);
    createControls();

    // Centred on the main display.
    System::instance().centreOnMainDisplay(*this);
    StartupMarks::note("catalogueMade");
}

windowDatabases::~windowDatabases() {
    // The transfer stops with the window; its partial file goes with it.
    replaceDownloader(nullptr);
}

void windowDatabases::createControls() {
    Label1 = new QLabel(CatalogueTexts::instructions, this);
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

    listVersions = new ListBox(this);
    listVersions->setColumnCount(ColumnCount);
    listVersions->setColumnWidths({156, 156, 156, 156});
    listVersions->setDefaultRowHeight(38);
    listVersions->setHasHeader(false);
    listVersions->setFrameShape(QFrame::NoFrame);
    listVersions->setAttribute(Qt::WA_MacShowFocusRect, false);
    listVersions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listVersions->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listVersions->setSelectionKind(ListBox::SelectionKind::Multiple);
    // Columns never sort: the rows keep the catalogue's order.
    listVersions->setSortingEnabled(false);
    QPalette listColours = listVersions->palette();
    listColours.setColor(QPalette::Base, QColor::fromRgb(BackgroundColor));
    listVersions->setPalette(listColours);
    listVersions->setPaintCellBackground([this](QPainter& g, QSize size, int row, int column) {
        return listVersions_PaintCellBackground(g, size, row, column);
    });
    listVersions->setPaintCellText(
        [this](QPainter& g, QSize size, int row, int column, int x, int y) {
            return listVersions_PaintCellText(g, size, row, column, x, y);
        });
    listVersions->setKeyDown(
        [this](QKeyEvent& key) { return listVersions_KeyDown(ListBox::characterCode(key)); });
    listVersions->installEventFilter(this);
    listVersions->viewport()->installEventFilter(this);
    connect(listVersions, &ListBox::rowSelectionChanged, this,
            &windowDatabases::listVersions_SelectionChanged);
    connect(listVersions, &ListBox::rowDoubleClicked, this,
            &windowDatabases::listVersions_DoublePressed);
    listVersions->hide();

    buttonContinue = new TesselBadge(this);
    buttonContinue->setText(CatalogueTexts::continueCaption);
    buttonContinue->setBackgroundColor(TesselColorPair(QColor::fromRgb(0x00B880)));
    buttonContinue->setTextColor(TesselColorPair(QColor(Qt::white)));
    buttonContinue->setBorderRadius(12);
    buttonContinue->setTextPadding(0);
    // "System": the desktop's own user-interface font.
    buttonContinue->setTextFont(QApplication::font().family());
    buttonContinue->setIsPill(false);
    buttonContinue->setIsButton(false);
    buttonContinue->setEnabled(false);
    connect(buttonContinue, &TesselBadge::Pressed, this, &windowDatabases::buttonContinue_Pressed);
    connect(buttonContinue, &TesselBadge::MouseEnter, this,
            &windowDatabases::buttonContinue_MouseEnter);
    connect(buttonContinue, &TesselBadge::MouseExit, this,
            &windowDatabases::buttonContinue_MouseExit);
    buttonContinue_Opening();
    placeControls();
}

void windowDatabases::placeControls() {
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
    setTitlebar();
    // The catalogue is fetched once the window is on screen, so the wheel shows while it comes.
    DeferredCalls::schedule(this, "reloadDatabases", 0, [this] { reloadDatabases(); });
}

void windowDatabases::setTitlebar() {
    // The desktop's own title bar stays on Linux: it shows the title and the close button as
    // the user's desktop draws them.
}

void windowDatabases::closeForQuit() {
    mQuitting = true;
    close();
}

void windowDatabases::closeEvent(QCloseEvent* event) {
    if (mQuitting) {
        event->accept();
        return;
    }
    // While a run is active the window has no close button; a desktop that closes it anyway
    // (a keyboard shortcut, the task bar) is refused, so the run is never cut off unseen.
    event->ignore();
    if (!mIsDownloading)
        hide();
}

QString windowDatabases::catalogueUrl() {
    return updateServerBaseUrl() + QStringLiteral("/updater/lorebook/databases/releases.json");
}

QString windowDatabases::getLocalPath(const QString& fileName) const {
    return mVersions.localPath(fileName);
}

bool windowDatabases::localFileExists(const QString& fileName) const {
    return mVersions.fileExists(fileName);
}

ReleaseRecord windowDatabases::recordAt(int row) const {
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
    showList(false);

    HttpResponse answer;
    try {
        answer = blockingGet(QUrl(catalogueUrl()), catalogueWait);
    } catch (const NetworkError& failure) {
        // No catalogue: the releases on disk are still listed.
        qCInfo(lcCatalogue).noquote() << "No catalogue:" << failure.message();
        answer = {};
    }

    if (!mIsDownloading)
        mVersions.removeLeftovers();
    const CatalogueListing listing =
        mergeCatalogue(answer.status, answer.body, mVersions.entries());
    for (const QString& problem : listing.problems)
        qCWarning(lcCatalogue).noquote() << problem;

    for (const ReleaseRecord& record : listing.records) {
        const int row = listVersions->addRow(
            QStringList{record.name, CatalogueTexts::releaseColumn(record.number),
                        CatalogueTexts::dateColumn(record.date)});
        listVersions->setRowTag(row, QVariant::fromValue(record));
        listVersions->setCellText(row, LocationColumn, record.location);
    }
    showList(true);
    listVersions->setFocus();
    StartupMarks::note("catalogueListed");
}

void windowDatabases::showMessage(const QString& text) {
    System::instance().showMessage(this, windowTitle(), text);
}
