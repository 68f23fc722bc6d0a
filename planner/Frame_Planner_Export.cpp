// The calendar's exports (the Outlook file, pictures, the grid as a spreadsheet, HTML,
// text or XML) and the data of the weekly report.
#include "planner/Frame_Planner.h"
#include "planner/HVWeeklyReport.h"
#include "planner/PlannerGrid.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVBusy.h"
#include "foundation/HVExportFile.h"
#include "foundation/HVFileDialogs.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Units.h"
#include "platform/core/SaveFile.h"
#include "platform/export/TableExport.h"
#include "platform/image/Jpeg.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QSaveFile>
#include <algorithm>
#include <functional>

namespace {

// Wait cursor and a frame that takes no input until the work is done, however it ends.
class TFrameBusy {
public:
    // Like TBusy without the grid: the frame's previous enabled state is restored, and the wait
    // cursor is shown only when asked for.
    TFrameBusy(QWidget *AFrame, bool AWaitCursor) : FFrame(AFrame), FEnabled(AFrame->isEnabled()), FCursor(AWaitCursor) {
        FFrame->setEnabled(false);
        if (FCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TFrameBusy() {
        if (FCursor)
            QApplication::restoreOverrideCursor();
        FFrame->setEnabled(FEnabled);
    }
    TFrameBusy(const TFrameBusy &) = delete;
    TFrameBusy &operator=(const TFrameBusy &) = delete;

private:
    QWidget *FFrame;
    bool FEnabled, FCursor;
};

// Asks for the file; empty when cancelled.
QString AskFileName(const char *ADefaultExt, const char *AFilter) {
    // Filters take the "description|pattern" form, as in "BMP (*.bmp)|*.bmp".
    THVSaveDialog dialog;
    dialog.DefaultExt = QString::fromLatin1(ADefaultExt);
    dialog.Filter = QString::fromLatin1(AFilter);
    return dialog.Execute() ? dialog.FileName : QString();
}

// The file is replaced whole or not at all.
void SaveWhole(const QString &AFileName, const std::function<bool(QSaveFile &)> &AWrite) {
    QString why;
    // A failed write becomes an export error naming the file and the reason SaveFileWhole gave.
    if (!hv::SaveFileWhole(AFileName, AWrite, &why))
        throw hv::EExportError::CannotWrite(AFileName, why);
}

// A value of the Outlook file: in double quotes, which no value may hold itself.
QString OutlookValue(const QString &AText) {
    // Quotes inside are removed, not doubled: say "hi" becomes "say hi".
    QString text = AText;
    text.remove(QLatin1Char('"'));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The grid's markup with every NOWRAP as VALIGN=TOP and each cell at the top, as the
// calendar shows it. Texts inside the cells are escaped, so only tags are changed.
QString TopAlignedHtml(const QString &AHtml) {
    QString out;
    // Leaves room for about one extra eighth, for the inserted VALIGN attributes.
    out.reserve(AHtml.size() + AHtml.size() / 8);
    int pos = 0;
    // Text between tags is copied unchanged; a '<' without a closing '>' ends the scan and the
    // rest is copied as it is.
    while (pos < AHtml.size()) {
        const int open = AHtml.indexOf(QLatin1Char('<'), pos);
        if (open < 0) {
            out += QStringView(AHtml).mid(pos);
            break;
        }
        const int close = AHtml.indexOf(QLatin1Char('>'), open);
        if (close < 0) {
            out += QStringView(AHtml).mid(pos);
            break;
        }
        out += QStringView(AHtml).mid(pos, open - pos);
        QString tag = AHtml.mid(open, close - open + 1);
        // Every tag is rewritten, not only cells: "<td NOWRAP>" becomes "<td VALIGN=TOP>", which
        // already holds VALIGN and so gets nothing more.
        tag.replace(QStringLiteral("NOWRAP"), QStringLiteral("VALIGN=TOP"));
        // Only a real td tag counts: "<td>" and "<td class=x>" qualify, while "<tdx>" does not;
        // "<td>" becomes "<td VALIGN=TOP>".
        const bool cell = tag.startsWith(QLatin1String("<td"), Qt::CaseInsensitive) &&
                          (tag.size() == 4 || tag.at(3) == QLatin1Char(' ') || tag.at(3) == QLatin1Char('>'));
        if (cell && !tag.contains(QLatin1String("VALIGN"), Qt::CaseInsensitive))
            tag.insert(3, QStringLiteral(" VALIGN=TOP"));
        out += tag;
        pos = close + 1;
    }
    return out;
}

// Indexes the kinds table in ExportCalendar, so the order of the two must stay the same.
enum TGridExport { geExcel, geHTML, geText, geXML };

} // namespace

// ---- the Outlook file ------------------------------------------------------------------------------

void TframePlanner::ExportToOutlook() {
    // Without an exercise table there is no export; a closed table still gives a file with the
    // header line only.
    if (!FDataSet)
        return;
    const QString fileName = AskFileName("csv", "Comma Separated Values (*.csv)|*.csv");
    // Only a written file is remembered as the last export and announced.
    if (fileName.isEmpty() || !WriteExportFile(fileName, [this, &fileName] { WriteOutlookFile(fileName); }))
        return;
    FLastExportFileName = fileName;
    MessageDlg(hv::ExportFinishedText(fileName), mtInformation, mbOK);
}

void TframePlanner::WriteOutlookFile(const QString &AFileName) {
    TFrameBusy busy(this, true);

    // The header names are quoted the same way as the values.
    QStringList header{QStringLiteral("Start Date"), QStringLiteral("Start Time"), QStringLiteral("End Date"),
                       QStringLiteral("End Time"), QStringLiteral("Description")};
    // The optional columns follow the calendar's detail level, in this order.
    const QList<QPair<bool, const char *>> optional{{FShow.ShowPerson, "Athlete"}, {FShow.ShowSport, "Sport"},
                                                    {FShow.ShowEvent, "Event"},    {FShow.ShowGroup, "Type"},
                                                    {FShow.ShowDistance, "Distance"}};
    for (const auto &column : optional)
        if (column.first)
            header << QString::fromLatin1(column.second);
    for (QString &name : header)
        name = OutlookValue(name);
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");

    // A cursor of its own: the calendar's selection and position stay as they are.
    hv::DataSet rows;
    if (FDataSet->Active()) {
        rows.CloneCursor(*FDataSet, true);
        rows.SetIndexFieldNames(QStringLiteral("DateTime"));
        // Only the selected days, through the end day, in DateTime order.
        rows.SetFilter(ExerciseFilter(SelectedStartDate(), SelectedEndDate() + 1));
        rows.SetFiltered(true);
        const hv::FormatSettings &fs = FPlannerDateSettings;
        auto field = [&rows](const char *AName) { return rows.FieldByName(QLatin1String(AName)); };
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const TDateTime start = field("DateTime")->AsDateTime();
            const QString day = FormatDateTime(fs.shortDatePattern, start, fs);
            // The end keeps the start's date, also past midnight.
            const TDateTime end = start + Frac(field("Duration")->AsDateTime());
            QStringList values{day, FormatDateTime(fs.longTimePattern, start, fs), day,
                               FormatDateTime(fs.longTimePattern, end, fs), field("Comment")->AsString()};
            if (FShow.ShowPerson)
                values << field("Person")->AsString();
            if (FShow.ShowSport)
                values << field("Sport")->AsString();
            if (FShow.ShowEvent)
                values << field("Event")->AsString();
            if (FShow.ShowGroup)
                values << field("Group")->AsString();
            // Distance is written as a plain number, through FloatToStr.
            if (FShow.ShowDistance)
                values << FloatToStr(field("Distance")->AsFloat());
            for (QString &value : values)
                value = OutlookValue(value);
            text += values.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
        }
    }
    // The whole text is written as UTF-8 in one go.
    const QByteArray bytes = text.toUtf8();
    SaveWhole(AFileName, [&bytes](QSaveFile &AFile) { return hv::WriteAll(AFile, bytes); });
}

// ---- pictures --------------------------------------------------------------------------------------------

namespace {

// The frame as it shows, once the dialog has gone and the calendar is painted again.
QImage FramePicture(QWidget *AFrame) {
    QCoreApplication::processEvents();
    // Captures the frame widget and its children only, at their on-screen size.
    return AFrame->grab().toImage();
}

void SaveJpegPicture(const QImage &APicture, const QString &AFileName) {
    QString why;
    // A failed save becomes a PictureNotWritten error carrying the reason.
    if (!hv::SaveJpeg(APicture, AFileName, hv::kDefaultJpegQuality, &why))
        throw PictureNotWritten(AFileName, why);
}

} // namespace

void TframePlanner::ExportToBMP() {
    // Cancelling the dialog writes nothing and keeps the previous last export.
    const QString fileName = AskFileName("bmp", "BMP (*.bmp)|*.bmp");
    if (fileName.isEmpty() || !WriteExportFile(fileName, [this, &fileName] {
            const QImage picture = FramePicture(this);
            SaveWhole(fileName, [&picture](QSaveFile &AFile) { return picture.save(&AFile, "BMP"); });
        }))
        return;
    FLastExportFileName = fileName;
}

void TframePlanner::ExportToJPG(const QString &AFileName) {
    // A given file name skips the dialog and WriteExportFile, so errors reach the caller and the
    // name is not kept as the last export.
    if (!Trim(AFileName).isEmpty()) {
        SaveJpegPicture(FramePicture(this), AFileName);
        return;
    }
    const QString fileName = AskFileName("jpg", "JPG (*.jpg)|*.jpg");
    if (fileName.isEmpty() ||
        !WriteExportFile(fileName, [this, &fileName] { SaveJpegPicture(FramePicture(this), fileName); }))
        return;
    FLastExportFileName = fileName;
}

// ---- the grid as a document ----------------------------------------------------------------------------

namespace {

// The calendar's cells as a table: every week row, or the selected ones; eight columns.
hv::ExportTable CalendarTable(const TframePlanner &AFrame, bool AAllRows) {
    hv::ExportTable table;
    // Columns are named "vwPlanner" plus the day or "Week"; captions are the plain names.
    table.name = QStringLiteral("vwPlanner");
    table.title = TfrmMain::PageCaption(apPlanner);
    const char *const columns[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "Week"};
    for (const char *column : columns) {
        table.columnNames << QStringLiteral("vwPlanner") + QString::fromLatin1(column);
        table.captions << QString::fromLatin1(column);
    }
    QList<int> rows;
    if (AAllRows) {
        for (int r = 0; r < AFrame.Weeks(); ++r)
            rows << r;
    } else {
        // Selected rows are sorted so the export follows the calendar's order, whatever the order
        // of selection.
        rows = AFrame.grdPlanner->SelectedRows();
        std::sort(rows.begin(), rows.end());
    }
    for (int r : rows) {
        hv::ExportRow row;
        for (int c = 0; c < TPlannerGrid::ColumnCount; ++c) {
            // The cell's lines; the break after the last one shows nothing.
            QStringList lines = PlannerCellLines(AFrame.CellText(r, c));
            // A cell holding "a\nb\n\n" exports as "a\nb".
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            row.cells.push_back(hv::ExportCell::fromText(lines.join(QLatin1Char('\n'))));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

void ExportCalendar(TframePlanner &AFrame, TGridExport AKind, bool AAllRows) {
    // One entry per TGridExport value, in the same order.
    static const struct {
        const char *ext;
        const char *filter;
    } kinds[] = {{"xlsx", "Excel (*.xlsx)|*.xlsx"}, {"html", "HTML (*.html)|*.html"},
                 {"txt", "Text (*.txt)|*.txt"}, {"xml", "XML (*.xml)|*.xml"}};
    const QString fileName = AskFileName(kinds[AKind].ext, kinds[AKind].filter);
    if (fileName.isEmpty())
        return;
    // The lambda captures by reference; THVBusy shows the exporting message and supplies the
    // progress used by every writer.
    const bool written = WriteExportFile(fileName, [&] {
        THVBusy busy(hv::ExportingText(fileName));
        const hv::ExportProgress progress = busy.ExportProgress();
        const hv::ExportTable table = CalendarTable(AFrame, AAllRows);
        switch (AKind) {
        case geExcel:
            hv::ExportTableToXlsx(table, fileName, progress);
            break;
        case geHTML: {
            // The HTML is top-aligned before it is saved whole.
            const QByteArray bytes = TopAlignedHtml(hv::TableToHtml(table, progress)).toUtf8();
            SaveWhole(fileName, [&bytes](QSaveFile &AFile) { return hv::WriteAll(AFile, bytes); });
            break;
        }
        case geText: {
            hv::TextExportOptions options;
            // Text exports use a comma between cells.
            options.separator = QStringLiteral(",");
            hv::ExportTableToText(table, fileName, options, progress);
            break;
        }
        case geXML:
            hv::ExportTableToXml(table, fileName, progress);
            break;
        }
    });
    if (!written)
        return;
    // The name is kept through a setter, because this free function cannot reach the frame's
    // private field.
    AFrame.SetLastExportFileName(fileName);
    MessageDlg(hv::ExportFinishedText(fileName), mtInformation, mbOK);
}

} // namespace

// All four exports go through ExportCalendar and differ only in kind.
void TframePlanner::ExportToExcel(bool AAllRows) { ExportCalendar(*this, geExcel, AAllRows); }
void TframePlanner::ExportToHTML(bool AAllRows) { ExportCalendar(*this, geHTML, AAllRows); }
void TframePlanner::ExportToText(bool AAllRows) { ExportCalendar(*this, geText, AAllRows); }
void TframePlanner::ExportToXML(bool AAllRows) { ExportCalendar(*this, geXML, AAllRows); }

// ---- the weekly report's data ----------------------------------------------------------------------------

void TframePlanner::WeeklyReport(const QString &AAthlete, TDateTime AStartDate, TDateTime AEndDate) {
    // The report needs a single athlete.
    if (AAthlete.isEmpty()) {
        MessageDlg(QStringLiteral("Please select an athlete before printing weekly report"), mtInformation, mbOK);
        return;
    }
    // More than 7 days between start and end is refused; Monday to the following Monday, exactly
    // 7, passes.
    if (AEndDate - AStartDate > 7) {
        MessageDlg(QStringLiteral("Please select a single week before printing weekly report"), mtInformation, mbOK);
        return;
    }
    // The frame takes no input meanwhile, but no wait cursor is shown.
    TFrameBusy busy(this, false);
    // The four report tables are emptied on each call, so no rows of an earlier report remain.
    for (hv::DataSet *table : {cdsWeeklyReportExericises, cdsWeeklyReportStats, cdsWeeklyReportDetail,
                               cdsWeeklyReportSummary})
        table->EmptyDataSet();

    double target = 0;
    int weekNo = 0;
    QString periodName, notes;
    // A week without a row reports no notes, an undefined period, target 0 and the calendar week
    // number.
    if (!GetWeekReport(AAthlete, AStartDate, target, weekNo, periodName, notes)) {
        notes.clear();
        periodName = QStringLiteral("Undefined");
        target = 0;
        weekNo = WeekOfTheYear(AStartDate);
    }
    // The report always covers the whole week of AStartDate, from its Monday.
    const TDateTime monday = StartOfTheWeek(AStartDate);

    // Cursors of their own, so the calendar's and the sets table's selections stay.
    hv::DataSet rows, sets;
    const bool haveRows = FDataSet && FDataSet->Active();
    if (haveRows) {
        rows.CloneCursor(*FDataSet, true);
        rows.SetIndexFieldNames(QStringLiteral("DateTime"));
        // The report is the named athlete's, whatever the calendar shows.
        rows.SetFilter(ExerciseFilter(monday, monday + 7) + QStringLiteral(" AND ") +
                       ExactFilter(QStringLiteral("Person"), AAthlete));
        rows.SetFiltered(true);
    }
    const bool haveSets = FDetailDataSet && FDetailDataSet->Active();
    if (haveSets)
        sets.CloneCursor(*FDetailDataSet, true);

    hv::DataSet *exercises = cdsWeeklyReportExericises, *detail = cdsWeeklyReportDetail,
                *summary = cdsWeeklyReportSummary, *stats = cdsWeeklyReportStats;
    // Adds to a sport's summary row, or starts one with a count of 1: two runs of 5 and 7 in a
    // week give distance 12 and count 2.
    auto addToSummary = [summary](const QString &ASport, double ADistance, TDateTime ADuration, const QString &AUnit) {
        if (summary->Locate(QStringLiteral("sport"), ASport)) {
            summary->Edit();
            summary->FieldByName(QStringLiteral("duration"))
                ->SetAsDateTime(summary->FieldByName(QStringLiteral("duration"))->AsDateTime() + ADuration);
            summary->FieldByName(QStringLiteral("distance"))
                ->SetAsFloat(summary->FieldByName(QStringLiteral("distance"))->AsFloat() + ADistance);
            summary->FieldByName(QStringLiteral("count"))
                ->SetAsInteger(summary->FieldByName(QStringLiteral("count"))->AsInteger() + 1);
            summary->Post();
        } else {
            summary->AppendRecord({ASport, ADistance, ADuration, 1, AUnit});
        }
    };

    // Each of the seven passes walks all of the week's rows and keeps those of one weekday;
    // DayOfTheWeek counts Monday as 1, so subtracting 1 matches day, where 0 is Monday, as monday
    // + day shows.
    for (int day = 0; day < 7; ++day) {
        if (haveRows)
            for (rows.First(); !rows.Eof(); rows.Next()) {
                if (DayOfTheWeek(rows.FieldByName(QStringLiteral("DateTime"))->AsDateTime()) - 1 != day)
                    continue;
                const qint64 key = rows.FieldByName(QStringLiteral("Key"))->AsLargeInt();
                const QString sport = rows.FieldByName(QStringLiteral("Sport"))->AsString();
                const double distance = rows.FieldByName(QStringLiteral("Distance"))->AsFloat();
                const TDateTime duration = rows.FieldByName(QStringLiteral("Duration"))->AsDateTime();
                // Values go in the table's column order; heart rates are rounded to whole numbers.
                exercises->AppendRecord({key, day, sport, distance, duration,
                                         rows.FieldByName(QStringLiteral("Group"))->AsString(),
                                         rows.FieldByName(QStringLiteral("Comment"))->AsString(),
                                         int(Round(rows.FieldByName(QStringLiteral("HeartAverage"))->AsFloat())),
                                         int(Round(rows.FieldByName(QStringLiteral("HeartMaximum"))->AsFloat()))});
                if (haveSets) {
                    // The sets of one exercise, found by its key in detailkey.
                    sets.SetFilter(QStringLiteral("detailkey = ") + IntToStr(key));
                    sets.SetFiltered(true);
                    for (sets.First(); !sets.Eof(); sets.Next())
                        detail->AppendRecord({key, sets.FieldByName(QStringLiteral("exercise"))->AsString(),
                                              sets.FieldByName(QStringLiteral("time"))->Value(),
                                              sets.FieldByName(QStringLiteral("sets"))->AsInteger(),
                                              sets.FieldByName(QStringLiteral("reps"))->AsInteger(),
                                              sets.FieldByName(QStringLiteral("weight"))->AsFloat()});
                }
                QString unit;
                int points = 0;
                // Only the unit is used, for the sport's summary row.
                GetSportUnitAndPoints(sport, unit, points, true);
                addToSummary(sport, distance, duration, unit);
                // The week's total sums durations only: distances of different sports differ in unit.
                addToSummary(QStringLiteral("_Total"), 0, duration, QString());
            }
        double weight = 0, fat = 0;
        QString blood, dayNotes;
        // Each day gets a stats row, with zeros and empty texts when the athlete has no
        // measurement that day.
        GetDailyStats(AAthlete, monday + day, weight, blood, fat, dayNotes);
        stats->AppendRecord({day, weight, blood, fat, dayNotes});
    }

    // The filled tables go to ShowWeeklyReport together with the week's own data.
    ShowWeeklyReport(notes, periodName, weekNo, monday, target, AAthlete, exercises, stats, detail, summary);
}

// ---- the main window's steps ------------------------------------------------------------------------------

void InstallPlannerExports() {
    // Registers the calendar's handlers on the main window; each one does nothing while
    // framePlanner is null.
    TMainPageHooks &h = TfrmMain::Hooks();
    h.WeeklyReport = [] {
        if (framePlanner)
            framePlanner->WeeklyReport(framePlanner->SelectedAthlete(), framePlanner->SelectedStartDate(),
                                       framePlanner->SelectedEndDate());
    };
    // The calendar's pictures; every other page keeps what was there before.
    h.ExportPicture = [previous = h.ExportPicture](THVActivePage APage, int AKind) {
        // Pages other than the calendar go to the handler that was installed before this one.
        if (APage != apPlanner) {
            RunHook(previous, APage, AKind);
            return;
        }
        if (!framePlanner)
            return;
        // Kind 0 gives a BMP and kind 2 a JPG; any other kind does nothing on the calendar page.
        if (AKind == 0)
            framePlanner->ExportToBMP();
        else if (AKind == 2)
            framePlanner->ExportToJPG(QString());
    };
    // The export commands on the calendar's page: the calendar's own grid and Outlook file.
    h.ExportDocument[int(apPlanner)] = [](int AKind) {
        if (!framePlanner)
            return;
        // Kinds 0 to 2 pick Excel, HTML and text; any other kind gives XML. Each exports every
        // week row.
        switch (AKind) {
        case 0: framePlanner->ExportToExcel(true); break;
        case 1: framePlanner->ExportToHTML(true); break;
        case 2: framePlanner->ExportToText(true); break;
        default: framePlanner->ExportToXML(true); break;
        }
    };
    // An empty name when there is no calendar frame.
    h.LastExportFile[int(apPlanner)] = [] { return framePlanner ? framePlanner->LastExportFileName() : QString(); };
    // The Outlook file, written from the selected days.
    h.ExportOutlook = [] {
        if (framePlanner)
            framePlanner->ExportToOutlook();
    };
}
