/*
 * Writes an ExportTable, made of captions and typed rows holding group, data and summary cells, as
 * delimited text, HTML, XML or an xlsx workbook, and turns the program's number and date-time
 * patterns into spreadsheet format codes. Text, HTML and XML are built whole in a QString and
 * written as UTF-8 through writeWhole. The workbook is filled through libxlsxwriter into a
 * temporary file, whose bytes then reach the target through writeWhole as well. Each writer
 * reports progress through RowsWritten. SheetDatePattern and the other spreadsheet helpers only
 * turn format strings into spreadsheet format codes; they never touch the file.
 */
#include "platform/export/TableExport.h"
#include "platform/core/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <QXmlStreamWriter>
#include <xlsxwriter.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <map>

namespace hv {

namespace {

// QSaveFile only replaces the target on commit, so when open, WriteAll or CommitSaveFile fails,
// the target is left as it was and CannotWrite carries the save file's error text.
void writeWhole(const QString &fileName, const QByteArray &bytes) {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || !WriteAll(f, bytes) || !CommitSaveFile(f))
        throw EExportError::CannotWrite(fileName, f.errorString());
}

QString numberText(double v) {
    // QString::number ignores the locale, so the decimal point is always '.'; 15 significant
    // digits with 'g' give 0.1 as "0.1" and 1e20 as "1e+20".
    QString s = QString::number(v, 'g', 15);
    return s;
}

QString quoteField(const QString &value, const QString &separator) {
    // Quoting is needed for the separator (never for an empty one), a double quote, CR or LF; with
    // ";" as separator, a;b becomes "a;b".
    const bool needs = (!separator.isEmpty() && value.contains(separator)) || value.contains('"') ||
                       value.contains('\r') || value.contains('\n');
    if (!needs)
        return value;
    QString q = value;
    // Inner quotes are doubled: He said "hi" becomes "He said ""hi""".
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}

// Only called for summary rows, so GroupFooter is the one type that gets "group".
QString summaryKindName(ExportRow::Type t) { return t == ExportRow::Footer ? QStringLiteral("footer") : QStringLiteral("group"); }

QString titleOf(const ExportTable &table) { return table.title.isEmpty() ? table.name : table.title; }

// Numbers printed by the C run-time on this thread with a decimal point while it lives.
class CNumbers {
public:
    // uselocale(nullptr) only queries the thread's locale; newlocale swaps just LC_NUMERIC to "C"
    // in the copy and consumes base when it succeeds.
    CNumbers() {
        // The thread's locale with a C decimal point; the rest (texts) stays as it is.
        const locale_t base = duplocale(uselocale(locale_t(nullptr)));
        m_c = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
        // When newlocale fails, base is not consumed and is freed here; the thread then keeps its
        // locale unchanged.
        if (!m_c && base)
            freelocale(base);
        // uselocale returns the locale in force before, kept so the destructor can restore it.
        if (m_c)
            m_before = uselocale(m_c);
    }
    ~CNumbers() {
        if (m_c) {
            uselocale(m_before);
            freelocale(m_c);
        }
    }
    // A copy would restore and free the same locale a second time.
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_c = locale_t(nullptr);
    locale_t m_before = locale_t(nullptr);
};

// Tells the rows written: at the start, every kExportProgressRows rows and at the end.
class RowsWritten {
public:
    // Reports (0, total) at once, so a listener sees the start even for an empty table.
    RowsWritten(const ExportProgress &progress, size_t total) : m_progress(progress), m_total(qint64(total)) {
        if (m_progress)
            m_progress(0, m_total);
    }
    // Called before each row is written; with 250 rows and a step of 100, reports 100 and 200
    // here.
    void next() {
        if (++m_done % kExportProgressRows == 0 && m_progress)
            m_progress(m_done, m_total);
    }
    // Reports the last count unless next() already did; in the example above it reports 250, and
    // with zero rows nothing follows the initial (0, 0).
    void finish() {
        if (m_progress && m_done % kExportProgressRows != 0)
            m_progress(m_done, m_total);
    }

private:
    // Held by reference: the callback must outlive this object, which is why the workbook's
    // mapping callback is declared before its RowsWritten.
    const ExportProgress &m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

} // namespace

// ---- text ---------------------------------------------------------------------------------

QString TableToText(const ExportTable &table, const TextExportOptions &o, const ExportProgress &progress) {
    QString out;
    RowsWritten written(progress, table.rows.size());
    // Quotes each value before wrapping it in beginString/endString; values {a, b"c}, separator
    // ";" and empty wrappers give the line a;"b""c" ending in CRLF.
    auto line = [&](const QStringList &values) {
        QStringList parts;
        for (const QString &v : values)
            parts << o.beginString + quoteField(v, o.separator) + o.endString;
        out += parts.join(o.separator) + QStringLiteral("\r\n");
    };
    if (o.headers)
        line(table.captions);
    for (const ExportRow &r : table.rows) {
        written.next();
        // A group row becomes a one-field line of its text; its level does not appear. Summary
        // rows fall through and are written like data rows.
        if (r.type == ExportRow::Group) {
            line({r.groupText});
            continue;
        }
        QStringList values;
        for (const ExportCell &c : r.cells)
            values << c.text;
        line(values);
    }
    written.finish();
    return out;
}

void ExportTableToText(const ExportTable &table, const QString &fileName, const TextExportOptions &options,
                       const ExportProgress &progress) {
    writeWhole(fileName, TableToText(table, options, progress).toUtf8());
}

// ---- HTML ---------------------------------------------------------------------------------

QString TableToHtml(const ExportTable &table, const ExportProgress &progress) {
    // The column count, used so a group row spans the whole table.
    const int n = table.captions.size();
    RowsWritten written(progress, table.rows.size());
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>%1</title>\r\n")
             .arg(titleOf(table).toHtmlEscaped());
    h += QStringLiteral("<style>table{border-collapse:collapse;font-family:sans-serif;font-size:10pt}"
                        "th,td{border:1px solid #a0a0a0;padding:2px 6px}th{background:#e8e8e8}"
                        "td.number{text-align:right}tr.group td{background:#f0f0f0;font-weight:bold}"
                        "tr.summary td{background:#f8f8f8;font-style:italic}</style>\r\n</head>\r\n<body>\r\n<table>\r\n");
    h += QStringLiteral("<tr>");
    for (const QString &c : table.captions)
        h += QStringLiteral("<th>") + c.toHtmlEscaped() + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\r\n");
    for (const ExportRow &r : table.rows) {
        written.next();
        if (r.type == ExportRow::Group) {
            // Group text is indented by four no-break spaces per level, so level 2 gets eight.
            h += QStringLiteral("<tr class=\"group\"><td colspan=\"%1\">%2%3</td></tr>\r\n")
                     .arg(n)
                     .arg(QString(r.level * 4, QChar(0xA0)), r.groupText.toHtmlEscaped());
            continue;
        }
        // Any row here other than Data is a GroupFooter or Footer and takes the summary style.
        h += r.type == ExportRow::Data ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"summary\">");
        for (const ExportCell &c : r.cells) {
            h += c.kind == ExportCell::Number ? QStringLiteral("<td class=\"number\">") : QStringLiteral("<td>");
            // Escaping comes before the newline replacement, so the inserted <br> tags stay
            // markup.
            h += c.text.toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
            h += QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\r\n");
    }
    h += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    written.finish();
    return h;
}

void ExportTableToHtml(const ExportTable &table, const QString &fileName, const ExportProgress &progress) {
    writeWhole(fileName, TableToHtml(table, progress).toUtf8());
}

// ---- XML ----------------------------------------------------------------------------------

QString TableToXml(const ExportTable &table, const ExportProgress &progress) {
    QString out;
    RowsWritten written(progress, table.rows.size());
    // The writer appends to out; the document is returned as text and encoded only when written.
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("table"));
    w.writeAttribute(QStringLiteral("name"), table.name);
    if (!table.title.isEmpty())
        w.writeAttribute(QStringLiteral("title"), table.title);
    w.writeStartElement(QStringLiteral("columns"));
    for (int i = 0; i < table.captions.size(); ++i) {
        w.writeEmptyElement(QStringLiteral("column"));
        // value(i) gives an empty name when there are fewer column names than captions.
        w.writeAttribute(QStringLiteral("name"), table.columnNames.value(i));
        w.writeAttribute(QStringLiteral("caption"), table.captions.at(i));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("rows"));
    // Number and date-time cells carry their raw value as well as their shown text, in the same
    // form as numberText.
    auto cell = [&](const ExportCell &c, int i) {
        w.writeStartElement(QStringLiteral("cell"));
        w.writeAttribute(QStringLiteral("column"), table.columnNames.value(i));
        if (c.kind == ExportCell::Number || c.kind == ExportCell::DateTime)
            w.writeAttribute(QStringLiteral("value"), numberText(c.number));
        w.writeCharacters(c.text);
        w.writeEndElement();
    };
    for (const ExportRow &r : table.rows) {
        written.next();
        switch (r.type) {
        case ExportRow::Group:
            w.writeStartElement(QStringLiteral("group"));
            w.writeAttribute(QStringLiteral("level"), QString::number(r.level));
            w.writeCharacters(r.groupText);
            w.writeEndElement();
            break;
        case ExportRow::Data:
            w.writeStartElement(QStringLiteral("row"));
            for (size_t i = 0; i < r.cells.size(); ++i)
                cell(r.cells[i], int(i));
            w.writeEndElement();
            break;
        case ExportRow::GroupFooter:
        case ExportRow::Footer:
            w.writeStartElement(QStringLiteral("summary"));
            w.writeAttribute(QStringLiteral("kind"), summaryKindName(r.type));
            w.writeAttribute(QStringLiteral("level"), QString::number(r.level));
            // Summary cells that are Empty are left out; the column attribute still tells each
            // written cell's place.
            for (size_t i = 0; i < r.cells.size(); ++i)
                if (r.cells[i].kind != ExportCell::Empty)
                    cell(r.cells[i], int(i));
            w.writeEndElement();
            break;
        }
    }
    // Closes rows, then table, in the reverse order of opening.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    written.finish();
    return out;
}

