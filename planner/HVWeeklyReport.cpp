/*
 * Builds a training week's report as HTML lines, writes them to a temporary page, shows that page
 * in a ribbon window and lets the user print it, save it or send it by e-mail. WeeklyReportLines
 * reads the week's exercises, sets, daily measurements and summary through separate filtered
 * cursors and fills fixed templates, one table row per line. The window keeps six checkable
 * section switches, saved in the registry; toggling any of them rebuilds and reloads the page.
 * ReportLines holds the lines last built, and saving and e-mailing write those lines rather than
 * rebuilding them. ShowWeeklyReport sets the data first, then loads the switches, writes the
 * report and runs the window modally.
 */
#include "planner/HVWeeklyReport.h"

#include "planner/PlannerSettings.h"
#include "foundation/Form_Email.h"
#include "foundation/HVExportFile.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Units.h"
#include "foundation/HVWebBrowser.h"
#include "platform/core/SaveFile.h"
#include "platform/dataset/DataSet.h"
#include "platform/export/TableExport.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WritableFile.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWebEngineSettings>

// Registry path where LoadSettings and SaveSettings keep the six section switches, one bool value
// per switch name.
const QString WeeklyReportRegistryKey = QStringLiteral("\\Software\\Halvoran\\RV3\\WeeklyReport");

