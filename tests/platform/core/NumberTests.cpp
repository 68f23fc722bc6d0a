/*
 * Tests number routines: rounding with fixed rules for exact halves, scaled integer division,
 * tolerance comparisons, printf-like Format with indexed and starred arguments, FormatFloat's
 * picture patterns, and reading numbers from text. Routines given no settings object follow the
 * global hv::FormatSettings, so switching its decimal separator to ',' changes their output. The
 * Dot variants keep '.' even then. Each table streams its input with every check, so a failure
 * names the case.
 */
#include "platform/core/HVCompat.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(Rounding, RoundTakesHalvesToTheEvenNeighbour) {
    // Exact halves go to the even integer: 2.5 becomes 2 and 3.5 becomes 4. 2.4999999999999996 and
    // 0.49999999999999994 are the doubles just below 2.5 and 0.5, so they round down. 1e15 + 0.5
    // is exactly representable and goes to the even 1e15.
    const std::pair<double, int64_t> cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999999999999996, 2}, {2.6, 3}, {-2.6, -3}, {0.49999999999999994, 0}, {1e15 + 0.5, 1000000000000000},
    };
    for (const auto &[v, expected] : cases)
        EXPECT_EQ(Round(v), expected) << v;
}

// Exact halves go away from zero, so -0.5 becomes -1. Values below a half still round down in
// size, as in -1.49 to -1.
TEST(Rounding, RoundHalfUpTakesHalvesAwayFromZero) {
    const std::pair<double, int64_t> cases[] = {
        {0.5, 1}, {1.5, 2}, {2.5, 3}, {-2.5, -3}, {-0.5, -1}, {2.4999999999999996, 2}, {-1.49, -1},
    };
    for (const auto &[v, expected] : cases)
        EXPECT_EQ(RoundHalfUp(v), expected) << v;
}

