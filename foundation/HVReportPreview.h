#pragma once
// Print and print preview of one control: a memo prints as word-wrapped text on a
// portrait page, any other control as its screen image on a landscape page.

#include "foundation/HVRibbonDialogForm.h"
#include <QImage>
#include <QPointer>

class QLabel;
class QFrame;
class QPrinter;
class QScrollArea;

class TrepHVPreview : public TfrmHVRibbonDialog {
    Q_OBJECT
public:
    explicit TrepHVPreview(QWidget *AOwner = nullptr);
    ~TrepHVPreview() override;

    hv::RibbonTab *tabPreview = nullptr;  // "Print Preview"
    QAction *dxmPrint = nullptr;
    QAction *dxmCanvasPrint = nullptr;
    QAction *dxmZoom = nullptr;
    QAction *dxmExit = nullptr;
    QAction *dxmOptions = nullptr;
    QScrollArea *sbxPreview = nullptr;
    QFrame *shpLandscape = nullptr;
    QLabel *imgLandscape = nullptr;
    QFrame *shpPortrait = nullptr;
    QLabel *imgPortrait = nullptr;

    QImage FImage;                     // the control's picture
    bool FLandscape = false;
    QPointer<QWidget> FPrintControl;   // not owned

    // The text a memo prints; empty for any other control.
    static bool IsMemo(QWidget *AControl);
    static QString MemoText(QWidget *AControl);

    void SetLandscape(bool AValue);
    void PreparePreview();
    // The print dialog, then the page; nothing when the dialog is cancelled. A PDF file that
    // cannot be written is said in a box naming it and why, and the file there before stays.
    void PrintImage();
    // The page on a printer that is already set up; throws hv::EFileNotWritten where its PDF
    // file cannot be written.
    void PrintPage(QPrinter &APrinter);

    void FormShow() override;
    void FormClose(TCloseAction &AAction) override;
    void FormResize() override;
    void dxmPrintClick();
    void ShowHint(const QString &AHint);

    int ShowModal() override;
};

// Prints the control at once through the print dialog; the preview window never shows.
void PrintControlImage(QWidget *AControl);
// Shows the page in the preview window, from which it can be printed.
void PreviewControlImage(QWidget *AControl);
