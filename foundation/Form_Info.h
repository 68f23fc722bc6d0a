#pragma once
// The information popup with a progress bar, and the procedures the program shows it
// through: a modal popup, a non-modal popup and a progress window.

#include "foundation/HVInfoForm.h"

class QProgressBar;

class TfrmInfo : public TfrmHVInfo {
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget *AOwner = nullptr);
    ~TfrmInfo() override;

    QProgressBar *barProgress = nullptr;  // along the bottom, hidden unless in progress use

    void FormClose(TCloseAction &AAction) override;
};

// The one non-modal or progress popup; null when none is shown.
extern TfrmInfo *frmInfo;

// A new modal popup that frees itself when closed.
void ShowInfoPopup(const QString &ATitle, const QString &AText);
// Shows (or updates) the one non-modal popup.
void ShowInfoPopupNonModal(const QString &ATitle, const QString &AText);
void CloseInfoPopup();
// The non-modal popup with a progress bar from 0 to AMax.
void StartInfoProgress(const QString &ATitle, const QString &AText, int AMax);
// Does nothing when no popup is shown.
void SetInfoProgress(int APosition);
void EndInfoProgress();
