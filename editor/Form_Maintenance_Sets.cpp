// The exercise editor's sets page (the grid over the form's own sets, the list of exercise
// names, adding and removing rows) and the printed exercise.
#include "editor/ExerciseSets.h"
#include "editor/Form_Maintenance.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVGrid.h"
#include "foundation/HVReportPreview.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/Form_Main.h"
#include "platform/grid/GridNavigator.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <limits>

namespace {

// These names must match the ones in the column table below; they are how the exercise list and
// the first edited cell are looked up later.
const QString kExerciseColumn = QStringLiteral("vwSetsexercise");
const QString kTimeColumn = QStringLiteral("vwSetstime");

// A set row of a table as it prints.
TSetLine SetOfRow(const hv::DataSet &ARows) {
    // Reads the five set fields of the row the cursor is on; the caller moves the cursor, in
    // PrintLines over a clone.
    TSetLine set;
    set.Sets = ARows.FieldByName(QStringLiteral("sets"))->AsInteger();
    set.Reps = ARows.FieldByName(QStringLiteral("reps"))->AsInteger();
    set.Weight = ARows.FieldByName(QStringLiteral("weight"))->AsFloat();
    set.Exercise = ARows.FieldByName(QStringLiteral("exercise"))->AsString();
    set.Time = ARows.FieldByName(QStringLiteral("time"))->AsDateTime();
    return set;
}

} // namespace

// Builds the grid, its navigator and the three buttons; the data is attached separately by
// BindSetsGrid, so nothing here touches cdsDetail.
void TfrmMaintenance::BuildSetsPage() {
    auto *layout = new QVBoxLayout(tabSets);
    layout->setContentsMargins(10, 10, 10, 10);

    grdSets = new THVGrid(tabSets);
    grdSets->setObjectName("grdSets");
    vwSets = grdSets->AddTableView(QStringLiteral("vwSets"));
    hv::GridViewData &view = vwSets->Data();
    // Each entry is column name, caption, data field, width in pixels and cell editor.
    const struct {
        const char *name, *caption, *field;
        int width;
        hv::GridEditor editor;
    } columns[] = {{"vwSetstime", "Time", "time", 65, hv::GridEditor::Time},
                   {"vwSetsweight", "Amount", "weight", 56, hv::GridEditor::FloatSpin},
                   {"vwSetssets", "Sets", "sets", 55, hv::GridEditor::Spin},
                   {"vwSetsreps", "Reps", "reps", 47, hv::GridEditor::Spin},
                   {"vwSetsexercise", "Exercise", "exercise", 171, hv::GridEditor::DropDown}};
    for (const auto &c : columns) {
        hv::GridColumn &column = view.AddColumn(QString::fromLatin1(c.name), QString::fromLatin1(c.caption),
                                                QString::fromLatin1(c.field));
        column.width = c.width;
        column.editor = c.editor;
        // With sorting, grouping and filtering off, the rows show in the order of cdsDetail.
        column.allowSort = column.allowGroup = column.allowFilter = column.allowHide = false;
    }
    // Enter moves on, a new row starts at its first cell, Down on the last row appends.
    view.editing = true;
    view.appending = true;
    view.autoWidth = true;
    view.gridLines = hv::GridLines::None;
    view.groupByBox = false;
    // Sets and reps are counts: a minus is refused on the cell. The amount keeps its range.
    for (const char *count : {"vwSetssets", "vwSetsreps"}) {
        hv::GridEditProperties &edit = view.ColumnByName(QString::fromLatin1(count))->edit;
        // The range runs from 0 to the largest int, so only the lower bound limits input.
        edit.minValue = 0;
        edit.maxValue = std::numeric_limits<int>::max();
    }
    hv::GridColumn &exercise = *view.ColumnByName(kExerciseColumn);
    exercise.edit.sorted = true;
    // The built-in names are the starting list; LoadSetsExercises replaces it when the settings
    // hold one.
    FSetsExercises = BuiltInSetsExercises();
    exercise.edit.items = FSetsExercises;
    // Each committed value of the exercise cell goes to vwSetsexercisePropertiesEditValueChanged,
    // which adds unknown names to the list.
    exercise.OnEditValueChanged = [this](const hv::GridColumn &, int, const QVariant &AValue) {
        vwSetsexercisePropertiesEditValueChanged(AValue.toString());
    };
    // Cell edit errors are shown as an error box.
    vwSets->OnEditError = [](const QString &AMessage) { MessageDlg(AMessage, mtError, mbOK); };
    auto *tree = qobject_cast<QTreeView *>(vwSets->TreeWidget());
    tree->setObjectName("vwSetsTree");
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->header()->setSectionsMovable(false);
    // No sorting, grouping or column menu on this small table.
    tree->header()->setContextMenuPolicy(Qt::DefaultContextMenu);
    tree->header()->setSectionsClickable(false);

    vwSetsNavigator = new hv::GridNavigator(vwSets, tabSets);
    vwSetsNavigator->setObjectName("vwSetsNavigator");
    // Only Insert and Delete show; Insert is taken over in vwSetsNavigatorButtonsButtonClick so
    // that it appends.
    vwSetsNavigator->ShowOnly({hv::nbInsert, hv::nbDelete});
    vwSetsNavigator->SetButtonHint(hv::nbInsert, QStringLiteral("Insert a new row (press INSERT key)"));
    vwSetsNavigator->SetButtonHint(hv::nbDelete, QStringLiteral("Delete the selected row (press DELETE key)"));
    vwSetsNavigator->OnButtonClick = [this](int AIndex, bool &ADone) { vwSetsNavigatorButtonsButtonClick(AIndex, ADone); };

    auto button = [this](const char *AName, const QString &ACaption, void (TfrmMaintenance::*AClick)()) {
        auto *b = new QPushButton(ACaption, tabSets);
        b->setObjectName(QString::fromLatin1(AName));
        connect(b, &QPushButton::clicked, this, AClick);
        return b;
    };
    btnSetsAdd = button("btnSetsAdd", QStringLiteral("&Add"), &TfrmMaintenance::btnSetsAddClick);
    btnSetsDelete = button("btnSetsDelete", QStringLiteral("&Remove"), &TfrmMaintenance::btnSetsDeleteClick);
    btnSetsExercises = button("btnSetsExercises", QStringLiteral("&Manage Exercises..."),
                              &TfrmMaintenance::btnSetsExercisesClick);

    // Stretch 1 gives the grid the spare height; the navigator and buttons sit in one row below
    // it, the buttons pushed right.
    layout->addWidget(grdSets, 1);
    auto *below = new QHBoxLayout;
    below->addWidget(vwSetsNavigator);
    below->addStretch(1);
    for (QPushButton *b : {btnSetsAdd, btnSetsDelete, btnSetsExercises})
        below->addWidget(b);
    layout->addLayout(below);
}