void ExportTableToXml(const ExportTable &table, const QString &fileName, const ExportProgress &progress) {
    writeWhole(fileName, TableToXml(table, progress).toUtf8());
}

// ---- spreadsheet ------------------------------------------------------------------------------

QString SpreadsheetNumberFormat(const QString &pattern) {
    // An empty pattern gives an empty code, so no number format is set.
    if (pattern.isEmpty())
        return {};
    // Sections ("pos;neg;zero") are kept; inside each, the digit placeholders and
    // separators stay, everything else becomes a quoted literal.
    QString out;
    QString literal;
    auto flush = [&]() {
        if (!literal.isEmpty()) {
            out += '"' + literal + '"';
            literal.clear();
        }
    };
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (ch == '\'' || ch == '"') {
            // A quoted part joins the literal without its quotes; an unclosed quote runs to the
            // end. Example: #,##0.00 'kg' gives #,##0.00" kg".
            const int end = pattern.indexOf(ch, i + 1);
            literal += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end;
            continue;
        }
        if (ch == '0' || ch == '#' || ch == '.' || ch == ',' || ch == ';') {
            flush();
            out += ch;
        } else if ((ch == 'E' || ch == 'e') && i + 1 < pattern.size() && (pattern.at(i + 1) == '+' || pattern.at(i + 1) == '-')) {
            flush();
            out += ch;
            out += pattern.at(++i);
        } else {
            literal += ch == '"' ? QStringLiteral("\"\"") : QString(ch);
        }
    }
    flush();
    return out;
}

