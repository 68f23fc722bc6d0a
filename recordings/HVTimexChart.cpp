/*
 * Shows Timex heart-rate recordings in two ways. LoadFile either takes a ".tmx" sample file as it
 * is, or passes an export to CopyExport. CopyExport copies the export's session values into the
 * chart's fields and writes its samples to a sample file. LoadFile then reads that stored file
 * back and PlotRows fills three fixed series: heart rate, speed and distance. LoadFiles instead
 * switches to multi mode and overlays each file's heart rate in extra series from index 3 on.
 * ExtractTelemetry builds an exercise summary from either form without plotting anything.
 */
#include "recordings/HVTimexChart.h"

#include "foundation/HVUtilities.h"
#include "recordings/HVZoneShares.h"

#include <algorithm>

namespace {

// Only the extension decides, case ignored. A ".tmx" or ".TMX" name is treated as an already
// written sample file; any other name is treated as an export.
bool IsSampleFile(const QString &AFileName) {
    return ExtractFileExt(AFileName).toLower() == QLatin1String(".tmx");
}

} // namespace

TChartTimex::TChartTimex(QWidget *AOwner) : THeartChart(AOwner) {
    // Zones and average lines only: the axes are fixed and a refresh draws nothing anew, so
    // axis limits, smoothing and real time would change nothing on screen.
    AllowHeart = AllowSpeed = AllowZones = AllowTrainingZones = AllowAverageLines = true;
    // LoadFile, PlotRows and LoadFiles rely on this order (0 heart, 1 speed, 2 distance): they
    // index these series directly and put the per-file series after them.
    hv::Series &heart = AddSeries(hv::SeriesType::Line, QStringLiteral("Heart Rate"));
    heart.Color = Qt::red;
    heart.VertAxis = hv::VertAxisKind::Left;
    hv::Series &speed = AddSeries(hv::SeriesType::Line, QStringLiteral("Speed"));
    speed.Color = Qt::blue;
    speed.VertAxis = hv::VertAxisKind::Right;
    hv::Series &distance = AddSeries(hv::SeriesType::Line, QStringLiteral("Distance"));
    distance.HorizAxisTop = true;
    // With no pen and no legend entry, the distance series draws no line; its points lie along the
    // top axis at y 0.
    distance.LineStyle = Qt::NoPen;
    distance.ShowInLegend = false;
    BottomAxis().Title = QStringLiteral("Time (Minutes)");
    LeftAxis().Title = QStringLiteral("Heart Rate ");
    LeftAxis().SetMinMax(0, 220);
    RightAxis().Title = QStringLiteral("Speed");
    RightAxis().SetMinMax(0, 53);
    TopAxis().Title = QStringLiteral("Distance");
}

// Unlike TryGetCSVField, a missing or non-numeric field is an error here: the EConvertError names
// the text and the field index.
double TChartTimex::GetCSVField(const QString &AText, int AIndex) {
    double value = 0;
    if (!TryGetCSVField(AText, AIndex, value))
        throw EConvertError(QStringLiteral("'%1' has no number in field %2").arg(AText).arg(AIndex));
    return value;
}

void TChartTimex::ShowPointValues(int AX, int AY) {
    THeartChart::ShowPointValues(AX, AY);
    // Speed samples are not at the heart-rate samples' times: only time and heart rate hold.
    const QString hint = Hint();
    if (hint.isEmpty())
        return;
    // Only the part before the first '|' is used, and only its first two lines are kept. For
    // example, "t\nhr\nspd|x" becomes "t\nhr|t hr".
    const QStringList lines = hint.section(QLatin1Char('|'), 0, 0).split(QLatin1Char('\n'));
    const QString first = lines.value(0), second = lines.value(1);
    SetHint(first + QLatin1Char('\n') + second + QLatin1Char('|') + first + QLatin1Char(' ') + second);
}

