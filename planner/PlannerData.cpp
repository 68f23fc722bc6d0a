/*
 * Pure helpers that turn calendar values into the texts, counts, rectangles and colours the
 * training calendar shows; they hold no state apart from two constant colour tables. Several build
 * on one another: PlannerHoursMinutes and PlannerDurationLine share the millisecond rounding in
 * the anonymous namespace, PlannerDayCaption starts from PlannerDayLabel, PlannerCellLayout spaces
 * its lines with PlannerLinePitch, and PlannerStripColour picks from the two colour lookups. Texts
 * use CR as the line break, which PlannerCellLines splits again and PlannerBandCount counts, so
 * the three must agree.
 */
#include "planner/PlannerData.h"
#include "platform/dataset/DataSet.h"
#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <cmath>

QStringList PlannerDefaultStyleLabels() {
    return {QStringLiteral("Race Day"), QStringLiteral("Fitness Test"), QStringLiteral("Training Camp"),
            QStringLiteral("Medical"),  QStringLiteral("Illness"),      QStringLiteral("Day Off"),
            QStringLiteral("Holiday")};
}

QStringList PlannerDefaultPeriodNames() {
    return {QStringLiteral("Race"),        QStringLiteral("Taper"),    QStringLiteral("Build"),
            QStringLiteral("Base"),        QStringLiteral("Preparation"), QStringLiteral("Recovery"),
            QStringLiteral("Rest")};
}

// Starts from the struct's own defaults (sport only, on one line), which dlLow keeps unchanged;
// dlMedium adds group and duration but stays on one line; every other level shows five more items
// on separate lines and leaves ShowTime off.
TPlannerDetailFlags PlannerDetailDefaults(TDetailLevel ALevel) {
    TPlannerDetailFlags f;
    switch (ALevel) {
    case dlLow:
        break;
    case dlMedium:
        f.ShowGroup = true;
        f.ShowDuration = true;
        break;
    default:
        f.ShowEvent = f.ShowPerson = f.ShowGroup = f.ShowDistance = f.ShowDuration = true;
        f.ShowSingleLine = false;
        break;
    }
    return f;
}

int PlannerLinesPerExercise(const TPlannerDetailFlags &AFlags) {
    if (AFlags.ShowSingleLine)
        return 1;
    // With the High defaults this is 6: event, person, group, distance, sport and duration.
    return int(AFlags.ShowEvent) + int(AFlags.ShowPerson) + int(AFlags.ShowGroup) + int(AFlags.ShowDistance) +
           int(AFlags.ShowSport) + int(AFlags.ShowDuration);
}

