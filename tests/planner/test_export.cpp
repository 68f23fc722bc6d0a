// The calendar's exports: the Outlook file, the pictures, the grid as a document, and the
// main window's picture step.
#include "PlannerFixture.h"
#include "mainwindow/Form_Main.h"
#include "platform/export/TableExport.h"
#include "platform/image/Jpeg.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace planner_export_test {

using namespace plannertest;
// Programs that also take the commands' fixture see its At and Day as well.
using plannertest::At;
using plannertest::Day;

namespace {

// Adds helpers to the calendar fixture. Read gives "<missing>" for a file that cannot be opened,
// so a missing export fails with a clear value. SetField edits one exercise found by its key.
struct PlannerExport : PlannerFixture {
    QString File(const QString &AName) const { return hvtest::homeDir() + "/" + AName; }
    static QString Read(const QString &APath) {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    }
    void SetField(qint64 AKey, const QString &AField, const QVariant &AValue) {
        ASSERT_TRUE(master.Locate("Key", AKey));
        master.Edit();
        master.FieldByName(AField)->SetValue(AValue);
        master.Post();
    }
};

} // namespace

// Each case adds Ann's run on 10 March, Bob's ride the same day and Ann's swim on the 11th, and
// only the run is written out. The end time is start plus duration: 18:30 plus 1.25 hours gives
// 19:45, and 23:30 plus 1 hour gives 00:30 while keeping the start date. Quotes are removed, so
// the event name is written without them. The high level adds the athlete, event, type (from the
// Group field) and distance.
TEST_F(PlannerExport, OutlookFileFollowsTheDetailLevelAndLeavesTheSelectionAlone) {
    struct Case {
        const char *name;
        TDetailLevel level;
        int hour, minute;
        double hours;
        QString comment;
        QString header, line;
    };
    const QString low = R"("Start Date","Start Time","End Date","End Time","Description","Sport")";
    const QString high =
        R"("Start Date","Start Time","End Date","End Time","Description","Athlete","Sport","Event","Type","Distance")";
    const Case cases[] = {
        {"evening run", dlLow, 18, 30, 1.25, "Tempo", low, R"("10/3/25", "18:30:00", "10/3/25", "19:45:00", "Tempo", "Run")"},
        {"past midnight keeps the date", dlLow, 23, 30, 1.0, "", low,
         R"("10/3/25", "23:30:00", "10/3/25", "00:30:00", "", "Run")"},
        {"quotes removed", dlLow, 7, 0, 0.5, R"(Say "hi")", low, R"("10/3/25", "07:00:00", "10/3/25", "07:30:00", "Say hi", "Run")"},
        {"high level", dlHigh, 6, 15, 2.0, "Long", high,
         R"("10/3/25", "06:15:00", "10/3/25", "08:15:00", "Long", "Ann", "Run", "Big City Race", "Hills", "12.5")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        master.EmptyDataSet();
        const qint64 key = Add(At(2025, 3, 10, c.hour, c.minute), "Run", c.hours, 12.5);
        SetField(key, "Comment", c.comment);
        SetField(key, "Event", R"(Big "City" Race)");
        SetField(key, "Group", "Hills");
        Add(At(2025, 3, 10, 12, 0), "Bike", 1, 0, "Bob");   // another athlete
        Add(At(2025, 3, 11, 0, 0), "Swim", 1);              // the next day
        TframePlanner &cal = Calendar("Ann");
        cal.SetDetailLevel(c.level);
        cal.SetSelectedDate(Day(2025, 3, 10));
        // The filter and current key are saved so the checks after the export can show that it
        // restored both.
        const QString filter = planner->Filter();
        const qint64 current = planner->FieldByName("Key")->AsLargeInt();

        const QString path = File("plan.csv");
        hvtest::dialogs().answerFiles({path});
        cal.ExportToOutlook();
        EXPECT_EQ(Read(path), c.header + "\r\n" + c.line + "\r\n");
        EXPECT_EQ(cal.LastExportFileName(), path);
        const auto &shown = hvtest::dialogs().shown;
        // The last two dialogs shown are the save dialog, with its filter, and the message that
        // the export is finished. Afterwards the frame must be enabled again with no override
        // cursor left.
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown.at(shown.size() - 2).filter, "Comma Separated Values (*.csv)|*.csv");
        EXPECT_EQ(shown.last().text, hv::ExportFinishedText(path));
        EXPECT_EQ(planner->Filter(), filter);
        EXPECT_EQ(planner->FieldByName("Key")->AsLargeInt(), current);
        EXPECT_TRUE(cal.isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// With a decimal comma in the format settings, the distance 12.5 is written as "12,5". An empty
// file answer then cancels the export, and the last export name stays the previous path.
TEST_F(PlannerExport, OutlookDistanceKeepsTheUsersDecimalCommaAndACancelWritesNothing) {
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.decimalSeparator = ',';
    hv::setFormatSettings(fs);
    Add(At(2025, 3, 10, 9, 0), "Run", 1, 12.5);
    TframePlanner &cal = Calendar("Ann");
    cal.SetDetailLevel(dlHigh);
    cal.SetSelectedDate(Day(2025, 3, 10));
    const QString path = File("comma.csv");
    hvtest::dialogs().answerFiles({path});
    cal.ExportToOutlook();
    EXPECT_TRUE(Read(path).contains(R"(, "12,5")" "\r\n"));

    hvtest::dialogs().answerFiles({});
    cal.ExportToOutlook();
    EXPECT_EQ(cal.LastExportFileName(), path);
    hv::setFormatSettings(hv::FormatSettings::english());
}

// Both pictures must have the frame's size. A blank name passed to ExportToJPG still asks for a
// file.
TEST_F(PlannerExport, PicturesAreTheFrameAsItShows) {
    TframePlanner &cal = Calendar("Ann");
    const QString bmp = File("calendar.bmp");
    hvtest::dialogs().answerFiles({bmp});
    cal.ExportToBMP();
    EXPECT_EQ(hvtest::dialogs().shown.last().filter, "BMP (*.bmp)|*.bmp");
    QImage picture(bmp, "BMP");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), cal.size());
    EXPECT_EQ(cal.LastExportFileName(), bmp);

    const QString jpg = File("calendar.jpg");
    hvtest::dialogs().answerFiles({jpg});
    cal.ExportToJPG("  ");
    EXPECT_EQ(hvtest::dialogs().shown.last().filter, "JPG (*.jpg)|*.jpg");
    EXPECT_EQ(hv::LoadJpeg(jpg).size(), cal.size());
    EXPECT_EQ(cal.LastExportFileName(), jpg);

    // A given name is used without asking and not recorded.
    const int asked = hvtest::dialogs().shown.size();
    const QString named = File("named.jpg");
    cal.ExportToJPG(named);
    EXPECT_FALSE(hv::LoadJpeg(named).isNull());
    EXPECT_EQ(hvtest::dialogs().shown.size(), asked);
    EXPECT_EQ(cal.LastExportFileName(), jpg);
}

// Both exercises fall on Monday 30 March 2015, the first day the calendar shows on the fixture's
// clock. The sport "NOWRAP <i>" checks escaping: HTML shows it as "&lt;i&gt;", while text keeps it
// as it is.
TEST_F(PlannerExport, TheGridAsASpreadsheetHtmlTextAndXml) {
    Add(At(2015, 3, 30, 7, 0), "Run", 1);
    Add(At(2015, 3, 30, 18, 0), "NOWRAP <i>", 1);
    TframePlanner &cal = Calendar("Ann");
    cal.SetDetailLevel(dlLow);
    struct Case {
        const char *name;
        void (TframePlanner::*run)(bool);
        QString file, filter;
        std::function<void(const QString &)> check;
    };
    const Case cases[] = {
        {"spreadsheet", &TframePlanner::ExportToExcel, "plan.xlsx", "Excel (*.xlsx)|*.xlsx",
         [](const QString &AText) { EXPECT_TRUE(AText.startsWith("PK")); }},
        {"html", &TframePlanner::ExportToHTML, "plan.html", "HTML (*.html)|*.html",
         [](const QString &AText) {
             // A cell's lines are joined by <br> with no <br> after the last one. A month's first
             // day shows the month's name, as in "30 March" and "1 April".
             EXPECT_TRUE(AText.contains("<td VALIGN=TOP>30 March<br>Run<br>NOWRAP &lt;i&gt;</td>"));
             EXPECT_FALSE(AText.contains("<td>"));
             // Titled as the page the user exported.
             EXPECT_TRUE(AText.contains("<title>Training Calendar</title>"));
             EXPECT_FALSE(AText.contains("<br></td>"));
         }},
        {"text", &TframePlanner::ExportToText, "plan.txt", "Text (*.txt)|*.txt",
         [](const QString &AText) {
             // The header row, six week rows, and an empty piece after the final CRLF make eight
             // parts. A cell with several lines is quoted, and the regex rejects a line break just
             // before a closing quote.
             const QStringList lines = AText.split("\r\n");
             EXPECT_EQ(lines.first(), "Monday,Tuesday,Wednesday,Thursday,Friday,Saturday,Sunday,Week");
             EXPECT_TRUE(lines.at(1).startsWith("\"30 March\nRun\nNOWRAP <i>\",31,1 April,2,3,4,5,"));
             EXPECT_EQ(lines.size(), 1 + 6 + 1);
             // No cell ends with a line break.
             EXPECT_FALSE(AText.contains(QRegularExpression("\n\"(,|\r)"))) << AText.toStdString();
         }},
        {"xml", &TframePlanner::ExportToXML, "plan.xml", "XML (*.xml)|*.xml",
         [](const QString &AText) {
             EXPECT_TRUE(AText.contains(R"(<column name="vwPlannerWeek" caption="Week"/>)"));
             EXPECT_EQ(AText.count("<row>"), 6);
         }},
    };
    // A spreadsheet file starts with "PK" because the xlsx format is a ZIP archive. Each export
    // must show exactly two dialogs: the save dialog and the finished message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({File(c.file)});
        (cal.*c.run)(true);
        // The save dialog, then the news that the export is done.
        ASSERT_EQ(hvtest::dialogs().shown.size(), 2);
        EXPECT_EQ(hvtest::dialogs().shown.first().filter, c.filter);
        EXPECT_EQ(hvtest::dialogs().lastText(), hv::ExportFinishedText(File(c.file)));
        EXPECT_EQ(cal.LastExportFileName(), File(c.file));
        c.check(Read(File(c.file)));
    }
    // Without the flag only the selected week rows.
    cal.grdPlanner->SetFocusedCell(2, 3);
    hvtest::dialogs().answerFiles({File("week.txt")});
    cal.ExportToText(false);
    const QStringList lines = Read(File("week.txt")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith("13,14,15,16,17,18,19,"));
}

