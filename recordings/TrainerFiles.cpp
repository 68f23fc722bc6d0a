#include "recordings/TrainerFiles.h"

#include "platform/text/RtfText.h"
#include "recordings/DeviceTextFields.h"
#include "recordings/HVUtilities_Rows.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// A number written with "."; 0 when the text is none. ARead is set when it is one.
double Number(QStringView AText, bool &ARead) {
    const QString text = Trim(AText.toString());
    if (text.isEmpty())
        return 0;
    const double v = StrToFloatDot(text, NAN);
    if (!std::isfinite(v))
        return 0;
    ARead = true;
    return v;
}

// A line of a binary file: nothing of it reads as text.
bool IsBinaryLine(const QString &ALine) { return ALine.contains(QChar(0)); }

// Entries none of whose values read are no recording.
bool KeepEntries(TTrainerRecording &ARecording, bool AValuesRead) {
    if (!AValuesRead)
        ARecording.ClearEntries();
    return ARecording.Count() > 0;
}

// h:mm:ss (also m:ss or s, with decimals on the seconds) as a fraction of a day; 0 when the
// text is no time. ARead is set when it is one.
double ElapsedTime(const QString &AText, bool &ARead) {
    const QStringList parts = Trim(AText).split(QLatin1Char(':'));
    if (parts.size() > 3)
        return 0;
    double seconds = 0;
    for (const QString &part : parts) {
        const double v = StrToFloatDot(Trim(part), NAN);
        if (!std::isfinite(v) || v < 0)
            return 0;
        seconds = seconds * 60 + v;
    }
    ARead = true;
    return seconds / SecsPerDay;
}

// A line of a CompuTrainer export's samples, as an export without a column line must begin:
// the comma layout's first six fields, or the fixed columns up to the cadence, all numbers.
bool IsCompuTrainerDataLine(const QString &ALine) {
    if (IsBinaryLine(ALine))
        return false;
    bool all = true;
    const auto number = [&all](QStringView AText) {
        bool read = false;
        Number(AText, read);
        all = all && read;
    };
    if (ALine.contains(QLatin1Char(','))) {
        QString text = ALine;
        text.remove(QLatin1Char('"'));
        const QStringList f = text.split(QLatin1Char(','));
        if (f.size() < 6)
            return false;
        for (int i = 0; i < 6; ++i)
            number(f[i]);
        return all;
    }
    const QStringView v(ALine);
    if (v.size() < 27)
        return false;
    number(v.mid(0, 10));
    number(v.mid(10, 7));
    number(v.mid(17, 6));
    number(v.mid(23, 4));
    return all;
}

// A sample line of a Tacx export: seven tab-separated fields at least, the second an elapsed
// time written as hours, minutes and seconds.
bool IsTacxSampleLine(const QString &ALine) {
    if (IsBinaryLine(ALine))
        return false;
    const QStringList f = ALine.split(QLatin1Char('\t'));
    TDateTime time = 0;
    return f.size() >= 7 && ReadElapsedTime(f[1], time);
}

bool ToInt(const QString &AText, int &AValue) {
    bool ok = false;
    AValue = AText.toInt(&ok);
    return ok;
}

} // namespace

// ---- CompuTrainer ----------------------------------------------------------------------------------------

bool TryCompuTrainerSessionTime(const QString &AFileName, TDateTime &AStart) {
    // The folder is not part of it: a folder named "run2020" would date every ride.
    const QString name = ExtractFileName(AFileName);
    const qsizetype p = name.indexOf(QLatin1String("20"));
    if (p < 0)
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ToInt(name.mid(p, 4), year) || !ToInt(name.mid(p + 5, 2), month) || !ToInt(name.mid(p + 8, 2), day) ||
        !ToInt(name.mid(p + 11, 2), hour) || !ToInt(name.mid(p + 14, 2), minute) ||
        !ToInt(name.mid(p + 17, 2), second))
        return false;
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
        return false;
    AStart = date + time;
    return true;
}

