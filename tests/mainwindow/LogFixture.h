#pragma once
// A main window with the log page (and the calendar) over a data module of its own, a
// fixed clock (Wednesday 15 April 2015, 10:00) and an exercise editor that only records
// what it was asked.
#include "app/Modules.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Log.h"
#include "planner/PlannerModule.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/credentials/Credentials.h"
#include <QAction>
#include <QMenu>
#include <QTimer>
#include "platform/grid/GridView.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace logtest {

inline TDateTime At(int AYear, int AMonth, int ADay, int AHour = 10, int AMinute = 0) {
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// Whether the command ANamed under ARoot (an action, a menu or a control) is enabled; nothing
// when there is none of that name.
inline std::optional<bool> CommandEnabled(const QObject &ARoot, const QString &AName) {
    if (auto *a = ARoot.findChild<QAction *>(AName))
        return a->isEnabled();
    if (auto *m = ARoot.findChild<QMenu *>(AName))
        return m->menuAction()->isEnabled();
    if (auto *w = ARoot.findChild<QWidget *>(AName))
        return w->isEnabled();
    return std::nullopt;
}

class TRecordingEditor : public TfrmHVMaintenance {
public:
    using TfrmHVMaintenance::TfrmHVMaintenance;
    void NewEntry(const QString &AFavourite) override { calls() << "new:" + AFavourite; deleteLater(); }
    void OpenEntry() override { calls() << "open"; deleteLater(); }
    static QStringList &calls() {
        static QStringList c;
        return c;
    }
};

struct LogWindow : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TfrmMain> form;
    TfrmHVMaintenanceClass savedEditor;
    qint64 nextKey = 1200000000;

    void SetUp() override {
        hv::setClock([] { return EncodeDateTime(2015, 4, 15, 10, 0, 0, 0); });
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::SetKeyringAllowed(false);
        savedEditor = MaintenanceFormClass();
        MaintenanceFormClass() = MaintenanceClassOf<TRecordingEditor>();
        TRecordingEditor::calls().clear();
        RegWriteString("\\Software\\Halvoran\\RV3", "Version", GetFileVersionString());
        RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "Tips", false);
        dm = std::make_unique<TdmHalvoran>();
        AddSport("Run", "km", "km/h");
        AddSport("Running", "km", "km/h");
        AddSport("Swim", "m", "m/min");
        InstallPlanner();
        InstallLogPage();
    }
    void TearDown() override {
        SetModalRunner({});
        form.reset();
        frmMain = nullptr;
        TfrmMain::Hooks() = TMainPageHooks();
        TfrmMain::SelectedCountHook() = {};
        TfrmMain::PlannerSelectedDaysHook() = {};
        PlannerEntryPoints() = TPlannerEntryPoints();
        MaintenanceFormClass() = savedEditor;
        TfrmHVMain::SetPrinterCounter({});
        dm.reset();
        hv::SetKeyringAllowed(true);
        hv::setClock({});
        hv::setFormatSettings(hv::FormatSettings::english());
        ThemeIndex = 0;
        Options.LogHeartExerciseZoneTime = Options.LogHeartTrainingZoneTime = false;
    }

    void AddSport(const QString &ASport, const QString &AUnit, const QString &ASpeed) {
        dm->cdsSport->Append();
        dm->cdsSport->FieldByName("Sport")->SetAsString(ASport);
        dm->cdsSport->FieldByName("Unit")->SetAsString(AUnit);
        dm->cdsSport->FieldByName("Speed")->SetAsString(ASpeed);
        dm->cdsSport->FieldByName("Colour")->SetAsInteger(0x0000FF);
        dm->cdsSport->FieldByName("Points")->SetAsInteger(10);
        dm->cdsSport->Post();
    }
    void AddAthlete(const QString &AName, const QString &AEmail = QString()) {
        dm->cdsUser->Append();
        dm->cdsUser->FieldByName("Name")->SetAsString(AName);
        if (!AEmail.isEmpty())
            dm->cdsUser->FieldByName("Email")->SetAsString(AEmail);
        dm->cdsUser->Post();
    }

    // The window, built but not shown (exercises added now are there before Undo's save point).
    TfrmMain &Create(THVActivePage APage = apLog) {
        RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "TabIndex", int(APage));
        form = std::make_unique<TfrmMain>();
        frmMain = form.get();
        return *form;
    }
    TfrmMain &Show() {
        if (!form)
            Create();
        form->show();
        // The tip window would open modally once the start-up timer fires.
        form->timTip->stop();
        return *form;
    }
    TLogPage &Page() { return *LogPage(); }
    TExerciseTables &Tables() { return *form->Tables(); }

    qint64 AddExercise(TDateTime AWhen, const QString &ASport, double AHours, double ADistance,
                       const QString &APerson = "Ann", const QString &AComment = QString()) {
        TExerciseTables &t = Tables();
        t.cdsMaster->Append();
        t.cdsMasterKey->SetAsLargeInt(++nextKey);
        t.dsPomvexDateTime->SetAsDateTime(AWhen);
        t.dsPomvexSport->SetAsString(ASport);
        t.dsPomvexPerson->SetAsString(APerson);
        t.dsPomvexDuration->SetAsDateTime(AHours / 24.0);
        t.dsPomvexDistance->SetAsFloat(ADistance);
        t.dsPomvexComment->SetAsString(AComment);
        t.cdsMaster->Post();
        return nextKey;
    }

    // What the log shows in a column for the exercise with the key.
    QString Cell(qint64 AKey, const QString &AColumn) {
        hv::GridViewData &d = Page().vwMaster->Data();
        const int row = DataRow(AKey);
        return row < 0 ? QStringLiteral("<none>") : d.CellTextOfDataRow(row, d.ColumnIndex(AColumn));
    }
    int DataRow(qint64 AKey) {
        hv::DataSet *m = Tables().cdsMaster;
        const int key = Tables().cdsMasterKey->Index();
        for (int r = 0; r < m->RecordCount(); ++r)
            if (m->ValueAt(r, key).toLongLong() == AKey)
                return r;
        return -1;
    }
    hv::GridColumn &Column(const QString &AName) { return *Page().vwMaster->Data().ColumnByName(AName); }
    int CountOf(const QString &AField, const QString &AValue) {
        hv::DataSet all;
        all.CloneCursor(*Tables().cdsMaster, true);
        int n = 0;
        hv::Field *f = all.FieldByName(AField);
        for (all.First(); !all.Eof(); all.Next())
            n += f->AsString() == AValue;
        return n;
    }
};

// The log window with every module the program installs (InstallModules), for tests of what
// the pages fill for each other; what they filled is emptied again afterwards.
struct InstalledLogWindow : LogWindow {
    TOptions savedOptions = Options;
    void SetUp() override {
        LogWindow::SetUp();
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        MaintenanceFormClass() = savedEditor;
        // The program installs each page once: the log window's own pages go first.
        TfrmMain::Hooks() = TMainPageHooks();
        InstallModules();
    }
    void TearDown() override {
        LogWindow::TearDown();
        TfrmMain::NewHeartExerciseHook() = {};
        TfrmMain::NewUserHook() = {};
        TfrmMain::NewGoalHook() = {};
        TfrmMain::NewProgrammeHook() = {};
        TfrmMain::PageShownHook() = {};
        Options = savedOptions;
    }
};

} // namespace logtest
