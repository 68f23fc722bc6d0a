/*
 * Season-goal editor on the data module's goals table. Its fields are the goal, athlete, status,
 * completion date and comment. FBookMark ties the dialog to one table row once the goal is loaded
 * or first saved, and FNew marks a goal that is not stored yet. SaveRecord appends a new row or
 * edits the bookmarked one, depending on these two. NewGoal, OpenGoal and DeleteGoal set up the
 * dialog in a fixed order and run it, and the goal is saved only when the dialog closes with OK.
 */
#include "dialogs/Form_Goal.h"

#include "dialogs/HVDialogRun.h"
#include "dialogs/HVLinkMemo.h"
#include "foundation/HVButtons.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVReportPreview.h"
#include "platform/dataset/DataSet.h"
#include "recordings/Form_Athlete.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include "platform/ui/DateTimeEdit.h"
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace {
const QString kAthlete = QStringLiteral("Athlete");
const QString kGoal = QStringLiteral("Goal");
const QString kStatus = QStringLiteral("Status");
const QString kDate = QStringLiteral("Date");
const QString kComment = QStringLiteral("Comment");
} // namespace

const QStringList &TfrmGoal::StatusTexts() {
    // The list position is the integer written to the Status field, so reordering these texts
    // changes what stored goals mean.
    static const QStringList texts{"Uncompleted", "Completed", "Behind Target", "On Target", "Ahead of Target"};
    return texts;
}

TfrmGoal::TfrmGoal(QWidget *AOwner) : TfrmHVRibbonDialog(AOwner, QStringLiteral("frmGoal")) {
    setWindowTitle(QStringLiteral("Season Goal"));
    tabHome->setCaption(QStringLiteral("Goal"));
    tabMaintenance->setTabText(0, QStringLiteral("Goal"));
    FNewItem = 4;

    edtGoal = new QLineEdit(tabGeneral);
    edtGoal->setObjectName(QStringLiteral("edtGoal"));
    // Goal text is limited to 255 characters.
    edtGoal->setMaxLength(255);
    cbxPerson = new QComboBox(tabGeneral);
    cbxPerson->setObjectName(QStringLiteral("cbxPerson"));
    cbxStatus = new QComboBox(tabGeneral);
    cbxStatus->setObjectName(QStringLiteral("cbxStatus"));
    cbxStatus->addItems(StatusTexts());
    dtCompleted = new hv::DateTimeEdit(hv::DateTimeEdit::DateOnly, tabGeneral);
    dtCompleted->setObjectName(QStringLiteral("dtCompleted"));
    dtCompleted->setCalendarPopup(true);
    dtCompleted->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    dtCompleted->setDisplayFormat(hv::DateEditFormat(hv::formatSettings(), false));
    edtComment = new THVLinkMemo(tabGeneral);
    edtComment->setObjectName(QStringLiteral("edtComment"));
    lblTip = NewLinkTip(tabGeneral);

    auto *layout = new QFormLayout(tabGeneral);
    layout->addRow(QStringLiteral("Goal"), edtGoal);
    layout->addRow(QStringLiteral("Athlete"), cbxPerson);
    layout->addRow(QStringLiteral("Status"), cbxStatus);
    layout->addRow(QStringLiteral("Completion Date"), dtCompleted);
    layout->addRow(QStringLiteral("Comment"), edtComment);
    layout->addRow(QString(), lblTip);
    resize(520, 460);
}

int TfrmGoal::ShowModal() {
    return RunModal(this, [this] { return TfrmHVRibbonDialog::ShowModal(); });
}

hv::DataSet *TfrmGoal::Goals() const { return dmHalvoran ? dmHalvoran->cdsGoals : nullptr; }

bool TfrmGoal::ShowsStoredGoal() const {
    // False for a new goal, for a negative bookmark, and for a bookmark whose row is no longer in
    // the table.
    return !FNew && FBookMark >= 0 && Goals() && Goals()->BookmarkValid(FBookMark);
}

TDateTime TfrmGoal::CompletionDate() const {
    // The picker date at midnight is made a TDateTime, and DateOf drops any time part.
    return DateOf(QDateTimeToDateTime(QDateTime(dtCompleted->date(), QTime(0, 0))));
}

