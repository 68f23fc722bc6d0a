/*
 * Maps the open dialog's 1-based device index onto a fixed table of twenty rows, each giving the
 * filter label and patterns, the stored file's extension and the chart that reads it, and derives
 * from that index and the chosen file the name its copy is stored under. HeartImportFilter joins
 * the rows for the dialog, while HeartImportChart and HeartStoredName look up the same row and
 * override it where the file's extension picks another format. TImportLog writes import.log only
 * while option Logging is on. ProcessFBEFile scans an extracted FBE data.xml for the first
 * exercise that has no stored file yet, converts it and saves it. FileTimeName keeps the last
 * stamp it returned in a static that every caller in one run shares.
 */
#include "editor/HeartImport.h"

#include "foundation/HVConstants.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/MessageService.h"
#include "recordings/HeartDataFile.h"

#include <QElapsedTimer>
#include <QThread>
#include <array>
#include <exception>

namespace {

using C = TDeviceChart;

// Row k-1 belongs to device index k, so the order must follow THeartImportIndex. Kettler reuses
// the PowerTap chart and ".tap". PoolMate, Polar Day and Garmin Connect have no chart. An empty
// StoredExt keeps the chosen file's extension.
const std::array<THeartImportRow, HeartImportKindCount> kRows = {{
    {"Polar Heart Rate Monitor Files (*.hrm)", "*.hrm", ".hrm", C::Polar, false},
    {"Power Tap Files (*.csv)", "*.csv", ".tap", C::PowerTap, false},
    {"Specialized Sport Log Files (*.slg)", "*.slg", ".sl2", C::SLG, false},
    {"Timex Files (*.csv;*.pwx)", "*.csv;*.pwx", "", C::Timex, true},
    {"Raw Files (*.raw)", "*.raw", "", C::Cardio, false},
    {"Ciclotour Files (*.txt)", "*.txt", "", C::HAC4, true},
    {"Suunto Files (*.sdf; *.fbe)", "*.sdf;*.fbe", "", C::Suunto, true},
    {"Garmin Files (*.hst;*.tcx,*.fit)", "*.hst;*.tcx;*.fit", ".gf3", C::Garmin, false},
    {"SRM Files (*.txt)", "*.txt", ".srm", C::SRM, true},
    {"Cateye Files (*.csv)", "*.csv", ".cat", C::Cateye, true},
    {"Tacx Files (*.rtf)", "*.rtf", ".tax", C::Tacx, true},
    {"CompuTrainer Files (*.txt;*.pwx)", "*.txt;*.pwx", "", C::CompuTrainer, false},
    {"Kettler Tour Concept Files (*.csv)", "*.csv", ".tap", C::PowerTap, false},
    {"iBike Files (*.csv)", "*.csv", ".ibk", C::iBike, false},
    {"GPS Files (*.gpx)", "*.gpx", ".gf3", C::Garmin, false},
    {"Polar XML Heart Rate Monitor Files (*.xml)", "*.xml", ".gf3", C::Garmin, false},
    {"PoolMate Pro Files (*.csv)", "*.csv", "", std::nullopt, false},
    {"Polar Day Files (*.pdd)", "*.pdd", "", std::nullopt, false},
    {"Moxy Monitor Files (*.csv)", "*.csv", ".mox", C::Moxy, false},
    {"Garmin Connect Files (*.csv)", "*.csv", "", std::nullopt, false},
}};

// Compares the extension in lower case, so "RIDE.PWX" counts as well.
bool IsPwx(const QString &AName) { return ExtractFileExt(AName).toLower() == QLatin1String(".pwx"); }

// A name that is only dots would name the folder itself or its parent.
QString NotADotName(const QString &AName) {
    // An empty name is replaced by "_" as well.
    return AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String("..") ? QStringLiteral("_")
                                                                                             : AName;
}

} // namespace

const THeartImportRow *HeartImportRow(int AIndex) {
    // Outside 1..20 the result is nullptr. For example, 1 gives kRows[0] (Polar) and 20 gives
    // kRows[19].
    return AIndex >= 1 && AIndex <= HeartImportKindCount ? &kRows[size_t(AIndex - 1)] : nullptr;
}

QString HeartImportFilter() {
    QStringList parts;
    // Each row adds its label and then its patterns, so pair k of the joined text is device index
    // k, as the dialog's filter index expects.
    for (const THeartImportRow &row : kRows)
        parts << QString::fromLatin1(row.Label) << QString::fromLatin1(row.Patterns);
    return parts.join('|');
}