// Text runs are wrapped in quotes and each double quote is written as \" between them: ab"c gives
// "ab"\""c".
QString SpreadsheetLiteral(const QString &text) {
    QString out;
    QString run;
    auto flush = [&]() {
        if (!run.isEmpty()) {
            out += '"' + run + '"';
            run.clear();
        }
    };
    for (const QChar ch : text) {
        if (ch == '"') {
            flush();
            out += QStringLiteral("\\\"");
        } else {
            run += ch;
        }
    }
    flush();
    return out;
}

// The brackets let the hour count run past 24.
QString SpreadsheetElapsedFormat() { return QStringLiteral("[hh]:mm:ss"); }

// The value is in days; hours are not folded into days, so 1.5 gives 36:00:00.
QString ElapsedText(double value) {
    // Whole milliseconds first, so 5 minutes never reads as 4:59.
    const qint64 ms = std::llround(std::fabs(value) * 86400000.0);
    const qint64 seconds = ms / 1000;
    // The sign is shown only when something is left after rounding, so a tiny negative value reads
    // 00:00:00, not -00:00:00.
    return (value < 0 && ms > 0 ? QStringLiteral("-") : QString()) +
           QString::asprintf("%2.2lld:%2.2lld:%2.2lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

namespace {

// The first day a spreadsheet numbers as the format routines do (1 March 1900): before it,
// spreadsheets count a 29 February 1900 that never was.
constexpr double kFirstSpreadsheetDay = 61;

// A date-time pattern in spreadsheet syntax, as FormatDateTime reads it (the same letters,
// case and the minutes after an hour), written into out.
struct SheetDatePattern {
    // Keeps a reference to the settings, which must outlive the object; nested patterns are read
    // from them while appending.
    SheetDatePattern(const FormatSettings &AFormats, bool AHasTime) : fs(AFormats), hasTime(AHasTime) {}
    const FormatSettings &fs;
    bool hasTime;              // the value has a time of day ("c" shows it)
    QString out;
    bool date = false;         // a day, month or year was written
    bool twelveHour = false;   // an am/pm marker was written
    int firstHour = -1;        // where the first hour was written
    QChar lastToken;

    // Example: "at" becomes "at" in quotes, while '/' and ':' pass bare.
    void literal(const QString &text) {
        // Blanks and the usual separators stand as they are; the rest is quoted, since
        // letters and most signs have meanings of their own in a spreadsheet format.
        QString quoted;
        for (const QChar ch : text) {
            if (ch == ' ' || ch == '/' || ch == ':' || ch == '-') {
                if (!quoted.isEmpty()) {
                    out += SpreadsheetLiteral(quoted);
                    quoted.clear();
                }
                out += ch;
            } else {
                quoted += ch;
            }
        }
        if (!quoted.isEmpty())
            out += SpreadsheetLiteral(quoted);
    }

    // Nesting stops after three levels, so a short date or time pattern that names 'c', 't' or
    // 'ddddd' again cannot recurse without end.
    void append(const QString &p, int depth) {
        if (depth > 3)
            return;
        int i = 0;
        while (i < p.size()) {
            const QChar c = p[i];
            QChar token = c.toUpper();
            if (token >= 'A' && token <= 'Z') {
                // lastToken is a member, kept across nested patterns and skipping non-letters, so
                // the m of "h:mm" becomes minutes ('N'): capped at two letters and not marking a
                // date.
                if (token == 'M' && lastToken == 'H')
                    token = 'N';
                lastToken = token;
            }
            int count = 1;
            auto takeRun = [&]() {
                count = 1;
                while (i + count < p.size() && p[i + count].toUpper() == c.toUpper())
                    ++count;
                i += count;
            };
            switch (token.unicode()) {
            case 'Y':
                // Any run of y gives a four-digit year, so "yy" becomes yyyy.
                takeRun();
                out += QStringLiteral("yyyy");
                date = true;
                break;
            case 'M':
                takeRun();
                out += QString(std::min(count, 4), QLatin1Char('m'));
                date = true;
                break;
            case 'D':
                takeRun();
                // One to four d are copied; five take the short date pattern, six or more a fixed
                // long date.
                if (count <= 4)
                    out += QString(count, QLatin1Char('d'));
                else
                    append(count == 5 ? fs.shortDatePattern : QStringLiteral("dddd d mmmm yyyy"), depth + 1);
                date = true;
                break;
            case 'H':
                takeRun();
                // Remembers where the first hour starts, for the brackets SpreadsheetDateFormat
                // may add.
                if (firstHour < 0)
                    firstHour = int(out.size());
                out += count == 1 ? QStringLiteral("h") : QStringLiteral("hh");
                break;
            case 'N':
                takeRun();
                out += count == 1 ? QStringLiteral("m") : QStringLiteral("mm");
                break;
            case 'S':
                takeRun();
                out += count == 1 ? QStringLiteral("s") : QStringLiteral("ss");
                break;
            case 'Z':
                takeRun();
                // Fractions of the second: the point before them is the format's own.
                if (out.endsWith(QLatin1String("\".\"")))
                    out.chop(3), out += '.';
                out += QString(std::min(count, 3), QLatin1Char('0'));
                break;
            case 'T':
                takeRun();
                // "t" takes the short time pattern, "tt" or longer the long one.
                append(count == 1 ? fs.shortTimePattern : fs.longTimePattern, depth + 1);
                break;
            case 'C':
                // 'c' reads one letter only; the time follows only when the value has a time of
                // day.
                ++i;
                append(fs.shortDatePattern, depth + 1);
                if (hasTime) {
                    out += ' ';
                    append(fs.longTimePattern, depth + 1);
                }
                break;
            case 'A':
                if (p.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                    // am/pm and a/p are kept as written; "ampm" becomes AM/PM.
                    out += p.mid(i, 5);
                    i += 5;
                    twelveHour = true;
                } else if (p.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                    out += p.mid(i, 3);
                    i += 3;
                    twelveHour = true;
                } else if (p.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                    out += QStringLiteral("AM/PM");
                    i += 4;
                    twelveHour = true;
                } else {
                    literal(QString(c));
                    ++i;
                }
                break;
            case '/':
                // '/' and ':' stand for the settings' separators, which literal() quotes unless
                // they are one of its bare characters.
                literal(QString(fs.dateSeparator));
                ++i;
                break;
            case ':':
                literal(QString(fs.timeSeparator));
                ++i;
                break;
            case '\'':
            case '"': {
                int j = p.indexOf(c, i + 1);
                if (j < 0)
                    j = p.size();
                literal(p.mid(i + 1, j - i - 1));
                // Past an unclosed quote, i passes the end and the loop stops.
                i = j + 1;
                break;
            }
            default:
                literal(QString(c));
                ++i;
                break;
            }
        }
    }
};

} // namespace

QString SpreadsheetDateFormat(const QString &pattern, double value, const FormatSettings &formats) {
    // Non-finite or negative values get no date format.
    if (!std::isfinite(value) || value < 0)
        return {};
    // The time of day in whole milliseconds; 45000.5 gives 43200000, so 'c' adds a time.
    const qint64 ms = std::llround(value * 86400000.0) % 86400000;
    SheetDatePattern p(formats, ms != 0);
    p.append(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
    // A pattern with a date part gives nothing for values before day 61.
    if (p.date)
        return value < kFirstSpreadsheetDay ? QString() : p.out;
    // A time alone of a value under a day is a length of time: its hours run on past 24.
    if (value < 1 && !p.twelveHour && p.firstHour >= 0) {
        const int n = p.out.mid(p.firstHour, 2) == QLatin1String("hh") ? 2 : 1;
        p.out.insert(p.firstHour + n, ']');
        p.out.insert(p.firstHour, '[');
    }
    return p.out;
}

void ExportTableToXlsx(const ExportTable &table, const QString &fileName, const ExportProgress &progress) {
    // The library writes a file of its own when the workbook closes, readable by the user
    // alone: it writes to a private temporary file, and the workbook reaches the target the
    // way every export does, with the permissions any new file of the user gets.
    QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/hv-xlsx-XXXXXX"));
    if (!tmp.open())
        throw EExportError::CannotWrite(fileName, tmp.errorString());
    const QString tmpName = tmp.fileName();
    // Closing only releases the handle; the name stays reserved for the library to write to.
    tmp.close();
    const QByteArray path = QFile::encodeName(tmpName);
    // The library prints its numbers with the C run-time, whose decimal point follows the
    // user's locale: a workbook takes "10.5" alone, whatever the locale.
    const CNumbers cNumbers;

    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        throw EExportError(QStringLiteral("Cannot create file %1").arg(fileName));
    QByteArray sheetName = titleOf(table).left(31).toUtf8();
    if (sheetName.isEmpty() || sheetName.contains('\\') || sheetName.contains('/') || sheetName.contains('[') ||
        sheetName.contains(']') || sheetName.contains('*') || sheetName.contains('?') || sheetName.contains(':'))
        sheetName = "Sheet1";
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName.constData());
    if (!ws) {
        // The workbook is closed before throwing, so its memory is released.
        workbook_close(wb);
        throw EExportError(QStringLiteral("Cannot create the worksheet of %1").arg(fileName));
    }

    lxw_format *header = workbook_add_format(wb);
    format_set_bold(header);
    lxw_format *groupFmt = workbook_add_format(wb);
    format_set_bold(groupFmt);
    std::map<QString, lxw_format *> numberFormats;
    // One workbook format per pattern and summary pair, cached; a data cell with no pattern gets
    // nullptr, the default format.
    auto formatFor = [&](const QString &f, bool summary) -> lxw_format * {
        if (f.isEmpty() && !summary)
            return nullptr;
        const QString key = f + (summary ? QStringLiteral("\x01s") : QString());
        auto it = numberFormats.find(key);
        if (it != numberFormats.end())
            return it->second;
        lxw_format *fmt = workbook_add_format(wb);
        if (!f.isEmpty())
            format_set_num_format(fmt, f.toUtf8().constData());
        if (summary)
            format_set_italic(fmt);
        numberFormats.emplace(key, fmt);
        return fmt;
    };

    lxw_error err = LXW_NO_ERROR;
    // Only the first error is kept; writing goes on and the error is thrown after the workbook is
    // closed.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && err == LXW_NO_ERROR)
            err = e;
    };
    for (int c = 0; c < table.captions.size(); ++c) {
        check(worksheet_write_string(ws, 0, lxw_col_t(c), table.captions.at(c).toUtf8().constData(), header));
        // Missing widths, and widths of zero or less, keep the default; a width of 70 gives 10.0.
        if (c < int(table.widths.size()) && table.widths[size_t(c)] > 0)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), table.widths[size_t(c)] / 7.0, nullptr));
    }
    lxw_row_t row = 1;
    // Filling the sheet is the first half of the work, writing the workbook out the second.
    const qint64 steps = qint64(table.rows.size()) * 2;
    const ExportProgress filling = [&progress, steps](qint64 ADone, qint64) {
        if (progress)
            progress(ADone, steps);
    };
    RowsWritten written(filling, table.rows.size());
    for (const ExportRow &r : table.rows) {
        written.next();
        if (r.type == ExportRow::Group) {
            // Group rows go in the first column, bold, indented two spaces per level.
            check(worksheet_write_string(ws, row, 0, (QString(r.level * 2, ' ') + r.groupText).toUtf8().constData(), groupFmt));
        } else {
            // GroupFooter and Footer cells are italic.
            const bool summary = r.type != ExportRow::Data;
            for (size_t c = 0; c < r.cells.size(); ++c) {
                const ExportCell &cell = r.cells[c];
                const lxw_col_t col = lxw_col_t(c);
                switch (cell.kind) {
                case ExportCell::Empty:
                    break;
                case ExportCell::Text:
                    check(worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), formatFor({}, summary)));
                    break;
                case ExportCell::Number:
                case ExportCell::DateTime:
                    check(worksheet_write_number(ws, row, col, cell.number, formatFor(cell.format, summary)));
                    break;
                }
            }
        }
        ++row;
    }
    written.finish();
    // Cleared so closeErrno tells only what happened while the workbook was being closed.
    errno = 0;
    const lxw_error closed = workbook_close(wb);
    const int closeErrno = errno;
    check(closed);
    // A file the library could not write (a disk that filled) says why in the system's words.
    const bool fileFailed = err >= LXW_ERROR_CREATING_XLSX_FILE && err <= LXW_ERROR_ZIP_CLOSE;
    if (err != LXW_NO_ERROR)
        throw EExportError::CannotWrite(fileName, fileFailed && closeErrno != 0 ? qt_error_string(closeErrno)
                                                                               : QString::fromUtf8(lxw_strerror(err)));
    // Copying through writeWhole gives the target the same save path and permissions as every
    // other export.
    QFile workbook(tmpName);
    if (!workbook.open(QIODevice::ReadOnly))
        throw EExportError::CannotWrite(fileName, workbook.errorString());
    writeWhole(fileName, workbook.readAll());
    if (progress)
        progress(steps, steps);
}

QString ExportingText(const QString &fileName) {
    // Only the file's name, without its folder, is shown.
    return QStringLiteral("Exporting to %1.  Please wait...").arg(QFileInfo(fileName).fileName());
}

QString ExportFinishedText(const QString &fileName) {
    // The full path, with the platform's separators.
    return QStringLiteral("The export is finished.\r\n\r\nIt was saved as %1").arg(QDir::toNativeSeparators(fileName));
}

} // namespace hv