// The session values are copied into the chart before the duplicate and sample checks. So an
// ignored or refused export still leaves them set, while true is returned only once the sample
// file is written.
bool TChartTimex::CopyExport(const QString &AFileName) {
    QStringList lines;
    if (!ReadTextLines(AFileName, lines)) {
        ShowUnsupportedFile();
        return false;
    }
    TTimexSession session;
    const TTimexResult result = ReadTimexSession(lines, session);
    if (result != TTimexResult::Read) {
        ShowUnsupportedFile();
        return false;
    }
    SessionDateTime = session.SessionDateTime;
    SessionSport = session.Sport;
    SessionUnits = session.Units;
    // Seconds become a day fraction for TDateTime: for example, 3600 / 86400 = 0.041667.
    ExerciseDuration = session.DurationSeconds / SecsPerDay;
    SessionDistance = session.Distance;
    SessionAvgSpeed = session.AvgSpeed;
    SessionMaxSpeed = session.MaxSpeed;
    SessionMaxHR = session.MaxHR;
    SessionAvgHR = session.AvgHR;
    SessionComment = session.Comment;

    // By default an export named "ride.txt" is stored as "ride.tmx" in GetFilesFolder().
    QString target = SampleFileName.isEmpty()
                         ? GetFilesFolder() + ChangeFileExt(ExtractFileName(AFileName), QStringLiteral(".tmx"))
                         : SampleFileName;
    // When a duplicate is ignored, LoadFile stops with nothing plotted and StoredFileName stays
    // empty.
    if (IgnoreDuplicates && FileExists(target)) {
        ImportIgnored = true;
        return false;
    }
    // Samples the chart would refuse to read back are not written: no file is left that no
    // exercise can use.
    QStringList samples;
    std::vector<TTimexRow> rows;
    if (!TimexSampleLines(lines, SessionUnits == QLatin1String("km"), samples) || !ReadTimexRows(samples, rows)) {
        ShowUnsupportedFile();
        return false;
    }
    // Each sample line is written as UTF-8 followed by CRLF, including the last line.
    QByteArray bytes;
    for (const QString &line : samples)
        bytes += line.toUtf8() + "\r\n";
    QString why;
    if (!SaveHeartDataFile(target, std::string_view(bytes.constData(), size_t(bytes.size())), HeartFileTaken, &why)) {
        // Refused, so that no exercise is made of the export's session values alone.
        if (why.isEmpty())
            ShowUnsupportedFile();
        else
            ShowFileNotWritten(AFileName, target, why);
        return false;
    }
    // LoadFile reads the samples back from this stored file; it does not reuse the rows just
    // parsed.
    FStoredFileName = target;
    return true;
}

void TChartTimex::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    FFiles.clear();
    SetMultiMode(false);
    // Removes any per-file overlay series left by an earlier LoadFiles.
    while (SeriesCount() > 3)
        RemoveSeries(SeriesCount() - 1);
    for (int i = 0; i < 3; ++i) {
        SeriesAt(i).Active = true;
        SeriesAt(i).ShowInLegend = i < 2;
    }
    LoadAthleteZones(AName, ASport, Date());
    ImportIgnored = false;
    // Cleared first, so an ignored or failed copy leaves no stored name behind.
    FStoredFileName.clear();
    if (IsSampleFile(AFileName))
        FStoredFileName = AFileName;
    else if (!CopyExport(AFileName))
        return;

    QStringList lines;
    if (!ReadTextLines(FStoredFileName, lines)) {
        ShowUnsupportedFile();
        return;
    }
    // An empty sample file returns without plotting anything and without a warning.
    if (lines.isEmpty())
        return;
    std::vector<TTimexRow> rows;
    if (!ReadTimexRows(lines, rows)) {
        ShowUnsupportedFile();
        return;
    }
    PlotRows(rows);
}

// Rows of kind '0' add heart rate (field 1) at time field 0. Rows of kind '1' add speed (field 2)
// at the same time, and distance (field 3) along the top axis. Rows of any other kind are skipped.
void TChartTimex::PlotRows(const std::vector<TTimexRow> &ARows) {
    hv::UpdatesLock lock(this);
    hv::Series &heart = SeriesAt(0), &speed = SeriesAt(1), &distance = SeriesAt(2);
    for (hv::Series *s : {&heart, &speed, &distance})
        s->Clear();
    // No heart-rate record leaves the minimum at 0: the exercise would store a placeholder.
    int minimum = 0;
    bool anyHeart = false;
    for (const TTimexRow &row : ARows) {
        if (row.Kind == QLatin1Char('0')) {
            heart.AddXY(row.Values[0], row.Values[1]);
            const int rate = int(Trunc(row.Values[1]));
            // The first heart row seeds the minimum; otherwise the starting 0 would always win.
            // For example, rates 130, 125, 140 give 130, then 125, then 125.
            minimum = anyHeart ? std::min(minimum, rate) : rate;
            anyHeart = true;
        } else if (row.Kind == QLatin1Char('1')) {
            speed.AddXY(row.Values[0], row.Values[2]);
            distance.AddXY(row.Values[3], 0);
        }
    }
    SessionMinHR = minimum;
    // The right axis is stretched to the highest speed and keeps its minimum. Without speed rows
    // its limits are left unchanged.
    if (speed.Count() > 0)
        RightAxis().SetMinMax(RightAxis().Minimum, speed.MaxY());
    FZones = HeartZoneSharesOfSamples(heart.YValues(), FRanges);
    SetHeartZoneValues();
    for (hv::Series *s : {&heart, &speed, &distance})
        s->LineWidth = int(FLineWidth) + 1;
    // Heart times are in minutes, so 90 / 1440 = 0.0625 days. Without heart rows, any duration set
    // by CopyExport stays in place.
    if (heart.Count() > 0)
        ExerciseDuration = heart.MaxX() / MinsPerDay;
    BuildAverageLines();
    Invalidate();
}

