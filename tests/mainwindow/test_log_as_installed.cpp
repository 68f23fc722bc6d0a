// The log page as the program installs it (InstallModules and the real main window, over a
// small diary): its exports write what the grid shows, at 1024 by 768 every view preset fits
// the page with readable captions and whole values, the preset chosen is ticked again after
// a restart, and the filter bar goes when the filter does.
#include "InstalledLog.h"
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
#include "platform/archive/ZipArchive.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/credentials/Credentials.h"
#include "platform/dataset/DataSet.h"
#include "platform/export/TableExport.h"
#include "platform/grid/GridView.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/WritableFile.h"
#include "support/ScriptedDialogs.h"
#include "support/XlsxCells.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QStatusBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QStyleOptionHeader>
#include <memory>

namespace logasinstalled {

QByteArray ReadAll(const QString &AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fields of a comma-separated line (quoted fields may hold commas and line breaks).
QList<QStringList> ParseCsv(const QString &AText) {
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < AText.size(); ++i) {
        const QChar ch = AText.at(i);
        if (quoted) {
            if (ch == '"' && i + 1 < AText.size() && AText.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            fields << field;
            field.clear();
        } else if (ch == '\r') {
        } else if (ch == '\n') {
            fields << field;
            lines << fields;
            fields.clear();
            field.clear();
        } else {
            field += ch;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty())
        lines << (fields << field);
    return lines;
}

struct LogAsInstalled : installedlog::InstalledLog {
    LogAsInstalled() : InstalledLog(EncodeDateTime(2016, 1, 20, 10, 0, 0, 0)) {}
    void SetUp() override {
        InstalledLog::SetUp();
        // The user's own name of the red category.
        RegWriteString(installedlog::kOptionsKey, "ExerciseCategoryRed", "Hard Sessions");
    }

    // An exercise with the values of AFields (field name, value).
    void AddExercise(qint64 AKey, TDateTime AWhen, const QList<QPair<const char *, QVariant>> &AFields) {
        hv::DataSet *m = Tables().cdsMaster;
        m->Append();
        Tables().cdsMasterKey->SetAsLargeInt(AKey);
        Tables().dsPomvexDateTime->SetAsDateTime(AWhen);
        for (const auto &f : AFields)
            m->FieldByName(QLatin1String(f.first))->SetValue(f.second);
        m->Post();
    }
    // An exercise recorded with a heart file, a race, in the red category, with a comment;
    // and one with none of these.
    void AddRaceAndEasyRun() {
        AddExercise(1230000001, EncodeDateTime(2015, 12, 26, 0, 13, 30, 0),
                    {{"Sport", "Run"}, {"Person", "Ann"}, {"Duration", 0.75 / 24}, {"Distance", 10.5},
                     {"Average", 14.0}, {"heartfile", "261215_001330.gf3"}, {"Race", true}, {"Flag", 1},
                     {"Intensity", 1}, {"Comment", "Boxing Day 10k, hilly\nlegs tired"}});
        AddExercise(1230000002, EncodeDateTime(2015, 12, 28, 18, 0, 0, 0),
                    {{"Sport", "Run"}, {"Person", "Ann"}, {"Duration", 0.5 / 24}, {"Distance", 6.0},
                     {"Race", false}, {"Flag", 0}});
    }
};

} // namespace logasinstalled

using namespace logasinstalled;

// Every export kind of the log writes what each column shows: the category's name, a mark
// for the race and the heart file (never the file's name or "False"), the comment, and the
// page's caption as the document's title; the user is told the export finished.
TEST_F(LogAsInstalled, ExportsWriteWhatTheLogShows) {
    Create();
    AddRaceAndEasyRun();
    Show();
    QTemporaryDir dir;
    const QString unzipped = dir.path() + "/xlsx";
    const struct {
        QAction *command;
        const char *file;
    } kinds[] = {{form->actExportText, "log.txt"}, {form->actExportHTML, "log.html"},
                 {form->actExportXML, "log.xml"},  {form->actExportExcel, "log.xlsx"}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.file);
        const QString path = dir.path() + "/" + kind.file;
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({path});
        ASSERT_TRUE(kind.command->isEnabled());
        kind.command->trigger();
        ASSERT_TRUE(QFile::exists(path));
        // The save dialog, then the news that it is done, naming the file.
        ASSERT_EQ(hvtest::dialogs().shown.size(), 2);
        EXPECT_EQ(hvtest::dialogs().shown.at(1).dlgType, mtInformation);
        EXPECT_EQ(hvtest::dialogs().lastText(), hv::ExportFinishedText(path));

        QByteArray bytes = ReadAll(path);
        if (QFileInfo(path).suffix() == "xlsx") {
            ASSERT_TRUE(bytes.startsWith("PK"));
            hv::ExtractZip(path, unzipped);
            // What a spreadsheet shows of the cells, and the sheet's name.
            QStringList shows;
            for (const hvtest::XlsxCell &c : hvtest::ReadXlsxCells(path))
                shows << hvtest::SpreadsheetShows(c, hv::formatSettings());
            bytes = shows.join('\n').toUtf8() + ReadAll(unzipped + "/xl/workbook.xml");
            EXPECT_TRUE(bytes.contains("name=\"Runvale\"")) << bytes.toStdString();
        }
        const QString text = QString::fromUtf8(bytes);
        EXPECT_FALSE(text.contains("261215_001330")) << text.toStdString();
        EXPECT_FALSE(text.contains("False"));
        EXPECT_TRUE(text.contains("Hard Sessions"));
        EXPECT_TRUE(text.contains("Boxing Day 10k, hilly"));
        EXPECT_TRUE(text.contains("10.5 km"));
    }

    // The text file cell by cell: each row under its caption.
    const QList<QStringList> lines = ParseCsv(QString::fromUtf8(ReadAll(dir.path() + "/log.txt")));
    ASSERT_GE(lines.size(), 3);
    const QStringList header = lines.at(0);
    for (const char *caption : {"Category", "Race", "Heart", "Date", "Sport", "Comment"})
        EXPECT_TRUE(header.contains(caption)) << caption << " in " << header.join('|').toStdString();
    auto cell = [&header](const QStringList &ARow, const char *ACaption) { return ARow.value(header.indexOf(ACaption)); };
    // The newest exercise first, as the log shows it.
    const QStringList easy = lines.at(1), race = lines.at(2);
    EXPECT_EQ(cell(race, "Category"), "Hard Sessions");
    EXPECT_EQ(cell(race, "Race"), "Yes");
    EXPECT_EQ(cell(race, "Heart"), "Yes");
    EXPECT_EQ(cell(race, "Comment"), "Boxing Day 10k, hilly\nlegs tired");
    EXPECT_EQ(cell(easy, "Category"), "");
    EXPECT_EQ(cell(easy, "Race"), "");
    EXPECT_EQ(cell(easy, "Heart"), "");
    EXPECT_EQ(cell(easy, "Comment"), "");

    const QByteArray html = ReadAll(dir.path() + "/log.html");
    EXPECT_TRUE(html.contains("<title>Runvale</title>")) << html.left(300).toStdString();
    EXPECT_TRUE(html.contains("<td>Hard Sessions</td>"));
    const QByteArray xml = ReadAll(dir.path() + "/log.xml");
    EXPECT_TRUE(xml.contains("title=\"Runvale\""));
    EXPECT_TRUE(xml.contains("<cell column=\"vwMasterHeart\">Yes</cell>"));
    EXPECT_TRUE(xml.contains("<cell column=\"vwMasterRace\">Yes</cell>"));

    // Comments hidden in the log are not written either.
    Page().actShowComments->trigger();
    ASSERT_FALSE(Page().vwMaster->Data().previewVisible);
    hvtest::dialogs().answerFiles({dir.path() + "/plain.txt"});
    form->actExportText->trigger();
    EXPECT_FALSE(ReadAll(dir.path() + "/plain.txt").contains("Boxing Day"));

    // A cancelled save writes nothing and says nothing.
    hvtest::dialogs().shown.clear();
    hvtest::dialogs().answerFiles({});
    form->actExportHTML->trigger();
    EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
}

// The spreadsheet holds the log's numbers, dates and times as values a spreadsheet can add
// up, each with the format that shows what the log shows under the system's settings: the
// date in its order with a four-digit year, the time of day, durations in hours that run past
// 24, distances and speeds with their sport's unit; a month's name and the words for the
// codes are the words. The footer adds up the same way.
TEST_F(LogAsInstalled, TheSpreadsheetShowsWhatTheLogShows) {
    const struct {
        const char *locale;
        const char *dateFormat, *date, *timeFormat, *time, *distance, *month;
    } locales[] = {
        {"en_GB", "dd/mm/yyyy", "26/12/2015", "hh:mm:ss", "00:13:30", "10.5 km", "Dec"},
        {"en_US", "m/d/yyyy", "12/26/2015", "h:mm:ss AM/PM", "12:13:30 AM", "10.5 km", "Dec"},
        {"de_DE", "dd\".\"mm\".\"yyyy", "26.12.2015", "hh:mm:ss", "00:13:30", "10,5 km", "Dez."},
    };
    for (const auto &l : locales) {
        SCOPED_TRACE(l.locale);
        const hv::FormatSettings formats = hv::FormatSettingsOf(QLocale(QString::fromLatin1(l.locale)));
        hv::setFormatSettings(formats);
        Create();
        // The diary the window before kept is not this one's.
        Tables().cdsMaster->EmptyDataSet();
        AddExercise(1230000001, EncodeDateTime(2015, 12, 26, 0, 13, 30, 0),
                    {{"Sport", "Run"}, {"Person", "Ann"}, {"Duration", 20 / 24.0}, {"Distance", 10.5},
                     {"Average", 14.0}, {"Intensity", 4}, {"Morale", 2}});
        AddExercise(1230000002, EncodeDateTime(2015, 12, 28, 18, 0, 0, 0),
                    {{"Sport", "Run"}, {"Person", "Ann"}, {"Duration", (10 * 3600 + 5 * 60 + 7) / 86400.0},
                     {"Distance", 6.0}, {"Intensity", 1}});
        Show();
        // The month and the body's words shown too.
        hv::GridViewData &d = Page().vwMaster->Data();
        d.BandById(2)->visible = true;
        d.ColumnByName("vwMasterMonth")->visible = true;
        Page().vwMaster->Refresh();

        QTemporaryDir dir;
        const QString path = dir.path() + "/log.xlsx";
        hvtest::dialogs().answerFiles({path});
        form->actExportExcel->trigger();
        const QMap<QString, hvtest::XlsxCell> cells = hvtest::ReadXlsxCells(path);
        ASSERT_FALSE(cells.isEmpty());
        // Columns by caption, rows: the newest exercise, the race, the footer.
        QHash<QString, QString> column;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().endsWith(QLatin1String("1")) && it.key().size() <= 3)
                column.insert(it->value, it.key().chopped(1));
        auto cell = [&](const char *ACaption, int ARow) {
            EXPECT_TRUE(column.contains(ACaption)) << ACaption;
            return cells.value(column.value(ACaption) + QString::number(ARow));
        };
        using C = hvtest::XlsxCell;
        const double raceStart = EncodeDateTime(2015, 12, 26, 0, 13, 30, 0);
        const struct {
            const char *caption;
            int row;
            C written;
            QString shows;
        } expected[] = {
            {"Date", 3, C{true, QString::number(raceStart, 'g', 15), l.dateFormat}, l.date},
            {"Time", 3, C{true, QString::number(raceStart, 'g', 15), l.timeFormat}, l.time},
            {"Duration", 3, C{true, QString::number(20 / 24.0, 'g', 15), "[hh]:mm:ss"}, "20:00:00"},
            // As the field shows them: no point without decimals.
            {"Distance", 3, C{true, "10.5", "#####.##\" km\""}, l.distance},
            {"Distance", 2, C{true, "6", "#####\" km\""}, "6 km"},
            {"Average", 3, C{true, "14", "#####\" km/h\""}, "14 km/h"},
            {"Month", 3, C{false, l.month, ""}, l.month},
            {"Intensity", 3, C{false, "4 - Medium Low", ""}, "4 - Medium Low"},
            {"Intensity", 2, C{false, "7 - High", ""}, "7 - High"},
            {"Morale", 3, C{false, "Good", ""}, "Good"},
            {"Date", 4, C{true, "2", "0\" Items\""}, "2 Items"},
            {"Duration", 4, C{true, QString::number((30 * 3600 + 5 * 60 + 7) / 86400.0, 'g', 15), "[hh]:mm:ss"}, "30:05:07"},
            {"Distance", 4, C{true, "16.5", "#####.##"}, QString("16.5").replace('.', formats.decimalSeparator)},
        };
        for (const auto &e : expected) {
            SCOPED_TRACE(std::string(e.caption) + " row " + std::to_string(e.row));
            hvtest::XlsxCell written = cell(e.caption, e.row);
            if (written.number && e.written.number)   // the digits a number is written with
                written.value = QString::number(written.value.toDouble(), 'g', 15);
            EXPECT_EQ(written, e.written);
            EXPECT_EQ(hvtest::SpreadsheetShows(written, formats), e.shows);
        }

        // Grouped by sport: the group row is its text, the group's footer adds up as the footer does.
        d.GroupBy(d.ColumnIndex("vwMasterSport"));
        Page().vwMaster->Refresh();
        const QString grouped = dir.path() + "/grouped.xlsx";
        hvtest::dialogs().answerFiles({grouped});
        form->actExportExcel->trigger();
        const QMap<QString, hvtest::XlsxCell> groupCells = hvtest::ReadXlsxCells(grouped);
        EXPECT_EQ(groupCells.value("A2"), (C{false, "Sport : Run", ""}));
        const QString duration = column.value("Duration");
        EXPECT_TRUE(groupCells.value(duration + "5").number);
        EXPECT_EQ(hvtest::SpreadsheetShows(groupCells.value(duration + "5"), formats), "30:05:07");
        EXPECT_EQ(hvtest::SpreadsheetShows(groupCells.value(duration + "6"), formats), "30:05:07");
        // The next window starts ungrouped.
        d.ClearGrouping();
        Page().vwMaster->Refresh();
        Finish();
    }
}