// Until this is called the grid has no rows to show.
void TfrmMaintenance::BindSetsGrid() { vwSets->SetDataSet(cdsDetail.get()); }

// ---- sets page ---------------------------------------------------------------------------------------------

void TfrmMaintenance::tabSetsShow() { LoadSetsExercises(); }

// Returns a copy of the list the exercise column offers.
QStringList TfrmMaintenance::SetsExercises() const { return FSetsExercises; }

// Runs when the tab shows and after the options dialog: it refreshes the list, then prepares
// editing so that an empty set list gets a first row, a row is focused and the time cell opens.
void TfrmMaintenance::LoadSetsExercises() {
    // The settings' list replaces the one shown; without it the list stays as it is.
    QStringList names;
    if (ReadSetsExercises(names)) {
        FSetsExercises = names;
        vwSets->Data().ColumnByName(kExerciseColumn)->edit.items = FSetsExercises;
    }
    // Without an open dataset only the list is refreshed.
    if (!cdsDetail || !cdsDetail->Active())
        return;
    if (cdsDetail->IsEmpty())
        vwSetsNavigator->ClickButton(hv::nbInsert);
    if (vwSets->FocusedDataRow() < 0 && !cdsDetail->IsEmpty())
        vwSets->FocusDataRow(cdsDetail->RecNo() - 1);
    vwSets->ShowEditor(vwSets->Data().ColumnIndex(kTimeColumn));
}

void TfrmMaintenance::vwSetsNavigatorButtonsButtonClick(int AButtonIndex, bool &ADone) {
    // Insert adds at the end rather than above the focused row.
    if (AButtonIndex == hv::nbInsert) {
        // Marked done, the navigator does not insert a second row itself; Delete keeps its default
        // action.
        ADone = true;
        vwSets->AppendRow(true);
    }
}

