#pragma once
// The season goal: one athlete's aim with a completion date, a status and a comment, kept
// in the data module's goals table. The record dialog creates, edits, steps through,
// prints and deletes goals.

#include "foundation/HVKeptValues.h"
#include "foundation/HVRibbonDialogForm.h"
#include "platform/core/HVCompat.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
namespace hv {
class DateTimeEdit;
}
class THVHyperLink;
class THVLinkMemo;
namespace hv { class DataSet; }

class TfrmGoal : public TfrmHVRibbonDialog {
    Q_OBJECT
public:
    explicit TfrmGoal(QWidget *AOwner = nullptr);

    QLineEdit *edtGoal = nullptr;
    QComboBox *cbxPerson = nullptr;   // the athletes' names
    QComboBox *cbxStatus = nullptr;   // StatusTexts()
    hv::DateTimeEdit *dtCompleted = nullptr;  // the date only
    THVLinkMemo *edtComment = nullptr;
    THVHyperLink *lblTip = nullptr;   // "[Tip...]"

    // "Uncompleted", "Completed", "Behind Target", "On Target", "Ahead of Target".
    static const QStringList &StatusTexts();
    // The text printed for the shown goal.
    QString PrintText() const;

    TDateTime CompletionDate() const;
    void SetCompletionDate(TDateTime ADate);

    void FillAthletes();
    // An empty goal due six months from now (the date only), "Uncompleted".
    void ClearGoal();
    void SetNew(bool ANew);
    bool IsNew() const { return FNew; }
    int ShowModal() override;

    // The record operations.
    void LoadRecord() override;
    void SaveRecord() override;
    void DeleteRecord() override;
    bool ValidateRecord() override;
    void UpdateButtons() override;
    void PrintRecord(bool APreview) override;
    void MoveNext() override;
    void MovePrevious() override;

private:
    hv::DataSet *Goals() const;
    bool ShowsStoredGoal() const;  // the shown goal's row still exists
    int64_t FBookMark = -1;        // the shown goal's row once it is stored
    // The stored completion date (with any time of day it holds) and the day it showed as:
    // kept while the day shown stays.
    THVKeptValues FStoredDate;
};

// Creates, opens (the goals table's current row) or deletes a goal; True when a goal was
// saved or deleted. A deletion asks "Delete now?" when the ConfirmDelete option is on.
bool NewGoal();
bool OpenGoal();
bool DeleteGoal();