namespace {

// Shown by dxmPrintClick whenever printing neither succeeds nor is cancelled, including when the
// page never finished loading.
const QString kPrintProblem = QStringLiteral(
    "There was a problem trying to print the weekly report.  Please contact Halvoran support for assistance.");

// ---- the page's lines ---------------------------------------------------------------------------------

const char *const kHead = "<html><head><meta charset=\"utf-8\"><title>Halvoran Runvale Weekly Report</title></head>"
                          // Tahoma first; where it is missing, a sans-serif face that is there.
                          "<body style=\"font-family: tahoma, 'DejaVu Sans', 'Liberation Sans', Arial, sans-serif\">";
// Templates use "_percent_" in place of a literal "%" so that Fill reads only real placeholders as
// values; Fill turns each one back into "%".
const char *const kTable =
    "<table align=\"center\" cellpadding=\"0\" cellspacing=\"0\" width=\"100_percent_\">";
// The notes cell spans four rows, so it sits beside the athlete, week, target and period rows that
// follow.
const char *const kAthleteWithNotes =
    "<tr><td width=\"45_percent_\" valign=\"top\">Athlete: <b>%s</b></td><td width=\"5_percent_\" "
    "colspan=\"2\">&nbsp;</td><td rowspan=\"4\" style=\"border: 1px solid #000000; padding: 2px\" valign=\"top\" "
    "width=\"50_percent_\">Weekly Notes: %s</td></tr>";
const char *const kAthlete = "<tr><td width=\"45_percent_\" valign=\"top\">Athlete: <b>%s</b></td><td "
                             "width=\"55_percent_\" colspan=\"6\">&nbsp;</td>";
const char *const kWeek = "<tr><td width=\"45_percent_\" valign=\"top\">Week: %d (%s - %s)</td><td "
                          "width=\"5_percent_\" colspan=\"2\"></td></tr>";
const char *const kTarget = "<tr><td width=\"45_percent_\" valign=\"top\">Target Hours: %1.1f</td><td "
                            "width=\"5_percent_\" colspan=\"2\">&nbsp;</td></tr>";
const char *const kPeriod = "<tr><td width=\"45_percent_\" valign=\"top\">Training Period: %s</td><td "
                            "width=\"5_percent_\" colspan=\"2\">&nbsp;</td></tr>";
const char *const kSpacer = "<tr><td align=\"center\" colspan=\"4\"><br /></td></tr>";
const char *const kSummaryTotal = "<tr><td align=\"center\" colspan=\"4\" valign=\"top\"><u><b>Weekly total of %s "
                                  "exercises with duration of %s</b></u><br /></td></tr>";
const char *const kSummarySport = "<tr><td align=\"center\" colspan=\"4\" valign=\"top\">%s x <b>%s</b> %s with "
                                  "duration of <b>%s</b><br /></td></tr>";
// The last %s takes the unit straight after the distance, with no space, giving text such as
// "42.2km".
const char *const kSummaryDistance =
    "<tr><td align=\"center\" colspan=\"4\" valign=\"top\">%s x <b>%s</b> %s with duration of <b>%s</b> and "
    "covering <b>%s</b>%s<br /></td></tr>";
const char *const kSummaryNone = "<tr><td align=\"center\" colspan=\"4\" valign=\"top\"><b>No information for "
                                 "weekly summary</b><br /></td></tr>";
const char *const kDayHeading =
    "<tr><td align=\"left\" colspan=\"2\" style=\"border-bottom-style: solid; border-bottom-width: 1px; "
    "border-bottom-color: #000000\"><b>%s</b></td><td align=\"right\" colspan=\"2\" style=\"border-bottom-width: "
    "1px; border-bottom-color: #000000; border-bottom-style: solid;\">%s</td></tr>";
const char *const kNoExercises = "<tr><td align=\"left\" colspan=\"4\" style=\"padding-left: 5px\" valign=\"top\">No "
                                 "exercises<br /></td></tr>";
const char *const kExercise = "<tr><td align=\"left\" colspan=\"4\" style=\"padding-left: 5px\" "
                              "valign=\"top\"><b>%s</b> %s %s %s %s<br /></td></tr>";
const char *const kSet = "<tr><td align=\"left\" colspan=\"4\" style=\"padding-left: 40px\" valign=\"top\">%s x %s "
                         "%s (%s)<br /></td></tr>";
const char *const kTimedSet = "<tr><td align=\"left\" colspan=\"4\" style=\"padding-left: 40px\" valign=\"top\">%s "
                              "x %s %s (%s) in %s<br /></td></tr>";
const char *const kComment =
    "<tr><td align=\"left\" colspan=\"4\" style=\"padding-left: 20px\" valign=\"top\">%s</td></tr>";
const char *const kNotes = "<tr><td align=\"left\" colspan=\"4\" %s valign=\"top\">Notes: %s</td></tr>";
const char *const kNotesEnd = "<tr><td align=\"left\" colspan=\"4\" %s valign=\"top\">&nbsp;</td></tr>";
// kTopStyle and kBottomStyle border the notes row and the blank row under it on three sides each,
// so together the two rows form one closed box.
const char *const kTopStyle =
    "style=\"border-left-style:solid;border-left-width:1px;border-left-color:#000000;border-top-style:solid;"
    "border-top-width:1px;border-top-color:#000000;border-right-style:solid;border-right-width:1px;"
    "border-right-color:#000000;padding-left: 5px\"";
const char *const kBottomStyle =
    "style=\"border-left-style:solid;border-left-width:1px;border-left-color:#000000;border-bottom-style:solid;"
    "border-bottom-width:1px;border-bottom-color:#000000;border-right-style:solid;border-right-width:1px;"
    "border-right-color:#000000;padding-left: 5px\"";
const char *const kEnd = "</table></body></html>";

// Fills a template in one pass: "_percent_" becomes "%" first, then %s, %d, %1.1f and
// %% take the values in order. What a value holds is never read as a placeholder, so
// "%1" or "_percent_" in a comment appears as typed; any other "%" stays as it is.
QString Fill(const char *ATemplate, const QList<QVariant> &AValues = {}) {
    // The literal "%" from "_percent_" is normally followed by a quote character, so the loop
    // below falls through to its last branch and copies it unchanged.
    const QString tpl = QString::fromLatin1(ATemplate).replace(QStringLiteral("_percent_"), QStringLiteral("%"));
    QString out;
    out.reserve(tpl.size() + 64);
    // Index of the next value to use; a placeholder past the end of AValues gets an empty
    // QVariant, so it prints as an empty string or 0.
    int next = 0;
    for (int i = 0; i < tpl.size(); ++i) {
        const QChar c = tpl.at(i);
        // The text after the current "%" is checked for each placeholder; for example Fill("%s x
        // %s", {"3", "Run"}) gives "3 x Run".
        const QStringView rest = QStringView(tpl).mid(i + 1);
        if (c != QLatin1Char('%')) {
            out += c;
        } else if (rest.startsWith(u's')) {
            out += AValues.value(next++).toString();
            i += 1;
        } else if (rest.startsWith(u'd')) {
            out += IntToStr(AValues.value(next++).toLongLong());
            i += 1;
        } else if (rest.startsWith(u"1.1f")) {
            // Uses Format with "%1.1f", so 18.5 reads "18.5" and 72 reads "72.0"; i then skips the
            // four characters "1.1f".
            out += Format(QStringLiteral("%1.1f"), {AValues.value(next++).toDouble()});
            i += 4;
        } else if (rest.startsWith(u'%')) {
            // "%%" gives a single "%", as in "Body Fat: %1.1f%%", which gives "Body Fat: 18.5%".
            out += c;
            i += 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Every value taken from the data or the caller goes through this before it reaches the page, so
// "<" or "&" in a name or note shows as text.
QString Html(const QString &AText) { return AText.toHtmlEscaped(); }

// A duration as hours, minutes and seconds with the locale's separator. The hours are
// whole hours, so a week of 25 hours reads 25:00:00.
QString ReportTime(TDateTime AValue) {
    // TDateTime counts days: 0.0625 days is rounded to 5400000 ms, and whole-second division gives
    // 5400 s, which reads 1:30:00. Negative durations read 0:00:00.
    const int64_t seconds = Round(std::max(0.0, AValue) * MSecsPerDay) / 1000;
    const QChar sep = hv::formatSettings().timeSeparator;
    return QString::number(seconds / 3600) + sep + QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')) +
           sep + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Used for the week's first and last dates in the header line.
QString LongDate(TDateTime ADate) { return Html(FormatDateTime(QStringLiteral("d mmmm yyyy"), ADate)); }
QString DayDate(TDateTime ADate) { return Html(FormatDateTime(QStringLiteral("dddd d mmmm yyyy"), ADate)); }

// A cursor of its own over a table, so the caller's selection is never touched. With
// AOwnOrder the table's index order is kept; otherwise rows come in the order they were added.
bool OpenCursor(hv::DataSet &ACursor, hv::DataSet *ASource, bool AOwnOrder, const QString &AFilter = QString()) {
    // Returns false when there is no source or it is not open; callers then print their "none"
    // line or leave the values out.
    if (!ASource || !ASource->Active())
        return false;
    ACursor.CloneCursor(*ASource, !AOwnOrder);
    // Any earlier filter is switched off, so only AFilter, or no filter at all, limits the rows.
    ACursor.SetFiltered(false);
    if (!AFilter.isEmpty()) {
        ACursor.SetFilter(AFilter);
        ACursor.SetFiltered(true);
    }
    // Callers loop with Eof and Next from here, without moving the source's own position.
    ACursor.First();
    return true;
}

// Both helpers look fields up by name, so the datasets passed in must have the named columns.
QString Text(const hv::DataSet &ARow, const char *AField) { return ARow.FieldByName(QLatin1String(AField))->AsString(); }
double Number(const hv::DataSet &ARow, const char *AField) { return ARow.FieldByName(QLatin1String(AField))->AsFloat(); }

void AddSummary(QStringList &ALines, const TWeeklyReportData &AData) {
    hv::DataSet summary;
    // An absent, closed or empty summary table gives one "No information" line instead of any
    // rows.
    if (!OpenCursor(summary, AData.Summary, true) || summary.IsEmpty()) {
        ALines << Fill(kSummaryNone);
        return;
    }
    for (; !summary.Eof(); summary.Next()) {
        const QString sport = Text(summary, "sport");
        // Rows are read in the table's index order, and each is printed where it falls in that
        // order, the "_Total" row included.
        const int count = summary.FieldByName(QStringLiteral("count"))->AsInteger();
        const QString duration = ReportTime(summary.FieldByName(QStringLiteral("duration"))->AsDateTime());
        const double distance = Number(summary, "distance");
        // A count of 0 or 1 takes the singular word; the total row does not use it.
        const QString word = count < 2 ? QStringLiteral("exercise") : QStringLiteral("exercises");
        // The row whose sport is "_Total" is the weekly total; other rows print with a distance
        // only when it is non-zero.
        if (sport == QLatin1String("_Total"))
            ALines << Fill(kSummaryTotal, {IntToStr(count), duration});
        else if (distance == 0)
            ALines << Fill(kSummarySport, {IntToStr(count), Html(sport), word, duration});
        else
            ALines << Fill(kSummaryDistance, {IntToStr(count), Html(sport), word, duration, Html(FloatToStr(distance)),
                                              Html(Text(summary, "unit"))});
    }
}

// Builds the right-hand text of a day's heading from that day's measurement row.
QString MeasurementText(const hv::DataSet &AStats, bool AHasRow, bool AShow) {
    QString text;
    if (AHasRow) {
        const double weight = Number(AStats, "weight");
        const QString blood = Text(AStats, "blood");
        const double fat = Number(AStats, "fat");
        // Zero weight and zero body fat, and an empty blood pressure, are left out; weight 72 and
        // fat 18.5 give "Weight: 72.0 Body Fat: 18.5%".
        if (weight != 0)
            text += Fill("Weight: %1.1f", {weight});
        if (!blood.isEmpty())
            text += Fill(" BP: %s", {Html(blood)});
        if (fat != 0)
            text += Fill(" Body Fat: %1.1f%%", {fat});
    }
    // Trim catches the case where only the leading space of " BP:" was added; a hidden or blank
    // measurement becomes a non-breaking space.
    return !AShow || Trim(text).isEmpty() ? QStringLiteral("&nbsp;") : text;
}

void AddExercises(QStringList &ALines, const TWeeklyReportData &AData, const TWeeklyReportSections &ASections, int ADay) {
    hv::DataSet exercises;
    // Only the exercises of day ADay (0 to 6 from the week's start) are shown, in the order they
    // were added.
    if (!OpenCursor(exercises, AData.Exercises, false, QStringLiteral("day = ") + QString::number(ADay)) ||
        exercises.IsEmpty()) {
        ALines << Fill(kNoExercises);
        return;
    }
    for (; !exercises.Eof(); exercises.Next()) {
        const QString sport = Text(exercises, "sport");
        const double distance = Number(exercises, "distance");
        QString distanceText;
        // The unit comes from the sport, not from the row, and the distance is printed to one
        // decimal place before it.
        if (distance != 0) {
            QString unit;
            int points = 0;
            GetSportUnitAndPoints(sport, unit, points, true);
            distanceText = Fill("%1.1f%s", {distance, Html(unit)});
        }
        const int heartAvg = exercises.FieldByName(QStringLiteral("heartavg"))->AsInteger();
        const int heartMax = exercises.FieldByName(QStringLiteral("heartmax"))->AsInteger();
        // Heart rates print only when both average and maximum are positive.
        const QString heart =
            heartAvg > 0 && heartMax > 0 ? Fill(" Heart avg: %d Heart max: %d", {heartAvg, heartMax}) : QString();
        ALines << Fill(kExercise, {Html(sport), Html(Text(exercises, "type")),
                                   ReportTime(exercises.FieldByName(QStringLiteral("duration"))->AsDateTime()),
                                   distanceText, heart});
        if (ASections.Sets) {
            hv::DataSet sets;
            // Sets belong to an exercise through detailkey, which matches that exercise's key
            // field.
            const QString key = IntToStr(exercises.FieldByName(QStringLiteral("key"))->AsLargeInt());
            if (OpenCursor(sets, AData.Sets, false, QStringLiteral("detailkey = ") + key))
                for (; !sets.Eof(); sets.Next()) {
                    const TDateTime time = sets.FieldByName(QStringLiteral("time"))->AsDateTime();
                    QList<QVariant> values{Text(sets, "sets"), Text(sets, "reps"), Html(Text(sets, "exercise")),
                                           FloatToStr(Number(sets, "weight"))};
                    // A zero time means an untimed set; otherwise the extra "in" value takes the
                    // set's time as a duration.
                    if (time == 0) {
                        ALines << Fill(kSet, values);
                    } else {
                        values << ReportTime(time);
                        ALines << Fill(kTimedSet, values);
                    }
                }
        }
        // With Comments on, a row is added for every exercise, even when its comment is empty.
        if (ASections.Comments)
            ALines << Fill(kComment, {Html(Text(exercises, "comment"))});
    }
}

void AddDay(QStringList &ALines, const TWeeklyReportData &AData, const TWeeklyReportSections &ASections, int ADay) {
    hv::DataSet stats;
    // hasRow is false when there is no stats table or no row for the day; the notes cell is then
    // left empty.
    const bool hasRow =
        OpenCursor(stats, AData.Stats, false, QStringLiteral("day = ") + QString::number(ADay)) && !stats.IsEmpty();
    // The heading's date is the week's start plus ADay days, so day 0 is the first day of the
    // week.
    ALines << Fill(kDayHeading, {DayDate(AData.StartOfWeek + ADay), MeasurementText(stats, hasRow, ASections.DailyStats)});
    AddExercises(ALines, AData, ASections, ADay);
    if (ASections.DailyNotes) {
        // The notes row and the closing blank row below it are written only together, so the
        // border box is always complete.
        ALines << Fill(kNotes, {QString::fromLatin1(kTopStyle), hasRow ? Html(Text(stats, "notes")) : QString()});
        ALines << Fill(kNotesEnd, {QString::fromLatin1(kBottomStyle)});
    }
    ALines << Fill(kSpacer);
}

// The page as it is written: UTF-8, every line ended by CR LF, the file replaced whole.
void WriteLines(const QString &AFileName, const QStringList &ALines) {
    // Each line is converted to UTF-8 and ended with CR LF before the whole text is written.
    QByteArray bytes;
    for (const QString &line : ALines)
        bytes += line.toUtf8() + "\r\n";
    QString why;
    // SaveFileWhole writes through a QSaveFile; a failure throws CannotWrite carrying the file
    // name and the reason given.
    if (!hv::SaveFileWhole(AFileName, [&bytes](QSaveFile &AFile) { return hv::WriteAll(AFile, bytes); }, &why))
        throw hv::EExportError::CannotWrite(AFileName, why);
}

// Shows the wait cursor for its lifetime and restores it on scope exit, exceptions included.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// Lets pending events other than the user's run for a while.
void Pause(int AMilliseconds) {
    // The deadline starts when this is called; each pass waits at most the time left, and never
    // less than 1 ms.
    const QDeadlineTimer deadline(AMilliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(std::max<qint64>(1, deadline.remainingTime())));
}

} // namespace

QStringList WeeklyReportLines(const TWeeklyReportData &AData, const TWeeklyReportSections &ASections) {
    QStringList lines;
    // The order of lines is fixed: head and table, athlete, week, target, period, optional
    // summary, seven days, then the end tag.
    lines << Fill(kHead) << Fill(kTable);
    // With weekly notes the athlete row also carries the four-row notes cell; without them it
    // fills the rest of the row.
    if (ASections.WeeklyNotes)
        lines << Fill(kAthleteWithNotes, {Html(AData.Athlete), Html(AData.WeekNotes)});
    else
        lines << Fill(kAthlete, {Html(AData.Athlete)});
    // The week runs from StartOfWeek to six days later, both shown as long dates.
    lines << Fill(kWeek, {AData.WeekNo, LongDate(AData.StartOfWeek), LongDate(AData.StartOfWeek + 6)});
    lines << Fill(kTarget, {AData.Target});
    lines << Fill(kPeriod, {Html(AData.PeriodName)});
    lines << Fill(kSpacer);
    if (ASections.WeeklySummary) {
        AddSummary(lines, AData);
        lines << Fill(kSpacer);
    }
    // Always seven days, each with its heading, exercises, optional notes and a spacer.
    for (int day = 0; day < 7; ++day)
        AddDay(lines, AData, ASections, day);
    lines << Fill(kEnd);
    return lines;
}

QString WeeklyReportTitle(TDateTime AStartOfWeek) {
    // The week's own year: the Monday of week 1 may still lie in December.
    int year = 0;
    // WeekOfTheYear returns the week number and writes the week's year to year.
    const int week = WeekOfTheYear(AStartOfWeek, year);
    // Also used as the default file name for saving and e-mailing, as well as the e-mail's
    // subject.
    return Format(QStringLiteral("Halvoran Report Week %d %d"), {week, year});
}

QString WeeklyReportMailBody(TDateTime AStartOfWeek) {
    int year = 0;
    const int week = WeekOfTheYear(AStartOfWeek, year);
    // The dates in the body run from the start of the week that holds AStartOfWeek to six days
    // after that.
    const TDateTime monday = StartOfTheWeek(AStartOfWeek);
    return Format(QStringLiteral("Please find attached Halvoran Runvale Weekly Report for week %d %d (%s - %s)"),
                  {week, year, DateToStr(monday), DateToStr(monday + 6)});
}

// ---- the window -----------------------------------------------------------------------------------------

THVWeeklyReport::THVWeeklyReport(QWidget *AOwner) : TfrmHVRibbonDialog(AOwner, QStringLiteral("HVWeeklyReport")) {
    // The page file's name carries the time it was created; FormClose removes it with the pattern
    // "hvwr*.htm".
    setWindowTitle(QStringLiteral("Halvoran Runvale"));
    resize(860, 640);
    ReportFileName =
        GetTempFolder() + QStringLiteral("hvwr_") + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()) + ".htm";

    // Actions are children of the window, so the hint loop below finds them with findChildren.
    auto makeAction = [this](const char *AName, const QString &ACaption, const QString &AHint) {
        auto *a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(AHint);
        a->setStatusTip(AHint);
        return a;
    };
    dxmPrint = makeAction("dxmPrint", QStringLiteral("&Print"), QStringLiteral("Print the weekly report"));
    dxmSaveAsWebPage = makeAction("dxmSaveAsWebPage", QStringLiteral("Save as &Web Page"),
                                  QStringLiteral("Save the weekly report as a web page"));
    dxmSendEmail = makeAction("dxmSendEmail", QStringLiteral("Send in &E-mail"),
                              QStringLiteral("Send the weekly report in an e-mail"));
    dxmCloseReport = makeAction("dxmCloseReport", QStringLiteral("&Close Weekly Report"),
                                QStringLiteral("Close without Printing"));
    dxmDailyNotes = makeAction("dxmDailyNotes", QStringLiteral("&Daily Notes"), QStringLiteral("Show the daily notes"));
    dxmDailyStats = makeAction("dxmDailyStats", QStringLiteral("Daily &Measurements"),
                               QStringLiteral("Show the daily measurements"));
    dxmSets = makeAction("dxmSets", QStringLiteral("&Exercise Sets"), QStringLiteral("Show the sets of each exercise"));
    dxmWeeklyNotes = makeAction("dxmWeeklyNotes", QStringLiteral("&Weekly Notes"), QStringLiteral("Show the weekly notes"));
    dxmWeeklySummary = makeAction("dxmWeeklySummary", QStringLiteral("Weekly &Summary"),
                                  QStringLiteral("Show the weekly summary by sport"));
    dxmComments = makeAction("dxmComments", QStringLiteral("Exercise &Comments"),
                             QStringLiteral("Show the comments of each exercise"));
    dxmClose->setToolTip(QStringLiteral("Close without Printing"));
    dxmClose->setStatusTip(QStringLiteral("Close without Printing"));

    connect(dxmPrint, &QAction::triggered, this, &THVWeeklyReport::dxmPrintClick);
    connect(dxmSaveAsWebPage, &QAction::triggered, this, &THVWeeklyReport::dxmSaveAsWebPageClick);
    connect(dxmSendEmail, &QAction::triggered, this, &THVWeeklyReport::dxmSendEmailClick);
    connect(dxmCloseReport, &QAction::triggered, this, &THVWeeklyReport::dxmCloseClick);
    // Section switches rebuild the page whenever they change, except while FLoading is set during
    // LoadSettings, so loading the six settings writes the report only once afterwards.
    for (QAction *a : {dxmDailyNotes, dxmDailyStats, dxmSets, dxmWeeklyNotes, dxmWeeklySummary, dxmComments}) {
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this] {
            if (!FLoading)
                WriteReport();
        });
    }

    // The report gets its own ribbon tab, and the Home tab is hidden.
    tabWeeklyReport = barRibbon->addTab(QStringLiteral("Weekly Report"));
    tabWeeklyReport->addGroup(QStringLiteral("Print"))->addLargeButton(dxmPrint);
    hv::RibbonGroup *actions = tabWeeklyReport->addGroup(QStringLiteral("Actions"));
    actions->addLargeButton(dxmSaveAsWebPage);
    actions->addLargeButton(dxmSendEmail);
    hv::RibbonGroup *show = tabWeeklyReport->addGroup(QStringLiteral("Show"));
    for (QAction *a : {dxmDailyNotes, dxmDailyStats, dxmSets, dxmWeeklyNotes, dxmWeeklySummary, dxmComments})
        show->addSmallButton(a);
    tabWeeklyReport->addGroup(QStringLiteral("Close"))->addLargeButton(dxmCloseReport);
    barRibbon->setTabVisible(tabHome, false);
    barRibbon->setActiveTab(tabWeeklyReport);

    webWeeklyReport = new THVWebBrowser(tabGeneral);
    webWeeklyReport->setObjectName(QStringLiteral("webWeeklyReport"));
    // The page is ours and static: nothing in it runs.
    webWeeklyReport->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // FPageLoaded follows the last load: it is cleared when loading starts and set only when
    // loading succeeds; dxmPrintClick relies on it.
    connect(webWeeklyReport, &QWebEngineView::loadStarted, this, [this] { FPageLoaded = false; });
    connect(webWeeklyReport, &QWebEngineView::loadFinished, this, [this](bool AOk) { FPageLoaded = AOk; });
    auto *layout = new QVBoxLayout(tabGeneral);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(webWeeklyReport);

    // Three status panels; only the last one stretches, and the first has a fixed width of 300.
    for (int i = 0; i < 3; ++i) {
        pnlStatus[i] = new QLabel(barStatus);
        pnlStatus[i]->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
        barStatus->addWidget(pnlStatus[i], i == 2 ? 1 : 0);
    }
    pnlStatus[0]->setFixedWidth(300);
    // The commands' hints go to the first panel while the report shows.
    for (QAction *a : findChildren<QAction *>())
        connect(a, &QAction::hovered, this, [this, a] { ShowHint(a->statusTip()); });

    dlgSave.Title = QStringLiteral("Save Weekly Report");
    // The filter uses the "name|patterns" form, and files are given the htm extension by default.
    dlgSave.Filter = QStringLiteral("Web Page (*.htm;*.html)|*.htm;*.html");
    dlgSave.DefaultExt = QStringLiteral("htm");
}

THVWeeklyReport::~THVWeeklyReport() = default;

void THVWeeklyReport::LoadSettings() {
    // Each switch's registry name and default; the names must match the ones SaveSettings writes.
    const struct {
        QAction *action;
        const char *name;
        bool byDefault;
    } switches[] = {{dxmDailyNotes, "DailyNotes", true},  {dxmDailyStats, "DailyStats", true},
                    {dxmSets, "Sets", false},             {dxmWeeklyNotes, "WeeklyNotes", false},
                    {dxmWeeklySummary, "WeeklySummary", false}, {dxmComments, "Comments", true}};
    for (const auto &s : switches) {
        const QString name = QString::fromLatin1(s.name);
        // When the registry can't be read, ReadSettingOr gives the default.
        s.action->setChecked(
            ReadSettingOr([&] { return RegReadBool(WeeklyReportRegistryKey, name, s.byDefault); }, s.byDefault));
    }
}

void THVWeeklyReport::SaveSettings() {
    // All six switches are written under the same key that LoadSettings reads.
    WriteSettingsQuietly([this] {
        RegWriteBool(WeeklyReportRegistryKey, QStringLiteral("DailyNotes"), dxmDailyNotes->isChecked());
        RegWriteBool(WeeklyReportRegistryKey, QStringLiteral("DailyStats"), dxmDailyStats->isChecked());
        RegWriteBool(WeeklyReportRegistryKey, QStringLiteral("Sets"), dxmSets->isChecked());
        RegWriteBool(WeeklyReportRegistryKey, QStringLiteral("WeeklyNotes"), dxmWeeklyNotes->isChecked());
        RegWriteBool(WeeklyReportRegistryKey, QStringLiteral("WeeklySummary"), dxmWeeklySummary->isChecked());
        RegWriteBool(WeeklyReportRegistryKey, QStringLiteral("Comments"), dxmComments->isChecked());
    });
}

// Gathers the current state of the six switches into the flags WeeklyReportLines reads.
TWeeklyReportSections THVWeeklyReport::Sections() const {
    TWeeklyReportSections s;
    s.DailyNotes = dxmDailyNotes->isChecked();
    s.DailyStats = dxmDailyStats->isChecked();
    s.Sets = dxmSets->isChecked();
    s.WeeklyNotes = dxmWeeklyNotes->isChecked();
    s.WeeklySummary = dxmWeeklySummary->isChecked();
    s.Comments = dxmComments->isChecked();
    return s;
}

void THVWeeklyReport::WriteReport() {
    QString failed;
    {
        TWaitCursor wait;
        // ReportLines is kept even when writing fails, so later saving and e-mailing use what was
        // just built.
        ReportLines = WeeklyReportLines(Report, Sections());
        try {
            WriteLines(ReportFileName, ReportLines);
            webWeeklyReport->navigate(ReportFileName);
        } catch (const hv::EExportError &E) {
            // The page shown stays the last one written; the report can still be saved elsewhere.
            failed = hv::CannotBeWrittenText(ReportFileName, E.reason().isEmpty() ? E.message() : E.reason());
        }
    }
    // The message appears after the wait cursor has been restored at the end of the block above.
    if (!failed.isEmpty())
        MessageDlg(failed, mtError, mbOK);
}

void THVWeeklyReport::SendReport(const QString &AFileName) {
    // Sends through the configured mail server with an empty recipient and the report file as the
    // only attachment.
    SendEmail(MailServerHost(), QString(), WeeklyReportTitle(Report.StartOfWeek),
              WeeklyReportMailBody(Report.StartOfWeek), {AFileName});
}

void THVWeeklyReport::dxmPrintClick() {
    // The window is hidden before the print dialog and is always closed at the end, whatever the
    // outcome.
    hide();
    QString failed = kPrintProblem;
    // When the page never finished loading, printing is skipped and the problem message is shown.
    if (FPageLoaded) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("Halvoran Runvale Weekly Report"));
        QPrintDialog dialog(&printer, this);
        try {
            // A cancelled dialog prints nothing and is no failure.
            if (RunModal(&dialog, [&dialog] { return dialog.exec(); }) != QDialog::Accepted ||
                webWeeklyReport->printPage(printer))
                failed.clear();
        } catch (const hv::EFileNotWritten &E) {
            // The PDF file there before stays: which file, and why.
            failed = E.text();
        }
    }
    if (!failed.isEmpty())
        MessageDlg(failed, mtError, mbOK);
    Close();
}