// The same append as the navigator's Insert.
void TfrmMaintenance::btnSetsAddClick() { vwSets->AppendRow(true); }

void TfrmMaintenance::btnSetsDeleteClick() {
    // With no open dataset or no rows, no question is asked.
    if (!cdsDetail || !cdsDetail->Active() || cdsDetail->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Delete Record?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    vwSets->CancelEditor();
    // The row the grid shows focused, wherever the cursor was moved since.
    const int focused = vwSets->FocusedDataRow();
    // Row 0 maps to RecNo 1; an index outside the records leaves the cursor where it is, and that
    // row is deleted instead.
    if (focused >= 0 && focused < cdsDetail->RecordCount())
        cdsDetail->SetRecNo(focused + 1);
    // Checked again because the editor was cancelled in between.
    if (!cdsDetail->IsEmpty())
        cdsDetail->Delete();
}

void TfrmMaintenance::vwSetsexercisePropertiesEditValueChanged(const QString &AValue) {
    // Blank and whitespace-only names are not added.
    if (Trim(AValue).isEmpty())
        return;
    // A name already listed in any letter case is neither added nor written: "bench" matches
    // "Bench".
    for (const QString &name : FSetsExercises)
        if (QString::compare(name, AValue, Qt::CaseInsensitive) == 0)
            return;
    FSetsExercises << AValue;
    vwSets->Data().ColumnByName(kExerciseColumn)->edit.items = FSetsExercises;
    // The name is also written to the settings under SetsExercisesKey, with an empty value.
    RegWriteString(SetsExercisesKey, AValue, QString());
}

void TfrmMaintenance::btnSetsExercisesClick() {
    if (frmMain) {
        // The tab index is set before the action opens the options; the list is reloaded
        // afterwards in any case.
        frmMain->OptionsTabIndex = 9;
        frmMain->actToolsOptions->trigger();
    }
    LoadSetsExercises();
}

void TfrmMaintenance::PostSets() {
    // The cell being edited is committed first, then an appended row left untouched is dropped, so
    // saving and printing see only entered sets.
    vwSets->PostEditor();
    vwSets->DropUntouchedRow();
}

// ---- printing ------------------------------------------------------------------------------------------------

QStringList TfrmMaintenance::PrintLines() {
    // Pending grid edits go into cdsDetail before its rows are read.
    PostSets();
    TExercisePrint exercise;
    exercise.Date = dtDate->DateTime();
    // The time the exercise is written with.
    exercise.Time = dtTime->DateTime();
    exercise.Duration = Duration();
    exercise.Athlete = cbxPerson->currentText();
    exercise.Sport = cbxSport->currentText();
    exercise.Event = cbxEvents->currentText();
    exercise.ExerciseType = cbxTypes->currentText();
    exercise.Comment = edtComments->toPlainText();
    if (cdsDetail && cdsDetail->Active()) {
        // A clone reads the rows, so the grid's cursor and focused row stay where they were.
        hv::DataSet rows;
        rows.CloneCursor(*cdsDetail, true);
        for (rows.First(); !rows.Eof(); rows.Next())
            exercise.Sets << SetOfRow(rows);
    }
    return ExercisePrintLines(exercise, hv::formatSettings());
}

void TfrmMaintenance::PrintExercise(bool APreview) {
    // The text goes to the printer as a memo's: on a portrait page, word-wrapped.
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName("memPrint");
    // Hidden: it is only the source of the printed image.
    memo->hide();
    // Deletes the memo on each way out, including a thrown print error.
    struct TFree {
        QPlainTextEdit *memo;
        ~TFree() { delete memo; }
    } free{memo};
    memo->setPlainText(PrintLines().join(QLatin1Char('\n')));
    try {
        if (APreview)
            PreviewControlImage(memo);
        else
            PrintControlImage(memo);
    } catch (const std::exception &E) {
        // A print or preview failure is shown instead of reaching the button or menu handler.
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

// The button and the print menu item print directly; only the preview item previews.
void TfrmMaintenance::btnPrintSetsClick() { PrintExercise(false); }

void TfrmMaintenance::dxmPrintSetsClick() { PrintExercise(false); }

void TfrmMaintenance::dxmPrintPreviewClick() { PrintExercise(true); }
