#include "foundation/HVAboutForm.h"

#include "foundation/HVButtons.h"
#include "foundation/HVConstants.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/MessageService.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmHVAbout::TfrmHVAbout(QWidget *AOwner) : TfrmHVBase(AOwner, QStringLiteral("frmHVAbout")) {
    setWindowTitle(QStringLiteral("About"));
    SetBorderStyle(bsDialog);
    // As a bsDialog form it stores no size: when shown, it is fixed at this size, grown where
    // needed to the layout's minimum size hint.
    resize(410, 311);

    lblProduct = new QLabel(QStringLiteral("Halvoran Runvale"), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    lblProduct->setAlignment(Qt::AlignRight | Qt::AlignTop);
    imgHalvoran = new QLabel(this);
    imgHalvoran->setObjectName(QStringLiteral("imgHalvoran"));
    imgHalvoran->setScaledContents(true);
    lblVersion = new QLabel(QStringLiteral("V1.0"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblCopyright = new QLabel(QStringLiteral("Copyright \u00A9 Halvoran. All rights reserved."), this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->installEventFilter(this);
    lblCompany = new QLabel(QStringLiteral("Halvoran"), this);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    lblCompany->hide();
    hypWebSite = new THVHyperLink(this);
    hypWebSite->setObjectName(QStringLiteral("hypWebSite"));
    hypWebSite->setText(MakerWebSiteCaption());
    hypWebSite->SetURL(MakerWebSite());
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblProduct);
    layout->addWidget(imgHalvoran, 1);
    layout->addWidget(lblVersion);
    layout->addWidget(lblCopyright);
    layout->addWidget(hypWebSite);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnOK);
    layout->addLayout(row);

    // Every way out, the close key included through reject, returns mrOk, so ShowModal's result
    // carries no choice.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    FormCreate();
}

void TfrmHVAbout::FormCreate() {
    TfrmHVBase::FormCreate();
    if (lblVersion)
        lblVersion->setText(Format(QStringLiteral("Version %s"), {GetFileVersionString()}));
}

int TfrmHVAbout::ShowModal() {
    const int result = RunModal(this, [this] { return exec(); });
    // The deferred delete also saves the placement once, through the base form's event handling,
    // while the form is still whole.
    deleteLater();
    return result;
}

void TfrmHVAbout::reject() { done(mrOk); }  // OK is also the cancel button

void TfrmHVAbout::lblCopyrightDblClick() {
    lblCopyright->setText(QStringLiteral("Written by the Halvoran Runvale team."));
}

bool TfrmHVAbout::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == lblCopyright && AEvent->type() == QEvent::MouseButtonDblClick)
        lblCopyrightDblClick();
    // The double-click is still passed on, not consumed.
    return TfrmHVBase::eventFilter(AWatched, AEvent);
}
