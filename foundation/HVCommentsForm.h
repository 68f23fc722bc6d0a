#pragma once
// Mails the user's comment, with a screenshot of the main window, to the maker's support
// address. The program goes on afterwards.

#include "foundation/HVDialogForm.h"

class QLabel;
class THVHyperLink;
class THVRichEdit;

class TfrmHVComments : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmHVComments(QWidget *AOwner = nullptr);

    QLabel *lblMain = nullptr;
    THVHyperLink *hypWebSite = nullptr;
    QLabel *lblErrorDescription = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblProduct = nullptr;
    QLabel *imgHalvoran = nullptr;
    THVRichEdit *memComment = nullptr;
    QPushButton *btnSend = nullptr;
    QPushButton *btnCancel2 = nullptr;

    int ShowModal() override;
    void memCommentPropertiesChange();
    void btnOKClick() override;  // Send
};