// Keeps the three base series and replaces any earlier overlays with ACount left-axis lines,
// coloured by their position j.
void TChartTimex::AddFileSeries(int ACount) {
    while (SeriesCount() > 3)
        RemoveSeries(SeriesCount() - 1);
    for (int j = 0; j < ACount; ++j) {
        hv::Series &s = AddSeries(hv::SeriesType::Line);
        s.Color = GetOverlayColour(j);
        s.VertAxis = hv::VertAxisKind::Left;
        s.LineWidth = int(FLineWidth) + 1;
    }
}

// The base series are hidden and file i is drawn in series 3 + i. If a file fails to read or has a
// bad heart line, the loop stops: earlier files stay plotted and later overlay series stay empty.
void TChartTimex::LoadFiles(const QStringList &AFiles) {
    THeartChart::LoadFiles(AFiles);
    FFileName.clear();
    FFiles = AFiles;
    SetMultiMode(true);
    for (int i = 0; i < 3; ++i) {
        SeriesAt(i).Active = false;
        SeriesAt(i).ShowInLegend = false;
    }
    AddFileSeries(int(AFiles.size()));
    for (int i = 0; i < AFiles.size(); ++i) {
        QStringList lines;
        if (!ReadTextLines(AFiles[i], lines)) {
            ShowUnsupportedFile();
            return;
        }
        hv::Series &s = SeriesAt(3 + i);
        s.Title = ExtractFileName(AFiles[i]);
        for (const QString &line : lines) {
            if (TimexLineKind(line) != QLatin1Char('0'))
                continue;
            double seconds = 0, rate = 0;
            if (!TryGetCSVField(line, 0, seconds) || !TryGetCSVField(line, 1, rate)) {
                ShowUnsupportedFile();
                return;
            }
            // Field 0 is in seconds and the x axis is in minutes, so 90 s is plotted at 1.5.
            s.AddXY(seconds / 60, rate);
        }
    }
    Invalidate();
}

// Starts from the base chart's summary. For an export, the session values overwrite the summary's
// fields; a sample file only adds heart data. An unsupported version still returns the base
// summary after a warning, while a damaged export returns null.
std::unique_ptr<THeartDataObject> TChartTimex::ExtractTelemetry(const QString &AFileName) {
    std::unique_ptr<THeartDataObject> summary = THeartChart::ExtractTelemetry(AFileName);
    QStringList lines;
    if (!ReadTextLines(AFileName, lines)) {
        ShowUnsupportedFile();
        return nullptr;
    }
    const bool isExport = !IsSampleFile(AFileName);
    if (isExport) {
        TTimexSession session;
        switch (ReadTimexSession(lines, session)) {
        case TTimexResult::UnsupportedVersion: ShowUnsupportedFile(); return summary;
        case TTimexResult::Damaged: ShowUnsupportedFile(); return nullptr;
        case TTimexResult::Read: break;
        }
        summary->ExerciseDateTime = session.SessionDateTime;
        summary->ExerciseSport = session.Sport;
        summary->ExerciseDuration = session.DurationSeconds / SecsPerDay;
        summary->ExerciseDistance = session.Distance;
        summary->ExerciseAverage = session.AvgSpeed;
        summary->ExerciseMaximum = session.MaxSpeed;
        summary->ExerciseHeartMaximum = session.MaxHR;
        summary->ExerciseHeartAverage = session.AvgHR;
        summary->ExerciseComment = session.Comment;
    }
    std::vector<double> rates;
    // TimexHeartRates is told whether the lines come from an export or a sample file.
    if (!TimexHeartRates(lines, isExport, rates)) {
        ShowUnsupportedFile();
        return nullptr;
    }
    summary->ExerciseHeartData = FormatSampleList(rates);
    if (isExport && !rates.empty())
        summary->ExerciseHeartMinimum = int(Trunc(*std::min_element(rates.begin(), rates.end())));
    return summary;
}
