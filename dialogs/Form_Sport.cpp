/*
 * Edits one row of the sports table and recalculates the Points of every exercise of a sport. The
 * editor loads and saves the row's Sport, Unit, Pace, Speed, Colour and Points fields, and a
 * change of the distance unit narrows the speed list to that unit's speed. Update Exercises passes
 * the values on screen to UpdateSportExercises. That function checks them, asks for confirmation,
 * then has RecalculatePoints rewrite the planner table under a save point. Meanwhile
 * TPointsUpdateState holds the table's filter, position and controls, the grid view, the cursor
 * and the progress bar, and puts them back afterwards.
 */
#include "dialogs/Form_Sport.h"

#include "foundation/HVDataModule.h"

#include "dialogs/HVColourCombo.h"
#include "foundation/Form_Info.h"
#include "foundation/HVGrid.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ui/NumberEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

// The distance units. SpeedOfUnit pairs each one by position with a speed unit, so the order of
// this list matters.
const QStringList kUnits{"miles", "km", "metres", "yards"};

// Adding items makes the first one current, which is why some callers reset the index to -1
// afterwards.
QComboBox *FixedList(QWidget *AParent, const char *AName, const QStringList &AItems) {
    auto *c = new QComboBox(AParent);
    c->setObjectName(QString::fromLatin1(AName));
    c->addItems(AItems);
    return c;
}

// Selects the item with the text; a stored text the list lacks is added so it is kept.
void SelectText(QComboBox *ACombo, const QString &AText) {
    // The match is exact and case-sensitive, so "KM" does not find "km". An empty text that no
    // item has leaves index -1 and the combo shows nothing; cbxPace and cbxSpeed hold an empty
    // item, so for them "" selects it.
    int i = ACombo->findText(AText, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i < 0 && !AText.isEmpty()) {
        ACombo->addItem(AText);
        i = ACombo->count() - 1;
    }
    ACombo->setCurrentIndex(i);
}

} // namespace

// Builds the General page in the order Sport, Distance, Pace, Speed, Colour, Points; the points
// range of 0 to 99 is the one CheckSportPointsValues demands.
TfrmSport::TfrmSport(hv::DataSet *ATable) : TfrmHVRowDialog(ATable, QStringLiteral("frmSport"), QStringLiteral("Sport")) {
    cbxSport = FixedList(tabGeneral, "cbxSport",
                         {"Triathlon", "Duathlon", "Cycling", "Running", "Swimming", "Rowing", "Weights", "Class"});
    // Any sport name may be typed; NoInsert keeps typed names out of the suggestions, and 32
    // characters is the longest name accepted.
    cbxSport->setEditable(true);
    cbxSport->setInsertPolicy(QComboBox::NoInsert);
    cbxSport->lineEdit()->setMaxLength(32);
    // Starts blank rather than on the first suggestion, and so does the unit list below.
    cbxSport->setCurrentIndex(-1);
    cbxUnit = FixedList(tabGeneral, "cbxUnit", kUnits);
    cbxUnit->setCurrentIndex(-1);
    cbxPace = FixedList(tabGeneral, "cbxPace", {"", "1", "25", "33", "50", "100", "200", "400", "500", "1000", "2000"});
    cbxSpeed = FixedList(tabGeneral, "cbxSpeed", {"", "mph", "kph", "m/s", "y/s"});
    cbxColour = new THVColourComboBox(tabGeneral);
    cbxColour->setObjectName(QStringLiteral("cbxColour"));
    btnPointsTip = new QToolButton(tabGeneral);
    btnPointsTip->setObjectName(QStringLiteral("btnPointsTip"));
    btnPointsTip->setText(QStringLiteral("Multi-sport points per mile"));
    btnPointsTip->setAutoRaise(true);
    btnPointsTip->setCursor(Qt::PointingHandCursor);
    btnPointsTip->setToolTip(QStringLiteral("Click for information about multi-sport points"));
    spnPoints = new hv::WholeNumberEdit(tabGeneral);
    spnPoints->setObjectName(QStringLiteral("spnPoints"));
    spnPoints->setRange(0, 99);

    GeneralLayout()->addRow(QStringLiteral("Sport"), cbxSport);
    GeneralLayout()->addRow(QStringLiteral("Distance"), cbxUnit);
    GeneralLayout()->addRow(QStringLiteral("Pace"), cbxPace);
    GeneralLayout()->addRow(QStringLiteral("Speed"), cbxSpeed);
    GeneralLayout()->addRow(QStringLiteral("Colour"), cbxColour);
    GeneralLayout()->addRow(btnPointsTip, spnPoints);

    // Not auto-default, so focusing it does not make Return start a recalculation; inserted at
    // position 0, it sits first in the button row.
    btnUpdateExercises = new QPushButton(QStringLiteral("Update Exercises..."), this);
    btnUpdateExercises->setObjectName(QStringLiteral("btnUpdateExercises"));
    btnUpdateExercises->setAutoDefault(false);
    ButtonRow()->insertWidget(0, btnUpdateExercises);

    // Every unit choice reaches cbxUnitPropertiesChange, including the one SelectText makes in
    // LoadRow; that handler ignores choices made while loading.
    connect(cbxUnit, &QComboBox::currentIndexChanged, this, [this] { cbxUnitPropertiesChange(); });
    connect(btnPointsTip, &QToolButton::clicked, this, [this] { btnPointsTipClick(); });
    connect(btnUpdateExercises, &QPushButton::clicked, this, [this] { btnUpdateExercisesClick(); });
    FPostBlankName = true;
    resize(380, 320);
}

