// The weekly report: the calendar's report data, the page, and the window with its
// switches, saving, mailing and printing.
#include "PlannerFixture.h"
#include "planner/HVWeeklyReport.h"
#include "foundation/Form_Email.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVWebBrowser.h"
#include "platform/mail/SmtpTestListener.h"
#include "platform/ui/WritableFile.h"
#include "support/ReadOnlyFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <sys/stat.h>

namespace weekly_report_test {

using namespace plannertest;
// Programs that also take the commands' fixture see its At and Day as well.
using plannertest::At;
using plannertest::Day;

namespace {

// The error text expected when printing finds no page.
const QString kPrintProblem =
    "There was a problem trying to print the weekly report.  Please contact Halvoran support for assistance.";

// Runs the event loop in slices of up to 20 ms until ACondition holds, then returns true. Returns
// false if AMilliseconds pass first. Browser callbacks and page loads are delivered this way.
bool WaitFor(const std::function<bool()> &ACondition, int AMilliseconds = hvtest::kWaitMs) {
    QDeadlineTimer deadline(AMilliseconds);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Returns "<missing>" when the file cannot be opened, so a missing file fails a comparison with
// any expected text, an empty one too.
QString Read(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

// Names of the files in the temporary folder that match AMask. While it is open, the report keeps
// its own page there as hvwr_*.htm.
QStringList TempFiles(const QString &AMask) { return QDir(GetTempFolder()).entryList({AMask}, QDir::Files); }

// Fixture for the weekly report tests. users and stats are the datasets handed to the calendar,
// and shown counts report windows. report and frameEnabled hold what Capture saw while a window
// showed.
struct WeeklyReport : PlannerFixture {
    hv::DataSet users, stats;
    int shown = 0;
    TWeeklyReportData report;
    bool frameEnabled = true;

    // users holds the single athlete Ann. stats has the measurement fields the report reads per
    // day and stays empty until a test adds a row.
    void SetUp() override {
        PlannerFixture::SetUp();
        users.AddField("Name", hv::FieldType::String, 64);
        users.CreateDataSet();
        users.AppendRecord({"Ann"});
        stats.AddField("Date", hv::FieldType::DateTime);
        stats.AddField("Name", hv::FieldType::String, 64);
        stats.AddField("Weight", hv::FieldType::Float);
        stats.AddField("BloodPressure", hv::FieldType::String, 10);
        stats.AddField("BodyFat", hv::FieldType::Float);
        stats.AddField("Notes", hv::FieldType::Memo);
        stats.CreateDataSet();
    }
    // The modal runner is cleared first, since its lambdas capture this fixture. Deferred
    // deletions are then delivered, so windows closed during the test are freed before the base
    // teardown.
    void TearDown() override {
        SetModalRunner({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PlannerFixture::TearDown();
    }
    // Passing "" makes the calendar show every athlete.
    TframePlanner &ReportCalendar(const QString &AShown = "Ann") {
        TframePlanner &cal = Calendar(AShown);
        cal.SetUserDataSet(&users);
        cal.SetMeasurementsDataSet(&stats);
        return cal;
    }
    // The report window, when it shows, hands its arguments over and closes at once.
    void Capture() {
        // Every dialog returns mrCancel. Only a report window is counted and copied, along with
        // the frame's enabled state at that moment, and it is then closed.
        SetModalRunner([this](QDialog *AForm) {
            if (auto *r = qobject_cast<THVWeeklyReport *>(AForm)) {
                ++shown;
                report = r->Report;
                frameEnabled = frame->isEnabled();
                r->dxmCloseReport->trigger();
            }
            return int(mrCancel);
        });
    }
    // The report window, driven by AStep while it shows; closed afterwards unless it closed.
    void Drive(const std::function<void(THVWeeklyReport &)> &AStep, const std::function<int(QDialog *)> &AOther = {}) {
        // AStep may close and free the window itself, as printing does, so a QPointer guards the
        // close that follows. Other dialogs, such as the mail prompt or the print dialog, go to
        // AOther or are cancelled.
        SetModalRunner([this, AStep, AOther](QDialog *AForm) {
            if (auto *r = qobject_cast<THVWeeklyReport *>(AForm)) {
                ++shown;
                QPointer<THVWeeklyReport> alive(r);
                r->show();
                AStep(*r);
                if (alive && alive->isVisible())
                    alive->dxmCloseReport->trigger();
                return int(mrCancel);
            }
            return AOther ? AOther(AForm) : int(mrCancel);
        });
    }
    // True once the browser has loaded the page, false on timeout.
    static bool Loaded(THVWeeklyReport &AReport) { return WaitFor([&] { return AReport.PageLoaded(); }); }

    // The week of 10 March 2025: two runs and a swim of Ann, with sets and a measurement.
    void FillWeek() {
        // Ann has a Monday run of 1 hour over 10, a Wednesday evening run of 1.5 hours over 12,
        // and a Wednesday morning swim of 0.75 hours over 1500. Bob's run and the run on Monday 17
        // March must stay out of the report.
        const qint64 run = Add(At(2025, 3, 10, 7, 0), "Run", 1.0, 10);
        Add(At(2025, 3, 12, 18, 0), "Run", 1.5, 12);
        Add(At(2025, 3, 12, 7, 0), "Swim", 0.75, 1500);
        Add(At(2025, 3, 11, 7, 0), "Run", 1, 8, "Bob");   // another athlete
        Add(At(2025, 3, 17, 7, 0), "Run", 1, 8);          // the next week
        ASSERT_TRUE(master.Locate("Key", run));
        master.Edit();
        // The comment mixes markup, percent signs, underscores and %1, so escaping and any
        // formatting of the text show on the page.
        master.FieldByName("Comment")->SetAsString("<script>alert(1)</script> 50%_percent_ %1");
        master.FieldByName("HeartAverage")->SetAsFloat(141.5);
        master.FieldByName("HeartMaximum")->SetAsFloat(171);
        master.Post();
        // Two sets belong to the Monday run. The third has the key of no exercise and must not be
        // counted.
        detail.AppendRecord({run, "Squat", 0.0, 3, 10, 40.0});
        detail.AppendRecord({run, "Plank", 90.0 / SecsPerDay, 1, 1, 0.0});
        detail.AppendRecord({run + 100, "Other", 0.0, 1, 1, 1.0});
        // A measurement 0.3 of the way into Wednesday, with body fat 21.5 and notes.
        stats.AppendRecord({Day(2025, 3, 12) + 0.3, "Ann", 0.0, "", 21.5, "Easy & slow"});
    }
};

} // namespace

// ---- the calendar's report data ---------------------------------------------------------------------

TEST_F(WeeklyReport, AnEmptyWeekHasSevenMeasurementRowsAndNothingElse) {
    TframePlanner &cal = ReportCalendar();
    Capture();
    // A week with no exercise still gets one stats row per day. With no week data, the period is
    // "Undefined", the week number is 11, the calendar week of Wednesday 12 March, and the week
    // starts on Monday 10 March.
    cal.WeeklyReport("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(cal.cdsWeeklyReportStats->RecordCount(), 7);
    EXPECT_EQ(cal.cdsWeeklyReportExericises->RecordCount(), 0);
    EXPECT_EQ(cal.cdsWeeklyReportSummary->RecordCount(), 0);
    EXPECT_EQ(cal.cdsWeeklyReportDetail->RecordCount(), 0);
    EXPECT_EQ(report.PeriodName, "Undefined");
    EXPECT_EQ(report.WeekNo, 11);
    EXPECT_EQ(report.Target, 0);
    EXPECT_EQ(report.WeekNotes, "");
    EXPECT_EQ(report.StartOfWeek, Day(2025, 3, 10));
    EXPECT_EQ(report.Athlete, "Ann");
    EXPECT_EQ(report.Exercises, cal.cdsWeeklyReportExericises);
    // The frame is disabled while the report window shows, and the calendar is enabled again once
    // the window has closed.
    EXPECT_FALSE(frameEnabled);
    EXPECT_TRUE(cal.isEnabled());
}

TEST_F(WeeklyReport, TwoRunsAndASwimAreSummedBySportAndInTotal) {
    FillWeek();
    // The report is the named athlete's also while the calendar shows everyone.
    TframePlanner &cal = ReportCalendar("");
    // Week data set on Thursday 13 March counts for the whole week. The report takes its target
    // 6.5, its notes, the period Build and the week number 3 in place of the calendar's 11.
    cal.SetWeekData("Ann", Day(2025, 3, 13), 6.5, 3, 3, "Build week");
    cal.SetSelectedDate(Day(2025, 3, 12));
    const QString filter = planner->Filter();
    Capture();
    // A whole week row is one week.
    cal.WeeklyReport("Ann", Day(2025, 3, 10), EndOfTheDay(Day(2025, 3, 16)));
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(report.PeriodName, "Build");
    EXPECT_EQ(report.WeekNo, 3);
    EXPECT_EQ(report.Target, 6.5);
    EXPECT_EQ(report.WeekNotes, "Build week");

    hv::DataSet *ex = cal.cdsWeeklyReportExericises;
    QStringList rows;
    // One row per exercise, ordered by day (0 for Monday) and by time within a day, so Wednesday's
    // 7:00 swim comes before its 18:00 run. The heart average 141.5 shows as 142, and 0 shows
    // where none was set.
    for (ex->First(); !ex->Eof(); ex->Next())
        rows << ex->FieldByName("day")->AsString() + ":" + ex->FieldByName("sport")->AsString() + ":" +
                    ex->FieldByName("heartavg")->AsString();
    EXPECT_EQ(rows, QStringList({"0:Run:142", "2:Swim:0", "2:Run:0"}));
    // Only the Monday run's two sets reach the detail table.
    EXPECT_EQ(cal.cdsWeeklyReportDetail->RecordCount(), 2);

    hv::DataSet *sum = cal.cdsWeeklyReportSummary;
    // Each sport's row reads count, distance, hours and unit. Run is 2, 10+12=22 km, 1+1.5=2.5 h;
    // Swim is 1, 1500 m, 0.75 h. The _Total row sums the counts and hours, 3 and 3.25, with
    // distance 0 and no unit.
    auto row = [sum](const QString &ASport) {
        if (!sum->Locate("sport", ASport))
            return QString("none");
        return sum->FieldByName("count")->AsString() + " " + FloatToStr(sum->FieldByName("distance")->AsFloat()) + " " +
               FloatToStr(RoundTo(sum->FieldByName("duration")->AsDateTime() * 24, -6)) + " " +
               sum->FieldByName("unit")->AsString();
    };
    EXPECT_EQ(row("Run"), "2 22 2.5 km");
    EXPECT_EQ(row("Swim"), "1 1500 0.75 m");
    EXPECT_EQ(row("_Total"), "3 0 3.25 ");
    EXPECT_EQ(sum->RecordCount(), 3);

    hv::DataSet *day = cal.cdsWeeklyReportStats;
    // Wednesday is day 2.
    ASSERT_TRUE(day->Locate("day", 2));
    EXPECT_EQ(day->FieldByName("fat")->AsFloat(), 21.5);
    EXPECT_EQ(day->FieldByName("notes")->AsString(), "Easy & slow");
    // The calendar's own selection and the sets table are left as they were.
    EXPECT_EQ(planner->Filter(), filter);
    EXPECT_FALSE(detail.Filtered());
}

TEST_F(WeeklyReport, NoAthleteOrMoreThanAWeekIsRefused) {
    TframePlanner &cal = ReportCalendar();
    Capture();
    // An empty athlete is refused, and so is the span from 10 to 18 March, nine days. Both
    // refusals are information boxes, and no report window opens.
    cal.WeeklyReport("", Day(2025, 3, 10), Day(2025, 3, 10));
    cal.WeeklyReport("Ann", Day(2025, 3, 10), Day(2025, 3, 18));
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList({"Please select an athlete before printing weekly report",
                                                      "Please select a single week before printing weekly report"}));
    EXPECT_EQ(hvtest::dialogs().shown.first().dlgType, mtInformation);
    EXPECT_EQ(shown, 0);
}

// ---- the page ----------------------------------------------------------------------------------------------

TEST_F(WeeklyReport, ThePageShowsTheSectionsSwitchedOn) {
    TframePlanner &cal = ReportCalendar();
    hv::DataSet *ex = cal.cdsWeeklyReportExericises, *st = cal.cdsWeeklyReportStats,
                *sets = cal.cdsWeeklyReportDetail, *sum = cal.cdsWeeklyReportSummary;
    // none switches all six sections off. with builds a copy of it with the sections its lambda
    // turns on.
    const TWeeklyReportSections none{false, false, false, false, false, false};
    auto with = [none](std::function<void(TWeeklyReportSections &)> AOn) {
        TWeeklyReportSections s = none;
        AOn(s);
        return s;
    };
    const QString comment = "<script>alert(1)</script> 50%_percent_ %1";
    // Each case holds the text the page must contain and must not contain, for the data that fill
    // adds and the sections given. lines, when not -1, is the exact count of page lines.
    struct Case {
        const char *name;
        std::function<void()> fill;
        TWeeklyReportSections sections;
        QStringList has, hasNot;
        int lines = -1;
    };
    // The close of each day's heading row, which appears once for each of the seven days.
    const QString heading = R"(border-bottom-style: solid;">&nbsp;</td></tr>)";
    // With all sections off, the page still has the escaped athlete, the week with its dates, the
    // target and period, and each day's heading. In the comments case the comment shows escaped,
    // with its percent signs and %1 left as typed.
    const Case cases[] = {
        {"all sections off", [] {}, none,
         {R"(<table align="center" cellpadding="0" cellspacing="0" width="100%">)",
          R"(Athlete: <b>Ann &amp; Co</b></td><td width="55%" colspan="6">&nbsp;</td>)",
          "Week: 11 (10 March 2025 - 16 March 2025)</td>", "Target Hours: 6.5</td>", "Training Period: Build</td>",
          "<b>Monday 10 March 2025</b>", "<b>Sunday 16 March 2025</b>" + QString(R"(</td><td align="right")"),
          heading},
         {"Notes:", "Weekly Notes", "weekly summary", "_percent_"}, 29},
        {"summary words",
         [sum] {
             // Run's 2.5 hours show as 2:30:00 with 21.5 km. The Swim with zero distance has no
             // "covering", and its count of one takes "exercise". The total of 27.25 hours shows
             // as 27:15:00, past 24 hours.
             sum->AppendRecord({"Run", 21.5, Hours(2.5), 2, "km"});
             sum->AppendRecord({"Swim", 0.0, Hours(0.75), 1, "m"});
             sum->AppendRecord({"_Total", 0.0, Hours(27.25), 3, ""});
         },
         with([](auto &s) { s.WeeklySummary = true; }),
         {"2 x <b>Run</b> exercises with duration of <b>2:30:00</b> and covering <b>21.5</b>km<br />",
          "1 x <b>Swim</b> exercise with duration of <b>0:45:00</b><br />",
          "<u><b>Weekly total of 3 exercises with duration of 27:15:00</b></u>"},
         {}},
        {"no summary rows", [] {}, with([](auto &s) { s.WeeklySummary = true; }),
         {"<b>No information for weekly summary</b>"}, {}},
        {"measurements",
         [st] {
             // Day 0 has only body fat, and day 1 has weight and blood pressure. Day 2, with zeros
             // and a blank pressure, shows neither, and no zero weight is printed.
             st->AppendRecord({0, 0.0, "", 21.5, ""});
             st->AppendRecord({1, 61.5, "120/80", 0.0, ""});
             st->AppendRecord({2, 0.0, "   ", 0.0, ""});
         },
         with([](auto &s) { s.DailyStats = true; }),
         {R"(solid;"> Body Fat: 21.5%</td></tr>)", R"(solid;">Weight: 61.5 BP: 120/80</td></tr>)"},
         {"Weight: 0"}},
        {"measurements off",
         [st] { st->AppendRecord({0, 70.0, "120/80", 21.5, ""}); }, none, {}, {"Body Fat", "Weight"}},
        {"heart text needs both values",
         [ex] {
             // The heart text needs both values: Tempo, with a maximum of 0, shows none, while
             // Easy shows both. An exercise with zero distance shows no distance.
             ex->AppendRecord({1, 0, "Run", 10.0, Hours(1.25), "Tempo", "", 140, 0});
             ex->AppendRecord({2, 1, "Run", 0.0, Hours(0.5), "Easy", "", 140, 171});
         },
         none,
         {"<b>Run</b> Tempo 1:15:00 10.0km <br />", "<b>Run</b> Easy 0:30:00   Heart avg: 140 Heart max: 171<br />"},
         {"Heart avg: 140 Heart max: 0"}},
        {"sets",
         [ex, sets] {
             // Sets are matched to exercise key 77. Plank's 90 s shows as "in 0:01:30", Squat with
             // no duration shows no time, and the set keyed 78 is left out.
             ex->AppendRecord({77, 0, "Gym", 0.0, Hours(1), "", "", 0, 0});
             sets->AppendRecord({77, "Squat", 0.0, 3, 10, 40.0});
             sets->AppendRecord({77, "Plank", 90.0 / SecsPerDay, 1, 1, 0.0});
             sets->AppendRecord({78, "Other", 0.0, 1, 1, 0.0});
         },
         with([](auto &s) { s.Sets = true; }),
         {R"(style="padding-left: 40px" valign="top">3 x 10 Squat (40)<br />)", "1 x 1 Plank (0) in 0:01:30<br />"},
         {"Other"}},
        {"comments as typed",
         [ex, comment] { ex->AppendRecord({1, 3, "Run", 0.0, Hours(1), "", comment, 0, 0}); },
         with([](auto &s) { s.Comments = true; }),
         {R"(valign="top">&lt;script&gt;alert(1)&lt;/script&gt; 50%_percent_ %1</td></tr>)"}, {"<script>"}},
        {"weekly and daily notes",
         [st] { st->AppendRecord({0, 0.0, "", 0.0, "Easy & slow"}); },
         with([](auto &s) {
             // Weekly notes appear escaped. A day's notes show on their own day, escaped, and days
             // without notes show an empty "Notes: ". With weekly notes on, no cell spans six
             // columns.
             s.WeeklyNotes = true;
             s.DailyNotes = true;
         }),
         {R"(width="50%">Weekly Notes: Taper &lt;soon&gt;</td></tr>)", R"(padding-left: 5px" valign="top">Notes: Easy &amp; slow</td></tr>)",
          R"(padding-left: 5px" valign="top">Notes: </td></tr>)"},
         {R"(colspan="6")"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The four tables are emptied before each case, so no case sees another's rows.
        for (hv::DataSet *t : {ex, st, sets, sum})
            t->EmptyDataSet();
        c.fill();
        // The data holds weekly notes "Taper <soon>", period Build, week 11 from Monday 10 March,
        // target 6.5, and athlete "Ann & Co", whose & must show escaped.
        const TWeeklyReportData data{"Taper <soon>", "Build", 11, Day(2025, 3, 10), 6.5, "Ann & Co", ex, st, sets, sum};
        const QStringList lines = WeeklyReportLines(data, c.sections);
        const QString page = lines.join("\r\n");
        EXPECT_TRUE(lines.first().startsWith(R"(<html><head><meta charset="utf-8"><title>)"));
        EXPECT_EQ(lines.last(), "</table></body></html>");
        for (const QString &text : c.has)
            EXPECT_TRUE(page.contains(text)) << text.toStdString();
        for (const QString &text : c.hasNot)
            EXPECT_FALSE(page.contains(text)) << text.toStdString();
        // With every section off, each of the seven days shows "No exercises" under its heading,
        // and the page is 29 lines.
        if (c.lines >= 0) {
            EXPECT_EQ(lines.size(), c.lines);
            EXPECT_EQ(page.count("No exercises"), 7);
            EXPECT_EQ(page.count(heading), 7);
        }
    }
}

// ---- the window ---------------------------------------------------------------------------------------------

TEST_F(WeeklyReport, SwitchesStartAtTheirDefaultsAndAreKept) {
    FillWeek();
    TframePlanner &cal = ReportCalendar();
    QList<bool> first, second;
    bool setsShown = false;
    auto checks = [](THVWeeklyReport &R) {
        return QList<bool>{R.dxmDailyNotes->isChecked(),  R.dxmDailyStats->isChecked(),
                           R.dxmSets->isChecked(),        R.dxmWeeklyNotes->isChecked(),
                           R.dxmWeeklySummary->isChecked(), R.dxmComments->isChecked()};
    };
    // The defaults have daily notes, daily stats and comments on, and sets, weekly notes and
    // weekly summary off. Both save actions are disabled, and while the window shows, its own page
    // is the only hvwr_*.htm in the temporary folder.
    Drive([&](THVWeeklyReport &R) {
        first = checks(R);
        EXPECT_EQ(R.windowTitle(), "Halvoran Runvale");
        EXPECT_FALSE(R.dxmSave->isEnabled());
        EXPECT_FALSE(R.dxmSaveAndClose->isEnabled());
        EXPECT_TRUE(R.barApplicationMenu->findChild<QWidget *>("applicationMenuExtraPane")->isHidden());
        EXPECT_EQ(TempFiles("hvwr_*.htm").size(), 1);
        // Ticking Sets rebuilds ReportLines at once, so the Monday run's squat appears. The switch
        // is written to the registry, and the next window starts with Sets on.
        R.dxmSets->setChecked(true);
        setsShown = R.ReportLines.join("").contains("3 x 10 Squat (40)");
    });
    cal.WeeklyReport("Ann", Day(2025, 3, 10), Day(2025, 3, 10));
    EXPECT_EQ(first, QList<bool>({true, true, false, false, false, true}));
    EXPECT_TRUE(setsShown);
    EXPECT_TRUE(RegReadBool(WeeklyReportRegistryKey, "Sets", false));
    // The report's page is gone once the window has closed.
    EXPECT_TRUE(TempFiles("hvwr*.htm").isEmpty());

    Drive([&](THVWeeklyReport &R) { second = checks(R); });
    cal.WeeklyReport("Ann", Day(2025, 3, 10), Day(2025, 3, 10));
    EXPECT_EQ(second, QList<bool>({true, true, true, false, false, true}));
    EXPECT_EQ(shown, 2);
}

TEST_F(WeeklyReport, SavedPageHoldsTheEscapedCommentAndTheBrowserShowsItAsTyped) {
    FillWeek();
    TframePlanner &cal = ReportCalendar();
    const QString saved = hvtest::homeDir() + "/week.htm";
    QString shownText;
    Drive([&](THVWeeklyReport &R) {
        // The page's text as the browser renders it holds the comment exactly as typed.
        ASSERT_TRUE(Loaded(R));
        bool done = false;
        R.webWeeklyReport->page()->toPlainText([&](const QString &AText) {
            shownText = AText;
            done = true;
        });
        ASSERT_TRUE(WaitFor([&] { return done; }));
        // The save dialog is answered with week.htm. Its caption, its default name taken from the
        // week's title, and its filter are checked on the last dialog asked.
        hvtest::dialogs().answerFiles({saved});
        R.dxmSaveAsWebPage->trigger();
    });
    cal.WeeklyReport("Ann", Day(2025, 3, 14), Day(2025, 3, 14));
    EXPECT_TRUE(shownText.contains("<script>alert(1)</script> 50%_percent_ %1"));
    const hv::DialogRequest &ask = hvtest::dialogs().shown.last();
    EXPECT_EQ(ask.caption, "Save Weekly Report");
    EXPECT_EQ(ask.defaultValue, "Halvoran Report Week 11 2025.htm");
    EXPECT_EQ(ask.filter, "Web Page (*.htm;*.html)|*.htm;*.html");
    // The saved file holds the escaped comment, never the raw tag, and ends with CRLF.
    const QString page = Read(saved);
    EXPECT_TRUE(page.contains(R"(width="100%")"));
    EXPECT_TRUE(page.contains("&lt;script&gt;"));
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_TRUE(page.endsWith("</table></body></html>\r\n"));
}

// A page saved over one in a folder that takes no new file: a plain box says the file cannot be
// written, and the page there stays as it was.
TEST_F(WeeklyReport, APageThatCannotBeSavedIsSaidInABox) {
    FillWeek();
    TframePlanner &cal = ReportCalendar();
    const QString folder = hvtest::homeDir() + "/locked";
    const QString saved = folder + "/week.htm";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("last week's");
    }
    const hvtest::TReadOnlyFolder lock(folder);
    // The test is skipped where the folder cannot be locked.
    if (!lock.Locked())
        GTEST_SKIP() << "a folder cannot be kept from change here";
    Drive([&](THVWeeklyReport &R) {
        hvtest::dialogs().answerFiles({saved});
        // The save must not throw. It is followed by an error box with CannotBeWrittenText for the
        // file and the lock's reason, and the old text stays.
        EXPECT_NO_THROW(R.dxmSaveAsWebPage->trigger());
    });
    cal.WeeklyReport("Ann", Day(2025, 3, 14), Day(2025, 3, 14));
    const hv::DialogRequest &said = hvtest::dialogs().shown.last();
    EXPECT_EQ(said.kind, hv::DialogRequest::Message);
    EXPECT_EQ(said.dlgType, mtError);
    EXPECT_EQ(said.text.toStdString(), hv::CannotBeWrittenText(saved, lock.WhyNot()).toStdString());
    EXPECT_EQ(Read(saved), "last week's");
}

// The report's own page in the temporary folder that cannot be written: a plain box names it
// and says why, and the report opens all the same and saves where the user says.
TEST_F(WeeklyReport, ItsOwnPageThatCannotBeWrittenIsSaidAndTheReportStillSaves) {
    FillWeek();
    TframePlanner &cal = ReportCalendar();
    const QString temp = GetTempFolder();
    ASSERT_TRUE(QDir().mkpath(temp));
    const QString saved = hvtest::homeDir() + "/week.htm";
    // The temporary folder itself is locked, so the report cannot write its own page there.
    const hvtest::TReadOnlyFolder lock(temp);
    if (!lock.Locked())
        GTEST_SKIP() << "a folder cannot be kept from change here";
    QString page;
    Drive([&](THVWeeklyReport &R) {
        page = R.ReportFileName;
        hvtest::dialogs().answerFiles({saved});
        R.dxmSaveAsWebPage->trigger();
    });
    EXPECT_NO_THROW(cal.WeeklyReport("Ann", Day(2025, 3, 14), Day(2025, 3, 14)));
    // Still exactly one window opens. The only error box names ReportFileName with the lock's
    // reason, and the save to the home folder writes the whole page.
    EXPECT_EQ(shown, 1);
    QStringList errors;
    for (const hv::DialogRequest &r : hvtest::dialogs().shown)
        if (r.kind == hv::DialogRequest::Message && r.dlgType == mtError)
            errors << r.text;
    EXPECT_EQ(errors.join("|").toStdString(), hv::CannotBeWrittenText(page, lock.WhyNot()).toStdString());
    EXPECT_TRUE(Read(saved).endsWith("</table></body></html>\r\n"));
}

TEST_F(WeeklyReport, ThePageIsSetInTahomaOrASansSerifFaceThisComputerHas) {
    FillWeek();
    TframePlanner &cal = ReportCalendar();
    QString family, fallback;
    Drive([&](THVWeeklyReport &R) {
        ASSERT_TRUE(Loaded(R));
        bool done = false;
        // The body's computed family list must begin with tahoma and end with sans-serif. The
        // script runs in the application world, apart from the page's own scripts.
        R.webWeeklyReport->page()->runJavaScript(
            "getComputedStyle(document.body).fontFamily", QWebEngineScript::ApplicationWorld,
            [&](const QVariant &AValue) {
                family = AValue.toString();
                done = true;
            });
        ASSERT_TRUE(WaitFor([&] { return done; }));
        // The face the text is drawn in (the page's own scripts are off: the test's run apart)
        // is never the browser's serif default.
        done = false;
        // Measures the width of one sample text drawn in the body's face, in serif and in
        // sans-serif. If the body's face fell back to the serif default, the first two widths
        // would be equal.
        R.webWeeklyReport->page()->runJavaScript(
            "(function(){ var c = document.createElement('canvas').getContext('2d');"
            " var w = function(f){ c.font = '20px ' + f; return c.measureText('Weekly Report 2025 Wmli').width; };"
            " return [w(getComputedStyle(document.body).fontFamily), w('serif'), w('sans-serif')].join(','); })()",
            QWebEngineScript::ApplicationWorld, [&](const QVariant &AValue) {
                fallback = AValue.toString();
                done = true;
            });
        ASSERT_TRUE(WaitFor([&] { return done; }));
    });
    cal.WeeklyReport("Ann", Day(2025, 3, 14), Day(2025, 3, 14));
    const QStringList families = family.split(',', Qt::SkipEmptyParts);
    ASSERT_GE(families.size(), 2) << family.toStdString();
    EXPECT_EQ(families.first().trimmed(), "tahoma");
    EXPECT_EQ(families.last().trimmed(), "sans-serif");
    const QStringList widths = fallback.split(',');
    ASSERT_EQ(widths.size(), 3) << fallback.toStdString();
    EXPECT_NE(widths[0], widths[1]) << "drawn in the serif default: " << family.toStdString();
}

TEST_F(WeeklyReport, MailCarriesThePageAndLeavesNoPagesBehind) {
    hvtest::SmtpTestListener server;
    // The mail settings point at a local SMTP listener.
    RegWriteString(EmailRegistryKey, "Host", "127.0.0.1");
    RegWriteInteger(EmailRegistryKey, "Port", server.port());
    RegWriteString(EmailRegistryKey, "Sender", "me@example.org");
    FillWeek();
    TframePlanner &cal = ReportCalendar();
    bool stillShown = false;
    QStringList left;
    Drive(
        [&](THVWeeklyReport &R) {
            ASSERT_TRUE(Loaded(R));
            const QUrl page = R.webWeeklyReport->url();
            // Sending must leave no .htm page in the temporary folder, while the window still
            // shows the same loaded page.
            R.dxmSendEmail->trigger();
            left = TempFiles("*.htm");
            stillShown = R.isVisible() && R.webWeeklyReport->url() == page && R.PageLoaded();
        },
        [](QDialog *AForm) {
            // Only the recipient prompt is answered: a new address is added and chosen, and OK is
            // pressed. Other dialogs are cancelled.
            auto *prompt = qobject_cast<TfrmEmail *>(AForm);
            if (!prompt || prompt->FAddressType != atRecipient)
                return int(mrCancel);
            prompt->cbxEmailAddress->addItem("coach@example.org");
            prompt->cbxEmailAddress->setCurrentIndex(prompt->cbxEmailAddress->count() - 1);
            prompt->btnOKClick();
            return prompt->ModalResult();
        });
    cal.WeeklyReport("Ann", Day(2025, 3, 10), Day(2025, 3, 10));
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(server.hasCommand("RCPT TO:<coach@example.org>"));
    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray msg = server.messages().first();
    // The subject and attachment name come from the week's title, and the body from the mail text
    // with dd/MM/yyyy dates.
    EXPECT_TRUE(msg.contains("Subject: Halvoran Report Week 11 2025\r\n"));
    EXPECT_TRUE(msg.contains("filename=\"Halvoran Report Week 11 2025.htm\""));
    EXPECT_TRUE(msg.contains("Please find attached Halvoran Runvale Weekly Report for week 11 2025 (10/03/2025 - "
                             "16/03/2025)"));
    // The attachment is checked by the first 60 base64 characters of the page's start. These
    // encode its first 45 bytes, a whole number of 3-byte groups, so they are the same whatever
    // follows.
    EXPECT_TRUE(msg.contains(QByteArray("<html><head><meta charset=\"utf-8\"><title>Halvoran Runvale Weekly Report")
                                 .toBase64()
                                 .left(60)));
}

TEST_F(WeeklyReport, TitlesUseTheWeeksOwnYear) {
    // Week numbers belong to the year of their week, so 10 March 2025 is week 11 of 2025.
    EXPECT_EQ(WeeklyReportTitle(Day(2025, 3, 10)), "Halvoran Report Week 11 2025");
    // Monday 29 December 2025 starts week 1 of 2026.
    EXPECT_EQ(WeeklyReportTitle(Day(2025, 12, 29)), "Halvoran Report Week 1 2026");
    // The mail body for Wednesday 31 December names that week's Monday and Sunday, across the turn
    // of the year.
    EXPECT_EQ(WeeklyReportMailBody(Day(2025, 12, 31)),
              "Please find attached Halvoran Runvale Weekly Report for week 1 2026 (29/12/2025 - 04/01/2026)");
}

TEST_F(WeeklyReport, PrintingGoesThroughTheBrowserAndClosesTheWindow) {
    // umask 022 is set for the test and restored by restoreMask's destructor, also when an
    // assertion returns early.
    const mode_t savedMask = ::umask(022);
    struct RestoreMask {
        mode_t mask;
        ~RestoreMask() { ::umask(mask); }
    } restoreMask{savedMask};
    FillWeek();
    TframePlanner &cal = ReportCalendar();
    const QString pdf = hvtest::homeDir() + "/week.pdf", printed = hvtest::homeDir() + "/printed.pdf";
    // Counts as a real PDF when the file is larger than 1000 bytes and starts with "%PDF-".
    auto starts = [](const QString &APath) {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) && f.size() > 1000 && f.read(5) == "%PDF-";
    };
    int dialogs = 0;
    bool accept = true;
    // Answers the print dialog by having the printer write a PDF to printed.pdf, then accepts or
    // rejects it by accept. dialogs counts how many print dialogs were asked.
    auto printDialog = [&](QDialog *AForm) {
        auto *dlg = qobject_cast<QPrintDialog *>(AForm);
        if (!dlg)
            return int(mrCancel);
        ++dialogs;
        dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg->printer()->setOutputFileName(printed);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    bool pdfDone = false;
    QPointer<THVWeeklyReport> window;
    Drive(
        [&](THVWeeklyReport &R) {
            window = &R;
            ASSERT_TRUE(Loaded(R));
            QObject::connect(R.webWeeklyReport->page(), &QWebEnginePage::pdfPrintingFinished,
                             [&](const QString &, bool AOk) { pdfDone = AOk; });
            // The browser first prints the page straight to PDF, showing that it can. dxmPrint
            // then prints through the print dialog, and the window must be hidden afterwards.
            R.webWeeklyReport->page()->printToPdf(pdf);
            ASSERT_TRUE(WaitFor([&] { return pdfDone; }));
            R.dxmPrint->trigger();
            EXPECT_FALSE(R.isVisible());
        },
        printDialog);
    cal.WeeklyReport("Ann", Day(2025, 3, 10), Day(2025, 3, 10));
    EXPECT_TRUE(starts(pdf));
    EXPECT_TRUE(starts(printed));
    // A PDF printer gets the page itself, its text as text, never one picture of the page.
    QFile printedFile(printed);
    ASSERT_TRUE(printedFile.open(QIODevice::ReadOnly));
    const QByteArray printedPdf = printedFile.readAll();
    EXPECT_TRUE(printedPdf.contains("/Font"));
    EXPECT_FALSE(printedPdf.contains("/Subtype /Image"));
    // And it is the user's file like every other the program writes (umask 022 here).
    EXPECT_EQ(printedFile.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup | QFile::ReadOther);
    // One print dialog and no message box, and the report's own page is removed.
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
    EXPECT_TRUE(TempFiles("hvwr*.htm").isEmpty());   // closed

    // A cancelled print dialog prints nothing and is no failure.
    QFile::remove(printed);
    accept = false;
    Drive([&](THVWeeklyReport &R) {
        ASSERT_TRUE(Loaded(R));
        R.dxmPrint->trigger();
    }, printDialog);
    cal.WeeklyReport("Ann", Day(2025, 3, 10), Day(2025, 3, 10));
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(QFile::exists(printed));
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());

    // Without a page there is nothing to print: the error box, and the window closes.
    Drive([&](THVWeeklyReport &R) {
        // Loaded is not awaited here, so the page is not ready when dxmPrint fires. No print
        // dialog opens, and the count stays 2.
        ASSERT_FALSE(R.PageLoaded());
        R.dxmPrint->trigger();
    }, printDialog);
    cal.WeeklyReport("Ann", Day(2025, 3, 10), Day(2025, 3, 10));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{kPrintProblem});
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
    EXPECT_TRUE(TempFiles("hvwr*.htm").isEmpty());
}

} // namespace weekly_report_test
