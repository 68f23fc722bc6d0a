// The exercise editor's favourites, categories, new entries of its four lists and the
// field layout of the Custom page.
#include "editor/ExerciseSets.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVTreeView.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/Form_Main.h"
#include "platform/grid/GridView.h"
#include "platform/ui/MessageService.h"

#include <QAction>

namespace {

// Sets a flag for the scope, and restores it at the end, also on an error.
struct TFlagScope {
    bool &flag;
    bool saved;
    explicit TFlagScope(bool &AFlag) : flag(AFlag), saved(AFlag) { flag = true; }
    ~TFlagScope() { flag = saved; }
};

bool TableHolds(hv::DataSet *ATable, const QString &AField, const QString &AName) {
    if (!ATable || !ATable->Active() || !ATable->FindField(AField))
        return false;
    hv::DataSet rows;
    rows.CloneCursor(*ATable, true);
    return rows.Locate(AField, AName);
}

// A new entry of a list from its own editor; "" when there is none to call.
QString NewListEntry(int AKind) {
    const auto &step = TfrmMain::Hooks().NewListEntry;
    return step ? step(AKind) : QString();
}

void RefreshFavourites() {
    for (const auto &refresh : TfrmMain::Hooks().FavouritesChanged)
        RunHook(refresh);
}

// Field controls of a page that can be dragged about carry these properties; the Custom
// page holds none, so moving and restoring find nothing there.
bool IsMovableField(const QWidget *AControl) { return AControl->property("MovableField").toBool(); }

void SetControlMovable(QWidget *AControl, bool AMovable) {
    AControl->setProperty("Movable", AMovable);
    if (AMovable)
        AControl->setCursor(Qt::SizeAllCursor);
    else
        AControl->unsetCursor();
    AControl->update();
}

void RestoreControlPosition(QWidget *AControl) {
    const QVariant position = AControl->property("DefaultPosition");
    if (position.isValid())
        AControl->move(position.toPoint());
}

} // namespace

// ---- favourites -----------------------------------------------------------------------------------------------

void TfrmMaintenance::dxmFavouritesAddClick() {
    const auto &ask = TfrmMain::Hooks().NewFavouriteName;
    const QString name = Trim(ask ? ask() : QString());
    if (name.isEmpty())
        return;
    // The name is the last part of a settings key: a backslash would reach other keys.
    if (name.contains(QLatin1Char('\\'))) {
        MessageDlg(QStringLiteral("A favourite name cannot contain a backslash (\\)."), mtError, mbOK);
        return;
    }
    const QString key = chkSetAsDefault->FavouriteRegPath + "\\" + name;
    PostSets();
    try {
        chkSetAsDefault->SaveDefaults(key);
    } catch (const std::exception &) {
        // Settings that cannot be written are not reported.
    }
    SaveDetailDefaults(cdsDetail.get(), key);
    RefreshFavourites();
}

QStringList TfrmMaintenance::dxmFavouritesListGetData() {
    if (frmMain)
        if (auto *tree = frmMain->findChild<THVTreeView *>(QStringLiteral("tvwLogFavourites")))
            return *tree->GetFavourites(FavouriteSectionEntry);
    // The log page is not there: the same names from the settings.
    THVTreeView tree;
    tree.SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites"));
    tree.SetStoreInRegistry(true);
    return *tree.GetFavourites(FavouriteSectionEntry);
}

void TfrmMaintenance::dxmFavouritesListClick(const QString &AName) {
    if (Trim(AName).isEmpty() || AName.contains(QLatin1Char('\\')))
        return;
    const QString key = chkSetAsDefault->FavouriteRegPath + "\\" + AName;
    vwSets->CancelEditor();
    {
        // The values arrive as stored: nothing is recalculated on the way.
        TFlagScope loading(FLoading);
        try {
            chkSetAsDefault->LoadDefaults(key);
        } catch (const std::exception &) {
            // A value stored under another kind: the favourite's other values stand.
        }
        LoadDetailDefaults(cdsDetail.get(), key);
    }
    UpdatePoints();
}

void TfrmMaintenance::dxmFavourtiesDeleteClick() { RunHook(TfrmMain::Hooks().DeleteFavourite); }