// Each part is zero-padded, so 30 March 2015 gives "20150330" and codes sort as dates.
QString PlannerDayCode(TDateTime ADate) {
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return QStringLiteral("%1%2%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

// The year comes back through WeekOfTheYear's second argument, not from the date itself, so Monday
// 29 December 2014, which lies in week 1 of 2015, gives "201501".
QString PlannerWeekCode(TDateTime ADate) {
    int year = 0;
    const int week = WeekOfTheYear(ADate, year);
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(week, 2, 10, QLatin1Char('0'));
}

QString PlannerDayLabel(TDateTime ADay, bool AFirstCell) {
    if (AFirstCell || DayOf(ADay) == 1)
        return FormatDateTime(QStringLiteral("d mmmm"), ADay);
    return FormatDateTime(QStringLiteral("d"), ADay);
}

QString PlannerDayCaption(TDateTime ADay, bool AFirstCell, int AStyle, const QString &ADescription,
                          const QStringList &AStyleLabels) {
    QString text = PlannerDayLabel(ADay, AFirstCell);
    // Style 0 or any value outside 1..7 leaves the bare day label; a label list shorter than the
    // style gives an empty label. The description is trimmed only for the blank test and appended
    // as it stands.
    if (AStyle >= 1 && AStyle <= PlannerStyleCount) {
        const QString label = Trim(ADescription).isEmpty() ? AStyleLabels.value(AStyle - 1) : ADescription;
        text += QStringLiteral(" - ") + label;
    }
    return text;
}

QString PlannerWeekCaption(int APeriod, int AWeekNo, TDateTime ADate, const QStringList &APeriodNames) {
    // With the default names, period 3 and week 0 in ISO week 14 give "Build - 14"; period 0 gives
    // "14".
    const int iso = WeekOfTheYear(ADate);
    if (APeriod >= 1 && APeriod <= PlannerStyleCount)
        return APeriodNames.value(APeriod - 1) + QStringLiteral(" - ") + QString::number(AWeekNo > 0 ? AWeekNo : iso);
    return QString::number(iso);
}

QString PlannerExerciseText(const TPlannerExercise &AExercise, const TPlannerDetailFlags &AFlags,
                            TDetailLevel ALevel) {
    // Blank items still take a line as "-", so every exercise keeps the same number of lines and
    // the band count stays a whole multiple of PlannerLinesPerExercise.
    auto orDash = [](const QString &AText) { return AText.isEmpty() ? QStringLiteral("-") : AText; };
    const QString duration = FormatDateTime(QStringLiteral("h:mm"), AExercise.Duration);
    QStringList lines;
    if (AFlags.ShowPerson)
        lines << orDash(AExercise.Person);
    if (AFlags.ShowSport)
        lines << orDash(AExercise.Sport);
    // Medium puts the duration right after the sport, the other levels after the group; the start
    // time is prepended last, so it is always the first item.
    if (ALevel == dlMedium && AFlags.ShowDuration)
        lines << duration;
    if (AFlags.ShowEvent)
        lines << orDash(AExercise.Event);
    if (AFlags.ShowGroup)
        lines << orDash(AExercise.Group);
    if (ALevel != dlMedium && AFlags.ShowDuration)
        lines << duration;
    if (AFlags.ShowDistance)
        lines << FormatFloat(QStringLiteral("0.00"), AExercise.Distance);
    if (AFlags.ShowTime)
        lines.prepend(FormatDateTime(QStringLiteral("hh:mm"), AExercise.DateTime));
    // CR is the separator that PlannerCellLines splits on and PlannerBandCount counts.
    QString text = lines.join(AFlags.ShowSingleLine ? QStringLiteral(" ") : QStringLiteral("\r"));
    text.remove(QLatin1Char('"'));
    // Reached when every flag that adds a line is off, since shown items are never blank ("-"
    // stands in for them).
    if (Trim(text).isEmpty())
        text = QStringLiteral("Press [Customise...]!");
    return text;
}

namespace {

// Whole milliseconds of a duration, rounded to the nearest.
int64_t Milliseconds(TDateTime ADuration) {
    // Non-finite and non-positive durations count as zero; adding 0.5 before flooring rounds
    // halves up, so 1.5 hours (0.0625 days) gives 5,400,000.
    if (!std::isfinite(ADuration) || ADuration <= 0)
        return 0;
    return int64_t(std::floor(ADuration * MSecsPerDay + 0.5));
}

// Hours are not wrapped at 24: 97,500,000 ms gives 27 hours and 1625 minutes, of which 1625 % 60 =
// 5, so "27:05".
QString HoursMinutesOf(int64_t AMilliseconds) {
    const int64_t hours = AMilliseconds / 3600000;
    const int64_t minute = (AMilliseconds / 60000) % 60;
    return Format(QStringLiteral("%d:%2.2d"), {qlonglong(hours), qlonglong(minute)});
}

} // namespace

QString PlannerHoursMinutes(TDateTime ADuration) {
    return HoursMinutesOf(Milliseconds(ADuration));
}

QString PlannerDurationLine(TDateTime ATotal, TDateTime ATarget) {
    const int64_t total = Milliseconds(ATotal) + 1;
    // The share uses the raw durations, not the rounded milliseconds: 4.5 h against 6 h gives
    // 0.1875 / 0.25 * 100 = 75.
    const int64_t percent = ATarget > 0 ? Round(ATotal / ATarget * 100.0) : 0;
    return HoursMinutesOf(total) + QStringLiteral(" / ") + HoursMinutesOf(Milliseconds(ATarget)) +
           Format(QStringLiteral(" (%d%%)"), {qlonglong(percent)});
}

QString PlannerSportLine(const QString &ASport, double ADistance, const QString &AUnit, TDateTime ADuration) {
    const QString duration = PlannerHoursMinutes(ADuration);
    // Only an exactly zero distance together with a blank unit drops the distance; a zero distance
    // with a unit still prints "0km".
    if (ADistance == 0 && Trim(AUnit).isEmpty())
        return Format(QStringLiteral("%s %s"), {ASport, duration});
    // The distance is rounded to no decimals and the unit follows it without a blank: 42 and "km"
    // give "42km Run 3:30".
    return Format(QStringLiteral("%1.0f%s %s %s"), {ADistance, AUnit, ASport, duration});
}

QStringList PlannerTotalLines(const TPlannerWeekTotals &ATotals, TDateTime ATarget,
                              const TPlannerSummaryFlags &AFlags, const QString &ADistanceUnit) {
    // Lines come in a fixed order (points, duration, distance, calories, climbed, count), one for
    // each flag set; here the distance has a blank before its unit ("42 km").
    QStringList lines;
    if (AFlags.Points)
        lines << Format(QStringLiteral("%d points"), {ATotals.Points});
    if (AFlags.Duration)
        lines << PlannerDurationLine(ATotals.Duration, ATarget);
    if (AFlags.Distance)
        lines << Format(QStringLiteral("%1.0f %s"), {ATotals.Distance, ADistanceUnit});
    if (AFlags.Calories)
        lines << Format(QStringLiteral("%d Cals"), {ATotals.Calories});
    if (AFlags.Climbed)
        lines << Format(QStringLiteral("climbed %d"), {ATotals.Climbed});
    if (AFlags.Count)
        lines << Format(QStringLiteral("%d exercises"), {ATotals.Count});
    return lines;
}

QString PlannerFilterDate(TDateTime ADate) {
    return QuotedStr(FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate));
}

QString PlannerDayRangeFilter(const QString &AField, TDateTime AFrom, TDateTime ABeforeDay) {
    // The range is half open: a week from Monday 30 March 2015 to the next Monday gives "Date >=
    // '2015-03-30' AND Date < '2015-04-06'", leaving the second Monday out. The field name goes in
    // unquoted.
    return AField + QStringLiteral(" >= ") + PlannerFilterDate(AFrom) + QStringLiteral(" AND ") + AField +
           QStringLiteral(" < ") + PlannerFilterDate(ABeforeDay);
}

QString PlannerDistanceUnit(TDistanceConversion AConversion) {
    switch (AConversion) {
    case dcKM: return QStringLiteral("km");
    case dcMetre: return QStringLiteral("metres");
    case dcMile: return QStringLiteral("miles");
    case dcYard: return QStringLiteral("yards");
    case dcDefault: break;
    }
    // dcDefault and any value not listed above give an empty unit.
    return QString();
}

TDistanceConversion PlannerConversionOfSports(hv::DataSet &ASports) {
    hv::Field *unitField = ASports.FindField(QStringLiteral("Unit"));
    // Without a Unit field no rows are read and the answer is km.
    if (!unitField)
        return dcKM;
    QHash<int, int> votes;
    const int unit = unitField->Index();
    for (int i = 0; i < ASports.RecordCount(); ++i) {
        // Units are trimmed but compared case-sensitively; any other text, blank included, casts
        // no vote.
        const QString u = ASports.ValueAt(i, unit).toString().trimmed();
        if (u == QLatin1String("miles") || u == QLatin1String("mi"))
            ++votes[dcMile];
        else if (u == QLatin1String("yards") || u == QLatin1String("yd"))
            ++votes[dcMile];   // a diary in yards counts its weeks in miles
        else if (u == QLatin1String("km") || u == QLatin1String("metres") || u == QLatin1String("m"))
            ++votes[dcKM];
    }
    // Miles must win outright; a tie, including no votes at all, gives km. Two rows in miles, one
    // in yards and three in km tie at 3 to 3, so km.
    return votes.value(dcMile) > votes.value(dcKM) ? dcMile : dcKM;
}

int PlannerRowHeight(int AGridHeight, int AHeaderHeight, int AWeeks, int ARow) {
    if (AWeeks < 1)
        return -1;
    // A grid of 503 pixels with a 20-pixel header and 4 weeks leaves h = 479 after the 4 grid
    // lines: 119 each with 3 over, so rows 0 to 2 get 120 and row 3 gets 119. The max keeps h from
    // going negative in a grid too small for its lines.
    const int h = std::max(0, AGridHeight - AHeaderHeight - AWeeks);
    return h / AWeeks + (ARow < h % AWeeks ? 1 : 0);
}

int PlannerLinePitch(int ALineHeight, int AMinimum, int AAvailable, int ALines) {
    if (ALines < 1 || AAvailable >= ALines * ALineHeight)
        return ALineHeight;
    // The lower bound is capped at the line height so clamp's bounds stay in order. A 14-pixel
    // line, a minimum of 11 and 40 pixels for 4 lines give 10, raised to 11, so only 3 of the 4
    // fit whole.
    return std::clamp(AAvailable / ALines, std::min(AMinimum, ALineHeight), ALineHeight);
}

QString PlannerMoreMark() { return QString(QChar(0x2026)); }

TPlannerCellLayout PlannerCellLayout(const QRect &ACell, const QStringList &ALines, bool AFromRight, const QFont &AFont) {
    const QFontMetrics fm(AFont);
    TPlannerCellLayout layout;
    layout.Strip = QRect(ACell.left(), ACell.top(), ACell.width(), fm.boundingRect(QStringLiteral("1")).height() + 2);
    // Lines below the strip start right under it; room is what is left to the cell's bottom edge,
    // never negative.
    const int top = layout.Strip.bottom() + 1;
    const int room = std::max(0, ACell.bottom() + 1 - top);
    const int below = std::max(0, int(ALines.size()) - 1);
    // Closed up lines keep the text's own height apart, so they never run into each other.
    const int textHeight = fm.tightBoundingRect(QStringLiteral("Wbdfhklgjpqy()0%/")).height() + 1;
    // The pitch is set even when there are no lines, so callers can read it from any layout.
    layout.Pitch = PlannerLinePitch(fm.height(), textHeight, room, below);
    if (ALines.isEmpty())
        return layout;
    // Lines[0] is the strip, which always holds ALines[0]; slot i below holds ALines[i + 1].
    layout.Lines << layout.Strip;
    const int fitting = layout.Pitch > 0 ? room / layout.Pitch : 0;
    const auto slot = [&](int AIndex) { return QRect(ACell.left(), top + AIndex * layout.Pitch, ACell.width(), layout.Pitch); };
    // With room 40, pitch 11 and 5 lines, below is 4 and fitting is 3, so 3 slots follow the strip
    // and one line is left out.
    const int shown = std::min(below, fitting);
    for (int i = 0; i < shown; ++i)
        layout.Lines << slot(i);
    if (shown == below)
        return layout;
    // Texts stand 3 pixels in from the cell's sides; the mark keeps 4 pixels from a text.
    const int markWidth = fm.horizontalAdvance(PlannerMoreMark()) + 2;
    // With no slot shown this is the strip itself, and the mark would share it with the caption.
    const QRect place = layout.Lines.last();
    layout.More = AFromRight ? QRect(place.left() + 3, place.top(), markWidth, place.height())
                             : QRect(place.right() - 2 - markWidth + 1, place.top(), markWidth, place.height());
    // ALines.at(shown) is the text in that last place (ALines[0], the caption, when shown is 0);
    // it is measured with the mark, both side insets and the gap to see whether they share the
    // width.
    if (fm.horizontalAdvance(ALines.at(shown)) + markWidth + 3 + 3 + 4 > ACell.width()) {
        if (shown > 0)
            layout.Lines.removeLast();   // the mark takes the line's place
        else
            layout.More = QRect();       // the strip's caption comes first
    }
    return layout;
}

namespace {
const quint32 kDayStyleColours[PlannerStyleCount] = {0xFFAD9D, 0xFFCF8C, 0xEFEF7C, 0xBEF77C,
                                                     0x9DFFFF, 0x9DB5FF, 0xDFBEFF};
const quint32 kPeriodColours[PlannerStyleCount] = {0xFFCDBD, 0xFFDFAC, 0xFFFFBC, 0xDEFFAC,
                                                   0xDDFFFF, 0xBDD5FF, 0xFFDEFF};
} // namespace

QColor PlannerDayStyleColour(int AStyle) {
    // Styles outside 1..7 give an invalid QColor, which callers can test with isValid().
    return AStyle >= 1 && AStyle <= PlannerStyleCount ? QColor::fromRgb(kDayStyleColours[AStyle - 1]) : QColor();
}

QColor PlannerPeriodColour(int APeriod) {
    return APeriod >= 1 && APeriod <= PlannerStyleCount ? QColor::fromRgb(kPeriodColours[APeriod - 1]) : QColor();
}

QColor PlannerStripColour(bool AWeekCell, int ADayStyle, int APeriod, const QColor &ANone) {
    // A day's own style takes precedence over its week's period; a Week cell never looks at the
    // day style.
    if (!AWeekCell && ADayStyle >= 1 && ADayStyle <= PlannerStyleCount)
        return PlannerDayStyleColour(ADayStyle);
    if (APeriod >= 1 && APeriod <= PlannerStyleCount)
        return PlannerPeriodColour(APeriod);
    return ANone;
}

int PlannerBandCount(const QString &ACellText, int ALinesPerExercise, bool AWeekCell) {
    // Only CRs are counted, so a CR LF pair counts once.
    const int returns = int(ACellText.count(QLatin1Char('\r')));
    if (AWeekCell)
        return std::max(0, returns - 1);
    // Six CRs with 2 lines per exercise give 3 bands; 0 lines per exercise falls back to the raw
    // CR count instead of dividing by zero.
    return ALinesPerExercise > 0 ? returns / ALinesPerExercise : returns;
}

QStringList PlannerCellLines(const QString &ACellText) {
    QString text = ACellText;
    // CR LF is folded first, or the LF would stay at the start of the next line; a lone LF does
    // not break. An empty text gives one empty line, and a trailing CR gives an empty last line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return text.split(QLatin1Char('\r'));
}

QString PlannerDragText(TDragMoveType AType, TDateTime ADate) {
    return (AType == dmtCopy ? QStringLiteral("Copying ") : QStringLiteral("Moving ")) +
           QStringLiteral("exercises from ") + DateToStr(ADate) + QStringLiteral("...");
}

QString PlannerDropName(const QString &AItemText) {
    const int bracket = int(AItemText.indexOf(QLatin1Char('(')));
    if (bracket < 0)
        return AItemText;
    // "Long Run (10 km)" gives "Long Run".
    return AItemText.left(bracket).trimmed();
}

bool PlannerIsRecordedField(const QString &AFieldName) {
    static const char *const kPrefixes[] = {"heart", "power", "cadence", "altitude", "hzone", "energy", "temperature"};
    // Matching is by prefix and ignores case, so "HeartRateAvg" matches "heart".
    const QString name = AFieldName.toLower();
    for (const char *prefix : kPrefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}