std::optional<TDeviceChart> HeartImportChart(int AIndex, const QString &AFile) {
    const THeartImportRow *row = HeartImportRow(AIndex);
    if (!row)
        return std::nullopt;
    const QString ext = ExtractFileExt(AFile).toLower();
    // Timex and CompuTrainer ".pwx" files, in any letter case, are read by the Garmin chart; their
    // other files use the row's chart.
    if ((AIndex == hiTimex || AIndex == hiCompuTrainer) && ext == QLatin1String(".pwx"))
        return C::Garmin;
    // A Suunto ".fbe" file is read by the Garmin chart; ".sdf" keeps the Suunto chart.
    if (AIndex == hiSuunto && ext == QLatin1String(".fbe"))
        return C::Garmin;
    return row->Chart;
}

// ---- stored names -------------------------------------------------------------------------------

QString SafeFileNamePart(const QString &AText) {
    // The length never changes: each character is kept or replaced by "_", so "a b/c" becomes
    // "a_b_c". Letters outside ASCII pass, since isLetterOrNumber accepts them.
    QString out;
    out.reserve(AText.size());
    for (const QChar c : AText)
        out += c.isLetterOrNumber() || c == '-' || c == '_' || c == '.' ? c : QChar('_');
    return out;
}

QString FileTimeName() {
    // The previous stamp, shared by all callers of one run.
    static QString last;
    QString stamp = FormatDateTime(QStringLiteral("yymmdd_hhmmss"), Now());
    // The next second, unless the clock stands still (a test's fixed clock).
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for at most 1.5 s until the stamp differs from the last one. If the clock
    // has not moved by then, the same stamp is returned again.
    while (stamp == last && waited.elapsed() < 1500) {
        QThread::msleep(20);
        stamp = FormatDateTime(QStringLiteral("yymmdd_hhmmss"), Now());
    }
    last = stamp;
    return stamp;
}

QString HeartStoredName(int AIndex, const QString &AChosenFile, const QString &AAthlete) {
    const THeartImportRow *row = HeartImportRow(AIndex);
    const QString chosen = ExtractFileName(AChosenFile);
    const QString ext = ExtractFileExt(chosen);
    // A missing reader, or one that throws, falls back to AFallback, and a fallback of 0 or less
    // gives no time at all. The reader is passed the bare file name, not the folder.
    const auto sessionTime = [&](const std::function<TDateTime(const QString &)> &AReader,
                                 TDateTime AFallback) -> std::optional<TDateTime> {
        try {
            if (AReader)
                return AReader(chosen);
        } catch (const std::exception &) {
        }
        return AFallback > 0 ? std::optional<TDateTime>(AFallback) : std::nullopt;
    };

    // A name longer than 32 characters is replaced by a FileTimeName stamp plus the chosen file's
    // extension. A name of 32 characters or fewer is kept.
    QString name = chosen.size() <= 32 ? chosen : FileTimeName() + ext;
    if (AIndex == hiPowerTap) {
        // With a fallback of 0, a PowerTap file whose time cannot be read is named by
        // FileTimeName.
        const auto time = sessionTime(DeviceReaders().PowerTapSessionTime, 0);
        name = (time ? FormatDateTime(QStringLiteral("yymmdd_hhmmss"), *time) : FileTimeName()) + ext;
    } else if (AIndex == hiPolar) {
        // Cuts the last four characters (the extension), and qMax keeps names shorter than four
        // from giving a negative count.
        QString base = chosen.left(qMax(0, chosen.size() - 4));
        // The athlete is cut further where the name would not fit the exercise's heart-file field.
        if (base.size() == 8)
            base += '_' + SafeFileNamePart(AAthlete.left(28).trimmed().replace(' ', '_'))
                              .left(HeartFileNameLength - 8 - 1 - 4);
        // With an 8-character base, the athlete part is cut to 32-8-1-4 = 19 characters, so base,
        // "_", athlete and ".hrm" fill exactly 32. For example, athlete "A B" adds "_A_B".
        name = base + QStringLiteral(".hrm");
    } else if (AIndex == hiCompuTrainer && !IsPwx(name)) {
        // Now() is the fallback, so time holds a value whenever Now() is above 0, and the
        // dereference below relies on that.
        const auto time = sessionTime(DeviceReaders().CompuTrainerSessionTime, Now());
        name = FormatDateTime(QStringLiteral("yyyy-mm-dd-hh-mm-ss"), *time) + QStringLiteral(".cpt");
    }

    // Timex and CompuTrainer take ".gf3" for a ".pwx" name and otherwise ".tmx" or ".cpt". Other
    // rows apply their StoredExt only when it is not empty. Polar is skipped because it already
    // ends in ".hrm", and an unknown index keeps the name.
    if (AIndex == hiTimex || AIndex == hiCompuTrainer)
        name = ChangeFileExt(name, IsPwx(name) ? QStringLiteral(".gf3")
                                               : AIndex == hiTimex ? QStringLiteral(".tmx") : QStringLiteral(".cpt"));
    else if (row && *row->StoredExt && AIndex != hiPolar)
        name = ChangeFileExt(name, QString::fromLatin1(row->StoredExt));
    return NotADotName(name);
}

