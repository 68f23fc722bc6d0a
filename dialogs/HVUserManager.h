#pragma once
// "User Options": which rows the cards of a card view show, as a check list of the rows'
// captions.

#include "foundation/HVDialogForm.h"

class QListWidget;
namespace hv { class GridView; }

class TUserManager : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TUserManager(hv::GridView *AView);
    QListWidget *lbxRows = nullptr;  // one check item per row, checked when shown

    // OK: each row shown as its item is checked.
    void btnOKClick() override;
    int ShowModal() override;

private:
    hv::GridView *FView;
};

// Shows the dialog for the view; Cancel changes nothing.
void ShowUserManager(hv::GridView *AView);
