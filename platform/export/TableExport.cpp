#include "platform/export/TableExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>
#include <xlsxwriter.h>
#include <map>

namespace hv {

namespace {

void writeWhole(const QString &fileName, const QByteArray &bytes) {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EExportError(QStringLiteral("Cannot create file %1: %2").arg(fileName, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw EExportError(QStringLiteral("Cannot write file %1: %2").arg(fileName, f.errorString()));
}

QString numberText(double v) {
    QString s = QString::number(v, 'g', 15);
    return s;
}

QString quoteField(const QString &value, const QString &separator) {
    const bool needs = (!separator.isEmpty() && value.contains(separator)) || value.contains('"') ||
                       value.contains('\r') || value.contains('\n');
    if (!needs)
        return value;
    QString q = value;
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}

QString summaryKindName(ExportRow::Type t) { return t == ExportRow::Footer ? QStringLiteral("footer") : QStringLiteral("group"); }

QString titleOf(const ExportTable &table) { return table.title.isEmpty() ? table.name : table.title; }

} // namespace

// ---- text ---------------------------------------------------------------------------------

QString TableToText(const ExportTable &table, const TextExportOptions &o) {
    QString out;
    auto line = [&](const QStringList &values) {
        QStringList parts;
        for (const QString &v : values)
            parts << o.beginString + quoteField(v, o.separator) + o.endString;
        out += parts.join(o.separator) + QStringLiteral("\r\n");
    };
    if (o.headers)
        line(table.captions);
    for (const ExportRow &r : table.rows) {
        if (r.type == ExportRow::Group) {
            line({r.groupText});
            continue;
        }
        QStringList values;
        for (const ExportCell &c : r.cells)
            values << c.text;
        line(values);
    }
    return out;
}

void ExportTableToText(const ExportTable &table, const QString &fileName, const TextExportOptions &options) {
    writeWhole(fileName, TableToText(table, options).toUtf8());
}

// ---- HTML ---------------------------------------------------------------------------------

QString TableToHtml(const ExportTable &table) {
    const int n = table.captions.size();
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
        if (r.type == ExportRow::Group) {
            h += QStringLiteral("<tr class=\"group\"><td colspan=\"%1\">%2%3</td></tr>\r\n")
                     .arg(n)
                     .arg(QString(r.level * 4, QChar(0xA0)), r.groupText.toHtmlEscaped());
            continue;
        }
        h += r.type == ExportRow::Data ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"summary\">");
        for (const ExportCell &c : r.cells) {
            h += c.kind == ExportCell::Number ? QStringLiteral("<td class=\"number\">") : QStringLiteral("<td>");
            h += c.text.toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
            h += QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\r\n");
    }
    h += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return h;
}

void ExportTableToHtml(const ExportTable &table, const QString &fileName) {
    writeWhole(fileName, TableToHtml(table).toUtf8());
}

// ---- XML ----------------------------------------------------------------------------------

QString TableToXml(const ExportTable &table) {
    QString out;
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
        w.writeAttribute(QStringLiteral("name"), table.columnNames.value(i));
        w.writeAttribute(QStringLiteral("caption"), table.captions.at(i));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("rows"));
    auto cell = [&](const ExportCell &c, int i) {
        w.writeStartElement(QStringLiteral("cell"));
        w.writeAttribute(QStringLiteral("column"), table.columnNames.value(i));
        if (c.kind == ExportCell::Number || c.kind == ExportCell::DateTime)
            w.writeAttribute(QStringLiteral("value"), numberText(c.number));
        w.writeCharacters(c.text);
        w.writeEndElement();
    };
    for (const ExportRow &r : table.rows) {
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
            for (size_t i = 0; i < r.cells.size(); ++i)
                if (r.cells[i].kind != ExportCell::Empty)
                    cell(r.cells[i], int(i));
            w.writeEndElement();
            break;
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void ExportTableToXml(const ExportTable &table, const QString &fileName) {
    writeWhole(fileName, TableToXml(table).toUtf8());
}

// ---- spreadsheet ------------------------------------------------------------------------------

QString SpreadsheetNumberFormat(const QString &pattern) {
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

QString SpreadsheetDateFormat(const QString &pattern) {
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (ch == '\'' || ch == '"') {
            const int end = pattern.indexOf(ch, i + 1);
            out += '"' + pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1) + '"';
            i = end < 0 ? pattern.size() : end;
        } else if (ch == 'n' || ch == 'N') {
            out += 'm';
        } else if (ch == 'z' || ch == 'Z') {
            out += '0';
        } else {
            out += ch;
        }
    }
    return out;
}

void ExportTableToXlsx(const ExportTable &table, const QString &fileName) {
    // The library writes a file of its own when the workbook closes, readable by the user
    // alone: it writes to a private temporary file, and the workbook reaches the target the
    // way every export does, with the permissions any new file of the user gets.
    QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/hv-xlsx-XXXXXX"));
    if (!tmp.open())
        throw EExportError(QStringLiteral("Cannot create file %1: %2").arg(fileName, tmp.errorString()));
    const QString tmpName = tmp.fileName();
    tmp.close();
    const QByteArray path = QFile::encodeName(tmpName);

    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        throw EExportError(QStringLiteral("Cannot create file %1").arg(fileName));
    QByteArray sheetName = titleOf(table).left(31).toUtf8();
    if (sheetName.isEmpty() || sheetName.contains('\\') || sheetName.contains('/') || sheetName.contains('[') ||
        sheetName.contains(']') || sheetName.contains('*') || sheetName.contains('?') || sheetName.contains(':'))
        sheetName = "Sheet1";
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName.constData());
    if (!ws) {
        workbook_close(wb);
        throw EExportError(QStringLiteral("Cannot create the worksheet of %1").arg(fileName));
    }

    lxw_format *header = workbook_add_format(wb);
    format_set_bold(header);
    lxw_format *groupFmt = workbook_add_format(wb);
    format_set_bold(groupFmt);
    std::map<QString, lxw_format *> numberFormats;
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
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && err == LXW_NO_ERROR)
            err = e;
    };
    for (int c = 0; c < table.captions.size(); ++c) {
        check(worksheet_write_string(ws, 0, lxw_col_t(c), table.captions.at(c).toUtf8().constData(), header));
        if (c < int(table.widths.size()) && table.widths[size_t(c)] > 0)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), table.widths[size_t(c)] / 7.0, nullptr));
    }
    lxw_row_t row = 1;
    for (const ExportRow &r : table.rows) {
        if (r.type == ExportRow::Group) {
            check(worksheet_write_string(ws, row, 0, (QString(r.level * 2, ' ') + r.groupText).toUtf8().constData(), groupFmt));
        } else {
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
    const lxw_error closed = workbook_close(wb);
    check(closed);
    if (err != LXW_NO_ERROR)
        throw EExportError(QStringLiteral("Cannot write file %1: %2").arg(fileName, QString::fromUtf8(lxw_strerror(err))));
    QFile written(tmpName);
    if (!written.open(QIODevice::ReadOnly))
        throw EExportError(QStringLiteral("Cannot write file %1: %2").arg(fileName, written.errorString()));
    writeWhole(fileName, written.readAll());
}

QString ExportFinishedText(const QString &fileName) {
    return QStringLiteral("The export is finished.\r\n\r\nIt was saved as %1").arg(QDir::toNativeSeparators(fileName));
}

} // namespace hv
