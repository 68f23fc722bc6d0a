// Renaming a new athlete after it was stored: every table, the password and the import
// athlete follow, or, when anything fails, nothing does.
#include "test_athlete_fixture.h"

#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "platform/grid/GridView.h"

#include <QPair>

using hvtest::AthleteTest;

namespace {

class RenameTest : public AthleteTest {
protected:
    void SetUp() override {
        AthleteTest::SetUp();
        Main();
        // The calendar's day table, as the planner lists it.
        days.AddField("Date", hv::FieldType::DateTime);
        days.AddField("Person", hv::FieldType::String, 32);
        days.CreateDataSet();
        days.AppendRecord({EncodeDate(2024, 4, 1), "Ann"});
        days.AppendRecord({EncodeDate(2024, 4, 1), "Bob"});
        TfrmMain::Hooks().AthleteNameFields << [this] {
            return QList<QPair<hv::DataSet *, QString>>{{&days, QStringLiteral("Person")}};
        };
        TfrmMain::Hooks().ReloadPlanner = [this] { ++reloads; };
        dm->cdsGoals->AppendRecord({"Ann", "Sub 3 marathon", 0, EncodeDate(2026, 4, 12)});
        hv::DataSet *exercises = main->Tables()->cdsMaster;
        exercises->Append();
        exercises->FieldByName("key")->SetAsLargeInt(1);
        exercises->FieldByName("Person")->SetAsString("Ann");
        exercises->FieldByName("datetime")->SetAsDateTime(EncodeDate(2024, 4, 1));
        exercises->Post();
        Options.HRAthlete = "Ann";
    }

    // New athlete "Ann": the Measurements page stores her, then a measurement, a heart set
    // and a password; then the name becomes "Anne" and OK is pressed. AOnOk checks the
    // dialog after OK.
    void NewAnnRenamedToAnne(const std::function<void(TUserMaintenance &)> &AAfterOk) {
        Next<TUserMaintenance>([AAfterOk](TUserMaintenance &AForm) {
            AForm.edtName->setText("Ann");
            ASSERT_TRUE(AForm.SetPage(TUserMaintenance::pgMeasurements));
            AForm.btnAddStatisticClick();
            // Today's date taken and a weight typed: a measurement to keep.
            hv::GridTableView *grid = AForm.grdStatistics;
            grid->PostEditor();
            ASSERT_TRUE(grid->SetCellText(grid->FocusedDataRow(), grid->Data().ColumnIndex("vwStatisticsWeight"), "60"));
            ASSERT_TRUE(AForm.SetPage(TUserMaintenance::pgHeartZones));
            AForm.actAddZoneExecute();
            AForm.edtLoginPassword->setText("pw");
            AForm.edtName->setText("Anne");
            AForm.ClickButton(AForm.btnOK);
            AAfterOk(AForm);
        });
        ZoneSet<TfrmHeartZones>({190, 170, 150, 130, 110}, "(Unspecified)", EncodeDate(2024, 2, 2));
    }

    QStringList AllNames() {
        return Names(Users(), "Name") + Names(dm->cdsStatistics, "Name") + Names(dm->cdsZones, "Name") +
               Names(dm->cdsGoals, "Athlete") + Names(main->Tables()->cdsMaster, "Person") + Names(&days, "Person");
    }

    hv::DataSet days;
    int reloads = 0;
};

} // namespace

TEST_F(RenameTest, EveryTableAndThePasswordFollowTheNewName) {
    NewAnnRenamedToAnne([](TUserMaintenance &AForm) { EXPECT_EQ(AForm.ModalResult(), mrOk); });
    EXPECT_EQ(NewAthlete(nullptr), "Anne");
    EXPECT_EQ(AllNames(), (QStringList{"Anne", "Anne", "Anne", "Anne", "Anne", "Anne", "Bob"}));
    EXPECT_EQ(dm->GetLoginPassword("Anne"), "pw");
    EXPECT_EQ(dm->GetLoginPassword("Ann"), "");
    EXPECT_EQ(Options.HRAthlete, "Anne");
    EXPECT_EQ(RegReadString(OptionsRegistryKey, "HRAthlete", ""), "Anne");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(dm->cdsZones->Filter(), "");  // the zone page's filter went with the dialog
}

TEST_F(RenameTest, AFailedPostLeavesEverythingAsItWasAndTheDialogOpen) {
    dm->cdsGoals->BeforePost = [](hv::DataSet &) { throw hv::EDatabaseError("The goals table refused the change."); };
    NewAnnRenamedToAnne([this](TUserMaintenance &AForm) {
        EXPECT_EQ(AForm.ModalResult(), mrNone);
        EXPECT_EQ(hvtest::dialogs().lastText(), "The goals table refused the change.");
        EXPECT_EQ(AllNames(), (QStringList{"Ann", "Ann", "Ann", "Ann", "Ann", "Ann", "Bob"}));
        EXPECT_EQ(dm->GetLoginPassword("Ann"), "");
        EXPECT_EQ(dm->GetLoginPassword("Anne"), "");
        EXPECT_EQ(Options.HRAthlete, "Ann");
        EXPECT_EQ(Users()->State(), hv::DataSetState::Browse);
        // The measurements grid still shows her measurement under the old name.
        EXPECT_EQ(AForm.grdStatistics->Data().dataSet()->RecordCount(), 1);
        AForm.ClickButton(AForm.btnCancel);
    });
    EXPECT_EQ(NewAthlete(nullptr), "");
    EXPECT_EQ(AllNames(), (QStringList{"Ann", "Ann", "Ann", "Ann", "Ann", "Ann", "Bob"}));
    EXPECT_EQ(reloads, 0);
}
