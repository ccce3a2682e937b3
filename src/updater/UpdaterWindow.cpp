#include "UpdaterWindow.h"

#include "BrandColours.h"
#include "InstallerDownload.h"
#include "LogoFit.h"
#include "System.h"
#include "TesselBadge.h"
#include "TesselColors.h"
#include "UpdateOffer.h"
#include "UpdaterTexts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

#include <algorithm>

using namespace UpdaterTexts;

namespace {

// The window keeps its own colours whatever the desktop's appearance: dark text on the white
// notes side, grey text on the blue column.
const QColor columnBlue = QColor::fromRgb(BrandColours::blue);
const QColor notesWhite = TesselColors::fromHex(0xFFFFFE);
const QColor nearBlack = TesselColors::fromHex(0x000001);
const QColor versionGrey = TesselColors::fromHex(0x333333);
const QColor downloadBlue = TesselColors::fromHex(0x006BBF);
const QColor cancelRed = TesselColors::fromHex(0xDC3545);

constexpr int ColumnWidth = 235;
constexpr int PageOffer = 0;
constexpr int PageDownload = 1;
// Where the notice sits on the download page (less the panel's own offset); once a download
// has failed the empty bar goes, and the error with its reason takes the room below.
const QRect noticeGeometry(255 - ColumnWidth, 180, 327, 55);
const QRect errorGeometry(255 - ColumnWidth, 180, 327, 200);

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

TesselBadge* makeBadge(QWidget* parent, const QString& text, const QColor& background,
                       const QRect& geometry) {
    auto* badge = new TesselBadge(parent);
    badge->setGeometry(geometry);
    badge->setText(text);
    badge->setTextColor(QColor(Qt::white));
    badge->setBackgroundColor(background);
    badge->setBorderRadius(12);
    badge->setTextPadding(4);
    // The family stays empty: the badge then draws in the desktop's own interface font.
    badge->setCursor(Qt::PointingHandCursor);
    return badge;
}

} // namespace

UpdaterWindow::UpdaterWindow(const QString& appName, const QImage& logo,
                             const RunningVersion& running, const UpdateOffer& offer,
                             InstallerDownload& download, System& system)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mAppName(appName), mLogo(logo), DownloadSocket(download), mSystem(system) {
    // Closing the offer must never end the program, even when it is the only window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(WindowSize);
    createControls();

    // The desktop's own title bar stays, showing the application's name.
    setWindowTitle(appName);
    labelCurrentVersion->setText(replaceFirst(kYourVersion(), u"%version%", running.text()));
    labelNewVersion->setText(replaceFirst(kNewVersion(), u"%version%", offer.version));
    ChangesArea->setPlainText(offer.changes);
    UpdateLabel->setText(replaceFirst(kUpdateMessage(), u"%AppName%", appName));
    DownloadLabel->setText(replaceFirst(kQuitUpdate(), u"%AppName%", appName));

    mSystem.centreOnMainDisplay(*this);
}

UpdaterWindow::~UpdaterWindow() {
    // A window that goes while the installer arrives takes the transfer with it.
    DownloadSocket.cancel();
}