QString FBEStoredName(const QString &ADate, const QString &ATime) {
    // Removes dots from the date and colons from the time, then makes the joined text safe, so any
    // other separator such as "/" becomes "_".
    return NotADotName(SafeFileNamePart(QString(ADate).remove('.') + '_' + QString(ATime).remove(':')) +
                       QStringLiteral(".gf3"));
}

// ---- the import log -----------------------------------------------------------------------------

QString TImportLog::FileName() { return GetAppDataFolder() + QStringLiteral("import.log"); }

void TImportLog::Open() {
    // Logging is read once at Open. Write also checks it again, so turning Logging off mid-import
    // stops further lines.
    FOpen = Options.Logging;
    if (FOpen)
        WriteTextFileAtomic(FileName(), {});
}

void TImportLog::Write(const QString &AText) {
    if (FOpen && Options.Logging)
        WriteLogLine(FileName(), AText);
}

// Only clears the flag; the file and its lines stay.
void TImportLog::Close() { FOpen = false; }

// ---- Suunto FBE archives --------------------------------------------------------------------------

QString ProcessFBEFile(const QString &ADataXml, const QString &AFilesFolder,
                       const std::function<void(const QString &)> &ALog) {
    // Lets callers pass an empty ALog.
    const auto log = [&](const QString &AText) {
        if (ALog)
            ALog(AText);
    };
    log(QStringLiteral("DoFBEFileProcessing for ") + ADataXml);
    const QString startTag = QStringLiteral("<StartDate>");
    try {
        QString text;
        // An unreadable file, or no FBE converter installed, ends in the unsupported-file message
        // through the catch below.
        if (!ReadTextFile(ADataXml, text) || !DeviceReaders().ConvertFBEtoGF3)
            throw std::runtime_error("unreadable");
        qsizetype start = text.indexOf(startTag);
        qsizetype end = -1;
        QString date, time, stored;
        bool found = false;
        // Walks the StartDate tags in order and stops at the first exercise with no stored file.
        // Its date is the 10 characters after the tag, and its time is 8 characters at a fixed
        // offset from the tag.
        while (start >= 0) {
            date = text.mid(start + startTag.size(), 10);
            time = text.mid(start + 46, 8);
            stored = AFilesFolder + FBEStoredName(date, time);
            if (!FileExists(stored)) {
                end = text.indexOf(QStringLiteral("</Measurement>"), start);
                const qsizetype coach = text.indexOf(QStringLiteral("<TrainingCoachExercise>"), start);
                // The exercise counts only if its </Measurement> comes before the next
                // <TrainingCoachExercise>. If it fails this test the loop still stops, so later
                // exercises are not tried.
                found = end >= 0 && coach >= 0 && end < coach;
                log(QStringLiteral("No import file exists for %1 E1:%2 E2:%3").arg(stored).arg(end + 1).arg(coach + 1));
                break;
            }
            // Searches on from just past the current tag, so the same tag is not found again.
            start = text.indexOf(startTag, start + startTag.size());
        }
        if (!found) {
            log(QStringLiteral("FBEFileProcessing no new exercises found"));
            MessageDlg(QStringLiteral("No new exercises found"), mtInformation, mbOK);
            return QString();
        }
        // Converts the text from the StartDate tag up to, but not including, </Measurement>.
        const QString lines = DeviceReaders().ConvertFBEtoGF3(date, time, text.mid(start, end - start));
        log(QStringLiteral("ConvertFBEtoGF3 %1 S:%2 E:%3").arg(stored).arg(start + 1).arg(end + 1));
        const QByteArray bytes = lines.toUtf8();
        // An empty conversion or a failed save ends in the unsupported-file message. On success
        // the full path, folder included, is returned.
        if (lines.isEmpty() || !SaveHeartDataFile(stored, std::string_view(bytes.constData(), size_t(bytes.size()))))
            throw std::runtime_error("not written");
        return stored;
    } catch (const std::exception &) {
        MessageDlg(UnsupportedFileMessage, mtError, mbOK);
        return QString();
    }
}