// ---- categories -------------------------------------------------------------------------------------------------

int TfrmMaintenance::CategoryImage() const { return dxmCategorize->property("ImageIndex").toInt(); }

void TfrmMaintenance::dxBarButton5Click() {
    if (frmMain) {
        frmMain->OptionsTabIndex = 17;
        frmMain->actToolsOptions->trigger();
    }
    LoadCategoryCaptions();
}

// ---- new list entries ------------------------------------------------------------------------------------------------

void TfrmMaintenance::AddListEntry(THVComboBox *ACombo, const QString &AName, hv::DataSet *ATable,
                                   const QString &AField, int AFilterList) {
    if (Trim(AName).isEmpty()) {
        ACombo->setCurrentIndex(-1);
        return;
    }
    if (!TableHolds(ATable, AField, AName)) {
        // Not stored: the box shows what it showed before the "add" entry was chosen.
        ACombo->setCurrentIndex(ACombo->findText(FListChoice.value(ACombo), Qt::MatchExactly | Qt::MatchCaseSensitive));
        return;
    }
    RunHook(TfrmMain::Hooks().ReloadFilterList, AFilterList);
    if (ACombo == cbxPerson)
        RunHook(TfrmMain::Hooks().DoAthleteTabs);
    ACombo->LoadLookupItems();
    ACombo->setCurrentIndex(ACombo->findText(AName, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfrmMaintenance::cbxPersonAdd() {
    AddListEntry(cbxPerson, NewListEntry(0), dmHalvoran ? dmHalvoran->cdsUser : nullptr, QStringLiteral("Name"), 2);
}

void TfrmMaintenance::cbxSportAdd() {
    AddListEntry(cbxSport, NewListEntry(1), dmHalvoran ? dmHalvoran->cdsSport : nullptr, QStringLiteral("Sport"), 4);
}

void TfrmMaintenance::cbxEventsAdd() {
    AddListEntry(cbxEvents, NewListEntry(2), dmHalvoran ? dmHalvoran->cdsEvents : nullptr, QStringLiteral("Event"), 3);
}

void TfrmMaintenance::cbxTypesAdd() {
    AddListEntry(cbxTypes, NewListEntry(3), dmHalvoran ? dmHalvoran->cdsTypes : nullptr, QStringLiteral("Type"), 1);
}

// ---- field layout of the Custom page ----------------------------------------------------------------------------------

void TfrmMaintenance::mnuMoveFieldsClick() {
    for (QWidget *w : tabCustom->findChildren<QWidget *>())
        if (IsMovableField(w))
            SetControlMovable(w, true);
    mnuLockFields->setVisible(true);
    mnuMoveFields->setVisible(false);
}

void TfrmMaintenance::mnuLockFieldsClick() {
    for (QWidget *w : tabCustom->findChildren<QWidget *>())
        if (IsMovableField(w))
            SetControlMovable(w, false);
    mnuMoveFields->setVisible(true);
    mnuLockFields->setVisible(false);
    ApplyTabOrderByPosition(tabCustom);
}

void TfrmMaintenance::DefaultPositions1Click() {
    for (QWidget *w : tabCustom->findChildren<QWidget *>())
        if (IsMovableField(w))
            RestoreControlPosition(w);
}

void TfrmMaintenance::btnCustomClick() {
    if (mnuMoveFields->isVisible())
        mnuMoveFields->trigger();
    else
        mnuLockFields->trigger();
}

void TfrmMaintenance::ApplyTabOrderByPosition(QWidget *ASheet) {
    if (!ASheet)
        return;
    QList<QWidget *> controls;
    QList<QPoint> places;
    for (QWidget *w : ASheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow()) {
            controls << w;
            places << w->pos();
        }
    const QList<int> order = TabOrderByPosition(places, width());
    QList<QWidget *> sorted(controls.size());
    for (int i = 0; i < controls.size(); ++i) {
        sorted[order[i]] = controls[i];
        controls[i]->setProperty("TabOrder", order[i]);
    }
    for (int i = 1; i < sorted.size(); ++i)
        QWidget::setTabOrder(sorted[i - 1], sorted[i]);
}
