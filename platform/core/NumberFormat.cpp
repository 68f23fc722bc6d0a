// Roundings, number texts and the printf-style formatter.
//
// Decimal texts round halves away from zero on the exact value of the double, as the
// run-time's number formatting does (so "%1.0f" of 2.5 is "3", unlike printf's "2").
#include "platform/core/HVCompat.h"
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// ---- decimal digits ----------------------------------------------------------

// value = 0.digits x 10^exp; no leading or trailing zeros in digits; empty digits is zero.
struct Decimal {
    bool negative = false;
    QByteArray digits;
    int exp = 0;
    bool isZero() const { return digits.isEmpty(); }
};

// Trailing zeros are dropped without changing the value. Each dropped leading zero lowers exp by
// one, because the first kept digit then stands one place further right. A run of zeros only
// becomes the canonical zero, with exp 0, which is what isZero expects.
void stripZeros(Decimal &d) {
    int end = d.digits.size();
    while (end > 0 && d.digits[end - 1] == '0') --end;
    d.digits.truncate(end);
    int lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    if (lead) {
        d.digits.remove(0, lead);
        d.exp -= lead;
    }
    if (d.digits.isEmpty()) d.exp = 0;
}

// The sign comes from signbit, so -0.0 gives negative with no digits; callers that print a sign
// check isZero first. Example: 2.5 prints as 2.5000…e+00, giving digits "25" and exp 0 + 1 = 1,
// that is 0.25 x 10^1.
Decimal toDecimal(double v) {
    Decimal d;
    d.negative = std::signbit(v);
    const double a = std::fabs(v);
    if (a == 0.0)
        return d;
    // 60 significant digits decide every halfway case a double can be in.
    char buf[96];
    // "%.60e" writes one digit before the point, 60 after it, then 'e' and a signed exponent; the
    // loop collects those 61 digits and stops at the 'e'.
    std::snprintf(buf, sizeof buf, "%.60e", a);
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    // The +1 turns the d.ddd x 10^e form printed by snprintf into the 0.ddd x 10^exp form the
    // struct holds.
    d.exp = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    stripZeros(d);
    return d;
}

// Keep the first `keep` digits, halves away from zero.
void roundKeep(Decimal &d, int keep) {
    if (keep >= d.digits.size())
        return;
    // A negative keep means the value is under a tenth of the last kept place, so it rounds to
    // zero.
    if (keep < 0) {
        d.digits.clear();
        d.exp = 0;
        return;
    }
    // Only the first dropped digit decides, and since digits hold the magnitude this rounds halves
    // away from zero. With keep 0 and digits "6" (0.6, exp 0), up holds, the truncation empties
    // the digits, and the carry falls through to the prepend, giving "1" at exp 1, that is 1.
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            d.digits[i] = char(d.digits[i] + 1);
        } else {
            // Every kept digit was a nine, so the carry adds a new leading 1 one place up: 0.999 x
            // 10^1 becomes 0.1 x 10^2.
            d.digits.prepend('1');
            d.exp += 1;
        }
    }
    stripZeros(d);
}

// The first exp digits stand before the point, so keeping exp + decimals digits rounds to
// `decimals` places after it: 0.25 x 10^1 with 0 decimals keeps 1 digit and gives 3.
void roundDecimals(Decimal &d, int decimals) { roundKeep(d, d.exp + decimals); }

// Integer and fraction digit texts of a rounded decimal, the fraction padded to `decimals`.
void fixedParts(const Decimal &d, int decimals, QString &intPart, QString &fracPart) {
    intPart.clear();
    fracPart.clear();
    // Integer positions past the stored digits are zeros: digits "12" with exp 4 give "1200". When
    // exp is 0 or less the part stays empty and becomes "0".
    for (int i = 0; i < d.exp; ++i)
        intPart += i < d.digits.size() ? QChar(d.digits[i]) : QChar('0');
    if (intPart.isEmpty()) intPart = QStringLiteral("0");
    for (int i = 0; i < decimals; ++i) {
        // A negative idx stands for a zero before the first significant digit: digits "125" with
        // exp -1 (0.0125) and 4 decimals give "0125".
        const int idx = d.exp + i;
        fracPart += idx >= 0 && idx < d.digits.size() ? QChar(d.digits[idx]) : QChar('0');
    }
}

