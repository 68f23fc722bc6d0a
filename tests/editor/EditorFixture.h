#pragma once
// A diary with two athletes, three sports, an event and a type, the main window shown on
// a page, and the exercise editor installed; helpers to add exercises and to drive a
// modal editor from inside its own loop.
#include "editor/Form_Maintenance.h"
#include "editor/Install_Editor.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/credentials/Credentials.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include "platform/ui/DateTimeEdit.h"
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct EditorTest : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TfrmMain> main;
    TfrmHVMaintenanceClass savedClass;
    int reloads = 0;

    void SetUp() override {
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::SetKeyringAllowed(false);
        savedClass = MaintenanceFormClass();
        InstallEditor();
        dm = std::make_unique<TdmHalvoran>();
        AddSport("Cycling", "km", "kph", "1", 10);
        AddSport("Running", "km", "kph", "1", 5);
        AddSport("Swimming", "metres", "m/s", "100", 1);
        for (const char *name : {"Ann", "Bob"})
            Add(dm->cdsUser, "Name", name);
        Add(dm->cdsEvents, "Event", "Club Run");
        Add(dm->cdsTypes, "Type", "Endurance");
        // No tip of the day or reminder pops up over the editor.
        for (const char *reminder : {"Tips", "BackupReminder", "UpdateReminder"})
            RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", reminder, false);
        main = std::make_unique<TfrmMain>();
        frmMain = main.get();
        main->show();
        TfrmMain::Hooks().ReloadPlanner = [this] { ++reloads; };
    }

    void TearDown() override {
        QApplication::processEvents();
        TfrmMain::Hooks() = TMainPageHooks();
        main.reset();
        frmMain = nullptr;
        dm.reset();
        MaintenanceFormClass() = savedClass;
        TfrmMain::NewHeartExerciseHook() = {};
        TfrmHVMain::SetPrinterCounter({});
        hv::SetKeyringAllowed(true);
        Options.IntensityPoints = false;
    }

    static void Add(hv::DataSet *ATable, const char *AField, const QString &AValue) {
        ATable->Append();
        ATable->FieldByName(AField)->SetAsString(AValue);
        ATable->Post();
    }

    void AddSport(const char *AName, const char *AUnit, const char *ASpeed, const char *APace, int APoints) {
        hv::DataSet *s = dm->cdsSport;
        s->Append();
        s->FieldByName("Sport")->SetAsString(AName);
        s->FieldByName("Unit")->SetAsString(AUnit);
        s->FieldByName("Speed")->SetAsString(ASpeed);
        s->FieldByName("Pace")->SetAsString(APace);
        s->FieldByName("Points")->SetAsInteger(APoints);
        s->Post();
    }

    TExerciseTables *Tables() const { return main->Tables(); }
    hv::DataSet *Master() const { return Tables()->cdsMaster; }
    hv::DataSet *Sets() const { return Tables()->cdsDetail; }

    // An exercise of Ann's cycling with a few values, and its sets.
    void AddExercise(qlonglong AKey, TDateTime ADateTime, double ADistance, int ASets = 0,
                     const QString &APerson = "Ann", const QString &ASport = "Cycling") {
        TExerciseTables *t = Tables();
        Master()->Append();
        t->cdsMasterKey->SetAsLargeInt(AKey);
        t->dsPomvexDateTime->SetAsDateTime(ADateTime);
        t->dsPomvexPerson->SetAsString(APerson);
        t->dsPomvexSport->SetAsString(ASport);
        t->dsPomvexDistance->SetAsFloat(ADistance);
        t->dsPomvexDuration->SetAsDateTime(EncodeTime(1, 0, 0, 0));
        Master()->Post();
        for (int i = 0; i < ASets; ++i)
            Sets()->AppendRecord({AKey, QStringLiteral("Squat %1").arg(i), 0.0, 3, 10, 50.0});
    }

    int SetsOf(qlonglong AKey) const {
        hv::DataSet rows;
        rows.CloneCursor(*Sets(), true);
        int n = 0;
        for (rows.First(); !rows.Eof(); rows.Next())
            n += rows.FieldByName("detailkey")->AsLargeInt() == AKey;
        return n;
    }

    QList<qlonglong> Keys() const {
        QList<qlonglong> keys;
        hv::DataSet rows;
        rows.CloneCursor(*Master(), true);
        for (rows.First(); !rows.Eof(); rows.Next())
            keys << rows.FieldByName("Key")->AsLargeInt();
        return keys;
    }

    // A hidden editor, freed at the end of the test.
    std::unique_ptr<TfrmMaintenance> Editor() { return std::make_unique<TfrmMaintenance>(main.get()); }

    // Fills the fields a valid entry needs.
    static void Choose(TfrmMaintenance &AForm, const QString &APerson, const QString &ASport) {
        AForm.cbxPerson->setCurrentIndex(AForm.cbxPerson->findText(APerson));
        AForm.cbxSport->setCurrentIndex(AForm.cbxSport->findText(ASport));
    }

    // Runs AStep inside the modal loop of the editor an entry operation shows, then closes
    // the editor with Close unless the step closed it. Waits for the editor to be shown.
    static void WhileShown(const std::function<void(TfrmMaintenance &)> &AStep) { RunWhileShown(AStep, true); }
    // The same for a step that leaves the editor to close itself in its own loop (a step that
    // waited for that close inside the loop would free the editor under its modal call).
    static void WhileShownUntilItCloses(const std::function<void(TfrmMaintenance &)> &AStep) {
        RunWhileShown(AStep, false);
    }

private:
    static void RunWhileShown(const std::function<void(TfrmMaintenance &)> &AStep, bool AClose,
                              QDeadlineTimer ADeadline = QDeadlineTimer(hvtest::kWaitMs), int ADelay = 0) {
        QTimer::singleShot(ADelay, [AStep, AClose, ADeadline] {
            TfrmMaintenance *form = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<TfrmMaintenance *>(w); f && f->isVisible() && !f->Loading())
                    form = f;
            if (!form) {
                if (!ADeadline.hasExpired())
                    RunWhileShown(AStep, AClose, ADeadline, 10);
                else
                    ADD_FAILURE() << "no exercise editor was shown";
                return;
            }
            QPointer<TfrmMaintenance> guard(form);
            AStep(*form);
            if (AClose && guard && guard->isVisible())
                guard->dxmCloseClick();
        });
    }
};
