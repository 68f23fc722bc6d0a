#pragma once
// Edits the remembered item lists of the persisted combo boxes, one list a tab: the list
// named T is kept under \Software\Halvoran\RV3\Settings\T\Items\ as one empty string
// value per item, named after the item.

#include "foundation/HVDialogForm.h"

class QAction;
class QListWidget;
class THVTabControl;

class TfrmHVSettings : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmHVSettings(QWidget *AOwner = nullptr);

    THVTabControl *tabSettings = nullptr;
    QListWidget *lbxSettings = nullptr;   // multiple selection
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnRemove = nullptr;
    QAction *actOK = nullptr;
    QAction *actCancel = nullptr;
    QAction *actApply = nullptr;
    QAction *actAdd = nullptr;
    QAction *actEdit = nullptr;
    QAction *actRemove = nullptr;

    // The key of a list: "\Software\Halvoran\RV3\Settings\<list>\Items\".
    static QString ItemsKey(const QString &AList);

    int ShowModal() override;
    void FormShow() override;
    void btnOKClick() override { actOKExecute(); }
    void reject() override;  // Escape: the Close button (which stores)
    void tabSettingsChanging();
    void tabSettingsChange();
    void actOKExecute();
    void actAddExecute();
    void actEditExecute();
    void actRemoveExecute();
    void actListUpdate();
    void LoadList();
    void StoreList();

private:
    int FListTab = -1;  // the tab whose list the list box shows
};