TEST(Rounding, OtherRoundingsAndBadValues) {
    // The second argument is a power of ten: -2 keeps two decimals and 2 rounds to hundreds. 1250
    // giving 1200 shows halves going to even at that scale as well.
    EXPECT_DOUBLE_EQ(RoundTo(0.125, -2), 0.12);  // a half goes to even here too
    EXPECT_DOUBLE_EQ(RoundTo(0.135, -2), 0.14);
    EXPECT_DOUBLE_EQ(RoundTo(1.2345, -3), 1.234);
    EXPECT_DOUBLE_EQ(RoundTo(1250, 2), 1200);
    EXPECT_DOUBLE_EQ(RoundTo(1351, 2), 1400);
    // Trunc goes toward zero, Ceil up and Floor down. Frac keeps the sign of its input: -2.25
    // gives -0.25.
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
    EXPECT_EQ(Ceil(-2.7), -2);
    EXPECT_EQ(Floor(-2.2), -3);
    EXPECT_DOUBLE_EQ(Frac(-2.25), -0.25);
    // out-of-range values are clamped, never undefined
    EXPECT_EQ(Round(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Trunc(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Round(-1e300), std::numeric_limits<int64_t>::min());
}

TEST(Rounding, MulDiv) {
    struct Case { int a, b, c, expected; };
    const Case cases[] = {
        {10, 3, 0, -1},               // no divisor
        {0, 0, 0, -1},
        {10, 3, 4, 8},                // 7.5 away from zero
        {-10, 3, 4, -8},
        {10, -3, -4, 8},
        {5, 7, 3, 12},
        {7, 1, 3, 2},
        {100000, 100000, 100000, 100000}, // the product needs 64 bits
        {INT_MAX, 2, 1, -1},          // result out of range
    };
    for (const auto &c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// The cases place the default IsZero tolerance between 1e-13 and 1e-9. SameValue's default
// tolerance absorbs the error in 0.1 + 0.2 but not a difference of 1e-4 at 1.0.
TEST(Rounding, Tolerances) {
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_TRUE(IsZero(-1e-13));
    EXPECT_FALSE(IsZero(1e-9));
    EXPECT_TRUE(IsZero(0.001, 0.01));
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    EXPECT_TRUE(SameValue(1.0, 1.0001, 0.001));
    EXPECT_TRUE(SameValue(1e6 * 3.3, 3300000.0000000005));
}

using Args = QList<QVariant>;

// Arguments are QVariants, so one table can mix ints, 64-bit ints, doubles and strings.
struct FormatCase {
    const char *pattern;
    Args args;
    const char *expected;
};

TEST(Format, PatternsOfTheProgram) {
    // Precision on %d pads with zeros after the sign. %x prints uppercase, and -1 prints as 32
    // bits. %f rounds halves away from zero on the stored double, so 2.675, stored just below the
    // half, gives 2.67. A bare %f shows two decimals. %g and %e write an uppercase E, and %e uses
    // three exponent digits. "%1:s" picks argument 1, and a following plain %s continues after the
    // last one used. %* takes the width from the next argument.
    const FormatCase cases[] = {
        {"%d", {42}, "42"},
        {"%d", {qlonglong(-9000000000)}, "-9000000000"},
        {"%5.5d", {42}, "00042"},          // precision pads with zeros
        {"%5.5d", {-42}, "-00042"},
        {"%5.5d%5.5d", {41732, 25509}, "4173225509"},
        {"%8.8d", {1234}, "00001234"},
        {"%4.4d%2.2d", {2013, 1}, "201301"},
        {"%d:%2.2d:%2.2d", {1, 5, 9}, "1:05:09"},
        {"%.2d", {7}, "07"},
        {"%0d", {7}, "7"},
        {"%3d|%-3d|", {7, 7}, "  7|7  |"},
        {"%x", {255}, "FF"},
        {"%.4x%.4x", {10, 255}, "000A00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%1.2f", {2.5}, "2.50"},
        {"%1.2f", {0.125}, "0.13"},        // an exact half goes away from zero
        {"%1.2f", {2.675}, "2.67"},        // the double is just below the half
        {"%1.0f", {2.5}, "3"},
        {"%1.0f", {-2.5}, "-3"},
        {"%1.2f", {-0.001}, "0.00"},
        {"%3.1f", {5.25}, "5.3"},
        {" %3.1f ", {1}, " 1.0 "},
        {"%5.1f", {2.0}, "  2.0"},
        {"%.15f", {0.1}, "0.100000000000000"},
        {"%0.3f", {1.0005}, "1.000"},
        {"%f", {1.0}, "1.00"},
        {"%1.2f hours", {3.14159}, "3.14 hours"},
        {"%3.2f, %d, %d", {1.5, 2, 3}, "1.50, 2, 3"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%g", {0.1}, "0.1"},
        {"%g", {1e20}, "1E20"},
        {"%g", {123456.0}, "123456"},
        {"%g", {0.000001}, "1E-6"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"%%", {}, "%"},
        {"100%% %s", {"done"}, "100% done"},
        {"%s\\%s", {"Data", "x.hvd"}, "Data\\x.hvd"},
        {"%.2s|%5s|%-5s|", {"abc", "ab", "ab"}, "ab|   ab|ab   |"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d", {4, 7}, "   7"},
        {"<laps>%2.2f</laps>", {12.0}, "<laps>12.00</laps>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(c.pattern, c.args).toStdString(), c.expected) << c.pattern;
}

// With ',' as the decimal separator and '.' for thousands, %n groups the integer part. Once these
// settings are global, Format, FloatToStrF and FloatToStr follow them. FormatDot and FloatToStrDot
// keep '.'.
TEST(Format, DecimalSeparatorFromTheSettingsOrDot) {
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.decimalSeparator = ',';
    fs.thousandSeparator = '.';
    EXPECT_EQ(Format("%1.2f %n", {1.5, 1234.5}, fs), "1,50 1.234,50");
    hv::setFormatSettings(fs);
    EXPECT_EQ(Format("%1.1f", {1.25}), "1,3");
    EXPECT_EQ(FormatDot("%1.1f", {1.25}), "1.3");
    EXPECT_EQ(FloatToStrF(1.25, 1), "1,3");
    EXPECT_EQ(FloatToStr(0.5), "0,5");
    EXPECT_EQ(FloatToStrDot(0.5), "0.5");
}

// Too few arguments, a string where %d or %f needs a number, an unknown letter, a lone trailing
// '%' and an index past the last argument each throw EConvertError.
TEST(Format, BadArgumentsThrowAConversionError) {
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
    EXPECT_THROW(Format("%d", {"12"}), EConvertError);
    EXPECT_THROW(Format("%f", {"1.5"}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    EXPECT_THROW(Format("50%", {}), EConvertError);
    EXPECT_THROW(Format("%3:s", {"a"}), EConvertError);
}

// '0' always prints a digit and '#' only a needed one, so "#.##" prints nothing for 0. ',' groups
// thousands. Sections after ';' handle negative and zero values, and a value that rounds to zero
// at the shown precision (0.01 as "0.0") takes the zero section. A negative value rounding to zero
// loses its sign. 1.005 is stored below the half and gives 1.00.
TEST(FormatFloat, PatternsOfTheProgram) {
    struct Case { const char *pattern; double value; const char *expected; };
    const Case cases[] = {
        {"0.0", 12.34, "12.3"},
        {"0.0", 0.05, "0.1"},
        {"0.0", -1.25, "-1.3"},
        {"0.0", -0.01, "0.0"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 1.005, "1.00"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 999.999, "1,000.00"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.###", 1234.5, "1,234.5"},
        {"#,##0.#########", 0.1, "0.1"},
        {"#,##0.#########", 1234567, "1,234,567"},
        {"0", 2.5, "3"},
        {"0", 1234567, "1234567"},
        {"#0.0", 7, "7.0"},
        {"#.##", 0.5, ".5"},
        {"#.##", 12, "12"},
        {"#.##", 0, ""},
        {"#####.##", 12.345, "12.35"},
        {"0.0%", 25, "25.0%"},
        {"0 Items", 5, "5 Items"},
        {"000", 7, "007"},
        {"0.0;(0.0);'nil'", -2, "(2.0)"},
        {"0.0;(0.0);'nil'", 0, "nil"},
        {"0.0;(0.0);'nil'", 0.01, "nil"},
        {"'No. '0", 3, "No. 3"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"", 1.5, "1.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value).toStdString(), c.expected) << c.pattern << " " << c.value;
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.decimalSeparator = ',';
    fs.thousandSeparator = ' ';
    // Grouping and decimals follow the settings passed in, here a space for thousands and ',' for
    // decimals.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, fs), "1 234,50");
}

// The shortest text that gives back the value within 15 significant digits, so 0.1 + 0.2 prints
// "0.3". 123456789012345 has 15 digits and stays plain, while 1e15 switches to exponent form.
TEST(NumberTexts, FloatToStrIsShortWithinFifteenDigits) {
    const std::pair<double, const char *> cases[] = {
        {0.1 + 0.2, "0.3"}, {1.0, "1"}, {-2.5, "-2.5"}, {0, "0"}, {1e15, "1E15"},
        {123456789012345.0, "123456789012345"}, {0.0001, "0.0001"}, {1.5e-7, "1.5E-7"},
    };
    for (const auto &[v, expected] : cases)
        EXPECT_EQ(FloatToStr(v).toStdString(), expected) << v;
    EXPECT_EQ(FloatToStrDot(2.0 / 3.0, 3), "0.667");
    EXPECT_EQ(IntToStr(-12), "-12");
}

TEST(NumberTexts, Reading) {
    // StrToInt trims spaces and reads a '$' prefix as hexadecimal ($1F is 31). It rejects inner
    // spaces and values beyond the 32-bit int range.
    EXPECT_EQ(StrToInt(" 42 "), 42);
    EXPECT_EQ(StrToInt("-7"), -7);
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_THROW(StrToInt("4 2"), EConvertError);
    EXPECT_THROW(StrToInt("3000000000"), EConvertError);
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat("-2e3"), -2000);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    EXPECT_THROW(StrToFloat("nan"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloatDef("", 9), 9);
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.decimalSeparator = ',';
    double v = 0;
    // With ',' as the decimal separator, "1,5" is accepted and "1.5" refused. StrToFloatDot always
    // reads '.' and returns its second argument when the text cannot be read.
    EXPECT_TRUE(TryStrToFloat("1,5", v, fs));
    EXPECT_DOUBLE_EQ(v, 1.5);
    EXPECT_FALSE(TryStrToFloat("1.5", v, fs));
    hv::setFormatSettings(fs);
    EXPECT_DOUBLE_EQ(StrToFloatDot("1.5"), 1.5);  // own files: "." whatever the locale
    EXPECT_DOUBLE_EQ(StrToFloatDot("1,5", -1), -1);
}

} // namespace