// Finds the unit's position in kUnits and returns the speed at that position: "km" is at 1, giving
// "kph"; a unit not in the list, or "", gives "".
QString TfrmSport::SpeedOfUnit(const QString &AUnit) {
    static const QStringList speeds{"mph", "kph", "m/s", "y/s"};
    const int i = int(kUnits.indexOf(AUnit));
    return i >= 0 ? speeds.at(i) : QString();
}

// FLoading stays true while the unit is selected, so the unit change does not replace the speed
// list before the stored speed is chosen from it.
void TfrmSport::LoadRow() {
    FLoading = true;
    hv::DataSet *t = Table();
    // setEditText keeps any stored name, even one that is not among the suggestions.
    cbxSport->setEditText(t->FieldByName(QStringLiteral("Sport"))->AsString());
    SelectText(cbxUnit, t->FieldByName(QStringLiteral("Unit"))->AsString());
    SelectText(cbxPace, t->FieldByName(QStringLiteral("Pace"))->AsString());
    SelectText(cbxSpeed, t->FieldByName(QStringLiteral("Speed"))->AsString());
    cbxColour->LoadFromField(*t->FieldByName(QStringLiteral("Colour")));
    spnPoints->setValue(t->FieldByName(QStringLiteral("Points"))->AsInteger());
    FLoading = false;
}

// Writes the texts as shown, so an empty pace or speed is stored as ""; Points stay within 0 to 99
// through the edit's range.
void TfrmSport::SaveRow() {
    hv::DataSet *t = Table();
    t->FieldByName(QStringLiteral("Sport"))->SetAsString(cbxSport->currentText());
    t->FieldByName(QStringLiteral("Unit"))->SetAsString(cbxUnit->currentText());
    t->FieldByName(QStringLiteral("Pace"))->SetAsString(cbxPace->currentText());
    t->FieldByName(QStringLiteral("Speed"))->SetAsString(cbxSpeed->currentText());
    cbxColour->SaveToField(*t->FieldByName(QStringLiteral("Colour")));
    t->FieldByName(QStringLiteral("Points"))->SetAsInteger(spnPoints->value());
}

QString TfrmSport::ItemName() const { return cbxSport->currentText(); }

// Leaves the list holding only "" and the unit's speed, and chooses the speed: picking "yards"
// gives "", "y/s" with "y/s" selected. The handler is skipped while LoadRow runs, so the full list
// stays for the stored value.
void TfrmSport::cbxUnitPropertiesChange() {
    if (FLoading)
        return;
    cbxSpeed->clear();
    cbxSpeed->addItems({QString(), SpeedOfUnit(cbxUnit->currentText())});
    cbxSpeed->setCurrentIndex(1);
}

void TfrmSport::btnPointsTipClick() {
    ShowInfoPopup(QStringLiteral("Multi-sport points"),
                  QStringLiteral("Enter the points awarded for each mile of distance covered.  Usually, swimming is 16 "
                                 "points per mile, cycling is 1 point per mile and running is 4 points per mile.  See "
                                 "Help for more information."));
}

// Uses the values on screen, which need not be saved yet; the row itself is not written here.
void TfrmSport::btnUpdateExercisesClick() {
    UpdateSportExercises(cbxSport->currentText(), cbxUnit->currentText(), spnPoints->value());
}

