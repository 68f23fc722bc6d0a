#pragma once
// Borderless, always-on-top popup with a title, a text and a close button, dragged by
// its top strip, faded in and out when the Fade option is on, always centred.

#include "foundation/HVBaseForm.h"
#include "foundation/HVButtons.h"
#include "foundation/HVDialogForm.h"

class QLabel;
class QTimer;
class QVBoxLayout;

class TfrmHVInfo : public TfrmHVBase {
    Q_OBJECT
public:
    explicit TfrmHVInfo(QWidget *AOwner = nullptr, const QString &AName = QString());
    ~TfrmHVInfo() override;

    THVRollover *btnClose = nullptr;  // "Close"
    QLabel *lblTitle = nullptr;       // "Information"
    QLabel *lblInfo = nullptr;        // word-wrapped text
    QLabel *imgTips = nullptr;        // hidden picture
    THVRollover *btnFade = nullptr;   // hidden, disabled
    QTimer *timFade = nullptr;        // 150 ms, starts the fade-in

    bool FlatBackground() const { return FFlatBackground; }
    void SetFlatBackground(bool AValue);
    bool Faded() const { return FFade; }
    int HeaderHeight() const { return FHeaderHeight; }

    // Modal show (fading in 150 ms after showing when the Fade option is on).
    void ShowInfo();
    // Non-modal show at full opacity.
    void ShowInfoNonModal();
    // Closes (fading out first when the Fade option is on).
    void CloseInfo();

    void RestorePlacement() override;  // centred on the screen; nothing is read
    void SavePlacement() override {}   // nothing is stored

    virtual void FormShow();
    virtual void FormClose(TCloseAction &AAction);
    void timFadeTimer();
    void btnCloseClick();
    void btnFadeClick();

protected:
    void FormCreate() override;
    void paintEvent(QPaintEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

    QVBoxLayout *FLayout = nullptr;
    bool FFade = false;
    bool FFlatBackground = false;
    bool FMessage = false;
    int FHeaderHeight = 10;  // the strip the popup is dragged by

private:
    QPoint FDragOffset;
    bool FDragging = false;
};