void UpdaterWindow::createControls() {
    canvasTop = new QWidget(this);
    canvasTop->setObjectName(QStringLiteral("canvasTop"));
    canvasTop->setGeometry(0, 0, ColumnWidth, WindowSize.height());
    canvasTop->setAutoFillBackground(true);
    QPalette column = canvasTop->palette();
    column.setColor(QPalette::Window, columnBlue);
    canvasTop->setPalette(column);

    canvasLogo = new QWidget(canvasTop);
    canvasLogo->setObjectName(QStringLiteral("canvasLogo"));
    canvasLogo->setGeometry(0, 0, ColumnWidth, 102);
    canvasLogo->installEventFilter(this);

    UpdateLabel = new QLabel(canvasTop);
    UpdateLabel->setObjectName(QStringLiteral("UpdateLabel"));
    UpdateLabel->setGeometry(0, 114, 234, 38);
    UpdateLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    UpdateLabel->setWordWrap(true);
    QFont bold = UpdateLabel->font();
    bold.setBold(true);
    UpdateLabel->setFont(bold);
    setTextColour(UpdateLabel, nearBlack);

    labelCurrentVersion = new QLabel(canvasTop);
    labelCurrentVersion->setObjectName(QStringLiteral("labelCurrentVersion"));
    labelCurrentVersion->setGeometry(11, 154, 212, 20);
    labelNewVersion = new QLabel(canvasTop);
    labelNewVersion->setObjectName(QStringLiteral("labelNewVersion"));
    labelNewVersion->setGeometry(11, 177, 212, 20);
    for (QLabel* label : {labelCurrentVersion, labelNewVersion}) {
        label->setAlignment(Qt::AlignCenter);
        setTextColour(label, versionGrey);
    }

    buttonDownload = makeBadge(canvasTop, kDownload(), downloadBlue, QRect(41, 350, 154, 32));
    buttonDownload->setObjectName(QStringLiteral("buttonDownload"));
    connect(buttonDownload, &TesselBadge::Pressed, this, &UpdaterWindow::beginDownload);
    buttonCancel = makeBadge(canvasTop, kCancel(), cancelRed, QRect(41, 394, 154, 34));
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    connect(buttonCancel, &TesselBadge::Pressed, this, &UpdaterWindow::doCancel);

    Rectangle1 = new QWidget(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(ColumnWidth, 0, 365, WindowSize.height());
    Rectangle1->setAutoFillBackground(true);
    QPalette notes = Rectangle1->palette();
    notes.setColor(QPalette::Window, notesWhite);
    Rectangle1->setPalette(notes);

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setGeometry(ColumnWidth, 0, 367, 456);
    auto* offerPage = new QWidget(PagePanel1);
    auto* downloadPage = new QWidget(PagePanel1);
    PagePanel1->addWidget(offerPage);
    PagePanel1->addWidget(downloadPage);

    ChangesArea = new QTextEdit(offerPage);
    ChangesArea->setObjectName(QStringLiteral("ChangesArea"));
    ChangesArea->setGeometry(0, 0, 367, WindowSize.height());
    ChangesArea->setReadOnly(true);
    ChangesArea->setTabChangesFocus(true);
    ChangesArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette notesText = ChangesArea->palette();
    notesText.setColor(QPalette::Base, notesWhite);
    notesText.setColor(QPalette::Text, nearBlack);
    ChangesArea->setPalette(notesText);

    // The page's controls sit where they would on the window, less the panel's own offset.
    DownloadLabel = new QLabel(downloadPage);
    DownloadLabel->setObjectName(QStringLiteral("DownloadLabel"));
    DownloadLabel->setGeometry(noticeGeometry);
    DownloadLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DownloadLabel->setWordWrap(true);
    // Always on the white panel, so always dark, whatever the desktop's text colour.
    setTextColour(DownloadLabel, nearBlack);
    DownloadProgress = new QProgressBar(downloadPage);
    DownloadProgress->setObjectName(QStringLiteral("DownloadProgress"));
    DownloadProgress->setGeometry(255 - ColumnWidth, 223, 327, 20);
    DownloadProgress->setRange(0, 100);
    DownloadProgress->setValue(0);
    DownloadProgress->setTextVisible(false);

    // Return presses the dialog's default button; this one sits outside the window so only the
    // key reaches it. Escape needs no button: the dialog sends it to reject().
    buttonHiuddenDownload = new QPushButton(QStringLiteral("Download"), this);
    buttonHiuddenDownload->setObjectName(QStringLiteral("buttonHiuddenDownload"));
    buttonHiuddenDownload->setGeometry(-199, -162, 80, 20);
    buttonHiuddenDownload->setFocusPolicy(Qt::NoFocus);
    buttonHiuddenDownload->setDefault(true);
    connect(buttonHiuddenDownload, &QPushButton::clicked, this, &UpdaterWindow::beginDownload);

    connect(&DownloadSocket, &InstallerDownload::progress, this,
            &UpdaterWindow::DownloadSocket_ReceivingProgressed);
    connect(&DownloadSocket, &InstallerDownload::handedOver, this,
            &UpdaterWindow::DownloadSocket_HandedOver);
    connect(&DownloadSocket, &InstallerDownload::failed, this,
            &UpdaterWindow::DownloadSocket_Error);

    PagePanel1->setCurrentIndex(PageOffer);
}

bool UpdaterWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvasLogo && event->type() == QEvent::Paint) {
        canvasLogo_Paint();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void UpdaterWindow::canvasLogo_Paint() {
    QPainter g(canvasLogo);
    const QRectF where = fittedLogoRect(canvasLogo->size(), mLogo.size());
    if (where.isEmpty())
        return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(where, mLogo);
}

void UpdaterWindow::beginDownload() {
    // A second Return or press while the installer arrives changes nothing.
    if (DownloadSocket.isRunning())
        return;
    PagePanel1->setCurrentIndex(PageDownload);
    DownloadLabel->setGeometry(noticeGeometry);
    DownloadLabel->setText(replaceFirst(kQuitUpdate(), u"%AppName%", mAppName));
    DownloadProgress->setValue(0);
    DownloadProgress->show();

    // A download that cannot start reports nothing more: the offer ends here.
    if (const QString refusal = DownloadSocket.start(); !refusal.isEmpty()) {
        mSystem.showMessage(
            this, mAppName,
            QCoreApplication::translate("UpdaterWindow", "Unable to retrieve new version."));
        QDialog::reject();
    }
}

void UpdaterWindow::DownloadSocket_ReceivingProgressed(qint64 received, qint64 total) {
    // Without a known length the bar stays empty until the answer is complete.
    if (total <= 0) {
        DownloadProgress->setValue(0);
        return;
    }
    DownloadProgress->setValue(int(std::clamp<qint64>(received * 100 / total, 0, 100)));
}

void UpdaterWindow::DownloadSocket_HandedOver() {
    mSystem.quitApplication();
    // Before the main loop runs (the check at start-up) the quit waits for the offer to close.
    accept();
}

void UpdaterWindow::DownloadSocket_Error(const QString& reason) {
    // The window stays on the progress page with the reason; Download tries again and
    // Cancel closes it.
    DownloadProgress->hide();
    DownloadLabel->setGeometry(errorGeometry);
    DownloadLabel->setText(kDownloadError() + QStringLiteral("\n\n") + reason);
}

void UpdaterWindow::doCancel() {
    // The transfer stops whenever the user cancels, also before it has reported any progress;
    // a cancelled download reports nothing more.
    DownloadSocket.cancel();
    QDialog::reject();
}

void UpdaterWindow::reject() {
    doCancel();
}
