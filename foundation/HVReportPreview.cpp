/*
 * A ribbon dialog that previews and prints a single control. PrintControlImage and
 * PreviewControlImage capture the control into FImage and set FPrintControl. PreparePreview then
 * puts a page image into one of two white page frames: a memo's text is drawn onto a portrait
 * page, and any other control's picture goes onto a landscape page. PrintImage shows the print
 * dialog and hands the set-up printer to PrintPage, which draws the same content again at printer
 * resolution. The canvas-print choice is read from the settings in FormShow and written back in
 * FormClose.
 */
#include "foundation/HVReportPreview.h"

#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/core/SaveFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PrintFile.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// The settings key under which CanvasPrint is kept, read in FormShow and written in FormClose.
const char *const kOptionsKey = "\\Software\\Halvoran\\RV3\\Options\\";
// The preview and the printed page share these flags, so the text wraps and expands tabs the same
// way in both.
const int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop;
} // namespace

// Both plain and rich text editors count as memos; any other widget, or a null one, is treated as
// a picture.
bool TrepHVPreview::IsMemo(QWidget *AControl) {
    return qobject_cast<QPlainTextEdit *>(AControl) || qobject_cast<QTextEdit *>(AControl);
}

// A rich text editor gives its plain text, so any formatting is dropped from the page.
QString TrepHVPreview::MemoText(QWidget *AControl) {
    if (auto *plain = qobject_cast<QPlainTextEdit *>(AControl))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(AControl))
        return rich->toPlainText();
    return {};
}

TrepHVPreview::TrepHVPreview(QWidget *AOwner) : TfrmHVRibbonDialog(AOwner, QStringLiteral("repHVPreview")) {
    setWindowTitle(QStringLiteral("Halvoran Runvale"));
    resize(724, 517);

    // A hint is split on '|'. The text before the first bar becomes the tooltip and the text after
    // the last bar the status tip. A hint with no bar, such as "Print", gives the whole text to
    // both.
    auto makeAction = [this](const char *AName, const QString &ACaption, const QString &AHint) {
        auto *a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setStatusTip(AHint.section(QLatin1Char('|'), -1));
        a->setToolTip(AHint.section(QLatin1Char('|'), 0, 0));
        return a;
    };
    dxmPrint = makeAction("dxmPrint", QStringLiteral("&Print"), QStringLiteral("Print"));
    dxmCanvasPrint = makeAction("dxmCanvasPrint", QStringLiteral("C&anvas Print"),
                                QStringLiteral("Use canvas print if you have problems printing|Use canvas print if you have problems printing"));
    dxmCanvasPrint->setCheckable(true);
    // dxmClose comes from the base dialog; only its texts are replaced here.
    dxmClose->setText(QStringLiteral("&Close Print Preview"));
    dxmClose->setToolTip(QStringLiteral("Close without Printing"));
    dxmClose->setStatusTip(QStringLiteral("Close without Printing"));
    dxmZoom = makeAction("dxmZoom", QStringLiteral("Zoom"), QString());
    dxmZoom->setCheckable(true);
    dxmExit = makeAction("dxmExit", QStringLiteral("&Close"), QString());
    dxmExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    dxmOptions = makeAction("dxmOptions", QStringLiteral("&Options"), QString());
    connect(dxmPrint, &QAction::triggered, this, &TrepHVPreview::dxmPrintClick);
    connect(dxmExit, &QAction::triggered, this, &TrepHVPreview::dxmCloseClick);
    // The inherited Print command prints the page too.
    disconnect(dxmPrintSets, &QAction::triggered, nullptr, nullptr);
    connect(dxmPrintSets, &QAction::triggered, this, &TrepHVPreview::dxmPrintClick);

    tabPreview = barRibbon->addTab(QStringLiteral("Print Preview"));
    tabPreview->addGroup(QStringLiteral("Print"))->addLargeButton(dxmPrint);
    hv::RibbonGroup *preview = tabPreview->addGroup(QStringLiteral("Preview"));
    preview->addSmallButton(dxmCanvasPrint);
    preview->addLargeButton(dxmClose);
    tabPreview->addGroup(QStringLiteral("Zoom"))->addLargeButton(dxmZoom);
    // Only the preview tab stays visible, and it is made the active tab.
    barRibbon->setTabVisible(tabHome, false);
    barRibbon->setActiveTab(tabPreview);

    sbxPreview = new QScrollArea(tabGeneral);
    sbxPreview->setObjectName(QStringLiteral("sbxPreview"));
    sbxPreview->setFrameShape(QFrame::NoFrame);
    auto *pages = new QWidget;
    auto *pagesLayout = new QVBoxLayout(pages);
    // Each page is a white boxed frame holding a label that is scaled and inset by 15 px. For the
    // landscape page, a frame 661 wide with an image 631 wide leaves 15 px on each side.
    auto makePage = [pages, pagesLayout](QFrame *&AShape, QLabel *&AImage, const char *AShapeName, const char *AImageName,
                                         QSize AShapeSize, QSize AImageSize) {
        AShape = new QFrame(pages);
        AShape->setObjectName(QString::fromLatin1(AShapeName));
        AShape->setFrameShape(QFrame::Box);
        AShape->setFixedSize(AShapeSize);
        AShape->setAutoFillBackground(true);
        QPalette pal = AShape->palette();
        pal.setColor(QPalette::Window, Qt::white);
        AShape->setPalette(pal);
        AImage = new QLabel(AShape);
        AImage->setObjectName(QString::fromLatin1(AImageName));
        AImage->setScaledContents(true);
        AImage->setGeometry(QRect(QPoint(15, 15), AImageSize));
        pagesLayout->addWidget(AShape, 0, Qt::AlignHCenter);
    };
    makePage(shpLandscape, imgLandscape, "shpLandscape", "imgLandscape", QSize(661, 467), QSize(631, 437));
    makePage(shpPortrait, imgPortrait, "shpPortrait", "imgPortrait", QSize(660, 926), QSize(630, 896));
    sbxPreview->setWidget(pages);
    sbxPreview->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(tabGeneral);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sbxPreview);
    // The window starts in landscape; PreparePreview picks the real orientation from the control.
    SetLandscape(true);
}

