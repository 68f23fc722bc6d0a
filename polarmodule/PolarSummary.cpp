/*
 * Builds the extra "[Halvoran]" section that the module adds to a saved exercise file. Three fixed
 * key lists (name, vendor parameter code, and whether the read is guarded) are combined in
 * different orders for the two saves. The save code reads those values in list order.
 * AddSummarySection then reopens the saved file, splits it into lines, inserts the section
 * directly above the "[HRData]" line, and rewrites the whole file atomically with CR LF line ends.
 */
#include "polarmodule/PolarSummary.h"
#include "platform/core/SaveFile.h"
#include "polarmodule/ModuleLog.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace {

// Keys both saves write, in reading order.
const QList<THVSummaryKey> kCommonKeys = {
    {"Calories", 80, true},         {"Descent", 102, true},         {"Ascent", 39, true},
    {"MinTemp", 99, true},          {"AvgTemp", 81, true},          {"MaxTemp", 82, true},
};
const QList<THVSummaryKey> kTargetKeys = {
    {"TargetInZone", 66, true}, {"TargetBelowZone", 67, true}, {"TargetAboveZone", 68, true},
};
const QList<THVSummaryKey> kZoneKeys = {
    {"TARGETZONE_1_ABOVE", 69, false},      {"TARGETZONE_1_IN", 70, false},         {"TARGETZONE_1_BELOW", 71, false},
    {"TARGETZONE_2_ABOVE", 72, false},      {"TARGETZONE_2_IN", 73, false},         {"TARGETZONE_2_BELOW", 74, false},
    {"TARGETZONE_3_ABOVE", 75, false},      {"TARGETZONE_3_IN", 76, false},         {"TARGETZONE_3_BELOW", 77, false},
    {"TARGETZONE_4_ABOVE", 112, false},     {"TARGETZONE_4_IN", 113, false},        {"TARGETZONE_4_BELOW", 114, false},
    {"SPORT_ZONE1_LOWER_LIMIT", 115, false}, {"SPORT_ZONE1_UPPER_LIMIT", 116, false},
    {"SPORT_ZONE2_LOWER_LIMIT", 117, false}, {"SPORT_ZONE2_UPPER_LIMIT", 118, false},
    {"SPORT_ZONE3_LOWER_LIMIT", 119, false}, {"SPORT_ZONE3_UPPER_LIMIT", 120, false},
    {"SPORT_ZONE4_LOWER_LIMIT", 121, false}, {"SPORT_ZONE4_UPPER_LIMIT", 122, false},
    {"SPORT_ZONE5_LOWER_LIMIT", 123, false}, {"SPORT_ZONE5_UPPER_LIMIT", 124, false},
    {"SPORT_ZONE1_TIME", 125, false},       {"SPORT_ZONE2_TIME", 126, false},       {"SPORT_ZONE3_TIME", 127, false},
    {"SPORT_ZONE4_TIME", 128, false},       {"SPORT_ZONE5_TIME", 129, false},
};
const QList<THVSummaryKey> kSonicKeys = {
    {"AvgHR", 36, true},      {"MinHR", 35, true},      {"MaxHR", 37, true},    {"AvgCadence", 103, true},
    {"MaxCadence", 104, true}, {"AvgSpeed", 43, true},  {"MaxSpeed", 44, true}, {"Distance", 38, true},
};

// Lines as a string list splits them: CR LF, LF or CR each end a line.
QList<QByteArray> splitLines(const QByteArray &bytes) {
    // For example, "a\r\nb\rc\n" gives "a", "b" and "c", and "a\n\n" gives "a" and "". A final
    // terminator adds no trailing empty line.
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << bytes.mid(start);
    return lines;
}

} // namespace

// Combined once, on first use, in the order common, target, zones.
const QList<THVSummaryKey> &PolarSaveKeys() {
    static const QList<THVSummaryKey> keys = kCommonKeys + kTargetKeys + kZoneKeys;
    return keys;
}

// Ordered sonic, target, common, zones; AddSummarySection writes the values in reverse, so the
// zone keys come first in the file.
const QList<THVSummaryKey> &SonicLinkSaveKeys() {
    static const QList<THVSummaryKey> keys = kSonicKeys + kTargetKeys + kCommonKeys + kZoneKeys;
    return keys;
}

// Returns false, leaving the file untouched, when "[HRData]" is missing or is the very first line.
// It throws when the file cannot be read or rewritten.
bool AddSummarySection(const QString &APath, const THVSummaryValues &AValues) {
    QFile in(APath);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the saved file");
    const QByteArray bytes = in.readAll();
    in.close();
    QList<QByteArray> lines = splitLines(bytes);
    WriteModuleLog("Opened " + APath + " to add hv specifics");

    qsizetype x = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The whole line must equal "[HRData]", ignoring case; spaces around it prevent a match.
        if (lines[i].compare("[HRData]", Qt::CaseInsensitive) == 0) {
            x = i;
            break;
        }
    }
    if (x <= 0)
        return false;

    // The section keeps the file's own 8-bit text: only ASCII is added. The last entry
    // is an empty line of its own, so two empty lines stand above "[HRData]".
    QList<QByteArray> section;
    section << "[Halvoran]";
    // Values are written in reverse order; for PolarSaveKeys the section starts with
    // SPORT_ZONE5_TIME and ends with Calories.
    for (qsizetype i = AValues.size() - 1; i >= 0; --i)
        section << AValues[i].first.toLatin1() + '=' + QByteArray::number(AValues[i].second);
    section << QByteArray("\r\n");
    // Inserting from the last element at the same index keeps the section in its built order above
    // "[HRData]".
    for (qsizetype i = section.size() - 1; i >= 0; --i)
        lines.insert(x, section[i]);

    QByteArray out;
    out.reserve(bytes.size() + 2048);
    // Every line, including the last, is rewritten with CR LF, even where the original file used
    // LF or CR alone.
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    // QSaveFile writes to a temporary file and replaces the original only on commit. A failed
    // write therefore leaves the saved exercise as it was.
    QSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly) || !hv::WriteAll(file, out) || !hv::CommitSaveFile(file))
        throw std::runtime_error("cannot write the saved file");
    return true;
}
