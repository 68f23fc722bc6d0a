#pragma once
// Plain text search over the bytes of XML device files (GPX, PWX, Polar XML, Suunto FBE, TCX
// and Training Center histories): values are cut out between tags and after attribute names,
// without an XML parser, as those readers are specified. Everything works on views into one
// buffer, so a large file is searched without copying it.

#include "platform/core/HVCompat.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class THeartDataWriter;

namespace xmlscan {

using sv = std::string_view;
constexpr size_t npos = sv::npos;

// The first occurrence of ANeedle in AText at or after AFrom (memmem: device files are large).
size_t Find(sv AText, sv ANeedle, size_t AFrom = 0);

// An element's opening "<name>" (or "<name" when matched with its attributes) and closing tag.
struct TTag {
    TTag(sv AName, bool AWithAttributes = false);
    std::string Open, Close;
};

// The text between the first opening and the first closing tag; empty when either is missing
// or the closing tag comes first.
sv TagValue(sv AText, const TTag &ATag);
sv TagValue(sv AText, sv AName);
// Every value of the element: the next opening and the next closing tag from where the last
// closing tag ended (a closing tag before its opening gives an empty value).
std::vector<sv> TagValues(sv AText, const TTag &ATag);
// The text between every "<name" and the next "</name>": attributes and the ">" first.
std::vector<sv> ElementList(sv AText, sv AName);
// The text after the first AName="" up to the next double quote; every such value.
sv AttributeValue(sv AText, sv AName);
std::vector<sv> AttributeValues(sv AText, sv AName);
// The attribute of the first "<element" up to its "/>".
sv EmptyElementAttribute(sv AText, sv AElement, sv AAttribute);
// For every "<outer" (with attributes) the value of the first <inner> inside it.
std::vector<sv> NestedTagValues(sv AText, sv AOuter, sv AInner);

// Numbers as device files write them: "." decimals, optional sign, blanks around ignored.
bool ParseDecimal(sv AText, double &AValue);
// Whole numbers the heart-data file can hold (its reader reads 32-bit integers).
bool FitsInteger(double AValue);
// A whole number written as a decimal ("146.0") is accepted and rounded; false beyond 32 bits.
bool ParseRounded(sv AText, int64_t &AValue);
// The integer part: the number truncated toward zero ("123.7" gives 123).
bool ParseTruncated(sv AText, int64_t &AValue);
// A sample value rounded, or an empty element when it is beyond what the file can hold.
void WriteSampleInteger(THeartDataWriter &AWriter, sv ATag, double AValue);

// Date and time digits at positions 1-4, 6-7, 9-10, 12-13, 15-16, 18-19, as seconds from
// 1899-12-30 00:00. With AZone, what follows the seconds (fractions skipped) is read too: "Z"
// gives 0, "+hh:mm" or "-hh:mm" that many minutes east, anything else leaves AZone false.
bool ParseDateTimeSeconds(sv AText, int64_t &ASeconds, bool *AHasZone = nullptr, int *AZoneMinutes = nullptr);
// The seconds of ParseDateTimeSeconds as a date-time.
TDateTime SecondsToDateTime(int64_t ASeconds);
int64_t DateTimeToSeconds(TDateTime ADateTime);   // rounded to the second

// Offsets of the local zone in minutes east of UTC at a UTC instant (seconds as above).
int LocalOffsetMinutes(int64_t AUtcSeconds);
// A date text of a device: with a zone it is moved to local time; without one it is taken as
// UTC when ANoZoneIsUtc, else as local already. False when the digits do not read.
bool LocalSecondsOf(sv AText, bool ANoZoneIsUtc, int64_t &ALocal, int64_t *AUtc = nullptr);

// A text value that goes into a heart-data line: blanks at the ends dropped, and no "<" or ">"
// that could end its element early.
QString SafeText(sv AText);
// Writes a decimal in its shortest form that reads back as the same number.
void WriteShortest(THeartDataWriter &AWriter, sv ATag, double AValue);

// Bytes of a device file as UTF-8 (Windows-1252 text is converted; a byte-order mark dropped).
QByteArray Utf8Bytes(const QByteArray &ABytes);
// The file's bytes as UTF-8; false when it cannot be read.
bool ReadUtf8File(const QString &AFileName, QByteArray &ABytes);

inline sv View(const QByteArray &ABytes) { return sv(ABytes.constData(), size_t(ABytes.size())); }

} // namespace xmlscan