// The first hook records APage*10+AKind, so the chart call giving 21 shows that the installed hook
// passes pages other than the planner to it. For the planner, kind 0 writes a BMP and kind 2 a
// JPG. framePlanner is set so the hooks can find the calendar.
TEST_F(PlannerExport, TheMainWindowsStepsReachTheCalendar) {
    QList<int> otherPages;
    TfrmMain::Hooks().ExportPicture = [&](THVActivePage APage, int AKind) { otherPages << APage * 10 + AKind; };
    InstallPlannerExports();
    TframePlanner &cal = Calendar("Ann");
    framePlanner = &cal;

    TfrmMain::Hooks().ExportPicture(apChart, 1);
    EXPECT_EQ(otherPages, QList<int>{21});
    hvtest::dialogs().answerFiles({File("page.bmp")});
    TfrmMain::Hooks().ExportPicture(apPlanner, 0);
    EXPECT_FALSE(QImage(File("page.bmp"), "BMP").isNull());
    hvtest::dialogs().answerFiles({File("page.jpg")});
    TfrmMain::Hooks().ExportPicture(apPlanner, 2);
    EXPECT_FALSE(hv::LoadJpeg(File("page.jpg")).isNull());
    EXPECT_EQ(otherPages.size(), 1);

    // The weekly report of the calendar's athlete and selection: "All Athletes" has none.
    cal.SetAthleteTabs({"Ann", "Bob"}, QString());
    TfrmMain::Hooks().WeeklyReport();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Please select an athlete before printing weekly report");
    // The global frame pointer and hooks are reset so later tests do not reach this calendar.
    framePlanner = nullptr;
    TfrmMain::Hooks() = TMainPageHooks();
}

} // namespace planner_export_test
