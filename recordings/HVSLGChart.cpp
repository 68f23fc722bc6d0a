/*
 * Imports a multi-session log in two steps. ReadSessions either lists a log file's sessions or
 * writes one chosen session as an ".sl2" text file in the heart-files folder. LoadFile plots such
 * a file, with the first data column on the left axis, the rest on the right, and heart-rate zone
 * shares. SelectSession chains them: list, let the user pick in TfrmHVSLGSelector, write, then
 * load. The public statistics are assigned by ReadSessions when a session is written; LoadFile
 * here does not touch them.
 */
#include "recordings/HVSLGChart.h"

#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/MessageService.h"
#include "recordings/HVUtilities_Rows.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// ---- the session list ----------------------------------------------------------------------------------------

TfrmHVSLGSelector::TfrmHVSLGSelector(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmHVSLGSelector")) {
    setWindowTitle(QStringLiteral("Sessions"));
    setWindowFlag(Qt::Window);
    // The dialog offers only OK and Cancel, so its Apply button is hidden and disabled.
    btnApply->hide();
    btnApply->setEnabled(false);
    lblSelect = new QLabel(QStringLiteral("Select a session"), ClientArea());
    lbxSessions = new QListWidget(ClientArea());
    lbxSessions->setObjectName(QStringLiteral("lbxSessions"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(lblSelect);
    layout->addWidget(lbxSessions, 1);
    resize(480, 300);
}

int TfrmHVSLGSelector::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

// Only OK with no selected row is refused; closing any other way is left to the base dialog.
void TfrmHVSLGSelector::FormCloseQuery(bool &ACanClose) {
    TfrmHVDialog::FormCloseQuery(ACanClose);
    if (ModalResult() == mrOk && lbxSessions->currentRow() < 0) {
        MessageDlg(QStringLiteral("You must select a session."), mtWarning, mbOK);
        ACanClose = false;
    }
}

// ---- the chart -----------------------------------------------------------------------------------------------------

namespace {

// A session file the chart can draw: its columns and rows, with two rows at least since
// heart-rate zone shares divide by the points less one.
bool ReadSL2(const QByteArray &ABytes, QStringList &ATitles, T2DArray &ARows) {
    // At least two titles are needed, the time column and one plotted column. At least two rows
    // are needed so that the zone shares in LoadFile divide by a positive rows - 1.
    return ParseSL2Lines(DecodeLines(ABytes), ATitles, ARows) && ATitles.size() >= 2 && ARows.size() >= 2;
}

} // namespace

THVSLGChart::THVSLGChart(QWidget *AOwner) : THeartChart(AOwner) {
    AllowHeart = AllowAltitude = AllowZones = AllowTrainingZones = true;
    LeftAxis().Automatic = false;
    LeftAxis().Maximum = 220;
    LeftAxis().Title = QStringLiteral("Pulse");
    RightAxis().Title = QStringLiteral("Altitude");
    BottomAxis().Title = QStringLiteral("Time (Minutes)");
}

bool THVSLGChart::ReadSessions(const QString &AFileName, QString &AResult, int ASession, bool AListOnly) {
    AResult.clear();
    // Only list mode clears the list, so writing a session keeps the descriptions shown in the
    // dialog.
    if (AListOnly)
        FSessions.clear();
    QFile file(AFileName);
    std::vector<TSLGSession> sessions;
    // List mode passes -1 as the session to parse.
    if (!file.open(QIODevice::ReadOnly) || !ParseSLGSessions(file.readAll(), sessions, AListOnly ? -1 : ASession))
        return false;
    if (AListOnly) {
        for (const TSLGSession &s : sessions)
            FSessions << SLGSessionDescription(s);
        return true;
    }
    // An index outside the parsed sessions is not a read failure: the result is true with AResult
    // empty.
    if (ASession < 0 || size_t(ASession) >= sessions.size())
        return true;
    const TSLGSession &s = sessions[size_t(ASession)];
    if (s.Samples.empty())
        return true;   // a session without samples writes no file
    Distance = RoundTo(s.Distance, -1);
    AverageSpeed = RoundTo(s.AverageSpeed, -1);
    MaximumSpeed = RoundTo(s.MaximumSpeed, -1);
    AverageHeartRate = s.AverageHeartRate;
    MaximumHeartRate = s.MaximumHeartRate;
    ExerciseDate = s.Start;
    ExerciseDuration = s.Duration;
    // The stored name is the session's start in yymmdd_hhnnss form plus ".sl2".
    QString name = GetFilesFolder() + FormatDateTime(QStringLiteral("yymmdd_hhnnss"), s.Start) + QStringLiteral(".sl2");
    const QByteArray text = SL2Text(s);
    // A session the chart would refuse is not written: no file is left that no exercise can use.
    QStringList titles;
    T2DArray rows;
    // The text is parsed exactly as LoadFile will parse it. A session that would fail there gives
    // false and is never saved.
    if (!ReadSL2(text, titles, rows))
        return false;
    // AResult is set only when saving succeeds; a failed save still returns true with AResult
    // empty.
    if (SaveHeartDataFile(name, std::string_view(text.constData(), size_t(text.size())), HeartFileTaken))
        AResult = name;
    return true;
}

QString THVSLGChart::SelectSession(const QString &AFileName, const QString &AAthlete) {
    QString path;
    if (!ReadSessions(AFileName, path, 0, true)) {
        ShowUnsupportedFile();
        return QString();
    }
    // QPointer becomes null if the form is destroyed while it runs modally. The row is then read
    // as -1, and the delete below gets a null pointer.
    QPointer<TfrmHVSLGSelector> form = new TfrmHVSLGSelector(this);
    form->lbxSessions->addItems(FSessions);
    const int result = form->ShowModal();
    const int index = form ? form->lbxSessions->currentRow() : -1;
    delete form.data();
    if (result != mrOk || index < 0)
        return QString();
    if (!ReadSessions(AFileName, path, index, false)) {
        ShowUnsupportedFile();
        return QString();
    }
    // An empty path means the chosen session had no samples or was not saved, so nothing is
    // loaded.
    if (path.isEmpty())
        return QString();
    LoadFile(AAthlete, path, QStringLiteral("Cycling"));
    return path;
}

void THVSLGChart::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    SetMultiMode(false);
    LoadAthleteZones(AName, ASport, Date());
    // Zone shares are cleared before the read, so a failed read shows none of the previous file's
    // shares.
    FZones.fill(0);
    QStringList titles;
    T2DArray rows;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly) || !ReadSL2(file.readAll(), titles, rows)) {
        RemoveAllSeries();
        ResetChart();
        ShowUnsupportedFile();
        return;
    }
    hv::UpdatesLock lock(this);
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    BottomAxis().DateTime = false;
    // Column 0 is the X value, so series k - 1 plots column k. Series 0, column 1, is the heart
    // rate on the left axis, matching GetHeartRateSeriesIndex.
    for (qsizetype k = 1; k < titles.size(); ++k) {
        hv::Series &s = AddSeries(hv::SeriesType::FastLine, titles[k]);
        s.LineWidth = int(FLineWidth) + 1;
        s.VertAxis = k == 1 ? hv::VertAxisKind::Left : hv::VertAxisKind::Right;
        s.Color = k == 1 ? QColor(Qt::red) : QColor(Qt::darkGreen);
        s.Reserve(int(rows.size()));
        for (const std::vector<double> &row : rows)
            s.AddXY(row[0], row[size_t(k)]);
    }
    // Shares are counted from series 0's Y values and divided by rows - 1, which ReadSL2 keeps at
    // 1 or more.
    const std::array<int, 6> counts = HeartZoneCounts(SeriesAt(0).YValues(), FRanges);
    for (size_t z = 0; z < FZones.size(); ++z)
        FZones[z] = double(counts[z]) / double(rows.size() - 1) * 100;
    SetHeartZoneValues();
    Invalidate();
}