// Puts sep before each group of three digits counted from the right: "1234567" gives "1,234,567",
// while "123" gets none.
QString group(const QString &intPart, QChar sep) {
    QString out;
    const int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        out += intPart[i];
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += sep;
    }
    return out;
}

// The fixed, general and exponent forms all use these texts, and no separator or locale applies to
// them.
QString nonFinite(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString fixedText(double v, int decimals, QChar decSep, bool thousands, QChar thouSep) {
    if (!std::isfinite(v))
        return nonFinite(v);
    // Negative counts act as 0 decimals, and at most 40 are printed.
    decimals = std::clamp(decimals, 0, 40);
    Decimal d = toDecimal(v);
    roundDecimals(d, decimals);
    QString ip, fp;
    fixedParts(d, decimals, ip, fp);
    // A value that rounds to zero loses its sign: -0.001 with 2 decimals prints "0.00", not
    // "-0.00".
    QString out = d.negative && !d.isZero() ? QStringLiteral("-") : QString();
    out += thousands ? group(ip, thouSep) : ip;
    if (decimals > 0) out += decSep + fp;
    return out;
}

// Shortest form within `precision` significant digits: fixed while the value has
// at most `precision` integer digits and is at least 0.00001, else scientific.
QString generalText(double v, int precision, QChar decSep) {
    if (!std::isfinite(v))
        return nonFinite(v);
    precision = std::clamp(precision, 1, 40);
    Decimal d = toDecimal(v);
    roundKeep(d, precision);
    if (d.isZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(d.digits);
    // Scientific form is chosen when the value has more integer digits than precision can show, or
    // lies below 0.00001. Example: 1234567 at precision 3 rounds to "123" with exp 7 and prints
    // "1.23E6". The exponent has no '+' and no padding, unlike exponentText.
    if (d.exp > precision || d.exp < -4) {
        out += digits[0];
        if (digits.size() > 1) out += decSep + digits.mid(1);
        out += 'E';
        out += QString::number(d.exp - 1);
        return out;
    }
    QString ip, fp;
    // The number of fraction digits is however many digits lie past exp, so the fixed form has no
    // trailing zeros: digits "125" at exp 1 print "1.25".
    fixedParts(d, std::max(0, int(d.digits.size()) - d.exp), ip, fp);
    out += ip;
    if (!fp.isEmpty()) out += decSep + fp;
    return out;
}

// d.ddddE+ddd with `precision` significant digits.
QString exponentText(double v, int precision, QChar decSep) {
    if (!std::isfinite(v))
        return nonFinite(v);
    precision = std::clamp(precision, 1, 40);
    Decimal d = toDecimal(v);
    roundKeep(d, precision);
    // The rounded digits are padded with zeros to exactly precision digits. Zero is given exponent
    // 0, so 0 at precision 3 prints "0.00E+000".
    QString digits = QString::fromLatin1(d.digits).leftJustified(precision, '0');
    const int e = d.isZero() ? 0 : d.exp - 1;
    QString out = d.negative && !d.isZero() ? QStringLiteral("-") : QString();
    out += digits[0];
    if (precision > 1) out += decSep + digits.mid(1);
    out += e < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    // The exponent has at least three digits: 12345 at precision 3 prints "1.23E+004".
    out += QString::number(std::abs(e)).rightJustified(3, '0');
    return out;
}

// NaN maps to 0. The literal 9223372036854775807.0 is 2^63 as a double, so every value at or above
// it, and every value at or below -2^63, saturates before the cast.
int64_t clampToInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

// Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5, floor is -3 and
// fmod(-3, 2) is -1, so the result is -2.
double roundEven(double v) {
    if (!std::isfinite(v)) return v;
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

double roundAway(double v) {
    if (!std::isfinite(v)) return v;
    const double a = std::fabs(v);
    const double f = std::floor(a);
    const double r = a - f >= 0.5 ? f + 1 : f;
    return v < 0 ? -r : r;
}

// ---- printf-style --------------------------------------------------------------

[[noreturn]] void badFormat(const QString &pattern) {
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
}

bool isIntegral(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isNumeric(const QVariant &v) {
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString applyWidth(const QString &s, int width, bool left) {
    if (width <= s.size()) return s;
    return left ? s.leftJustified(width, ' ') : s.rightJustified(width, ' ');
}

} // namespace

// ---- roundings -----------------------------------------------------------------

int64_t Round(double v) { return clampToInt64(roundEven(v)); }
// Unlike Round, which breaks ties to even, this sends ties away from zero. All five saturate at
// the int64 limits and map NaN to 0.
int64_t RoundHalfUp(double v) { return clampToInt64(roundAway(v)); }
int64_t Trunc(double v) { return clampToInt64(std::trunc(v)); }
int64_t Ceil(double v) { return clampToInt64(std::ceil(v)); }
int64_t Floor(double v) { return clampToInt64(std::floor(v)); }

// A negative count of digits gives decimal places, and a positive count gives powers of ten to the
// left of the point; both round ties to even on the scaled value. RoundTo(0.125, -2) scales to
// 12.5, rounds to 12 and gives 0.12; RoundTo(1250, 2) gives 12.5, then 12, then 1200.
double RoundTo(double v, int digits) {
    if (!std::isfinite(v)) return v;
    if (digits < 0) {
        const double factor = std::pow(10.0, -digits);
        return roundEven(v * factor) / factor;
    }
    const double factor = std::pow(10.0, digits);
    return roundEven(v / factor) * factor;
}

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, so a*b cannot overflow before the division. A zero divisor
    // or a quotient outside int range returns -1.
    const int64_t p = int64_t(a) * int64_t(b);
    int64_t q = p / c;
    // The remainder takes the sign of p. When twice its magnitude reaches |c|, the quotient steps
    // one further from zero: 5*3/2 is 7 remainder 1, so 8; -5*3/2 is -7 remainder -1, so -8.
    const int64_t r = p % c;
    // halves away from zero
    if (r != 0 && 2 * (r < 0 ? -r : r) >= (c < 0 ? -int64_t(c) : int64_t(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return int(q);
}

// The default tolerance used when a caller passes epsilon 0.
static constexpr double kResolution = 1e-12;

bool IsZero(double v, double epsilon) {
    return std::fabs(v) <= (epsilon == 0.0 ? kResolution : epsilon);
}

// With epsilon 0 the tolerance scales with the smaller magnitude, with kResolution as its floor:
// 1e-6 for values near 1e6, and 1e-12 for values near 0. The bound is inclusive.
bool SameValue(double a, double b, double epsilon) {
    if (epsilon == 0.0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * kResolution, kResolution);
    return a > b ? a - b <= epsilon : b - a <= epsilon;
}

// ---- Format --------------------------------------------------------------------

QString Format(const QString &pattern, const QList<QVariant> &args, const hv::FormatSettings &fs) {
    QString out;
    out.reserve(pattern.size() + 16);
    // argIndex is the next argument to consume. An "n:" index moves it, and later specs without an
    // index continue from n+1.
    int argIndex = 0;
    int i = 0;
    const int n = pattern.size();
    // Running out of arguments throws EConvertError through badFormat.
    auto nextArg = [&]() -> const QVariant & {
        if (argIndex >= args.size()) badFormat(pattern);
        return args.at(argIndex++);
    };
    // A '*' takes the number from the next argument, which must be integral. Literal digits are
    // capped at 100000. The lambda returns false when neither is present and leaves value
    // untouched.
    auto readNumber = [&](int &value) -> bool {
        if (i < n && pattern[i] == '*') {
            const QVariant &a = nextArg();
            if (!isIntegral(a)) badFormat(pattern);
            value = a.toInt();
            ++i;
            return true;
        }
        if (i >= n || !pattern[i].isDigit()) return false;
        value = 0;
        while (i < n && pattern[i].isDigit()) {
            value = std::min(value * 10 + pattern[i].digitValue(), 100000);
            ++i;
        }
        return true;
    };
    while (i < n) {
        const QChar c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index:] [-] [width] [.prec] type
        int width = -1, prec = -1;
        bool left = false;
        // Leading digits are an index only when a ':' follows them. Otherwise i is rewound so that
        // readNumber reads them again as the width, as in "%1:d" versus "%10d".
        if (i < n && pattern[i].isDigit()) {
            const int save = i;
            int index = 0;
            readNumber(index);
            if (i < n && pattern[i] == ':') {
                // The index must name an existing argument: "%5:d" with three arguments throws.
                if (index >= args.size()) badFormat(pattern);
                argIndex = index;
                ++i;
            } else {
                i = save;
            }
        }
        if (i < n && pattern[i] == '-') { left = true; ++i; }
        readNumber(width);
        if (i < n && pattern[i] == '.') {
            ++i;
            // A point with no digits after it gives precision 0.
            if (!readNumber(prec)) prec = 0;
        }
        // A '%' at the end of the pattern has no type letter and throws. Type letters match in
        // either case.
        if (i >= n) badFormat(pattern);
        const QChar type = pattern[i].toLower();
        ++i;
        QString text;
        switch (type.unicode()) {
        case 'd': case 'u': case 'x': {
            const QVariant &a = nextArg();
            if (!isIntegral(a)) badFormat(pattern);
            QString digits;
            bool negative = false;
            // These types are read back as 32-bit values for u and x.
            const bool narrow = a.typeId() == QMetaType::Int || a.typeId() == QMetaType::Short ||
                                a.typeId() == QMetaType::Long || a.typeId() == QMetaType::Char ||
                                a.typeId() == QMetaType::SChar;
            const qlonglong v = a.toLongLong();
            if (type == 'd') {
                negative = v < 0;
                // The negation is done in unsigned arithmetic so that the smallest qlonglong,
                // whose magnitude has no positive qlonglong, still prints exactly.
                digits = QString::number(negative ? -qulonglong(v) : qulonglong(v));
            } else {
                // as the unsigned value of the argument's own width
                const qulonglong u = a.typeId() == QMetaType::ULongLong || a.typeId() == QMetaType::ULong
                                         ? a.toULongLong()
                                         : (narrow ? qulonglong(quint32(qint32(v))) : qulonglong(v));
                // A narrow -1 gives 4294967295 for u and FFFFFFFF for x; hex digits are upper
                // case.
                digits = type == 'u' ? QString::number(u) : QString::number(u, 16).toUpper();
            }
            // For integers the precision is a minimum digit count, zero-padded inside the sign:
            // "%.4d" of -5 gives "-0005".
            if (prec > 0 && digits.size() < prec) digits = digits.rightJustified(prec, '0');
            text = negative ? QStringLiteral("-") + digits : digits;
            break;
        }
        case 'f': case 'n': case 'm': case 'e': case 'g': {
            const QVariant &a = nextArg();
            if (!isNumeric(a)) badFormat(pattern);
            const double v = a.toDouble();
            // f, n and m default to 2 decimals, and n and m add thousand separators. e and g
            // default to 15 significant digits.
            if (type == 'f') text = fixedText(v, prec < 0 ? 2 : prec, fs.decimalSeparator, false, fs.thousandSeparator);
            else if (type == 'n' || type == 'm') text = fixedText(v, prec < 0 ? 2 : prec, fs.decimalSeparator, true, fs.thousandSeparator);
            else if (type == 'e') text = exponentText(v, prec < 0 ? 15 : prec, fs.decimalSeparator);
            else text = generalText(v, prec < 0 ? 15 : prec, fs.decimalSeparator);
            break;
        }
        case 's': {
            const QVariant &a = nextArg();
            // Floating arguments print in general form with 15 digits, and every other argument
            // uses its own text. A precision then cuts the text to at most that many characters.
            text = isNumeric(a) && !isIntegral(a) ? generalText(a.toDouble(), 15, fs.decimalSeparator) : a.toString();
            if (prec >= 0 && text.size() > prec) text.truncate(prec);
            break;
        }
        case 'p': {
            const QVariant &a = nextArg();
            // p prints the argument's unsigned value as 16 upper-case hex digits.
            text = QString::number(a.toULongLong(), 16).toUpper().rightJustified(16, '0');
            break;
        }
        default:
            // Any other type letter throws.
            badFormat(pattern);
        }
        // Width is a minimum: shorter texts are padded with spaces, on the left by default and on
        // the right after '-'. Longer texts are not cut.
        out += applyWidth(text, width, left);
    }
    return out;
}

QString Format(const QString &pattern, const QList<QVariant> &args) {
    // Uses the separators of the process-wide format settings.
    return Format(pattern, args, hv::formatSettings());
}

QString FormatDot(const QString &pattern, const QList<QVariant> &args) {
    // The separators are '.' and ',' whatever the process settings say.
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.decimalSeparator = '.';
    fs.thousandSeparator = ',';
    return Format(pattern, args, fs);
}

// ---- number texts ----------------------------------------------------------------

QString FloatToStrF(double v, int decimals) {
    const auto &fs = hv::formatSettings();
    // Fixed form with the current decimal separator and no grouping.
    return fixedText(v, decimals, fs.decimalSeparator, false, fs.thousandSeparator);
}

QString FloatToStr(double v) { return generalText(v, 15, hv::formatSettings().decimalSeparator); }

QString FloatToStrDot(double v, int decimals) {
    // A negative decimals count gives the 15-digit general form. Either way the point is '.', with
    // no grouping.
    return decimals < 0 ? generalText(v, 15, '.') : fixedText(v, decimals, '.', false, ',');
}

QString IntToStr(int64_t v) { return QString::number(v); }

namespace {

// One section of a FormatFloat pattern, with its placeholders and literals.
QString formatSection(const QString &sec, double v, const hv::FormatSettings &fs) {
    // Survey the section.
    int intPlaces = 0, firstZeroInt = -1, fracPlaces = 0, lastZeroFrac = 0;
    bool seenPoint = false, thousands = false;
    int expPos = -1, expDigits = 0;
    bool expPlus = false;
    // In the survey pass, quoted text is skipped whole, and an unclosed quote runs to the end. An
    // E or e followed by + or - marks the exponent, and the zeros after it count its digits.
    // Placeholders after the exponent are not counted.
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == '\'' || c == '"') {
            const int j = sec.indexOf(c, i + 1);
            i = j < 0 ? sec.size() : j;
            continue;
        }
        if ((c == 'E' || c == 'e') && expPos < 0 && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            expPos = i;
            expPlus = sec[i + 1] == '+';
            int j = i + 2;
            while (j < sec.size() && sec[j] == '0') { ++expDigits; ++j; }
            i = j - 1;
            continue;
        }
        if (expPos >= 0) continue;
        if (c == '0' || c == '#') {
            if (seenPoint) {
                ++fracPlaces;
                if (c == '0') lastZeroFrac = fracPlaces;
            } else {
                if (c == '0' && firstZeroInt < 0) firstZeroInt = intPlaces;
                ++intPlaces;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (c == ',') {
            thousands = true;
        }
    }
    // Placeholders from the first '0' up to the point are mandatory digits: "#,##0.00" has
    // intPlaces 4 and firstZeroInt 3, so minInt is 1.
    const int minInt = firstZeroInt < 0 ? 0 : intPlaces - firstZeroInt;

    // Only the magnitude is formatted; FormatFloat adds the sign or chooses the negative section.
    Decimal d = toDecimal(std::fabs(v));
    int exponent = 0;
    // Scientific form sets exp so that `lead` digits stand before the point, and exponent makes up
    // the difference. 12345 in "0.00E+00" has exp 5, lead 1 and exponent 4; it rounds to 1.23 and
    // prints "1.23E+04".
    if (expPos >= 0 && !d.isZero()) {
        const int lead = std::max(1, intPlaces);
        exponent = d.exp - lead;
        d.exp = lead;
        roundDecimals(d, fracPlaces);
        if (d.exp > lead) { // rounding carried into a new digit
            // For example, 9.999 with two decimals rounds to 10.00; moving back one place gives
            // 1.00 with exponent 1.
            d.exp -= 1;
            exponent += 1;
        }
    } else {
        roundDecimals(d, fracPlaces);
    }
    QString ip, fp;
    fixedParts(d, fracPlaces, ip, fp);
    // An integer part of "0" is cleared so that '#' shows nothing for values under 1, and minInt
    // then restores the zeros required: 0.5 prints ".5" in "#.##" and "0.5" in "0.##".
    if (ip == QLatin1String("0")) ip.clear();
    // Padding to minInt comes first. The loop after it drops fraction zeros past the last '0'
    // placeholder, so "0.0#" prints 2 as "2.0" and 1.25 as "1.25".
    if (ip.size() < minInt) ip = ip.rightJustified(minInt, '0');
    while (fp.size() > lastZeroFrac && fp.endsWith('0')) fp.chop(1);

    QString out;
    int intSeen = 0, fracSeen = 0;
    bool pointDone = false;
    // Positions with no digit write nothing, which keeps surplus '#' placeholders empty. A
    // separator follows each digit whose position is a positive multiple of three.
    auto emitInt = [&](int position) { // position counts from the units digit
        const int idx = ip.size() - 1 - position;
        if (idx < 0) return;
        out += ip[idx];
        if (thousands && position > 0 && position % 3 == 0) out += fs.thousandSeparator;
    };
    // The second pass copies literals without their quotes, fills placeholders and writes the
    // exponent.
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == '\'' || c == '"') {
            int j = sec.indexOf(c, i + 1);
            if (j < 0) j = sec.size();
            out += sec.mid(i + 1, j - i - 1);
            i = j;
            continue;
        }
        // At the exponent marker: its own letter, then '-' for a negative exponent or '+' only
        // after "E+", then the exponent zero-padded to expDigits. The sign and the zeros of the
        // pattern are then skipped.
        if (i == expPos) {
            out += sec[i];
            if (exponent < 0) out += '-';
            else if (expPlus) out += '+';
            out += QString::number(std::abs(exponent)).rightJustified(expDigits, '0');
            i += 1 + expDigits;
            continue;
        }
        if (c == '0' || c == '#') {
            if (!pointDone) {
                // In "#,##0" the first placeholder has position 3, so for 1234567 it writes
                // "1,234" and the rest write "567".
                const int position = intPlaces - 1 - intSeen;
                if (intSeen == 0) // the first placeholder takes every extra leading digit
                    for (int p = ip.size() - 1; p > position; --p) emitInt(p);
                emitInt(position);
                ++intSeen;
            } else {
                // Fraction placeholders past the trimmed fp write nothing.
                if (fracSeen < fp.size()) out += fp[fracSeen];
                ++fracSeen;
            }
            continue;
        }
        if (c == '.' && !pointDone) {
            if (intSeen == 0) // no integer placeholder: the digits stand before the point
                for (int p = ip.size() - 1; p >= 0; --p) emitInt(p);
            intSeen = intPlaces;
            pointDone = true;
            // The separator is written only when fraction digits remain: 2 in "0.##" prints "2".
            if (!fp.isEmpty()) out += fs.decimalSeparator;
            continue;
        }
        // Commas only switch grouping on and never print as themselves.
        if (c == ',') continue;
        out += c;
    }
    return out;
}

// Splits on ';' outside quotes. Quotes stay in the section text for formatSection to handle, and
// an unclosed quote takes the rest. A trailing ';' gives an empty last section, which callers
// treat as absent.
QStringList sections(const QString &pattern) {
    QStringList list;
    QString cur;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '\'' || c == '"') {
            int j = pattern.indexOf(c, i + 1);
            if (j < 0) j = pattern.size() - 1;
            cur += pattern.mid(i, j - i + 1);
            i = j;
        } else if (c == ';') {
            list << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    list << cur;
    return list;
}

} // namespace

QString FormatFloat(const QString &pattern, double v, const hv::FormatSettings &fs) {
    if (!std::isfinite(v))
        return nonFinite(v);
    const QStringList secs = sections(pattern);
    // An empty pattern gives the 15-digit general form.
    if (pattern.isEmpty())
        return generalText(v, 15, fs.decimalSeparator);
    // The value as the first section shows it decides whether it counts as zero.
    const QString shown = formatSection(secs[0], v, fs);
    bool zero = true;
    for (QChar c : shown)
        if (c.isDigit() && c != '0') zero = false;
    // Zero is decided by the digits shown: 0.04 in "0.0" shows "0.0", so it takes the third
    // section or, lacking one, the first section with 0.0. Either way -0.04 never prints as
    // "-0.0".
    if (v == 0 || zero) {
        if (secs.size() >= 3 && !secs[2].isEmpty())
            return formatSection(secs[2], 0.0, fs);
        return formatSection(secs[0], 0.0, fs);
    }
    if (v < 0) {
        // The second section receives v but prints its magnitude, so any minus sign there must be
        // a literal. Without a second section, "-" is put before the first section's text.
        if (secs.size() >= 2 && !secs[1].isEmpty())
            return formatSection(secs[1], v, fs);
        return QStringLiteral("-") + shown;
    }
    return shown;
}

QString FormatFloat(const QString &pattern, double v) { return FormatFloat(pattern, v, hv::formatSettings()); }

// ---- reading numbers ----------------------------------------------------------------

bool TryStrToInt(const QString &s, int &out) {
    // A '$' or '0x' (any case) prefix reads hexadecimal, a '-$' prefix a negated hexadecimal, and
    // anything else decimal: "$1F" gives 31.
    const QString t = s.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith('$')) v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("-$"))) { v = -t.mid(2).toLongLong(&ok, 16); }
    else v = t.toLongLong(&ok, 10);
    // The text is parsed in 64 bits and then checked against the int range, so "2147483648" fails.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    // A space still inside after trimming fails the text, as in "1 2".
    if (t.contains(' ')) return false;
    out = int(v);
    return true;
}

