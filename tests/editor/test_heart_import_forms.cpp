// The import as the user reaches it: the main window's new heart exercise and the editor's
// "Import..." with the file dialog, the athlete and sport prompts, the heart-zone link and
// the device summary's zones.
#include "HeartImportFixture.h"
#include "editor/Summary_Garmin.h"
#include "foundation/HVPageControl.h"
#include "recordings/Form_Athlete.h"
#include "recordings/Form_SportSelect.h"
#include "recordings/HVGarminChart.h"

#include <QCheckBox>
#include <QStackedWidget>

namespace {

const QString kFit = "fit/Edge810-Vector-2013-08-16-15-35-10.fit";

// Runs AStep on the first visible dialog of type T once it is shown.
template <class T> void WhenShown(const std::function<void(T &)> &AStep) {
    hvtest::whenShown<T>(AStep);
}

void SaveShot(QWidget *AWidget, const QString &AName) {
    const QImage image = AWidget->grab().toImage();
    image.save(hvtest::outputDir() + "/" + AName);
}

} // namespace

TEST_F(HeartImportTest, TheMainWindowsNewHeartExerciseImportsAFitFileUnseen) {
    HV_REQUIRE_FIXTURES();
    Options.HRAthlete = "Ann";
    hvtest::dialogs().answerFiles({hvtest::fixture(kFit)}, hiGarmin);
    main->InvokeNewItem(1);
    const hv::DialogRequest &asked = hvtest::dialogs().shown.first();
    EXPECT_EQ(asked.caption, "Import Heart Rate Monitor File");
    EXPECT_TRUE(asked.multiSelect);
    EXPECT_EQ(asked.filter, HeartImportFilter());
    EXPECT_EQ(asked.filterIndex, 1);

    ASSERT_EQ(Master()->RecordCount(), 1);
    Master()->First();
    TExerciseTables *t = Tables();
    EXPECT_EQ(t->dsPomvexPerson->AsString(), "Ann");
    EXPECT_TRUE(FileExists(GetFilesFolder() + t->cdsMasterheartfile->AsString()));
    EXPECT_GT(t->dsPomvexDistance->AsFloat(), 0);
    EXPECT_GT(t->dsPomvexDuration->AsFloat(), 0);
    EXPECT_GT(t->dsPomvexHeartAverage->AsFloat(), 0);
    // The filter chosen is remembered for the next import.
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3\\Options", "HRM", 0), hiGarmin);
    main->SetActivePage(apLog);
    SaveShot(main.get(), "main-log-after-import.png");
}

TEST_F(HeartImportTest, TheEditorsImportFillsTheOpenExerciseAndShowsItsCurves) {
    HV_REQUIRE_FIXTURES();
    auto editor = Editor();
    editor->ClearEntry();
    editor->resize(900, 760);
    editor->show();
    // Without an athlete the editor asks for one first.
    editor->btnImportHRMClick();
    EXPECT_EQ(hvtest::dialogs().lastText(), "You must first select the athlete that the heart rate data applies to.");
    EXPECT_EQ(hvtest::dialogs().shown.size(), 1);

    Choose(*editor, "Ann", "Running");
    hvtest::dialogs().answerFiles({hvtest::fixture(kFit)}, hiGarmin);
    editor->btnImportHRMClick();
    EXPECT_EQ(Master()->RecordCount(), 0);   // the user saves it
    EXPECT_TRUE(FileExists(GetFilesFolder() + editor->HeartFileName()));
    EXPECT_GT(editor->edtDistance->value(), 0);
    EXPECT_GT(editor->edtAverageHeart->value(), 0);
    auto *chart = qobject_cast<THVGarminChart *>(editor->pnlDeviceCharts->currentWidget());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->objectName(), "chtGarmin");
    EXPECT_GT(chart->SeriesCount(), 0);
    EXPECT_FALSE(editor->pnlDeviceCharts->isHidden());
    editor->tabMaintenance->setCurrentWidget(editor->tabHRM);
    QApplication::processEvents();
    SaveShot(editor.get(), "editor-heart-page-after-import.png");
    editor->tabMaintenance->setCurrentWidget(editor->tabGeneral);
    QApplication::processEvents();
    SaveShot(editor.get(), "editor-general-after-import.png");

    editor->dxmSaveClick();
    ASSERT_EQ(Master()->RecordCount(), 1);
    Master()->First();
    EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), editor->HeartFileName());
}