// Paint events of a widget and the steps of the status bar's progress item, in the order
// they come.
struct TBusyWatch : QObject {
    TfrmMain *form;
    QStringList order;
    struct TSeen {
        bool hourglass;
        QString status;
        bool progressShown;
    };
    QList<TSeen> seen;
    std::function<void()> onProgress;
    explicit TBusyWatch(TfrmMain *AForm) : form(AForm) {
        form->stbMain->installEventFilter(this);
        connect(form->dxmStatusProgress, &QProgressBar::valueChanged, this, [this](int AValue) {
            if (AValue <= 0)
                return;
            order << "progress";
            const QCursor *cursor = QApplication::overrideCursor();
            seen << TSeen{cursor && cursor->shape() == Qt::WaitCursor, form->StatusPanelText(),
                          form->dxmStatusProgress->isVisible()};
            if (onProgress)
                onProgress();
        });
    }
    bool eventFilter(QObject *, QEvent *AEvent) override {
        if (AEvent->type() == QEvent::Paint)
            order << "paint";
        return false;
    }
};

// Every document export shows that the program is busy once its file is chosen: the window
// paints again where the save dialog was, then the hourglass shows, the status bar names the
// file and its progress item moves; all of it goes when the export ends, also when it fails.
TEST_F(LogAsInstalled, ExportsShowThatTheProgramIsBusy) {
    Create();
    AddRaceAndEasyRun();
    dm->cdsGoals->AppendRecord({"Ann", "10 km under 45 minutes", 1, EncodeDate(2016, 4, 10), QString()});
    Show();
    TBusyWatch watch(form);
    QTemporaryDir dir;
    auto settled = [&](const char *AWhat) {
        SCOPED_TRACE(AWhat);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(form->StatusPanelText(), "Ready");
        EXPECT_FALSE(form->dxmStatusProgress->isVisible());
    };
    const struct {
        THVActivePage page;
        QAction *command;
        const char *file;
    } exports[] = {
        {apLog, form->actExportExcel, "log.xlsx"},      {apLog, form->actExportXML, "log.xml"},
        {apLog, form->actExportHTML, "log.html"},       {apLog, form->actExportText, "log.txt"},
        {apUser, form->actExportExcel, "athletes.xlsx"}, {apGoal, form->actExportXML, "goals.xml"},
        {apPlanner, form->actExportExcel, "plan.xlsx"},
    };
    auto show = [&](THVActivePage APage) {
        form->SetActivePage(APage);
        QApplication::processEvents();
        form->StatusText("Ready");
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.file);
        show(e.page);
        settled("before the export");
        watch.order.clear();
        watch.seen.clear();
        // Something to paint, as where a dialog closed over the window.
        form->stbMain->update();
        const QString path = dir.path() + "/" + e.file;
        hvtest::dialogs().answerFiles({path});
        e.command->trigger();
        ASSERT_TRUE(QFile::exists(path));
        ASSERT_FALSE(watch.seen.isEmpty());
        EXPECT_EQ(watch.order.first().toStdString(), "paint") << watch.order.join(" ").toStdString();
        for (const TBusyWatch::TSeen &s : watch.seen) {
            EXPECT_TRUE(s.hourglass);
            EXPECT_EQ(s.status, hv::ExportingText(path));
            EXPECT_TRUE(s.progressShown);
        }
        settled("after the export");
    }

    // The folder of the file goes while the export runs: each export says in a plain box that
    // the file cannot be written (none fails to the application), and puts everything back.
    const QString gone = dir.path() + "/gone";
    watch.onProgress = [&gone] { QDir(gone).removeRecursively(); };
    const struct {
        THVActivePage page;
        QAction *command;
        const char *file;
    } failing[] = {{apLog, form->actExportExcel, "log.xlsx"},
                   {apUser, form->actExportExcel, "athletes.xlsx"},
                   {apPlanner, form->actExportXML, "plan.xml"}};
    for (const auto &e : failing) {
        SCOPED_TRACE(e.file);
        show(e.page);
        ASSERT_TRUE(QDir().mkpath(gone));
        const QString path = gone + "/" + e.file;
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({path});
        EXPECT_NO_THROW(e.command->trigger());
        ASSERT_EQ(hvtest::dialogs().shown.size(), 2) << hvtest::dialogs().texts().join("|").toStdString();
        EXPECT_EQ(hvtest::dialogs().shown.at(1).dlgType, mtError);
        EXPECT_TRUE(hvtest::dialogs().lastText().startsWith(hv::CannotBeWrittenText(path, QString())))
            << hvtest::dialogs().lastText().toStdString();
        settled("after the failure");
    }
}

