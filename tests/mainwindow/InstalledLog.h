/*
 * Builds the program's main window through InstallModules over a fresh data module that holds one
 * sport and one athlete, with the clock pinned to the value passed to the constructor. SetUp
 * writes registry values so the window starts as a returning user on the log page with no tips and
 * no tray agent. Create, Show and Finish then make, expose and destroy the window, and a test may
 * repeat them. TearDown finishes any window still open and puts every hook, global setting and the
 * saved editor class back, so one test's installation does not carry into the next.
 */
#pragma once
// The main window as the program makes it (InstallModules, the real window), on the log page,
// over a data module with the sport Run (km, km/h) and the athlete Ann; the clock stands at
// AClock. The window is made, shown and closed by the test, as often as it likes.
#include "app/Modules.h"
#include "foundation/HVBaseForm.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Log.h"
#include "planner/PlannerModule.h"
#include "platform/credentials/Credentials.h"
#include "platform/ipc/Programs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTest>
#include <memory>

namespace installedlog {

// Registry key of the options; SetUp writes Tips and TabIndex under it.
inline const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

// The only constructor takes the clock, so a derived fixture must pass one to it.
struct InstalledLog : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmMain *form = nullptr;
    TfrmHVMaintenanceClass savedEditor;
    // A default-constructed QLocale takes the default locale at fixture construction; TearDown
    // makes it the default again.
    const QLocale savedLocale;

    explicit InstalledLog(TDateTime AClock) : clock(AClock) {}

    void SetUp() override {
        // The lambda keeps its own copy of the clock, so every call returns the same moment.
        hv::setClock([now = clock] { return now; });
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::SetKeyringAllowed(false);
        hv::setProgramFolder(QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath());
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        RegWriteString("\\Software\\Halvoran\\RV3", "Version", GetFileVersionString());
        RegWriteBool(kOptionsKey, "Tips", false);
        // TabIndex holds the page the window opens on, here the log.
        RegWriteInteger(kOptionsKey, "TabIndex", int(apLog));
        savedEditor = MaintenanceFormClass();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Run"});
        // The new record is found again by its sport and edited to add its unit and speed.
        dm->cdsSport->Locate("Sport", "Run");
        dm->cdsSport->Edit();
        dm->cdsSport->FieldByName("Unit")->SetAsString("km");
        dm->cdsSport->FieldByName("Speed")->SetAsString("km/h");
        dm->cdsSport->Post();
        dm->cdsUser->AppendRecord({"Ann"});
        InstallModules();
    }
    void TearDown() override {
        // Only when the test left a window open; Finish clears form, so this never runs twice.
        if (form)
            Finish();
        SetModalRunner({});
        TfrmMain::Hooks() = TMainPageHooks();
        TfrmMain::SelectedCountHook() = {};
        TfrmMain::PlannerSelectedDaysHook() = {};
        TfrmMain::PageShownHook() = {};
        TfrmMain::NewUserHook() = {};
        TfrmMain::NewGoalHook() = {};
        TfrmMain::NewProgrammeHook() = {};
        TfrmMain::NewHeartExerciseHook() = {};
        PlannerEntryPoints() = TPlannerEntryPoints();
        MaintenanceFormClass() = savedEditor;
        TfrmHVMain::SetPrinterCounter({});
        TfrmHVBase::SetScreenSizeOverride(QSize());
        hv::setProgramFolder(QString());
        hv::SetKeyringAllowed(true);
        hv::setClock({});
        // Formats, locale and theme go back to the defaults the other tests expect.
        hv::setFormatSettings(hv::FormatSettings::english());
        QLocale::setDefault(savedLocale);
        ThemeIndex = 0;
        ApplySkinIndex(0);
        // The data module goes last, after the window over it is gone.
        dm.reset();
    }

    // The window as the program creates it; AScreen: the screen it is maximised on.
    void Create(QSize AScreen = QSize(1600, 1000)) {
        // Set before the window is constructed, so the size it is maximised to comes from AScreen.
        TfrmHVBase::SetScreenSizeOverride(AScreen);
        form = new TfrmMain(nullptr);
        // The global frmMain points at the same window; Finish clears both.
        frmMain = form;
    }
    void Show(QSize AWindow = QSize()) {
        // The default QSize is invalid, so without AWindow the window keeps the size it was made
        // with.
        if (AWindow.isValid())
            form->resize(AWindow);
        form->show();
        // On failure the assertion returns from Show, and the steps below do not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
        // Stopping the start-up timer keeps the tip window from opening.
        form->timTip->stop();
        form->SetActivePage(apLog);
        QApplication::processEvents();
    }
    void Finish() {
        // With ConfirmExit off, close does not ask the user.
        Options.ConfirmExit = false;
        form->close();
        // FormDestroyOnce runs before delete, and both pointers are cleared afterwards so TearDown
        // does not finish the window again.
        form->FormDestroyOnce();
        delete form;
        form = frmMain = nullptr;
    }
    TLogPage &Page() { return *LogPage(); }
    TExerciseTables &Tables() { return *form->Tables(); }

private:
    // Set only by the constructor and read by SetUp.
    TDateTime clock;
};

} // namespace installedlog
