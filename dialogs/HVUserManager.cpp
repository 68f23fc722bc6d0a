/*
 * Lets the user choose which columns of a grid view are visible. The constructor lists each
 * column's caption as a check item, checked when that column is visible, and OK writes the check
 * states back and refreshes the view. Item i stands for column i. ShowUserManager opens the dialog
 * only for a non-null view.
 */
#include "dialogs/HVUserManager.h"

#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "platform/grid/GridView.h"

#include <QPushButton>
#include <QListWidget>
#include <QVBoxLayout>

TUserManager::TUserManager(hv::GridView *AView) : TfrmHVDialog(nullptr, QStringLiteral("UserManager")), FView(AView) {
    setWindowTitle(QStringLiteral("User Options"));
    // The dialog writes nothing back until OK, so it hides the Apply button.
    btnApply->hide();
    lbxRows = new QListWidget(ClientArea());
    lbxRows->setObjectName(QStringLiteral("lbxRows"));
    const hv::GridViewData &view = FView->Data();
    for (int i = 0; i < view.ColumnCount(); ++i) {
        auto *item = new QListWidgetItem(view.Column(i).caption, lbxRows);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(view.Column(i).visible ? Qt::Checked : Qt::Unchecked);
    }
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(lbxRows);
    resize(300, 420);
}

int TUserManager::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

void TUserManager::btnOKClick() {
    hv::GridViewData &view = FView->Data();
    // The loop stops at the shorter of the two counts, so a column with no list item keeps its
    // visibility.
    for (int i = 0; i < view.ColumnCount() && i < lbxRows->count(); ++i)
        view.Column(i).visible = lbxRows->item(i)->checkState() == Qt::Checked;
    FView->Refresh();
}

void ShowUserManager(hv::GridView *AView) {
    if (AView)
        RunDialogOnce<TUserManager>(new TUserManager(AView));
}
