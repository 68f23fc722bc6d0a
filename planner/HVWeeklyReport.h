#pragma once
// The weekly report: one athlete's week (Monday to Sunday) as a printable HTML page,
// built from the calendar's four report tables, shown in an embedded browser, printed,
// saved as a web page and mailed. Six switches choose the page's sections; they are
// kept under \Software\Halvoran\RV3\WeeklyReport.

#include "foundation/HVFileDialogs.h"
#include "foundation/HVRibbonDialogForm.h"
#include "platform/core/HVCompat.h"

#include <QStringList>

class QLabel;
class THVWebBrowser;
namespace hv { class DataSet; }

extern const QString WeeklyReportRegistryKey;  // "\Software\Halvoran\RV3\WeeklyReport"

// What one report shows: the week's values and the four tables (not owned; read only).
struct TWeeklyReportData {
    QString WeekNotes;
    QString PeriodName;
    int WeekNo = 0;
    TDateTime StartOfWeek = 0;   // a Monday
    double Target = 0;           // hours
    QString Athlete;
    hv::DataSet *Exercises = nullptr, *Stats = nullptr, *Sets = nullptr, *Summary = nullptr;
};

// The six sections a user switches on and off, with their defaults.
struct TWeeklyReportSections {
    bool DailyNotes = true;
    bool DailyStats = true;
    bool Sets = false;
    bool WeeklyNotes = false;
    bool WeeklySummary = false;
    bool Comments = true;
};

// The page, one entry a line. Every text from the tables and arguments is HTML-escaped.
QStringList WeeklyReportLines(const TWeeklyReportData &AData, const TWeeklyReportSections &ASections);
// "Halvoran Report Week 11 2025": the ISO week and its year of the week's first day.
QString WeeklyReportTitle(TDateTime AStartOfWeek);
// The mail's text: "Please find attached ... for week 11 2025 (10/03/2025 - 16/03/2025)".
QString WeeklyReportMailBody(TDateTime AStartOfWeek);

class THVWeeklyReport : public TfrmHVRibbonDialog {
    Q_OBJECT
public:
    explicit THVWeeklyReport(QWidget *AOwner = nullptr);
    ~THVWeeklyReport() override;

    THVWebBrowser *webWeeklyReport = nullptr;   // scripts off
    hv::RibbonTab *tabWeeklyReport = nullptr;   // "Weekly Report"
    QAction *dxmPrint = nullptr;
    QAction *dxmSaveAsWebPage = nullptr;
    QAction *dxmSendEmail = nullptr;
    QAction *dxmDailyNotes = nullptr, *dxmDailyStats = nullptr, *dxmSets = nullptr, *dxmWeeklyNotes = nullptr,
            *dxmWeeklySummary = nullptr, *dxmComments = nullptr;
    QAction *dxmCloseReport = nullptr;           // "&Close Weekly Report"
    QLabel *pnlStatus[3] = {nullptr, nullptr, nullptr};
    THVSaveDialog dlgSave;

    TWeeklyReportData Report;                    // the arguments, for the window's life
    QStringList ReportLines;
    QString ReportFileName;                      // hvwr_yyyymmdd_hhnnss.htm in the temporary folder
    bool FLoading = true;                        // the switches do not rewrite the page meanwhile

    void LoadSettings();
    void SaveSettings();
    TWeeklyReportSections Sections() const;
    // Builds the page, writes it to ReportFileName and shows it.
    void WriteReport();
    void SendReport(const QString &AFileName);
    // True once the browser has the page (a print needs it).
    bool PageLoaded() const { return FPageLoaded; }

    void dxmPrintClick();
    void dxmSaveAsWebPageClick();
    void dxmSendEmailClick();
    void ShowHint(const QString &AHint);

    void FormShow() override;
    void FormClose(TCloseAction &AAction) override;
    int ShowModal() override;

private:
    bool FPageLoaded = false;
};

// Creates the report for the week, shows it modally and releases it.
void ShowWeeklyReport(const QString &AWeekNotes, const QString &APeriodName, int AWeekNo, TDateTime AStartOfWeek,
                      double ATarget, const QString &AAthlete, hv::DataSet *AExercises, hv::DataSet *AStats,
                      hv::DataSet *ASets, hv::DataSet *ASummary);
