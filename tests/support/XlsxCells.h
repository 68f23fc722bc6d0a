/*
 * Reads the first worksheet of a written spreadsheet back into cells keyed by reference, and
 * renders a cell as a spreadsheet program would show it. ReadXlsxCells extracts the archive into a
 * temporary folder and reads three parts in order: the shared strings, then the styles, then the
 * sheet. Each cell's style becomes a format code, taken from the workbook's own numFmt entries for
 * ids of 164 and up and from a built-in table below that. SpreadsheetShows then tokenizes the
 * first section of that format and prints the value either through a digit pattern or as a date
 * and time.
 */
#pragma once
// The first worksheet of a written spreadsheet, read back as a spreadsheet program reads it:
// unzipped with the program's zip layer, then its cells, their number formats and the shared
// strings read with Qt's XML stream reader.
#include "platform/archive/ZipArchive.h"
#include "platform/core/HVCompat.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <ostream>

namespace hvtest {

struct XlsxCell {
    bool number = false;   // a value, not a text
    QString value;         // the number as written ("10.5"), or the text
    QString format;        // the cell's number format code; empty: general
    // Equality includes the format, so a cell with the right value but the wrong number format
    // fails a comparison.
    bool operator==(const XlsxCell &o) const { return number == o.number && value == o.value && format == o.format; }
};

inline std::ostream &operator<<(std::ostream &os, const XlsxCell &c) {
    return os << (c.number ? "number " : "text ") << c.value.toStdString() << " [" << c.format.toStdString() << "]";
}

namespace xlsxcells {

// A part that is missing or can't be opened gives an empty array, so the reader loop that parses
// it finds no elements.
inline QByteArray ReadPart(const QString &AFolder, const char *APart) {
    QFile f(AFolder + "/" + APart);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The formats a workbook names by number without writing them out.
inline QString BuiltInFormat(int AId) {
    static const QHash<int, QString> formats{{1, "0"},        {2, "0.00"},      {3, "#,##0"},     {4, "#,##0.00"},
                                             {9, "0%"},       {10, "0.00%"},    {14, "m/d/yy"},   {20, "h:mm"},
                                             {21, "h:mm:ss"}, {22, "m/d/yy h:mm"}, {45, "mm:ss"}, {46, "[h]:mm:ss"}};
    // Ids not in the table give an empty string, which SpreadsheetShows treats as General; for
    // example id 0 gives "".
    return formats.value(AId);
}

} // namespace xlsxcells

// The cells of the first sheet by reference ("B2"); empty when the file is no workbook.
inline QMap<QString, XlsxCell> ReadXlsxCells(const QString &AFile) {
    using namespace xlsxcells;
    QMap<QString, XlsxCell> cells;
    // The extracted parts live only until this function returns, because the temporary folder is
    // removed with the object.
    QTemporaryDir dir;
    if (!hv::ExtractZip(AFile, dir.path()).opened)
        return cells;
    // Shared strings: the text of each <si>, its runs joined.
    QStringList shared;
    {
        QXmlStreamReader x(ReadPart(dir.path(), "xl/sharedStrings.xml"));
        while (!x.atEnd()) {
            x.readNext();
            // Every <t> adds to the latest <si>, so the runs of a rich-text string join into one
            // entry, and a <t> before any <si> is ignored.
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << QString();
            else if (x.isStartElement() && x.name() == QLatin1String("t") && !shared.isEmpty())
                shared.last() += x.readElementText();
        }
    }
    // Styles: the format of each cell style.
    QHash<int, QString> numberFormats;
    QList<int> styleFormats;
    {
        QXmlStreamReader x(ReadPart(dir.path(), "xl/styles.xml"));
        // Only <xf> elements inside <cellXfs> are counted, so a cell's "s" attribute indexes this
        // list in document order.
        bool inCellStyles = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                numberFormats.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inCellStyles = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inCellStyles = false;
            else if (inCellStyles && x.isStartElement() && x.name() == QLatin1String("xf"))
                styleFormats << x.attributes().value("numFmtId").toInt();
        }
    }
    QXmlStreamReader x(ReadPart(dir.path(), "xl/worksheets/sheet1.xml"));
    QString ref, type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        // A <c> only records the reference, type and style that its following <v> or <t> uses.
        // Creating the map entry here keeps empty cells that have a format.
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
            style = x.attributes().value("s").toInt();
            XlsxCell &c = cells[ref];
            // A missing "s" reads as 0, and an index past the list gives id 0, which is General.
            // Example: s="2" whose third xf has numFmtId 165 takes the formatCode of numFmt 165.
            const int id = styleFormats.value(style);
            c.format = id >= 164 ? numberFormats.value(id) : BuiltInFormat(id);
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            XlsxCell &c = cells[ref];
            const QString v = x.readElementText();
            // For type "s" the value is an index into the shared strings; inline and formula
            // strings append their <t> text.
            if (type == QLatin1String("s")) {
                c.value = shared.value(v.toInt());
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                c.value += v;
            } else {
                // Any other type, including none, is stored as a number exactly as it was written.
                c.number = true;
                c.value = v;
            }
        }
    }
    return cells;
}

