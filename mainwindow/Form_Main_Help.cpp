// The start and help pages: two embedded browsers showing the pages the program ships
// in its help folder, or the maker's online help.
#include "mainwindow/Form_Main.h"
#include "foundation/HVConstants.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVWebBrowser.h"
#include "platform/ipc/Programs.h"

#include <QCheckBox>
#include <QUrl>
#include <QVBoxLayout>

QString TfrmMain::HelpFolder() { return hv::programFolder() + QStringLiteral("/help/"); }

QString TfrmMain::OnlineHelpAddress() {
    return RegReadString(QStringLiteral("\\Software\\Halvoran\\RV3\\Maker"), QStringLiteral("HelpAddress"),
                         MakerWebSite() + QStringLiteral("/help/"));
}

void TfrmMain::BuildHelpPages(THVTaskBox *AHelpTaskBox) {
    webBrowser = new THVWebBrowser(nullptr);
    webBrowser->setObjectName(QStringLiteral("webBrowser"));
    webHelp = new THVWebBrowser(nullptr);
    webHelp->setObjectName(QStringLiteral("webHelp"));
    auto *layout = qobject_cast<QVBoxLayout *>(AHelpTaskBox->layout());
    if (!layout)
        layout = new QVBoxLayout(AHelpTaskBox);
    chkHelpOnline = new QCheckBox(QStringLiteral("Online Help"), AHelpTaskBox);
    chkHelpOnline->setObjectName(QStringLiteral("chkHelpOnline"));
    layout->addWidget(chkHelpOnline);
    connect(chkHelpOnline, &QCheckBox::toggled, this, [this] {
        if (ActivePage() == apHelp)
            ShowHelpPage();
    });
}

void TfrmMain::ShowStartPage() {
    webBrowser->navigate(QUrl::fromLocalFile(HelpFolder() + QStringLiteral("Start Page.htm")).toString());
}

void TfrmMain::ShowHelpPage() {
    if (chkHelpOnline->isChecked()) {
        SetNavigatorHeading(QStringLiteral("Online Help"));
        webHelp->navigate(OnlineHelpAddress());
    } else {
        SetNavigatorHeading(QStringLiteral("Offline Help"));
        webHelp->navigate(QUrl::fromLocalFile(HelpFolder() + QStringLiteral("Welcome.htm")).toString());
    }
}

void TfrmMain::InstallApplicationMessage() {}

bool TfrmMain::ApplicationMessage(QObject *, QEvent *) { return false; }
