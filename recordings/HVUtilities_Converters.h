#pragma once
// Converters of XML recordings into the heart-data text file (.gf3): GPX tracks, the XML export
// of Polar's software, PWX files of Timex and CompuTrainer devices, and one exercise of a
// Suunto FBE archive. Each finds its values by plain text search (XmlTextScan.h); numbers are
// read and written again in the heart-data file's own form, so no text of the device file but
// the sport and comment reaches the file. Times are written as local time.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>

// ---- text helpers ---------------------------------------------------------------------------------

// The text between every "<ATag" and the next "</ATag>", attributes and the ">" first.
QStringList GetElementList(const QString &AText, const QString &ATag);
// The text after the first AName="" up to the next double quote.
QString GetAttributeValue(const QString &AText, const QString &AName);
// The attribute of the first "<AElement" up to its "/>"; empty when either is missing.
QString GetEmptyElementAttribute(const QString &AText, const QString &AElement, const QString &AAttribute);
// The digits at positions 1-4, 6-7, 9-10, 12-13, 15-16, 18-19; the current date and time when
// they do not read as a valid date and time. No zone is applied.
TDateTime ParseXMLDateTime(const QString &AText);
// Metres between two positions in degrees (longitude first); 0 for equal positions.
long double GreatCircleDistance(long double ALon1, long double ALat1, long double ALon2, long double ALat2);

// ---- the sport prompt -----------------------------------------------------------------------------

// The GPX and Polar XML converters ask for the sport with the file's name as caption. The
// import's sport prompt is installed here; without one the default import sport (HRSport) is
// used, or no sport.
using TSportPrompt = std::function<QString(const QString &ACaption)>;
TSportPrompt &ConverterSportPrompt();
QString AskConverterSport(const QString &ACaption);

// ---- conversions of a file's text (UTF-8) into the heart-data file's bytes ----------------------
// False with the reason in AError when a value that must be read does not read.

bool ConvertGPXText(std::string_view AText, const QString &ASport, std::string &AOut, QString *AError = nullptr);
bool ConvertPolarXMLText(std::string_view AText, const QString &ASport, std::string &AOut,
                         QString *AError = nullptr);
bool ConvertTimexPWXText(std::string_view AText, std::string &AOut, QString *AError = nullptr);
bool ConvertCompuTrainerPWXText(std::string_view AText, std::string &AOut, QString *AError = nullptr);
bool ConvertFBEText(const QString &ADate, const QString &ATime, std::string_view AExerciseXml, std::string &AOut,
                    QString *AError = nullptr);

// ---- the converters as the import calls them ----------------------------------------------------
// Each reads AFileName and writes AGF3FileName (through a temporary file, so a failure leaves no
// half-written file). On failure it shows the file's name with UnsupportedFileMessage and
// returns false.

bool ConvertGPXtoGF3(const QString &AFileName, const QString &AGF3FileName);
bool ConvertPolarXMLtoGF3(const QString &AFileName, const QString &AGF3FileName);
bool ConvertTimexPWXtoGF3(const QString &AFileName, const QString &AGF3FileName);
bool ConvertCompuTrainerPWXtoGF3(const QString &AFileName, const QString &AGF3FileName);
// The heart-data text of one FBE exercise (ADate "dd.mm.yyyy", ATime "hh:mm:ss"); an empty text
// after the message when it cannot be converted.
QString ConvertFBEtoGF3(const QString &ADate, const QString &ATime, const QString &AExerciseXml);

// Shows that AFileName could not be converted (its name, then UnsupportedFileMessage).
void ShowConversionFailure(const QString &AFileName);
// The recording AWritten made of AFileName (a copy, an extraction or a conversion) could not be
// written, for AWhy (the system's words): said as such, not as a file the program cannot read.
void ShowRecordingNotWritten(const QString &AFileName, const QString &AWritten, const QString &AWhy);