// The text a spreadsheet program shows of a cell under the reader's settings AFormats (its
// names of months and days, its decimal separator), for the formats the program writes:
// general numbers, digit patterns with literals, dates and times, and elapsed hours.
inline QString SpreadsheetShows(const XlsxCell &ACell, const hv::FormatSettings &AFormats) {
    if (!ACell.number)
        return ACell.value;
    const double v = ACell.value.toDouble();
    // Swaps the written point for the reader's decimal separator.
    auto decimal = [&](QString t) { return t.replace(QLatin1Char('.'), AFormats.decimalSeparator); };
    // The first section, its literals and escapes resolved into tokens.
    struct Token { QString code; QString literal; };
    QList<Token> tokens;
    // Only the first section, up to ';', is read; this is the one used for positive values.
    const QString code = ACell.format.isEmpty() ? QStringLiteral("General") : ACell.format;
    for (int i = 0; i < code.size();) {
        const QChar c = code[i];
        if (c == ';')
            break;
        if (c == '"') {
            const int end = code.indexOf('"', i + 1);
            tokens.append({QString(), code.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == '\\') {
            tokens.append({QString(), code.mid(i + 1, 1)});
            i += 2;
        } else if (c == '[') {
            const int end = code.indexOf(']', i);
            tokens.append({code.mid(i, end - i + 1).toLower(), QString()});
            i = end + 1;
        } else if (code.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            tokens.append({QStringLiteral("general"), QString()});
            i += 7;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            tokens.append({QStringLiteral("ampm"), QString()});
            i += 5;
        } else if (QStringLiteral("ymdhs0#").contains(c.toLower())) {
            int n = 1;
            while (i + n < code.size() && code[i + n].toLower() == c.toLower())
                ++n;
            tokens.append({code.mid(i, n).toLower(), QString()});
            i += n;
        } else {
            tokens.append({QString(), QString(c)});
            ++i;
        }
    }
    bool dateTime = false;
    for (const Token &t : tokens)
        dateTime |= !t.code.isEmpty() && QStringLiteral("ymdhs[a").contains(t.code[0]);
    QString out;
    if (!dateTime) {
        // Digits: the decimals after the point, trailing '#' ones dropped when zero.
        QString pattern;
        for (const Token &t : tokens)
            pattern += t.code.isEmpty() ? (t.literal == QLatin1String(".") ? t.literal : QString()) : t.code;
        bool number = false;
        for (const Token &t : tokens) {
            if (t.code == QLatin1String("general")) {
                out += decimal(QString::number(v, 'g', 10));
            } else if (!t.code.isEmpty() || (t.literal == QLatin1String(".") && !number)) {
                if (number)
                    continue;
                number = true;
                const int point = pattern.indexOf('.');
                const QString after = point < 0 ? QString() : pattern.mid(point + 1);
                QString text = QString::number(v, 'f', int(after.size()));
                const int zeros = int(after.count('0'));
                // Optional '#' decimals are trimmed when zero. With "0.0#", 1.50 becomes "1.5" and
                // 1.00 becomes "1.0", because only one '0' decimal is kept.
                while (point >= 0 && text.size() > 0 && int(text.size() - text.indexOf('.') - 1) > zeros &&
                       text.endsWith('0'))
                    text.chop(1);
                out += decimal(text);
            } else if (t.literal != QLatin1String(".")) {
                out += t.literal;
            }
        }
        return out;
    }
    // Rounding to whole seconds first keeps 0.75 at 64800 s, which is 18:00, instead of a second
    // short.
    const qint64 seconds = std::llround(v * 86400.0);
    const qint64 days = seconds / 86400, daySeconds = seconds % 86400;
    int year = 0, month = 0, day = 0;
    DecodeDate(double(days), year, month, day);
    const int dow = DayOfWeek(double(days)) - 1; // Sunday 0
    bool twelve = false;
    for (const Token &t : tokens)
        twelve |= t.code == QLatin1String("ampm");
    auto pad = [](qint64 n, int width) { return QString::number(n).rightJustified(width, '0'); };
    for (int i = 0; i < tokens.size(); ++i) {
        const QString &t = tokens[i].code;
        if (t.isEmpty()) {
            out += tokens[i].literal;
            continue;
        }
        // m is minutes after an hour or before seconds.
        auto minutes = [&]() {
            for (int j = i - 1; j >= 0; --j)
                if (!tokens[j].code.isEmpty())
                    return tokens[j].code.contains('h');
            return false;
        };
        auto beforeSeconds = [&]() {
            for (int j = i + 1; j < tokens.size(); ++j)
                if (!tokens[j].code.isEmpty())
                    return tokens[j].code.startsWith('s');
            return false;
        };
        // Elapsed hours are not wrapped at a day, and the width is the number of h's. "[h]" of
        // 90000 s gives "25".
        if (t.startsWith(QLatin1String("[h")))
            out += pad(seconds / 3600, int(t.size()) - 2);
        else if (t.startsWith('y'))
            out += t.size() <= 2 ? pad(year % 100, 2) : pad(year, 4);
        else if (t.startsWith('m') && (minutes() || beforeSeconds()))
            out += pad(daySeconds / 60 % 60, int(t.size()));
        else if (t.startsWith('m'))
            out += t.size() <= 2 ? pad(month, int(t.size())) : (t.size() == 3 ? AFormats.shortMonthNames.value(month - 1) : AFormats.longMonthNames.value(month - 1));
        else if (t.startsWith('d'))
            out += t.size() <= 2 ? pad(day, int(t.size())) : (t.size() == 3 ? AFormats.shortDayNames.value(dow) : AFormats.longDayNames.value(dow));
        else if (t.startsWith('h')) {
            // On a twelve-hour clock, hour 0 shows as 12 and 18 shows as 6, with PM chosen from
            // the seconds of the day.
            qint64 h = daySeconds / 3600;
            if (twelve)
                h = h % 12 == 0 ? 12 : h % 12;
            out += pad(h, int(t.size()));
        } else if (t.startsWith('s'))
            out += pad(daySeconds % 60, int(t.size()));
        else if (t == QLatin1String("ampm"))
            out += daySeconds >= 12 * 3600 ? QStringLiteral("PM") : QStringLiteral("AM");
    }
    return out;
}

} // namespace hvtest
