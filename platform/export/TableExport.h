#pragma once
// Exports of a table of cells (what a grid view shows) to a spreadsheet (XLSX through
// libxlsxwriter), HTML, XML and delimited text. The grid builds the table; these
// writers only lay it out. Every writer writes to a temporary file beside the target
// and renames it over the target, so a failure leaves an existing file whole.
// Failures throw hv::EExportError.
//
// XML layout written by ExportTableToXml (UTF-8):
//   <?xml version="1.0" encoding="UTF-8"?>
//   <table name="..." title="...">                        title: the table's caption (see ExportTable)
//     <columns>
//       <column name="vwMasterSport" caption="Sport"/>       one per exported column, in order
//     </columns>
//     <rows>
//       <group level="0">Sport : Run</group>                  a group row
//       <row>                                                 a data row
//         <cell column="vwMasterSport">Run</cell>             its shown text, one per column
//       </row>
//       <summary kind="group|footer" level="0">               a group footer or the footer
//         <cell column="vwMasterDistance">50.5</cell>         only the columns that have a summary
//       </summary>
//     </rows>
//   </table>
// Every cell holds the text the view shows; a cell whose value is a number also carries
// it as value="..." with "." decimals.
//
// The spreadsheet holds numbers, dates and times as values, each with a number format that
// shows the text the view shows (units and other words around a number are part of the
// format); a cell no format can show as the view does is written as its text.

#include "platform/core/HVCompat.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

namespace hv {

class EExportError : public std::runtime_error {
public:
    explicit EExportError(const QString &msg, const QString &reason = {})
        : std::runtime_error(msg.toStdString()), m_message(msg), m_reason(reason) {}
    // The file could not be written, for AReason (the system's words, as "No space left on device").
    static EExportError CannotWrite(const QString &fileName, const QString &reason) {
        return EExportError(QStringLiteral("Cannot write file %1: %2").arg(fileName, reason), reason);
    }
    QString message() const { return m_message; }
    // Why the file could not be written; empty when the failure was not the file's.
    QString reason() const { return m_reason; }
private:
    QString m_message;
    QString m_reason;
};

struct ExportCell {
    enum Kind { Empty, Text, Number, DateTime };
    Kind kind = Empty;
    QString text;       // what the view shows
    double number = 0;  // Number and DateTime (days since 1899-12-30)
    QString format;     // spreadsheet number format (Excel syntax); empty: general

    static ExportCell fromText(const QString &t) { ExportCell c; c.kind = t.isEmpty() ? Empty : Text; c.text = t; return c; }
    static ExportCell fromNumber(double v, const QString &t, const QString &fmt = {}) {
        ExportCell c; c.kind = Number; c.number = v; c.text = t; c.format = fmt; return c;
    }
    static ExportCell fromDateTime(double v, const QString &t, const QString &fmt) {
        ExportCell c; c.kind = DateTime; c.number = v; c.text = t; c.format = fmt; return c;
    }
};

struct ExportRow {
    enum Type { Data, Group, GroupFooter, Footer };
    Type type = Data;
    int level = 0;               // group nesting
    QString groupText;           // Group rows
    std::vector<ExportCell> cells; // Data and footers: one per column (footers: Empty where none)
};

struct ExportTable {
    QString name;                // the view's name
    QString title;               // the caption a reader knows the table by (the page's): the HTML
                                 // title and the sheet's name; empty: the name
    QStringList columnNames;
    QStringList captions;
    std::vector<int> widths;     // pixels; may be empty
    std::vector<ExportRow> rows;
};

struct TextExportOptions {
    QString separator = ",";
    QString beginString;         // written before every value
    QString endString;           // written after every value
    bool headers = true;
};

// How far an export has come: ADone of ATotal steps. Told at the start, every
// kExportProgressRows rows and at the end, so that telling it costs next to nothing.
using ExportProgress = std::function<void(qint64 ADone, qint64 ATotal)>;
constexpr int kExportProgressRows = 4096;

// Lines end with CR LF; UTF-8 without a byte-order mark. A value holding the separator,
// a double quote or a line break is quoted with double quotes (quotes doubled).
void ExportTableToText(const ExportTable &table, const QString &fileName, const TextExportOptions &options = {},
                       const ExportProgress &progress = {});
QString TableToText(const ExportTable &table, const TextExportOptions &options = {}, const ExportProgress &progress = {});
void ExportTableToHtml(const ExportTable &table, const QString &fileName, const ExportProgress &progress = {});
QString TableToHtml(const ExportTable &table, const ExportProgress &progress = {});
void ExportTableToXml(const ExportTable &table, const QString &fileName, const ExportProgress &progress = {});
QString TableToXml(const ExportTable &table, const ExportProgress &progress = {});
void ExportTableToXlsx(const ExportTable &table, const QString &fileName, const ExportProgress &progress = {});

// The information a finished export gives the user, naming the file written.
QString ExportFinishedText(const QString &fileName);
// The status text while an export writes the file.
QString ExportingText(const QString &fileName);

// A number pattern of the format routines ("0.0%", "0 Items", "#,##0.00") as a
// spreadsheet format that shows the same text (literals quoted, "%" not scaling).
QString SpreadsheetNumberFormat(const QString &pattern);
// Text shown as it stands, as a piece of a spreadsheet format (a unit after a number).
QString SpreadsheetLiteral(const QString &text);
// A date-time pattern of the format routines ("ddddd", "tt", "dd/mm/yyyy", "hh:nn:ss") as the
// spreadsheet format that shows AValue as the pattern does under AFormats: the short date in
// its order and separators, years with four digits, "c" without the time at midnight, and a
// time without a date on a value under one day as elapsed hours ("[hh]:mm:ss"), so that sums
// run past 24 hours. Empty where a spreadsheet cannot show the value so: a negative value, or
// a date before 1 March 1900 (spreadsheets count the days before it differently).
QString SpreadsheetDateFormat(const QString &pattern, double value, const FormatSettings &formats = formatSettings());
// The format of a duration of any length: hours past 24, minutes, seconds ("30:05:07"), and
// the text it shows of AValue ("%2.2d:%2.2d:%2.2d" of the whole hours, minutes and seconds).
QString SpreadsheetElapsedFormat();
QString ElapsedText(double value);

} // namespace hv