TrepHVPreview::~TrepHVPreview() = default;

// Exactly one page frame and its image are shown at any time.
void TrepHVPreview::SetLandscape(bool AValue) {
    FLandscape = AValue;
    shpLandscape->setVisible(AValue);
    imgLandscape->setVisible(AValue);
    shpPortrait->setVisible(!AValue);
    imgPortrait->setVisible(!AValue);
}

void TrepHVPreview::PreparePreview() {
    if (IsMemo(FPrintControl)) {
        SetLandscape(false);
        // The page image takes the portrait label's size, and the fill gives it a white background
        // before the text is drawn.
        QImage page(imgPortrait->size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.drawText(page.rect(), kTextFlags, MemoText(FPrintControl));
        // Painting must end before the image is turned into a pixmap.
        painter.end();
        imgPortrait->setPixmap(QPixmap::fromImage(page));
    } else {
        SetLandscape(true);
        imgLandscape->setPixmap(QPixmap::fromImage(FImage));
    }
}

void TrepHVPreview::PrintImage() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Halvoran Runvale"));
    // The orientation is set before the dialog opens, so the dialog shows it. PrintPage sets it
    // again because it may be given a printer set up elsewhere.
    printer.setPageOrientation(IsMemo(FPrintControl) ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    // Any result other than Accepted, a cancel included, returns without printing.
    if (RunModal(&dialog, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return;
    try {
        PrintPage(printer);
    } catch (const hv::EFileNotWritten &E) {
        // The file there before stays; the user learns which file and why.
        MessageDlg(E.text(), mtError, mbOK);
    }
}

void TrepHVPreview::PrintPage(QPrinter &APrinter) {
    APrinter.setDocName(QStringLiteral("Halvoran Runvale"));
    const bool memo = IsMemo(FPrintControl);
    APrinter.setPageOrientation(memo ? QPageLayout::Portrait : QPageLayout::Landscape);
    // The picture is stretched to the whole page rectangle, without keeping its aspect. A null
    // picture prints a blank page.
    hv::PrintDocument(APrinter, [&](QPainter &APainter, const QRect &APage) {
        if (memo) {
            QFont font = APainter.font();
            font.setPointSize(14);
            APainter.setFont(font);
            APainter.drawText(APage, kTextFlags, MemoText(FPrintControl));
        } else if (!FImage.isNull()) {
            // Canvas print smooths the stretched picture; the plain copy does not.
            APainter.setRenderHint(QPainter::SmoothPixmapTransform, dxmCanvasPrint->isChecked());
            // A file printed in grey shades is grey as paper would be.
            APainter.drawImage(APage, APrinter.colorMode() == QPrinter::GrayScale
                                          ? FImage.convertToFormat(QImage::Format_Grayscale8)
                                          : FImage);
        }
    });
}

void TrepHVPreview::FormShow() {
    TfrmHVRibbonDialog::FormShow();
    // Canvas print stays off when nothing has been stored yet.
    dxmCanvasPrint->setChecked(RegReadBool(QString::fromLatin1(kOptionsKey), QStringLiteral("CanvasPrint"), false));
    // Record commands make no sense in a preview, so they are disabled.
    for (QAction *a : {dxmSave, dxmNew, dxmDelete, dxmPrintPreview, dxmNext, dxmPrevious, dxmSaveAndClose})
        a->setEnabled(false);
    // Hints of the commands go to the first status panel while the preview shows.
    for (QAction *a : findChildren<QAction *>())
        connect(a, &QAction::hovered, this, [this, a] { ShowHint(a->statusTip()); });
}

void TrepHVPreview::ShowHint(const QString &AHint) {
    // The status bar may not exist; when it does, only the text after the last '|' is shown.
    if (barStatus)
        barStatus->showMessage(AHint.section(QLatin1Char('|'), -1));
}

void TrepHVPreview::FormClose(TCloseAction &AAction) {
    TfrmHVRibbonDialog::FormClose(AAction);
    RegWriteBool(QString::fromLatin1(kOptionsKey), QStringLiteral("CanvasPrint"), dxmCanvasPrint->isChecked());
    // Sets the close action to caFree, so the window is freed once it is closed.
    AAction = caFree;
}

void TrepHVPreview::FormResize() {
    TfrmHVRibbonDialog::FormResize();
    // Returns while the page labels do not exist yet.
    if (!imgLandscape)
        return;
    // Keep the page proportions.
    if (FLandscape) {
        // Landscape heights follow the widths. An image 631 wide becomes 410 high (631 × 0.65 =
        // 410.15), and a frame 661 wide becomes 443 high (442.87).
        imgLandscape->resize(imgLandscape->width(), int(Round(imgLandscape->width() * 0.65)));
        shpLandscape->setFixedHeight(int(Round(shpLandscape->width() * 0.67)));
    } else {
        // Portrait heights follow the widths. An image 630 wide becomes 900 high (630 / 0.7), and
        // a frame 660 wide becomes 917 high (916.67).
        imgPortrait->resize(imgPortrait->width(), int(Round(imgPortrait->width() / 0.7)));
        shpPortrait->setFixedHeight(int(Round(shpPortrait->width() / 0.72)));
    }
}

void TrepHVPreview::dxmPrintClick() {
    // The preview is hidden first, so only the print dialog shows. Close then runs whether
    // printing finished, was cancelled or failed.
    hide();
    try {
        PrintImage();
    } catch (const std::exception &E) {
        // A printer error still closes the preview; the user learns what went wrong.
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
    Close();
}

int TrepHVPreview::ShowModal() {
    return RunModal(this, [this] { return TfrmHVRibbonDialog::ShowModal(); });
}

// The window is built on the stack and never shown; it is destroyed when the function returns.
void PrintControlImage(QWidget *AControl) {
    TrepHVPreview preview;
    preview.FPrintControl = AControl;
    preview.FImage = CaptureControl(AControl);
    preview.PrintImage();
}

void PreviewControlImage(QWidget *AControl) {
    // Built on the heap because closing the window with caFree may delete it while it is modal.
    auto *preview = new TrepHVPreview;
    preview->FPrintControl = AControl;
    preview->FImage = CaptureControl(AControl);
    preview->PreparePreview();
    // The QPointer becomes null if the window was already deleted, so only a surviving window is
    // hidden and deleted later.
    QPointer<TrepHVPreview> alive(preview);
    preview->ShowModal();
    if (alive) {
        alive->hide();
        alive->deleteLater();
    }
}
