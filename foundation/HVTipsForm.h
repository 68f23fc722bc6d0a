#pragma once
// The "Did you know?" window: one tip at a time, at start-up and from the tip command.
// The tip counter runs 0, 1, ..., 27, 0, ... and is kept as TipCount under
// \Software\Halvoran\RV3 between runs.

#include "foundation/HVBaseForm.h"
#include "foundation/HVDialogForm.h"
#include <functional>

class QLabel;
class QTimer;
class THVCheckBox;
class THVHyperLink;
class THVRollover;

// The main form's tips (its GetTip); without one every tip reads "[Not Set]".
using TTipSource = std::function<QString(int ATipNumber)>;
void SetTipSource(TTipSource ASource);
QString GetTip(int ATipNumber);

// The unit's tip counter (the tip the next opening shows).
int TipCounter();

class TfrmHVTips : public TfrmHVBase {
    Q_OBJECT
public:
    explicit TfrmHVTips(QWidget *AOwner = nullptr);

    QLabel *lblDidYouKnow = nullptr;
    QLabel *lblTip = nullptr;
    THVHyperLink *lblNextTip = nullptr;
    THVRollover *btnClose = nullptr;
    QLabel *imgTips = nullptr;
    QLabel *lblStartup = nullptr;
    THVCheckBox *chkShowAtStartup = nullptr;
    QTimer *timFade = nullptr;

    bool FInProg = false;  // opened from the program's command, not at start-up

    virtual void ShowTip(int ATipNumber);
    // Shows the window modally; AStartup: the start-up call (offers "Show tips at startup").
    void ShowNow(bool AStartup);
    void lblNextTipClick();
    void btnCloseClick();
    void timFadeTimer();
    virtual void FormClose(TCloseAction &AAction);
    // The restored place, then moved inside the owner's window where it fits there; the
    // window always lies wholly on the screen.
    void RestorePlacement() override;
    // Escape closes the window as its close button does.
    void reject() override;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    bool FClosed = false;
    bool FDragging = false;
    QPoint FDragOffset;
};