void TfrmGoal::SetCompletionDate(TDateTime ADate) {
    const QDate date = DateTimeToQDateTime(ADate).date();
    // A date the picker cannot show becomes today.
    dtCompleted->setDate(date.isValid() ? date : QDate::currentDate());
}

void TfrmGoal::FillAthletes() {
    cbxPerson->clear();
    hv::DataSet *users = dmHalvoran ? dmHalvoran->cdsUser : nullptr;
    if (!users || !users->Active())
        return;
    const int name = users->FieldByName(QStringLiteral("Name"))->Index();
    // Rows are read by position through ValueAt, so the names come in table order.
    for (int row = 0; row < users->RecordCount(); ++row)
        cbxPerson->addItem(users->ValueAt(row, name).toString());
    // No athlete is selected after filling; callers choose one afterwards.
    cbxPerson->setCurrentIndex(-1);
}

void TfrmGoal::ClearGoal() {
    edtGoal->clear();
    // A new goal's default completion date is six months from now.
    SetCompletionDate(DateOf(IncMonth(Now(), 6)));
    FStoredDate.Clear();
    cbxStatus->setCurrentIndex(0);
    edtComment->clear();
}

void TfrmGoal::SetNew(bool ANew) {
    FNew = ANew;
    // An unsaved goal has no row to delete.
    dxmDelete->setEnabled(!ANew);
}

void TfrmGoal::LoadRecord() {
    hv::DataSet *goals = Goals();
    if (!goals || !goals->Active() || goals->IsEmpty())
        return;
    // The bookmark is taken before the fields are read, so later saves edit this row even if the
    // cursor moves.
    FBookMark = goals->GetBookmark();
    edtGoal->setText(goals->FieldByName(kGoal)->AsString());
    // Only an exact, case-sensitive name match is selected. An athlete no longer in the list
    // leaves the box empty.
    cbxPerson->setCurrentIndex(cbxPerson->findText(goals->FieldByName(kAthlete)->AsString(),
                                                   Qt::MatchFixedString | Qt::MatchCaseSensitive));
    const TDateTime date = goals->FieldByName(kDate)->AsDateTime();
    SetCompletionDate(date);
    FStoredDate.Remember(kDate, date, dtCompleted->date());
    const int status = goals->FieldByName(kStatus)->AsInteger();
    // A stored status outside 0..4 shows as blank rather than as a wrong text.
    cbxStatus->setCurrentIndex(status >= 0 && status < cbxStatus->count() ? status : -1);
    edtComment->SetText(goals->FieldByName(kComment)->AsString());
}

void TfrmGoal::SaveRecord() {
    hv::DataSet *goals = Goals();
    if (!goals)
        return;
    // The date written comes from FStoredDate.Kept, given the picker's date and the midnight
    // CompletionDate().
    const TDateTime date = FStoredDate.Kept(kDate, dtCompleted->date(), CompletionDate()).toDouble();
    auto write = [&] {
        goals->FieldByName(kAthlete)->SetAsString(cbxPerson->currentText());
        goals->FieldByName(kGoal)->SetAsString(edtGoal->text());
        goals->FieldByName(kStatus)->SetAsInteger(cbxStatus->currentIndex());
        goals->FieldByName(kDate)->SetAsDateTime(date);
        goals->FieldByName(kComment)->SetAsString(edtComment->Text());
    };
    // The written date is paired again with the picker's date, ready for the next save.
    FStoredDate.Remember(kDate, date, dtCompleted->date());
    // A goal whose stored row is gone is appended again instead of editing some other row.
    if (FNew || !ShowsStoredGoal()) {
        goals->Append();
        write();
        goals->Post();
        // From now on every save edits this row and no other.
        FBookMark = goals->GetBookmark();
        SetNew(false);
    } else {
        // The bookmark is restored before Edit because the table cursor may have moved through
        // Next and Prior.
        goals->GotoBookmark(FBookMark);
        goals->Edit();
        write();
        goals->Post();
    }
}

void TfrmGoal::DeleteRecord() {
    // An unsaved goal has nothing to delete.
    if (FNew)
        return;
    // The goal shown, wherever the table's cursor went meanwhile.
    if (ShowsStoredGoal())
        Goals()->GotoBookmark(FBookMark);
    DeleteGoal();
}

