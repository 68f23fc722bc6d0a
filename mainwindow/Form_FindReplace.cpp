/*
 * The find and replace dialog: one page takes a text to look for in exercise comments, the other
 * two names from one of four reference tables. Both pages live in a tab widget whose tab bar stays
 * hidden, so SetMode alone decides which page shows. Changing "Look in what field" points both
 * name lists at the matching table and field and reloads them. ShowFind and ShowReplace build the
 * dialog on the main window, run it modally, hide it and read its controls only after OK.
 */
#include "mainwindow/Form_FindReplace.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVModalRunner.h"
#include "platform/core/HVCompat.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// A list of a reference table's names, sorted, that cannot be typed into.
class TNameList : public THVComboBox {
public:
    explicit TNameList(QWidget *AParent) : THVComboBox(AParent) {
        setEditable(false);
        setMaxVisibleItems(20);
        Lookup = true;
        InsertAll = false;
        AddOn = false;
        DontLoadItems = true;
        SetStoreInRegistry(false);
    }
    // Clears the selection after sorting, so after a field change neither list still shows a name
    // from the previous table.
    void Reload() {
        LoadLookupItems();
        model()->sort(0);
        setCurrentIndex(-1);
    }
    // The names are reloaded each time the list opens, so names added since show up; the choice is
    // found again by its text, and if that name is gone findText gives -1 and the selection is
    // cleared.
    void showPopup() override {
        const QString chosen = currentText();
        Reload();
        setCurrentIndex(findText(chosen));
        QComboBox::showPopup();
    }
};

} // namespace

TfrmFindReplace::TfrmFindReplace(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmFindReplace")) {
    setWindowTitle(QStringLiteral("Find and Replace"));
    btnApply->setVisible(false);
    btnApply->setEnabled(false);

    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    tabFindReplace = new QTabWidget(ClientArea());
    tabFindReplace->setObjectName(QStringLiteral("tabFindReplace"));
    layout->addWidget(tabFindReplace);

    tabFind = new QWidget;
    tabFind->setObjectName(QStringLiteral("tabFind"));
    auto *find = new QVBoxLayout(tabFind);
    find->addWidget(new QLabel(QStringLiteral("Find what in exercise comments:"), tabFind));
    edtFind = new QLineEdit(tabFind);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    find->addWidget(edtFind);
    find->addStretch(1);
    tabFindReplace->addTab(tabFind, QStringLiteral("Find"));

    tabReplace = new QWidget;
    tabReplace->setObjectName(QStringLiteral("tabReplace"));
    auto *replace = new QFormLayout(tabReplace);
    cbxLookIn = new QComboBox(tabReplace);
    cbxLookIn->setObjectName(QStringLiteral("cbxLookIn"));
    cbxLookIn->addItems({QStringLiteral("Exercise Type"), QStringLiteral("Sport"), QStringLiteral("Event"),
                         QStringLiteral("Athlete")});
    auto *findList = new TNameList(tabReplace);
    findList->setObjectName(QStringLiteral("cbxFind"));
    auto *replaceList = new TNameList(tabReplace);
    replaceList->setObjectName(QStringLiteral("cbxReplace"));
    cbxFind = findList;
    cbxReplace = replaceList;
    replace->addRow(QStringLiteral("Look in what field:"), cbxLookIn);
    replace->addRow(QStringLiteral("Find what:"), cbxFind);
    replace->addRow(QStringLiteral("Replace with:"), cbxReplace);
    tabFindReplace->addTab(tabReplace, QStringLiteral("Replace"));
    // With the bar hidden the user cannot switch pages; only SetMode moves between them.
    tabFindReplace->tabBar()->setVisible(false);

    // Called directly before the connect so both lists are filled for the first table; addItems
    // has already made index 0 current, so no change signal would do it.
    cbxLookIn->setCurrentIndex(0);
    cbxLookInChange();
    connect(cbxLookIn, &QComboBox::currentIndexChanged, this, [this] { cbxLookInChange(); });
    resize(346, 205);
}