// The preset chosen in "Current View" is ticked again after a restart; a layout changed by
// hand since ticks none, neither at once nor after the next restart.
TEST_F(LogAsInstalled, ThePresetChosenIsTickedAgainAfterARestart) {
    Create();
    Show();
    Page().grpPresets->button(9)->click();   // Cadence
    ASSERT_EQ(Page().grpPresets->checkedId(), 9);
    Finish();

    Create();
    Show();
    EXPECT_EQ(Page().grpPresets->checkedId(), 9);
    EXPECT_TRUE(Page().vwMaster->Data().BandById(7)->visible);
    // Another preset, also through a second restart.
    Page().grpPresets->button(2)->click();   // Conditions
    Finish();
    Create();
    Show();
    EXPECT_EQ(Page().grpPresets->checkedId(), 2);

    // A column hidden by hand: no preset shows what the log shows now.
    hv::GridViewData &d = Page().vwMaster->Data();
    d.ColumnByName("vwMasterWeather")->visible = false;
    Page().vwMaster->Refresh();
    EXPECT_EQ(Page().grpPresets->checkedId(), -1);
    Finish();
    Create();
    Show();
    EXPECT_EQ(Page().grpPresets->checkedId(), -1);
    EXPECT_FALSE(Page().vwMaster->Data().ColumnByName("vwMasterWeather")->visible);
}