bool TfrmGoal::ValidateRecord() {
    // Whitespace-only input counts as empty.
    if (edtGoal->text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("You must enter a goal."), mtError, mbOK);
        return false;
    }
    if (cbxPerson->currentText().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("You must enter an athlete."), mtError, mbOK);
        return false;
    }
    return true;
}

void TfrmGoal::UpdateButtons() {
    hv::DataSet *goals = Goals();
    const int row = goals && goals->Active() ? goals->RecNo() : -1;
    const int count = goals && goals->Active() ? goals->RecordCount() : 0;
    // RecNo counts from 1. For example, with 3 rows, row 3 disables Next, and row 1 disables
    // Previous. An inactive table gives -1, which disables both.
    dxmNext->setEnabled(row >= 1 && row < count);
    dxmPrevious->setEnabled(row > 1);
}

// A title and two blank lines come first, then one line per field. Each comment line follows
// "Comment : " on its own line.
QString TfrmGoal::PrintText() const {
    QStringList lines{QStringLiteral("Halvoran Runvale Season Goal"), QString(), QString(),
                      QStringLiteral("Goal : ") + edtGoal->text(), QStringLiteral("Status : ") + cbxStatus->currentText(),
                      QStringLiteral("Completion Date : ") + DateToStr(CompletionDate()),
                      QStringLiteral("Comment : ")};
    const QString comment = edtComment->Text();
    if (!comment.isEmpty())
        lines << comment.split(QLatin1Char('\n'));
    return lines.join(QLatin1Char('\n'));
}

void TfrmGoal::PrintRecord(bool APreview) {
    // An invisible memo of the dialog's, gone when printed.
    const std::unique_ptr<QPlainTextEdit> memo(new QPlainTextEdit(this));
    memo->setObjectName(QStringLiteral("memPrint"));
    memo->hide();
    memo->setPlainText(PrintText());
    if (APreview)
        PreviewControlImage(memo.get());
    else
        PrintControlImage(memo.get());
}

void TfrmGoal::MoveNext() {
    if (hv::DataSet *goals = Goals())
        goals->Next();
}

void TfrmGoal::MovePrevious() {
    if (hv::DataSet *goals = Goals())
        goals->Prior();
}

// ---- entry procedures ------------------------------------------------------------------------

namespace {

// Shows the dialog and saves the goal when it was closed with OK.
bool RunGoal(TfrmGoal *AForm) {
    // Returns the result of RunDialogOnce. SaveRecord runs only in the callback after OK.
    return RunDialogOnce<TfrmGoal>(AForm, [](TfrmGoal &AGoal) { AGoal.SaveRecord(); });
}

} // namespace

bool NewGoal() {
    if (!dmHalvoran)
        return false;
    auto *form = new TfrmGoal;
    // SetNew comes first so Delete is disabled before the form shows.
    form->SetNew(true);
    form->UpdateButtons();
    form->FillAthletes();
    form->ClearGoal();
    // The athletes must be filled before the default is selected from them.
    SelectDefaultAthlete(form->cbxPerson);
    return RunGoal(form);
}

bool OpenGoal() {
    hv::DataSet *goals = dmHalvoran ? dmHalvoran->cdsGoals : nullptr;
    if (!goals || !goals->Active() || goals->IsEmpty())
        return false;
    auto *form = new TfrmGoal;
    form->SetNew(false);
    // The athletes are filled before LoadRecord, which selects the stored athlete by finding it in
    // the list.
    form->FillAthletes();
    form->LoadRecord();
    form->UpdateButtons();
    return RunGoal(form);
}

bool DeleteGoal() {
    hv::DataSet *goals = dmHalvoran ? dmHalvoran->cdsGoals : nullptr;
    if (!goals || !goals->Active() || goals->IsEmpty())
        return false;
    // With confirmation on, anything but Yes keeps the row and returns false.
    if (Options.ConfirmDelete && MessageDlg(QStringLiteral("Delete now?"), mtWarning, mbYes | mbNo) != mrYes)
        return false;
    // This deletes the table's current row, so callers must position the cursor first.
    goals->Delete();
    return true;
}