void TfrmFindReplace::SetMode(TFindReplaceType AType) {
    FFindReplaceType = AType;
    const bool findMode = AType == frFind;
    setWindowTitle(findMode ? QStringLiteral("Find") : QStringLiteral("Replace"));
    btnOK->setText(findMode ? QStringLiteral("Find") : QStringLiteral("Replace"));
    // The other mode's page is hidden as well, so it cannot become current.
    tabFindReplace->setTabVisible(0, findMode);
    tabFindReplace->setTabVisible(1, !findMode);
    tabFindReplace->setCurrentWidget(findMode ? tabFind : tabReplace);
    tabFindReplace->tabBar()->setVisible(false);
    if (findMode)
        edtFind->setFocus();
    else
        cbxFind->setFocus();
}

void TfrmFindReplace::cbxLookInChange() {
    struct TLookup {
        hv::DataSet *table;
        const char *field;
    };
    TdmHalvoran *dm = dmHalvoran;
    // Entries follow the order of cbxLookIn's items; athlete names come from the user table's
    // "Name" field.
    const TLookup lookups[4] = {{dm ? dm->cdsTypes : nullptr, "Type"},
                                {dm ? dm->cdsSport : nullptr, "Sport"},
                                {dm ? dm->cdsEvents : nullptr, "Event"},
                                {dm ? dm->cdsUser : nullptr, "Name"}};
    // An index of -1 (nothing chosen) falls back to 0, the exercise types.
    const int index = std::clamp(cbxLookIn->currentIndex(), 0, 3);
    for (THVComboBox *list : {cbxFind, cbxReplace}) {
        list->LookupDataSet = lookups[index].table;
        list->LookupField = QString::fromLatin1(lookups[index].field);
        // The cast holds because the constructor builds both lists as TNameList.
        static_cast<TNameList *>(list)->Reload();
    }
}

void TfrmFindReplace::btnOKClick() {
    QString refusal;
    // Replace needs both names; Find needs text that is not blank after trimming, so "   " is
    // refused.
    if (FFindReplaceType == frReplace && (cbxFind->currentText().isEmpty() || cbxReplace->currentText().isEmpty()))
        refusal = QStringLiteral("Find and Replace values have not been selected.\r\n\r\n"
                                 "Please select both Find and Replace values or press Cancel.");
    else if (FFindReplaceType == frFind && Trim(edtFind->text()).isEmpty())
        refusal = QStringLiteral("Search text has not been entered.\r\n\r\nPlease enter some search text or press Cancel.");
    // With no refusal the modal result is left as it is and OK closes the dialog.
    if (refusal.isEmpty())
        return;
    MessageDlg(refusal, mtError, mbOK);
    // Resetting the result to mrNone keeps the dialog open after the message.
    SetModalResult(mrNone);
}

// Closing only hides the form; ShowFind and ShowReplace own it on the stack and free it when they
// return.
void TfrmFindReplace::FormClose(TCloseAction &AAction) { AAction = caHide; }

namespace {

int RunFindReplace(TfrmFindReplace &AForm) {
    return RunModal(&AForm, [&AForm] { return AForm.ShowModal(); });
}

} // namespace

QString ShowFind() {
    TfrmFindReplace form(frmMain);
    form.SetMode(frFind);
    // The controls are read after hide, while the form still exists.
    const bool ok = RunFindReplace(form) == mrOk;
    form.hide();
    return ok ? form.edtFind->text() : QString();
}

int ShowReplace(QString &AFind, QString &AReplace) {
    TfrmFindReplace form(frmMain);
    form.SetMode(frReplace);
    const bool ok = RunFindReplace(form) == mrOk;
    form.hide();
    if (!ok)
        return 0;
    AFind = form.cbxFind->currentText();
    AReplace = form.cbxReplace->currentText();
    // For example "Sport" at index 1 returns 2; 0 stays free to mean cancelled.
    return 1 + form.cbxLookIn->currentIndex();
}
