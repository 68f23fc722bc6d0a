#pragma once
// The main window with its calendar page on a fixed clock (Wednesday 12 March 2025), an
// exercise editor that writes planned exercises from favourites as the real one does, and
// modal windows answered by scripts in the order they open.
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Planner.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "planner/PlannerModule.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Keys.h"
#include "platform/credentials/Credentials.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "dialogs/DialogsFixture.h"
#include "PlannerFixture.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QProgressBar>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>

namespace plannercmds {

const QString kFavourites = "\\Software\\Halvoran\\RV3\\Favourites\\Entry\\";

inline TDateTime Day(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
inline TDateTime At(int AYear, int AMonth, int ADay, int AHour, int AMinute) {
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// A favourite exercise as the editor stores it: its sport, comment, time, duration and
// distance, and its sets (exercise names).
inline void AddFavourite(const QString &AName, const QString &ASport, const QString &AComment = QString(),
                         const QStringList &ASets = {}, double AHours = 0, double ADistance = 0) {
    const QString key = kFavourites + AName;
    RegWriteString(key, "cbxSport", ASport);
    if (!AComment.isEmpty())
        RegWriteString(key, "edtComments", AComment);
    RegWriteFloat(key, "dtTime", 7 / 24.0);
    if (AHours > 0)
        RegWriteFloat(key, "dtDuration", AHours / 24.0);
    if (ADistance > 0)
        RegWriteFloat(key, "edtDistance", ADistance);
    for (int i = 0; i < ASets.size(); ++i)
        RegWriteString(key + "\\Sets\\" + QString::number(i), "exercise", ASets.at(i));
}

// The exercise editor as the calendar reaches it. A dragged entry is written as the real
// editor writes it: values the favourite holds replace those of the previous entry, the
// others stay, and the favourite's sets are added to those the editor holds.
class TDraggedEditor : public TfrmHVMaintenance {
public:
    explicit TDraggedEditor(QWidget *AOwner) : TfrmHVMaintenance(AOwner) {
        TExerciseTables::DeclareDetailFields(FSets);
        FSets.CreateDataSet();
        SetDetailDataSet(&FSets);
    }
    struct TCall {
        QString What, Favourite;
        TDateTime Date = 0;
        QString Status;
        int Maximum = 0;
        qint64 Key = 0;
    };
    static QList<TCall> &Calls() {
        static QList<TCall> c;
        return c;
    }
    void NewEntry(const QString &AFavourite) override {
        Calls() << TCall{"new", AFavourite, 0, {}, 0, 0};
        deleteLater();
    }
    void OpenEntry() override {
        // The row the real editor edits: the calendar's cursor on the calendar page.
        hv::DataSet *rows = frmMain && frmMain->ActivePage() != apPlanner ? frmMain->Tables()->cdsMaster
                                                                           : framePlanner->DataSet();
        Calls() << TCall{"open", {}, 0, {}, 0, rows->IsEmpty() ? 0 : rows->FieldByName("Key")->AsLargeInt()};
        deleteLater();
    }
    void NewDraggedEntry(const QString &AFavourite, TDateTime ADate, TDateTime ADuration, double ADistance) override {
        const QString key = kFavourites + AFavourite;
        hv::Registry reg;
        if (reg.OpenKeyReadOnly(key)) {
            if (reg.ValueExists("cbxSport"))
                FSport = reg.ReadString("cbxSport");
            if (reg.ValueExists("edtComments"))
                FComment = reg.ReadString("edtComments");
            if (reg.ValueExists("dtTime"))
                FTime = reg.ReadFloat("dtTime");
        }
        // Sets are added only where the favourite has some.
        for (const QString &set : RegGetKeyNames(key + "\\Sets"))
            FSets.AppendRecord({0, RegReadString(key + "\\Sets\\" + set, "exercise", QString()), 0, 1, 1, 0});
        TExerciseTables *t = frmMain->Tables();
        const TDateTime when = DateOf(ADate) + FTime;
        const qint64 newKey = NewUniqueKey(t->cdsMaster, t->cdsMasterKey, when);
        t->cdsMaster->Append();
        t->cdsMasterKey->SetAsLargeInt(newKey);
        t->cdsMaster->FieldByName("DateTime")->SetAsDateTime(when);
        t->cdsMaster->FieldByName("Person")->SetAsString(TfrmMain::Hooks().PlannerSelectedAthlete());
        t->cdsMaster->FieldByName("Sport")->SetAsString(FSport);
        t->cdsMaster->FieldByName("Comment")->SetAsString(FComment);
        t->cdsMaster->FieldByName("Duration")->SetAsDateTime(ADuration);
        t->cdsMaster->FieldByName("Distance")->SetAsFloat(ADistance);
        t->cdsMaster->Post();
        for (FSets.First(); !FSets.Eof(); FSets.Next())
            t->cdsDetail->AppendRecord({newKey, FSets.FieldByName("exercise")->AsString(), 0, 1, 1, 0});
        Calls() << TCall{"dragged", AFavourite, ADate, frmMain->StatusPanelText(),
                         frmMain->dxmStatusProgress->maximum(), newKey};
        TfrmMain::Hooks().ReloadPlanner();
    }

protected:
    void ClearEntry() override {
        FSport.clear();
        FComment.clear();
    }

private:
    hv::DataSet FSets;
    QString FSport, FComment;
    TDateTime FTime = 0;
};

class PlannerCommandsTest : public hvtest::DialogsTest {
protected:
    void SetUp() override {
        hv::setClock([] { return EncodeDateTime(2025, 3, 12, 10, 0, 0, 0); });
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::SetKeyringAllowed(false);
        savedEditor = MaintenanceFormClass();
        MaintenanceFormClass() = MaintenanceClassOf<TDraggedEditor>();
        TDraggedEditor::Calls().clear();
        RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "TabIndex", int(apPlanner));
        RegWriteString("\\Software\\Halvoran\\RV3", "Version", GetFileVersionString());
        DialogsTest::SetUp();
        InstallPlanner();
    }
    void TearDown() override {
        EXPECT_TRUE(scripts.empty()) << "windows that never opened";
        DialogsTest::TearDown();
        TfrmMain::PlannerSelectedDaysHook() = {};
        TfrmMain::NewProgrammeHook() = {};
        PlannerEntryPoints() = TPlannerEntryPoints();
        MaintenanceFormClass() = savedEditor;
        TfrmHVMain::SetPrinterCounter({});
        hv::SetKeyringAllowed(true);
        hv::setClock({});
        Options.DragCopy = false;
    }

    void AddAthlete(const QString &AName) {
        dm->cdsUser->Append();
        dm->cdsUser->FieldByName("Name")->SetAsString(AName);
        dm->cdsUser->Post();
    }
    // The window shown on its calendar; AAthlete's tab chosen ('' for all).
    TfrmMain &Shown(const QString &AAthlete = QString()) {
        main = std::make_unique<TfrmMain>();
        frmMain = main.get();
        main->show();
        // No tip of the day opens its modal window in the middle of a test.
        main->timTip->stop();
        // The options the window read: no questions unless a test asks for them.
        Options.ConfirmDelete = false;
        Options.DragCopy = false;
        main->SetActivePage(apPlanner);
        framePlanner->SetSelectedAthlete(AAthlete);
        return *main;
    }
    qint64 AddExercise(TDateTime AWhen, const QString &APerson, const QString &ASport, double AHours = 1,
                       double ADistance = 0) {
        TExerciseTables *t = main->Tables();
        const qint64 key = NewUniqueKey(t->cdsMaster, t->cdsMasterKey, AWhen);
        t->cdsMaster->Append();
        t->cdsMasterKey->SetAsLargeInt(key);
        t->cdsMaster->FieldByName("DateTime")->SetAsDateTime(AWhen);
        t->cdsMaster->FieldByName("Person")->SetAsString(APerson);
        t->cdsMaster->FieldByName("Sport")->SetAsString(ASport);
        t->cdsMaster->FieldByName("Duration")->SetAsDateTime(AHours / 24.0);
        t->cdsMaster->FieldByName("Distance")->SetAsFloat(ADistance);
        t->cdsMaster->Post();
        framePlanner->ReloadData();
        return key;
    }
    // The exercises of the diary as "person sport d/m" in date order.
    QStringList Exercises() const {
        hv::DataSet all;
        all.CloneCursor(*main->Tables()->cdsMaster, true);
        all.SetIndexFieldNames("DateTime");
        QStringList rows;
        for (all.First(); !all.Eof(); all.Next())
            rows << all.FieldByName("Person")->AsString() + " " + all.FieldByName("Sport")->AsString() + " " +
                        FormatDateTime("d/m", all.FieldByName("DateTime")->AsDateTime());
        return rows;
    }
    // Focuses the calendar cell of a day (the calendar moves to it).
    void Select(TDateTime ADay) { framePlanner->SetSelectedDate(ADay); }
    // Focuses the Week column of the row holding ADay.
    void SelectWeek(TDateTime ADay) {
        Select(ADay);
        framePlanner->grdPlanner->SetFocusedCell(framePlanner->grdPlanner->FocusedRow(), TPlannerGrid::WeekColumn, true);
    }

    TfrmHVMaintenanceClass savedEditor;
};

} // namespace plannercmds
