#pragma once
// Base of the dialog that creates and edits one diary entry. The main window, the
// main-window base and the planner create the editor only through MaintenanceFormClass
// and start it with one of the entry operations; the dialog frees itself when closed.
// A new entry shown gets its remembered defaults, including the remembered detail
// records (the sets), kept under <key>\Sets\0, \1, ...

#include "foundation/HVDialogForm.h"
#include "platform/core/HVCompat.h"
#include <QPointer>
#include <QStringList>
#include <functional>

class THVDefaultCheckBox;
class THVPageControl;
#include "platform/dataset/DataSet.h"

class TfrmHVMaintenance : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmHVMaintenance(QWidget *AOwner = nullptr, const QString &AName = QString());
    ~TfrmHVMaintenance() override;

    THVPageControl *tabMaintenance = nullptr;      // all sides, not stored
    QWidget *tabGeneral = nullptr;                 // "General"
    THVDefaultCheckBox *chkSetAsDefault = nullptr; // the descendant lists its controls and keys

    hv::DataSet *DetailDataSet() const { return FDetailDataSet; }
    void SetDetailDataSet(hv::DataSet *ADataSet) { FDetailDataSet = ADataSet; }
    bool EditMode() const { return FEditMode; }
    bool HeartEntry() const { return FHeartEntry; }
    QString Favourite() const { return FFavourite; }

    // The entry operations.
    virtual void NewHeartEntry();                      // not shown
    virtual void NewEntry(const QString &AFavourite);  // shown modally
    virtual void NewDraggedEntry(const QString &AFavourite, TDateTime ADate, TDateTime ADuration, double ADistance);
    virtual void OpenEntry();                          // shown modally; the main window's record is current
    virtual void ImportHeartFiles(const QStringList &AFiles, int AIndex, bool AImmediate, bool AManual,
                                  const QString &AAthlete, bool AAgent);

    void FormShow() override;
    void btnOKClick() override;
    void btnApplyClick() override;

protected:
    virtual void ClearEntry() {}
    virtual void LoadEntry() {}
    virtual void SaveEntry(bool AEditMode) { Q_UNUSED(AEditMode); }

    // Detail records remembered under AKey\Sets\<n>, one value a field. Errors end the
    // load or the save silently; a failed load keeps the records appended before it.
    void LoadDetailDefaults(hv::DataSet *ADataSet, const QString &AKey);
    void SaveDetailDefaults(hv::DataSet *ADataSet, const QString &AKey);

    QPointer<hv::DataSet> FDetailDataSet;
    bool FHeartEntry = false;
    bool FEditMode = false;
    QString FFavourite;
};

// The class through which every entry editor is created (its owner: the creating form).
using TfrmHVMaintenanceClass = std::function<TfrmHVMaintenance *(QWidget *AOwner)>;

template <class T> TfrmHVMaintenanceClass MaintenanceClassOf() {
    return [](QWidget *AOwner) -> TfrmHVMaintenance * { return new T(AOwner); };
}

// The registered class: TfrmHVMaintenance until the exercise editor's unit sets its own
// at start (MaintenanceFormClass() = MaintenanceClassOf<TfrmMaintenance>()).
TfrmHVMaintenanceClass &MaintenanceFormClass();
// A new editor of the registered class.
TfrmHVMaintenance *CreateMaintenanceForm(QWidget *AOwner);