void THVWeeklyReport::dxmSaveAsWebPageClick() {
    // The suggested name comes from the week title; writing uses ReportLines, which are the lines
    // of the page on show.
    dlgSave.FileName = WeeklyReportTitle(Report.StartOfWeek) + QStringLiteral(".htm");
    if (dlgSave.Execute())
        WriteExportFile(dlgSave.FileName, [this] { WriteLines(dlgSave.FileName, ReportLines); });
}

void THVWeeklyReport::dxmSendEmailClick() {
    // The attachment goes in the temp folder under the week title, so the recipient sees a
    // readable file name.
    const QString file = GetTempFolder() + WeeklyReportTitle(Report.StartOfWeek) + QStringLiteral(".htm");
    // However the sending ends, the pages written for it go.
    auto clear = [] {
        // Waits half a second while letting pending non-user events run, then removes "*.htm"
        // files from the temp folder.
        Pause(500);
        ClearTempFiles(QStringLiteral("*.htm"));
    };
    try {
        WriteLines(file, ReportLines);
        SendReport(file);
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

void THVWeeklyReport::ShowHint(const QString &AHint) {
    // Only the text after the last "|" is shown, so a tip with no "|" shows whole.
    pnlStatus[0]->setText(AHint.section(QLatin1Char('|'), -1));
}

void THVWeeklyReport::FormShow() {
    TfrmHVRibbonDialog::FormShow();
    // Inherited commands that have no meaning for the report are disabled each time the window
    // shows.
    for (QAction *a : {dxmSave, dxmNew, dxmDelete, dxmPrintPreview, dxmNext, dxmPrevious, dxmSaveAndClose})
        a->setEnabled(false);
    if (QWidget *pane = barApplicationMenu->findChild<QWidget *>(QStringLiteral("applicationMenuExtraPane")))
        pane->hide();
}

void THVWeeklyReport::FormClose(TCloseAction &AAction) {
    TfrmHVRibbonDialog::FormClose(AAction);
    // Switches are saved and the temp report pages removed on every close; caFree then asks for
    // the window to be freed.
    SaveSettings();
    ClearTempFiles(QStringLiteral("hvwr*.htm"));
    AAction = caFree;
}

int THVWeeklyReport::ShowModal() {
    // Runs the inherited modal loop through RunModal.
    return RunModal(this, [this] { return TfrmHVRibbonDialog::ShowModal(); });
}

void ShowWeeklyReport(const QString &AWeekNotes, const QString &APeriodName, int AWeekNo, TDateTime AStartOfWeek,
                      double ATarget, const QString &AAthlete, hv::DataSet *AExercises, hv::DataSet *AStats,
                      hv::DataSet *ASets, hv::DataSet *ASummary) {
    // The QPointer becomes null if the window is deleted elsewhere, so release only touches a
    // window that still exists.
    QPointer<THVWeeklyReport> form(new THVWeeklyReport);
    auto release = [&form] {
        if (form) {
            form->hide();
            form->deleteLater();
        }
    };
    try {
        // Only the dataset pointers are stored; the datasets must stay open while the window
        // shows, since each switch toggle builds the report again from them.
        form->Report = {AWeekNotes, APeriodName, AWeekNo, AStartOfWeek, ATarget, AAthlete,
                        AExercises, AStats, ASets, ASummary};
        // FLoading stops the toggle handlers from writing the report while LoadSettings sets the
        // six switches.
        form->FLoading = true;
        form->LoadSettings();
        form->FLoading = false;
        form->WriteReport();
        form->ShowModal();
    } catch (...) {
        release();
        throw;
    }
    release();
}