// Removing the filter, by the bar's close box or by the window's Remove Filter, hides the
// filter bar, also while recently used filters are kept.
TEST_F(LogAsInstalled, TheFilterBarGoesWithTheFilter) {
    Create();
    AddRaceAndEasyRun();
    Show();
    hv::GridTableView *view = Page().vwMaster;
    QWidget *bar = view->FilterPanel();
    ASSERT_FALSE(bar->isVisible());
    for (const int way : {0, 1}) {
        SCOPED_TRACE(way == 0 ? "close box" : "Remove Filter");
        Page().SearchComments("Boxing");
        QApplication::processEvents();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(view->Data().RowCount(), 1);
        if (way == 0) {
            QToolButton *close = nullptr;
            for (QToolButton *b : bar->findChildren<QToolButton *>())
                if (b->toolTip() == "Clear Filter")
                    close = b;
            ASSERT_NE(close, nullptr);
            close->click();
        } else {
            form->actListUpdate();
            ASSERT_TRUE(form->actFilter->isEnabled());
            form->actFilter->trigger();
        }
        QApplication::processEvents();
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(view->Data().RowCount(), 2);
        EXPECT_FALSE(view->Data().mruFilters().empty());
    }
}

// At 1024 by 768 with Auto Width on, every view preset of the log fits the page without a
// horizontal scroll bar; each column is at least as wide as its widest value (a text column
// at least a few letters), and each caption shows at least its first word whole.
TEST_F(LogAsInstalled, EveryPresetFitsA1024PageReadably) {
    Create(QSize(1024, 768));
    // Values as wide as a diary's: every band filled.
    for (int i = 0; i < 12; ++i) {
        const double f = i * 1.37;
        AddExercise(1230000100 + i, EncodeDateTime(2015, 12, 1 + i, 6 + i, 5 * i, 0, 0),
                    {{"Sport", "Run"}, {"Person", "Ann"}, {"Group", i % 2 ? "Intervals" : "Long Run"},
                     {"Event", i % 3 ? "Club Night" : "Winter Series"}, {"Duration", (0.5 + f / 10) / 24},
                     {"Distance", 25.69 + f}, {"Average", 11.24 + f}, {"Maximum", 16.8 + f},
                     {"RollingAverage", 12.35 + f}, {"PaceAverage", (4 + i % 3) / 1440.0}, {"Points", 10 + i},
                     {"HeartMinimum", 96 + i}, {"HeartAverage", 146 + i}, {"HeartMaximum", 171 + i},
                     {"HeartBelowZone", 12.5}, {"HeartInZone", 75.25}, {"HeartAboveZone", 12.25},
                     {"HZone1", 3.5}, {"HZone2", 14.75}, {"HZone3", 46.5}, {"HZone4", 25.25}, {"HZone5", 10},
                     {"Energy", 650 + i}, {"Intensity", 1 + i % 10}, {"Morale", 1 + i % 5},
                     {"PowerAverage", 215 + i}, {"PowerMaximum", 612 + i}, {"PowerToWeight", 3.46},
                     {"Weather", "Overcast"}, {"Terrain", "Undulating"}, {"Temperature", 12 + i},
                     {"WindDirection", "NNW"}, {"WindSpeed", 18}, {"AltitudeMinimum", 12}, {"AltitudeAverage", 86},
                     {"AltitudeMaximum", 245}, {"AltitudeClimbed", 410}, {"CadenceAverage", 88},
                     {"CadenceMaximum", 121}, {"CustomTextA", "Orca"}, {"CustomTextC", "Roadie"},
                     {"CustomTextE", "Trainers"}, {"CustomNumber1", 1234}, {"CustomNumber2", 57},
                     {"CustomNumber3", 1460}, {"CustomNumber4", 12}, {"CustomNumber5", 230},
                     {"UserNumber", 7.5}, {"UserText", "Note"}, {"PedalIndex", 61.2}, {"PedalBalance", 49.5},
                     {"PZone1", 2.5}, {"PZone2", 5.5}, {"PZone3", 11}, {"PZone4", 21.5},
                     {"PZone5", 30}, {"PZone6", 20.5}, {"PZone7", 9}, {"Comment", "Steady"}});
    }
    Show(QSize(1024, 768));
    const QString shots = hvtest::outputDir() + "/log1024";
    QDir().mkpath(shots);
    auto *tree = qobject_cast<QTreeView *>(Page().vwMaster->TreeWidget());
    ASSERT_NE(tree, nullptr);
    QHeaderView *header = tree->header();
    hv::GridViewData &d = Page().vwMaster->Data();
    ASSERT_TRUE(Page().actAutoWidth->isChecked());
    for (const int preset : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
        QAbstractButton *button = Page().grpPresets->button(preset);
        SCOPED_TRACE(button->text().toStdString());
        button->click();
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(shots + QString("/preset_%1.png").arg(preset)));
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
        const std::vector<int> columns = d.VisibleColumns();
        ASSERT_EQ(header->count(), int(columns.size()));
        int total = 0;
        QStringList cut, shortened;
        const QFontMetrics cells = tree->fontMetrics(), captions = header->fontMetrics();
        for (int section = 0; section < header->count(); ++section) {
            const int width = header->sectionSize(section);
            total += width;
            const int column = columns[size_t(section)];
            const hv::GridColumn &c = d.Column(column);
            const int indent = section == 0 && tree->rootIsDecorated() ? tree->indentation() : 0;
            // Every value shown whole, in at least the cell's narrow margins (2 pixels a side);
            // a text at least its first letters.
            const int room = width - indent - 4;
            bool whole = true;
            for (int pos = 0; pos < d.RowCount() && !c.OnGetPicture; ++pos) {
                const QString text = d.CellText(pos, column);
                whole &= cells.elidedText(text, Qt::ElideRight, room) == text;
            }
            if (!whole && (d.IsNumericColumn(column) || room < cells.horizontalAdvance("Mmm")))
                cut << c.caption + " (value)";
            // The caption's first word whole, in the room the header's style leaves it.
            QStyleOptionHeader option;
            option.initFrom(header);
            option.rect = QRect(0, 0, width, header->height());
            int label = std::min(width - 4, header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width());
            if (c.sortOrder != hv::SortOrder::None)
                label -= header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, header) + 4;
            // Never cut to one letter: at least two and a full stop ("Ma.").
            const QString word = c.caption.section(' ', 0, 0);
            if (c.showCaption && captions.horizontalAdvance(word) > label)
                (captions.horizontalAdvance(word.left(2) + ".") > label ? cut : shortened) << c.caption + " (caption)";
        }
        // The columns fill the page: nothing beyond it, no gap after the last.
        EXPECT_EQ(total, tree->viewport()->width());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
        for (int section = 0; section < header->count(); ++section)
            EXPECT_EQ(tree->model()->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString(),
                      d.Column(columns[size_t(section)]).caption);
        RecordProperty(QString("shortened_%1").arg(preset).toStdString(), shortened.join(", ").toStdString());
    }
}

// A start on the calendar leaves the log's rows for later, and makes them once the program
// is idle, before the user asks for the log: its first showing has nothing left to make.
TEST_F(LogAsInstalled, AStartElsewhereMakesTheLogsRowsWhenIdle) {
    RegWriteInteger(installedlog::kOptionsKey, "TabIndex", int(apPlanner));
    Create();
    AddRaceAndEasyRun();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
    form->timTip->stop();
    hv::GridTableView *view = Page().vwMaster;
    ASSERT_EQ(form->ActivePage(), apPlanner);
    EXPECT_TRUE(view->RefreshWaiting());
    // The program idle in its event loop, as before any key of the user's.
    EXPECT_TRUE(hvtest::waitUntil([view] { return !view->RefreshWaiting(); }, "the log's rows made while idle"));
    EXPECT_EQ(form->ActivePage(), apPlanner);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->Data().RowCount(), 2);
    // The page shows them as made.
    form->SetActivePage(apLog);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<QTreeView *>(view->TreeWidget())->model()->rowCount(), 2);
}

