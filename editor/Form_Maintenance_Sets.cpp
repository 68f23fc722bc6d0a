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
#include "platform/grid/GridEditors.h"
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

namespace {

const QString kExerciseColumn = QStringLiteral("vwSetsexercise");
const QString kTimeColumn = QStringLiteral("vwSetstime");

// The columns share the grid's width in the proportions of their designed widths.
class TSharedWidths : public QObject {
public:
    TSharedWidths(QTreeView *ATree, const QList<int> &AWidths) : QObject(ATree), tree(ATree), widths(AWidths) {
        ATree->viewport()->installEventFilter(this);
    }
    void apply() {
        QHeaderView *header = tree->header();
        int total = 0;
        for (int w : widths)
            total += w;
        const int space = tree->viewport()->width();
        if (total <= 0 || space <= 0 || header->count() != widths.size())
            return;
        int used = 0;
        for (int i = 0; i < widths.size(); ++i) {
            const int w = i + 1 == widths.size() ? space - used : space * widths[i] / total;
            header->resizeSection(i, qMax(20, w));
            used += w;
        }
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (AEvent->type() == QEvent::Resize)
            apply();
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QTreeView *tree;
    QList<int> widths;
};

// A set row of a table as it prints.
TSetLine SetOfRow(const hv::DataSet &ARows) {
    TSetLine set;
    set.Sets = ARows.FieldByName(QStringLiteral("sets"))->AsInteger();
    set.Reps = ARows.FieldByName(QStringLiteral("reps"))->AsInteger();
    set.Weight = ARows.FieldByName(QStringLiteral("weight"))->AsFloat();
    set.Exercise = ARows.FieldByName(QStringLiteral("exercise"))->AsString();
    set.Time = ARows.FieldByName(QStringLiteral("time"))->AsDateTime();
    return set;
}

} // namespace

void TfrmMaintenance::BuildSetsPage() {
    auto *layout = new QVBoxLayout(tabSets);
    layout->setContentsMargins(10, 10, 10, 10);

    grdSets = new THVGrid(tabSets);
    grdSets->setObjectName("grdSets");
    vwSets = grdSets->AddTableView(QStringLiteral("vwSets"));
    hv::GridViewData &view = vwSets->Data();
    const struct {
        const char *name, *caption, *field;
        int width;
    } columns[] = {{"vwSetstime", "Time", "time", 65},
                   {"vwSetsweight", "Amount", "weight", 56},
                   {"vwSetssets", "Sets", "sets", 55},
                   {"vwSetsreps", "Reps", "reps", 47},
                   {"vwSetsexercise", "Exercise", "exercise", 171}};
    for (const auto &c : columns) {
        hv::GridColumn &column = view.AddColumn(QString::fromLatin1(c.name), QString::fromLatin1(c.caption),
                                                QString::fromLatin1(c.field));
        column.width = c.width;
        column.allowSort = column.allowGroup = column.allowFilter = column.allowHide = false;
        FSetsWidths << c.width;
    }
    view.gridLines = hv::GridLines::None;
    view.groupByBox = false;
    auto *tree = qobject_cast<QTreeView *>(vwSets->TreeWidget());
    tree->setObjectName("vwSetsTree");
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->header()->setSectionsMovable(false);
    // No sorting, grouping or column menu on this small table.
    tree->header()->setContextMenuPolicy(Qt::DefaultContextMenu);
    tree->header()->setSectionsClickable(false);
    new TSharedWidths(tree, FSetsWidths);

    vwSetsEditing = new hv::GridEditing(vwSets);
    hv::CellEditorProperties time;
    time.kind = hv::CellEditorKind::Time;
    time.timeFormat = QStringLiteral("HH:mm:ss");
    vwSetsEditing->SetColumnEditor(kTimeColumn, time);
    hv::CellEditorProperties weight;
    weight.kind = hv::CellEditorKind::FloatSpin;
    weight.decimals = 2;
    vwSetsEditing->SetColumnEditor(QStringLiteral("vwSetsweight"), weight);
    hv::CellEditorProperties count;
    count.kind = hv::CellEditorKind::Spin;
    vwSetsEditing->SetColumnEditor(QStringLiteral("vwSetssets"), count);
    vwSetsEditing->SetColumnEditor(QStringLiteral("vwSetsreps"), count);
    hv::CellEditorProperties exercise;
    exercise.kind = hv::CellEditorKind::DropDownList;
    exercise.sorted = true;
    exercise.acceptNewText = true;
    FSetsExercises = BuiltInSetsExercises();
    exercise.items = FSetsExercises;
    exercise.OnEditValueChanged = [this](const QVariant &AValue) {
        vwSetsexercisePropertiesEditValueChanged(AValue.toString());
    };
    vwSetsEditing->SetColumnEditor(kExerciseColumn, exercise);

    vwSetsNavigator = new hv::GridNavigator(vwSets, vwSetsEditing, tabSets);
    vwSetsNavigator->setObjectName("vwSetsNavigator");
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

    layout->addWidget(grdSets, 1);
    auto *below = new QHBoxLayout;
    below->addWidget(vwSetsNavigator);
    below->addStretch(1);
    for (QPushButton *b : {btnSetsAdd, btnSetsDelete, btnSetsExercises})
        below->addWidget(b);
    layout->addLayout(below);
}

void TfrmMaintenance::BindSetsGrid() { vwSets->SetDataSet(cdsDetail.get()); }

// ---- sets page ---------------------------------------------------------------------------------------------

void TfrmMaintenance::tabSetsShow() { LoadSetsExercises(); }

QStringList TfrmMaintenance::SetsExercises() const { return FSetsExercises; }

void TfrmMaintenance::LoadSetsExercises() {
    // The settings' list replaces the one shown; without it the list stays as it is.
    QStringList names;
    if (ReadSetsExercises(names)) {
        FSetsExercises = names;
        vwSetsEditing->ColumnEditor(kExerciseColumn)->items = FSetsExercises;
    }
    if (!cdsDetail || !cdsDetail->Active())
        return;
    if (cdsDetail->IsEmpty())
        vwSetsNavigator->ClickButton(hv::nbInsert);
    if (vwSets->FocusedDataRow() < 0 && !cdsDetail->IsEmpty())
        vwSets->FocusDataRow(cdsDetail->RecNo() - 1);
    vwSetsEditing->ShowEditor(kTimeColumn);
}

void TfrmMaintenance::vwSetsNavigatorButtonsButtonClick(int AButtonIndex, bool &ADone) {
    // Insert adds at the end rather than above the focused row.
    if (AButtonIndex == hv::nbInsert) {
        ADone = true;
        vwSetsEditing->AddRow(true);
    }
}

void TfrmMaintenance::btnSetsAddClick() { vwSetsEditing->AddRow(true); }

void TfrmMaintenance::btnSetsDeleteClick() {
    if (!cdsDetail || !cdsDetail->Active() || cdsDetail->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Delete Record?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    vwSetsEditing->CancelEditor();
    if (!cdsDetail->IsEmpty())
        cdsDetail->Delete();
}

void TfrmMaintenance::vwSetsexercisePropertiesEditValueChanged(const QString &AValue) {
    if (Trim(AValue).isEmpty())
        return;
    for (const QString &name : FSetsExercises)
        if (QString::compare(name, AValue, Qt::CaseInsensitive) == 0)
            return;
    FSetsExercises << AValue;
    vwSetsEditing->ColumnEditor(kExerciseColumn)->items = FSetsExercises;
    RegWriteString(SetsExercisesKey, AValue, QString());
}

void TfrmMaintenance::btnSetsExercisesClick() {
    if (frmMain) {
        frmMain->OptionsTabIndex = 9;
        frmMain->actToolsOptions->trigger();
    }
    LoadSetsExercises();
}

void TfrmMaintenance::PostSets() {
    vwSetsEditing->PostEditor();
    vwSetsEditing->DropUntouchedRow();
}

// ---- printing ------------------------------------------------------------------------------------------------

QStringList TfrmMaintenance::PrintLines() {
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
    memo->hide();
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
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

void TfrmMaintenance::btnPrintSetsClick() { PrintExercise(false); }

void TfrmMaintenance::dxmPrintSetsClick() { PrintExercise(false); }

void TfrmMaintenance::dxmPrintPreviewClick() { PrintExercise(true); }