// Throws EConvertError naming the text when it cannot be read.
int StrToInt(const QString &s) {
    int v;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString &s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

static bool parseFloat(const QString &s, QChar decSep, double &out) {
    QString t = s.trimmed();
    // With a separator other than '.', any '.' rejects the text. The separator is then turned into
    // '.', so with ',' the text "1,5" reads as 1.5.
    if (decSep != '.') {
        if (t.contains('.')) return false;
        t.replace(decSep, '.');
    }
    // An optional sign, then digits with an optional point and fraction, or a point followed by
    // digits, then an optional exponent. "1." and ".5" pass; ".", "1e" and inner spaces fail.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!re.match(t).hasMatch())
        return false;
    bool ok = false;
    // The C locale reads the '.' form that the pattern already checked, whatever the system locale
    // is. Values that overflow to infinity are rejected.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool TryStrToFloat(const QString &s, double &out, const hv::FormatSettings &fs) {
    return parseFloat(s, fs.decimalSeparator, out);
}

bool TryStrToFloat(const QString &s, double &out) { return TryStrToFloat(s, out, hv::formatSettings()); }

double StrToFloat(const QString &s) {
    double v;
    if (!TryStrToFloat(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString &s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

// Always uses '.' as the separator, and returns def when the text does not read.
double StrToFloatDot(const QString &s, double def) {
    double v;
    return parseFloat(s, '.', v) ? v : def;
}