TEST_F(HeartImportTest, TwoGarminFilesAskFirstAndTheHeartZoneLinkNeedsAFile) {
    auto editor = Editor();
    // No Garmin file at all: nothing happens but the question. Several files are chosen only
    // for the unseen heart entry (an open editor's dialog takes one).
    Options.HRAthlete = "Ann";
    hvtest::dialogs().answerFiles({"/nope/a.tcx", "/nope/b.tcx"}, hiGarmin);
    hvtest::dialogs().answer(mrNo);
    hvtest::dialogs().answerFiles({});
    editor->NewHeartEntry();
    EXPECT_TRUE(hvtest::dialogs().texts().at(1).startsWith("You can only select one Garmin file at a time"));

    // The link: no heart file, then no athlete.
    editor->btnHeartZoneClick();
    EXPECT_EQ(hvtest::dialogs().lastText(), "There is no heart rate data associated with this exercise.");
    editor->SetHeartFileName("x.gf3");
    editor->cbxPerson->setCurrentIndex(-1);
    editor->btnHeartZoneClick();
    EXPECT_EQ(hvtest::dialogs().lastText(), "There is no athlete associated with this exercise.");
    // With both, the main window's heart page shows the file.
    QString shown;
    TfrmMain::Hooks().ShowHeartFile = [&](const QString &AAthlete, const QString &AFile, const QString &) {
        shown = AAthlete + "/" + AFile;
        return true;
    };
    Choose(*editor, "Ann", "Running");
    editor->btnHeartZoneClick();
    EXPECT_EQ(shown, "Ann/x.gf3");
    EXPECT_EQ(main->ActivePage(), apHeart);
}

TEST_F(HeartImportTest, GarminSummariesFollowTheSportsUnit) {
    for (const auto &[sport, unit] : {std::pair{"Miles", "miles"}, {"Km", "km"}, {"Yards", "yards"}, {"Metres", "metres"}})
        AddSport(sport, unit, "", "", 1);
    struct TCase {
        const char *sport;
        double distance, speed;
        int altitude;
    } cases[] = {{"Miles", 6.21, 11.2, 328}, {"Km", 10, 18, 100}, {"Yards", 10936.13, 19.7, 328}, {"Metres", 10000, 5, 100}};
    for (const TCase &c : cases) {
        const QString file = WriteFile(QString("%1.gf3").arg(c.sport),
                                       QString("<date>2014-03-05T07:45:10Z</date>\r\n<sport>%1</sport>\r\n"
                                               "<duration>3600</duration>\r\n<distance>10000</distance>\r\n"
                                               "<calories>640</calories>\r\n<comment></comment>\r\n"
                                               "<time>0</time><hr>150</hr><alt>100</alt><spd>50</spd>\r\n"
                                               "<time>1</time><hr>150</hr><alt>100</alt><spd>50</spd>\r\n")
                                           .arg(c.sport)
                                           .toUtf8());
        THVGarminChart chart;
        chart.LoadFile("Ann", file, QString());
        ASSERT_DOUBLE_EQ(chart.SessionAvgSpeed(), 5) << "the test's file";
        const TDeviceSummary s = GarminSummary(chart);
        EXPECT_DOUBLE_EQ(*s.Distance, c.distance) << c.sport;
        EXPECT_DOUBLE_EQ(*s.AverageSpeed, c.speed) << c.sport;
        EXPECT_DOUBLE_EQ(*s.MaxAltitude, c.altitude) << c.sport;
        EXPECT_EQ(*s.Sport, c.sport);
    }
}

