#pragma once
// The about box: product name, the program's file version and the maker's web link.

#include "foundation/HVBaseForm.h"

class QLabel;
class QPushButton;
class THVHyperLink;

class TfrmHVAbout : public TfrmHVBase {
    Q_OBJECT
public:
    explicit TfrmHVAbout(QWidget *AOwner = nullptr);

    QLabel *lblProduct = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCompany = nullptr;
    THVHyperLink *hypWebSite = nullptr;
    QLabel *imgHalvoran = nullptr;
    QPushButton *btnOK = nullptr;

    int ShowModal();             // frees the form when it closes
    void lblCopyrightDblClick();

protected:
    void FormCreate() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void reject() override;
};
