/*
 * Parses number, integer and clock-time fields of device export lines in fixed formats. ReadTime
 * serves both public time readers, which differ only in the hour limit, and it reads seconds
 * through ReadDeviceNumber.
 */
#include "recordings/DeviceTextFields.h"

#include "recordings/HVUtilities_Rows.h"

#include <cmath>

bool ReadDeviceNumber(QStringView AText, double &AValue, bool AAcceptComma) {
    const QStringView text = AText.trimmed();
    if (text.isEmpty())
        return false;
    // The rebuilt text holds only a leading sign, ASCII digits and one '.'. So with AAcceptComma,
    // ' -12,5 ' becomes '-12.5'; a second separator or any other character fails.
    QString digits;
    digits.reserve(text.size());
    bool point = false, digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c == u'-' || c == u'+') && i == 0) {
            digits += c;
        } else if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            digit = true;
        } else if ((c == u'.' || (AAcceptComma && c == u',')) && !point) {
            digits += u'.';
            point = true;
        } else {
            return false;
        }
    }
    // A bare sign or point has no digit.
    if (!digit)
        return false;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !IsDeviceValue(value))
        return false;
    AValue = value;
    return true;
}

bool ReadDeviceInteger(QStringView AText, int &AValue) {
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    // AValue stays untouched on failure.
    if (ok)
        AValue = value;
    return ok;
}

namespace {

bool ReadTime(QStringView AText, TDateTime &AValue, int AMaxHours) {
    const QStringView text = AText.trimmed();
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int hours = 0, minutes = 0;
    double seconds = 0;
    bool ok = false;
    // Every part must start with a digit, which rules out signs and inner blanks as in '1: 30'.
    for (const QStringView part : parts)
        if (part.isEmpty() || !part.front().isDigit())
            return false;
    hours = parts[0].toInt(&ok);
    if (!ok || hours < 0 || hours > AMaxHours)
        return false;
    minutes = parts[1].toInt(&ok);
    if (!ok || minutes < 0 || minutes > 59)
        return false;
    if (parts.size() == 3 && (!ReadDeviceNumber(parts[2], seconds) || seconds < 0 || seconds >= 60))
        return false;
    // '1:30:15' gives 5415 seconds, 5415 / 86400 of a day.
    AValue = (hours * 3600.0 + minutes * 60.0 + seconds) / SecsPerDay;
    return true;
}

} // namespace

bool ReadElapsedTime(QStringView AText, TDateTime &AValue) { return ReadTime(AText, AValue, 9999); }

bool ReadClockTime(QStringView AText, TDateTime &AValue) { return ReadTime(AText, AValue, 23); }