bool ReadCompuTrainerLines(const QStringList &ALines, TTrainerRecording &ARecording) {
    ARecording.Clear();
    // The header: the column line says where the data begin and what they hold.
    qsizetype first = -1;
    bool laps = false, heart = false;
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        if (ALines[i].startsWith(QLatin1String("ms speed watts"))) {
            laps = ALines[i].contains(QLatin1String("lpwr"));
            heart = ALines[i].contains(QLatin1String("hr"));
            first = i + 2;
            break;
        }
    }
    // Without it the data begin at the first line, which must then be one: any other text
    // (another program's file) is no export.
    if (first < 0) {
        first = 0;
        const auto line = std::find_if(ALines.begin(), ALines.end(), [](const QString &ALine) {
            return !Trim(ALine).isEmpty();
        });
        if (line == ALines.end() || !IsCompuTrainerDataLine(*line))
            return false;
    }
    bool valuesRead = false;
    for (qsizetype i = first; i < ALines.size(); ++i) {
        const QString &line = ALines[i];
        if (Trim(line).isEmpty())
            continue;
        bool read = false;
        double ms = 0, distance = 0, speed = 0, power = 0, cadence = 0, rate = 0;
        if (line.contains(QLatin1Char(','))) {
            QString text = line;
            text.remove(QLatin1Char('"'));
            const QStringList f = text.split(QLatin1Char(','));
            const auto field = [&f, &read](int AIndex) { return AIndex < f.size() ? Number(f[AIndex], read) : 0.0; };
            ms = field(0);
            speed = field(1);
            power = field(2);
            cadence = field(3);
            rate = field(4);
            distance = field(laps ? 10 : 5);
        } else {
            const QStringView v(line);
            const auto column = [&v, &read](qsizetype AStart, qsizetype ALength) {
                return AStart < v.size() ? Number(v.mid(AStart, ALength), read) : 0.0;
            };
            ms = column(0, 10);
            speed = column(10, 7);
            power = column(17, 6);
            cadence = column(23, 4);
            if (heart) {
                rate = column(27, 4);
                distance = column(53, 9);
            } else {
                distance = column(28, 8);
            }
        }
        valuesRead = valuesRead || (read && !IsBinaryLine(line));
        ARecording.Time.push_back(ms / MSecsPerDay);
        ARecording.Distance.push_back(distance);
        ARecording.Speed.push_back(speed);
        ARecording.Power.push_back(power);
        ARecording.Cadence.push_back(cadence);
        ARecording.Heart.push_back(rate);
    }
    return KeepEntries(ARecording, valuesRead);
}

bool ReadCompuTrainerFile(const QString &AFileName, TTrainerRecording &ARecording) {
    QStringList lines;
    if (!ReadTextLines(AFileName, lines)) {
        ARecording.Clear();
        return false;
    }
    const bool read = ReadCompuTrainerLines(lines, ARecording);
    ARecording.StartRead = TryCompuTrainerSessionTime(AFileName, ARecording.Start);
    if (!ARecording.StartRead)
        ARecording.Start = Now();
    return read;
}

// ---- Tacx ------------------------------------------------------------------------------------------------------

bool TryParseTacxDateTime(const QString &AText, TDateTime &AStart) {
    const qsizetype slash = AText.indexOf(QLatin1Char('/'));
    if (slash < 2)
        return false;
    TDateTime date = 0, time = 0;
    if (!TryStrToDate(Trim(AText.mid(slash - 2, 10)), date) || !TryStrToTime(Trim(AText.mid(slash + 10, 5)), time))
        return false;
    AStart = date + time;
    return true;
}

bool ReadTacxLines(const QStringList &ALines, TTrainerRecording &ARecording) {
    // Empty paragraphs before the first line are none of the export's: its lines count from
    // the first line of text, which holds the start.
    if (const qsizetype first = FirstTextLine(ALines); first > 0 && first < ALines.size())
        return ReadTacxLines(ALines.mid(first), ARecording);
    ARecording.Clear();
    // An export holds a sample in its layout after its five lines of header; another file's
    // text none.
    if (std::none_of(ALines.begin() + std::min<qsizetype>(5, ALines.size()), ALines.end(), IsTacxSampleLine))
        return false;
    ARecording.StartRead = TryParseTacxDateTime(ALines[0], ARecording.Start);
    if (!ARecording.StartRead)
        ARecording.Start = Now();
    std::vector<double> &heart = ARecording.Heart;
    bool valuesRead = false;
    for (qsizetype i = 5; i < ALines.size(); ++i) {
        if (Trim(ALines[i]).isEmpty())
            continue;
        bool read = false;
        const QStringList f = ALines[i].split(QLatin1Char('\t'));
        const auto field = [&f, &read](int AIndex) { return AIndex < f.size() ? Number(f[AIndex], read) : 0.0; };
        ARecording.Time.push_back(f.size() > 1 ? ElapsedTime(f[1], read) : 0);
        ARecording.Distance.push_back(field(2));
        ARecording.Speed.push_back(field(3));
        ARecording.Power.push_back(field(4));
        ARecording.Cadence.push_back(field(5));
        heart.push_back(field(6));
        // A single spike between two entries is a strap fault, not a heart rate.
        const size_t n = heart.size();
        if (n >= 3 && heart[n - 2] >= 220)
            heart[n - 2] = (heart[n - 3] + heart[n - 1]) / 2;
        valuesRead = valuesRead || (read && !IsBinaryLine(ALines[i]));
    }
    return KeepEntries(ARecording, valuesRead);
}

QStringList TacxTextLines(const QByteArray &ARtf) {
    QString text = hv::RtfToPlainText(ARtf);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool ReadTacxFile(const QString &AFileName, TTrainerRecording &ARecording, QStringList *ALines) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ARecording.Clear();
        return false;
    }
    QStringList lines = TacxTextLines(file.readAll());
    lines = lines.mid(FirstTextLine(lines));
    if (ALines)
        *ALines = lines;
    return ReadTacxLines(lines, ARecording);
}