// ---- the points update --------------------------------------------------------------------------

QString CheckSportPointsValues(const QString &ASport, const QString &AUnit, int APoints) {
    // The checks run in this order and only the first failure is reported; the texts are trimmed,
    // so a name of spaces counts as empty.
    if (ASport.trimmed().isEmpty())
        return QStringLiteral("You must select a sport before proceeding.");
    if (AUnit.trimmed().isEmpty())
        return QStringLiteral("You must select a unit of measurement for distance.");
    if (APoints < 0 || APoints > 99)
        return QStringLiteral("You must enter a value between 0 and 99 for Multi-sport points per mile.");
    return {};
}

namespace {

// What the update changes on the table and the window, put back when it goes.
class TPointsUpdateState {
public:
    // Saves the filter text, the filtered flag, the position and the filter event before anything
    // changes them. Controls are disabled once per table, and the master only when it is a
    // separate table.
    TPointsUpdateState(TfrmMain *AMain, hv::DataSet *APlanner, hv::DataSet *AMaster)
        : FMain(AMain), FPlanner(APlanner), FMaster(AMaster) {
        FFilter = APlanner->Filter();
        FFiltered = APlanner->Filtered();
        FPosition = APlanner->GetBookmark();
        FOnFilterRecord = APlanner->OnFilterRecord;
        APlanner->DisableControls();
        if (AMaster != APlanner)
            AMaster->DisableControls();
        // The main window's "Grid" view, if there is one, stops repainting until the destructor
        // ends the update.
        if (auto *grid = AMain->findChild<THVGrid *>(QStringLiteral("Grid")); grid && grid->ActiveView()) {
            FGridView = grid->ActiveView();
            FGridView->BeginUpdate();
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (QProgressBar *bar = AMain->dxmStatusProgress) {
            // Remembers whether the bar was visible, so the destructor can hide it again.
            FBarVisible = bar->isVisible();
            bar->setVisible(true);
        }
    }
    // Runs when the update ends, whether it finished or threw, and undoes the constructor's steps
    // in roughly reverse order.
    ~TPointsUpdateState() {
        // Each step on its own, so one failing leaves the others done.
        Try([this] { FPlanner->SetFiltered(false); });
        // The event goes back before filtering is turned on again, so re-filtering uses the
        // planner's own filter event.
        FPlanner->OnFilterRecord = FOnFilterRecord;
        Try([this] { FPlanner->SetFilter(FFilter); });
        Try([this] { FPlanner->SetFiltered(FFiltered); });
        // A position of -1, or one that is no longer valid, leaves the cursor where the update put
        // it.
        Try([this] {
            if (FPosition >= 0 && FPlanner->BookmarkValid(FPosition))
                FPlanner->GotoBookmark(FPosition);
        });
        // Controls come back in the reverse order of their disabling.
        if (FMaster != FPlanner)
            FMaster->EnableControls();
        FPlanner->EnableControls();
        if (FGridView)
            FGridView->EndUpdate();
        if (QProgressBar *bar = FMain->dxmStatusProgress) {
            // The bar is emptied for its next use.
            bar->setValue(0);
            bar->setVisible(FBarVisible);
        }
        QApplication::restoreOverrideCursor();
    }
    // Not copyable, so the restoring happens only once.
    TPointsUpdateState(const TPointsUpdateState &) = delete;
    TPointsUpdateState &operator=(const TPointsUpdateState &) = delete;

private:
    // Swallows every exception so that none leaves the destructor, where a throw would end the
    // program.
    template <class F> static void Try(F AStep) {
        try {
            AStep();
        } catch (...) {
        }
    }
    TfrmMain *FMain;
    hv::DataSet *FPlanner, *FMaster;
    QString FFilter;
    bool FFiltered = false;
    hv::Bookmark FPosition = -1;
    std::function<void(hv::DataSet &, bool &)> FOnFilterRecord;
    // QPointer turns null if the view is destroyed in the meantime, and EndUpdate is then skipped.
    QPointer<hv::GridView> FGridView;
    bool FBarVisible = false;
};

// The caller's TPointsUpdateState puts the filter and the event back, so this function changes
// them freely.
void RecalculatePoints(TfrmMain *AMain, hv::DataSet *APlanner, const QString &ASport, const QString &AUnit,
                       int APoints) {
    // Every exercise of the sport: the planner's own filter event would hide some.
    APlanner->OnFilterRecord = nullptr;
    APlanner->SetFiltered(false);
    // Filtering is switched off before the new filter text is set and on after it, which leaves
    // only the rows whose Sport equals the sport.
    APlanner->SetFilter(ExactFilter(QStringLiteral("Sport"), ASport));
    APlanner->SetFiltered(true);
    // The rows are gathered first and then visited by bookmark, so the edit loop does not depend
    // on where Post leaves the cursor.
    QList<hv::Bookmark> rows;
    for (APlanner->First(); !APlanner->Eof(); APlanner->Next())
        rows << APlanner->GetBookmark();
    QProgressBar *bar = AMain->dxmStatusProgress;
    if (bar) {
        // One step per exercise: 12 exercises give a maximum of 12, and the bar reaches it after
        // the last Post.
        bar->setMaximum(int(rows.size()));
        bar->setValue(0);
    }
    // Looked up once, since the fields are the same for every row.
    hv::Field *points = APlanner->FieldByName(QStringLiteral("Points"));
    hv::Field *distance = APlanner->FieldByName(QStringLiteral("Distance"));
    for (const hv::Bookmark row : rows) {
        APlanner->GotoBookmark(row);
        APlanner->Edit();
        // The new points come from the exercise's distance, the sport's unit and the points per
        // mile. Any exception from Edit, the calculation or Post leaves the loop and reaches the
        // caller's rollback.
        points->SetAsInteger(GetDistancePoints(AUnit, APoints, distance->AsFloat()));
        APlanner->Post();
        if (bar) {
            bar->setValue(bar->value() + 1);
            // The loop holds up the event loop, so the status bar is repainted at once to show
            // progress.
            if (AMain->stbMain)
                AMain->stbMain->repaint();
        }
    }
}

} // namespace

// Returns false on a warning, a refusal, a missing main window or master table, or a failed
// recalculation; it returns true only after every row was posted.
bool UpdateSportExercises(const QString &ASport, const QString &AUnit, int APoints) {
    const QString warning = CheckSportPointsValues(ASport, AUnit, APoints);
    if (!warning.isEmpty()) {
        MessageDlg(warning, mtWarning, mbOK);
        return false;
    }
    if (MessageDlg(QStringLiteral("This will recalculate the Points of each exercise for this Sport.  Do you wish to "
                                  "proceed?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    TExerciseTables *tables = frmMain ? frmMain->Tables() : nullptr;
    if (!tables || !tables->cdsMaster)
        return false;
    // Without a planner table the master is used, and the state then disables its controls only
    // once.
    hv::DataSet *planner = tables->cdsPlanner ? tables->cdsPlanner : tables->cdsMaster;
    QString error;
    {
        // The state lives only in this block, so the table, grid, cursor and bar are restored
        // before any error message is shown.
        TPointsUpdateState state(frmMain, planner, tables->cdsMaster);
        // All or nothing: every change since this mark is rolled back on a failure.
        const bool logging = planner->LogChanges();
        // Change logging must be on for the save point to undo the posts; the earlier setting
        // comes back afterwards.
        planner->SetLogChanges(true);
        const int savePoint = planner->SavePoint();
        try {
            RecalculatePoints(frmMain, planner, ASport, AUnit, APoints);
        } catch (const std::exception &E) {
            error = QString::fromUtf8(E.what());
        } catch (...) {
            error = QStringLiteral("Unknown error.");
        }
        // If the rollback itself fails, its message is added on a new line after the first one.
        if (!error.isEmpty()) {
            try {
                planner->SetSavePoint(savePoint);
            } catch (const std::exception &E) {
                error += QStringLiteral("\r\n") + QString::fromUtf8(E.what());
            }
        }
        planner->SetLogChanges(logging);
    }
    if (!error.isEmpty()) {
        MessageDlg(QStringLiteral("The Points could not be recalculated, so no exercise was changed.\r\n\r\n") + error,
                   mtError, mbOK);
        return false;
    }
    return true;
}

// ---- entry procedures ------------------------------------------------------------------------

QString AddSport() { return RunRowEditorOf<TfrmSport>(DataModuleTable(&TdmHalvoran::cdsSport), true); }

// The same editor as AddSport, with false where AddSport passes true.
void EditSport() { RunRowEditorOf<TfrmSport>(DataModuleTable(&TdmHalvoran::cdsSport), false); }

// Deletes the current row of the sports table.
void DeleteSport() { DeleteCurrentRow(DataModuleTable(&TdmHalvoran::cdsSport)); }