TEST_F(HeartImportTest, ZoneTimesComeFromTheDurationsTimeOfDay) {
    auto editor = Editor();
    editor->ClearEntry();
    for (THVSpinEdit *e : editor->edtPZone)
        e->setValue(12);
    TDeviceSummary s;
    s.Duration = 1 + EncodeTime(1, 0, 0, 0);   // 25 hours
    s.HeartZones = {50, 25, 0, 0, 25};
    editor->edtInZone->setValue(40);
    ApplyDeviceSummary(*editor, s);
    EXPECT_EQ(editor->dtZone[0]->time(), QTime(0, 30));
    EXPECT_EQ(editor->dtZone[1]->time(), QTime(0, 15));
    EXPECT_EQ(editor->dtZoneIn->time(), QTime(0, 0));
    EXPECT_DOUBLE_EQ(editor->edtInZone->value(), 40);   // the share stays
    // No power zones in the summary: the power fields keep their values.
    EXPECT_DOUBLE_EQ(editor->edtPZone[0]->value(), 12);

    // Shares from times, and none of a duration without a time of day.
    editor->SetDuration(EncodeTime(2, 0, 0, 0));
    editor->SetZoneShares({EncodeTime(1, 0, 0, 0), 0, 0, 0, 0}, 0, EncodeTime(0, 30, 0, 0), 0);
    EXPECT_DOUBLE_EQ(editor->edtZone[0]->value(), 50);
    EXPECT_DOUBLE_EQ(editor->edtInZone->value(), 25);
    editor->SetDuration(0);
    editor->SetPowerZoneShares({EncodeTime(1, 0, 0, 0), 0, 0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(editor->edtPZone[0]->value(), 0);
}

// A stored default athlete who is no longer in the diary counts as none: the import asks,
// and the exercise is stored under the athlete chosen.
TEST_F(HeartImportTest, ADefaultAthleteNoLongerInTheDiaryIsAskedFor) {
    StandIn(TDeviceChart::Cateye);
    const QString ride = WriteFile("in/ride.csv", "42.5");
    for (const char *stored : {"Zoe", "ann"}) {
        SCOPED_TRACE(stored);
        Master()->EmptyDataSet();
        Options.HRAthlete = stored;
        QStringList offered;
        WhenShown<TfrmAthlete>([&](TfrmAthlete &AForm) {
            for (int i = 0; i < AForm.cbxPerson->count(); ++i)
                offered << AForm.cbxPerson->itemText(i);
            AForm.cbxPerson->setCurrentIndex(AForm.cbxPerson->findText("Bob"));
            AForm.ClickButton(AForm.btnOK);
        });
        hvtest::dialogs().answerFiles({ride}, hiCateye);
        auto editor = Editor();
        editor->NewHeartEntry();
        EXPECT_EQ(offered, (QStringList{"Ann", "Bob"}));
        ASSERT_EQ(Master()->RecordCount(), 1);
        Master()->First();
        EXPECT_EQ(Tables()->dsPomvexPerson->AsString(), "Bob");
    }
}

TEST_F(HeartImportTest, ThePromptsReturnTheChoiceAndKeepTheDefault) {
    // Cancel gives nothing; ticking Default stores what is shown, even when then cancelled.
    WhenShown<TfrmAthlete>([](TfrmAthlete &AForm) {
        EXPECT_EQ(AForm.cbxPerson->count(), 2);
        AForm.cbxPerson->setCurrentIndex(AForm.cbxPerson->findText("Bob"));
        AForm.chkDefault->click();
        AForm.Close();
    });
    EXPECT_EQ(SelectAthlete(), "");
    EXPECT_EQ(Options.HRAthlete, "Bob");
    WhenShown<TfrmAthlete>([](TfrmAthlete &AForm) {
        AForm.cbxPerson->setCurrentIndex(AForm.cbxPerson->findText("Ann"));
        AForm.ClickButton(AForm.btnOK);
    });
    EXPECT_EQ(SelectAthlete(), "Ann");

    // A default of blanks counts as none: the prompt, with the sports sorted.
    Options.HRSport = "  ";
    QStringList sports;
    WhenShown<TfrmSportSelect>([&](TfrmSportSelect &AForm) {
        EXPECT_EQ(AForm.windowTitle(), "ride.gpx");
        for (int i = 0; i < AForm.cbxSport->count(); ++i)
            sports << AForm.cbxSport->itemText(i);
        AForm.cbxSport->setCurrentIndex(AForm.cbxSport->findText("Running"));
        AForm.ClickButton(AForm.btnOK);
    });
    EXPECT_EQ(SelectSport("ride.gpx"), "Running");
    EXPECT_EQ(sports, (QStringList{"Cycling", "Running", "Swimming"}));
    Options.HRSport = "Swimming";
    EXPECT_EQ(SelectSport("ride.gpx"), "Swimming");
}
