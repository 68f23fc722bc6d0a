// Table exports: exact text, a spreadsheet a reader opens with the same cells, HTML and XML.
#include "platform/export/TableExport.h"
#include "platform/core/FormatSettingsLocale.h"
#include "support/TestEnv.h"
#include "support/Waits.h"
#include "support/XlsxCells.h"
#include <gtest/gtest.h>
#include <QLocale>
#include <QXmlStreamReader>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <sys/stat.h>

namespace export_test {

using namespace hv;

namespace {

// Two columns, two rows, with the awkward bits: a comma, a quote, markup characters.
ExportTable twoByTwo() {
    // name and columnNames are what the XML writer puts in each cell's column attribute. captions
    // are the headers of the text and HTML exports and the XML column captions.
    ExportTable t;
    t.name = "vwMaster";
    t.columnNames = {"vwMasterSport", "vwMasterDistance"};
    t.captions = {"Sport", "Distance"};
    ExportRow a;
    // The first cell's comma and quotes force text quoting, and "<&>" below must be escaped in
    // HTML and XML. fromNumber carries both the value and its display text.
    a.cells = {ExportCell::fromText("Run, \"easy\""), ExportCell::fromNumber(10.5, "10.5")};
    ExportRow b;
    b.cells = {ExportCell::fromText("Bike <&>"), ExportCell::fromNumber(40, "40")};
    t.rows = {a, b};
    return t;
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    // A failed open is reported but does not stop the caller, which then gets the empty result of
    // reading an unopened file.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The cells of the first worksheet, read back with python's zipfile and an XML parser:
// one "A1=value" line per cell, shared and inline strings resolved.
QStringList readXlsxCells(const QString &path) {
    // Run as "python3 -c" with the path as argv[1]. It prints one "ref=value" line per cell of
    // sheet1 in document order. A shared string joins every text run of its entry.
    const QString script = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for c in sheet.iter('{%s}c' % ns['m']):
    t = c.get('t'); v = c.find('m:v', ns)
    if t == 's': val = shared[int(v.text)]
    elif t == 'inlineStr': val = ''.join(x.text or '' for x in c.iter('{%s}t' % ns['m']))
    else: val = v.text if v is not None else ''
    print('%s=%s' % (c.get('r'), val))
)PY";
    QProcess p;
    p.start("python3", {"-c", script, path});
    // A timeout or a nonzero exit fails the test, and python's error output is printed.
    EXPECT_TRUE(p.waitForFinished(hvtest::kWaitMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Empty lines, such as the one after the last newline, are dropped.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(TableExport, TextIsExactWithQuotingAndCrLf) {
    const QString path = hvtest::homeDir() + "/view.txt";
    ExportTableToText(twoByTwo(), path);
    // Headers are the captions and lines end in CR LF. A field holding a comma or quote is put in
    // quotes with its own quotes doubled, while "<&>" passes unchanged.
    EXPECT_EQ(readAll(path), QByteArray("Sport,Distance\r\n"
                                        "\"Run, \"\"easy\"\"\",10.5\r\n"
                                        "Bike <&>,40\r\n"));
    // The begin and end strings wrap every field, quoted or not, and headers = false drops the
    // caption line.
    TextExportOptions o;
    o.separator = ";";
    o.beginString = "[";
    o.endString = "]";
    o.headers = false;
    EXPECT_EQ(TableToText(twoByTwo(), o), "[\"Run, \"\"easy\"\"\"];[10.5]\r\n[Bike <&>];[40]\r\n");
}

TEST(TableExport, SpreadsheetHoldsTheSameCells) {
    // The spreadsheet is read back by a python script, so the test is skipped where python3 cannot
    // be found.
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is needed to read the spreadsheet back";
    const QString path = hvtest::homeDir() + "/view.xlsx";
    ExportTableToXlsx(twoByTwo(), path);
    // An xlsx file is a zip archive, whose data begins with "PK".
    EXPECT_TRUE(readAll(path).startsWith("PK"));
    EXPECT_EQ(readXlsxCells(path), QStringList({"A1=Sport", "B1=Distance", "A2=Run, \"easy\"", "B2=10.5",
                                                "A3=Bike <&>", "B3=40"}));
}

// A program runs in its user's locale, whose decimal point may be a comma: the workbook's
// numbers and column widths are written with a point all the same, or a spreadsheet reads
// 10,5 as 10 (or not at all).
TEST(TableExport, SpreadsheetNumbersHaveAPointInEveryLocale) {
    // The current locale is copied into a std::string, because setlocale may overwrite the text it
    // returned on a later call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated here";
    // Puts the saved locale back when the test ends.
    struct TRestore {
        std::string locale;
        ~TRestore() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore{saved};
    ExportTable t = twoByTwo();
    t.widths = {75, 45};
    // A date cell carries a serial number with a fraction and its own number format. Both must
    // reach the workbook with a point.
    t.rows[1].cells[1] = ExportCell::fromDateTime(42364.5, "26/12/2015 12:00", "dd/mm/yyyy hh:mm");
    const QString path = hvtest::homeDir() + "/komma.xlsx";
    ExportTableToXlsx(t, path);
    const QMap<QString, hvtest::XlsxCell> cells = hvtest::ReadXlsxCells(path);
    EXPECT_EQ(cells.value("B2"), (hvtest::XlsxCell{true, "10.5", ""}));
    EXPECT_EQ(cells.value("B3"), (hvtest::XlsxCell{true, "42364.5", "dd/mm/yyyy hh:mm"}));
    // The program's own printing takes the locale again afterwards.
    char text[16];
    // The exporter must leave the process locale as it found it, so C formatting still prints a
    // comma here.
    std::snprintf(text, sizeof text, "%.1f", 10.5);
    EXPECT_STREQ(text, "10,5");
    QTemporaryDir dir;
    hv::ExtractZip(path, dir.path());
    // Neither the column widths nor the numbers may put a comma in the sheet's XML.
    EXPECT_FALSE(readAll(dir.path() + "/xl/worksheets/sheet1.xml").contains(","));
}

TEST(TableExport, HtmlAndXmlCarryTheSameValues) {
    const ExportTable t = twoByTwo();
    // Quotes and markup characters are escaped, and number cells carry the class "number".
    const QString html = TableToHtml(t);
    for (const char *s : {"<th>Sport</th>", "<th>Distance</th>", "<td>Run, &quot;easy&quot;</td>",
                          "<td class=\"number\">10.5</td>", "<td>Bike &lt;&amp;&gt;</td>", "<td class=\"number\">40</td>"})
        EXPECT_TRUE(html.contains(s)) << s;

    const QString path = hvtest::homeDir() + "/view.xml";
    ExportTableToXml(t, path);
    QXmlStreamReader x(readAll(path));
    QStringList columns, cells;
    QString root;
    // Only start elements count, and the first one gives the root's name.
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root.isEmpty())
            root = x.name().toString();
        if (x.name() == QLatin1String("column"))
            columns << x.attributes().value("caption").toString();
        if (x.name() == QLatin1String("cell")) {
            const QString col = x.attributes().value("column").toString();
            const QString value = x.attributes().value("value").toString();
            // readElementText reads up to the cell's end tag. Each entry is "column=text|value",
            // where the value attribute is empty for text cells.
            cells << col + "=" + x.readElementText() + "|" + value;
        }
    }
    ASSERT_FALSE(x.hasError()) << x.errorString().toStdString();
    EXPECT_EQ(root, "table");
    EXPECT_EQ(columns, QStringList({"Sport", "Distance"}));
    // Cells name their column by columnNames, not by caption.
    EXPECT_EQ(cells, QStringList({"vwMasterSport=Run, \"easy\"|", "vwMasterDistance=10.5|10.5",
                                  "vwMasterSport=Bike <&>|", "vwMasterDistance=40|40"}));
}

TEST(TableExport, GroupAndSummaryRowsInEveryFormat) {
    ExportTable t = twoByTwo();
    ExportRow g;
    // A group row has no cells, only its text.
    g.type = ExportRow::Group;
    g.groupText = "Sport : Run";
    ExportRow f;
    f.type = ExportRow::Footer;
    // The footer's first cell is empty, which shows in the text export as the leading comma of
    // ",50.5".
    f.cells = {ExportCell(), ExportCell::fromNumber(50.5, "50.5")};
    t.rows.insert(t.rows.begin(), g);
    t.rows.push_back(f);
    // The group row is written as a bare line after the headers, and the footer as an ordinary
    // line.
    EXPECT_EQ(TableToText(t), "Sport,Distance\r\nSport : Run\r\n\"Run, \"\"easy\"\"\",10.5\r\nBike <&>,40\r\n,50.5\r\n");
    const QString xml = TableToXml(t);
    // Group and footer rows become their own XML elements, with level 0.
    EXPECT_TRUE(xml.contains("<group level=\"0\">Sport : Run</group>"));
    EXPECT_TRUE(xml.contains("<summary kind=\"footer\" level=\"0\">"));
    EXPECT_TRUE(TableToHtml(t).contains("Sport : Run"));
}

TEST(TableExport, FailureThrowsAndKeepsTheOldFile) {
    const QString path = hvtest::homeDir() + "/kept.txt";
    ExportTableToText(twoByTwo(), path);
    const QByteArray before = readAll(path);
    // A file in a missing directory cannot be written, so both writers must throw EExportError.
    EXPECT_THROW(ExportTableToText(twoByTwo(), hvtest::homeDir() + "/missing/dir/x.txt"), EExportError);
    EXPECT_THROW(ExportTableToXlsx(twoByTwo(), hvtest::homeDir() + "/missing/dir/x.xlsx"), EExportError);
    // The file written before must be left unchanged by the failed writes.
    EXPECT_EQ(readAll(path), before);
}

TEST(TableExport, EveryFormatIsWrittenWithTheUsersPermissions) {
    using Writer = void (*)(const ExportTable &, const QString &);
    const struct { const char *name; Writer write; } formats[] = {
        {"view.txt", [](const ExportTable &t, const QString &f) { ExportTableToText(t, f); }},
        {"view.html", [](const ExportTable &t, const QString &f) { ExportTableToHtml(t, f); }},
        {"view.xml", [](const ExportTable &t, const QString &f) { ExportTableToXml(t, f); }},
        {"view.xlsx", [](const ExportTable &t, const QString &f) { ExportTableToXlsx(t, f); }},
    };
    // With umask 022, a file created with 0666 gets 0644, which is the mode each writer's file
    // must end with.
    const mode_t saved = umask(022);
    for (const auto &c : formats) {
        const QString path = hvtest::homeDir() + "/" + c.name;
        // Removed first, so each writer creates the file anew instead of keeping an older file's
        // mode.
        QFile::remove(path);
        c.write(twoByTwo(), path);
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 0777, 0644u) << c.name;
    }
    umask(saved);
}

TEST(TableExport, SpreadsheetFormats) {
    const struct { const char *in, *out; } numbers[] = {
        {"0.0%", "0.0\"%\""}, {"0 Items", "0\" Items\""}, {"#,##0.00", "#,##0.00"}, {"", ""}, {"0 'Sets'", "0\" Sets\""}};
    for (const auto &c : numbers)
        EXPECT_EQ(SpreadsheetNumberFormat(c.in), c.out) << c.in;
    EXPECT_EQ(SpreadsheetLiteral(" km"), "\" km\"");
    // A double quote inside the text closes the literal, is written as \" and then the literal
    // opens again.
    EXPECT_EQ(SpreadsheetLiteral("a \"b\""), "\"a \"\\\"\"b\"\\\"");
}

// The grid's date and time patterns become the spreadsheet formats that show the grid's
// texts under the system's settings: the short date in its order with a four-digit year, the
// time of day as the long time shows it, and clock times of less than a day as elapsed hours.
TEST(TableExport, SpreadsheetDateFormatsShowTheGridsTexts) {
    // morning has a time of day and midnight has none. duration is 2 h 40 min as a fraction of a
    // day.
    const double morning = EncodeDateTime(2026, 12, 3, 7, 30, 0, 0);
    const double midnight = EncodeDate(2026, 12, 3);
    const double duration = 2 / 24.0 + 40 / 1440.0;
    const struct {
        const char *locale, *pattern;
        double value;
        const char *format;
    } cases[] = {
        {"en_GB", "ddddd", morning, "dd/mm/yyyy"},
        {"en_US", "ddddd", morning, "m/d/yyyy"},
        {"de_DE", "ddddd", morning, "dd\".\"mm\".\"yyyy"},
        {"en_GB", "tt", morning, "hh:mm:ss"},
        {"en_US", "tt", morning, "h:mm:ss AM/PM"},
        {"de_DE", "tt", morning, "hh:mm:ss"},
        {"en_US", "t", morning, "h:mm AM/PM"},
        {"en_GB", "c", morning, "dd/mm/yyyy hh:mm:ss"},
        {"en_GB", "c", midnight, "dd/mm/yyyy"},
        {"de_DE", "dd/mm/yyyy", morning, "dd\".\"mm\".\"yyyy"},
        {"en_GB", "ddd dd mmm yy", morning, "ddd dd mmm yyyy"},
        {"en_GB", "hh:nn:ss", duration, "[hh]:mm:ss"},
        {"de_DE", "hh:nn:ss", duration, "[hh]:mm:ss"},
        {"en_GB", "h:nn", duration, "[h]:mm"},
        {"en_GB", "tt", duration, "[hh]:mm:ss"},
        {"en_US", "tt", duration, "h:mm:ss AM/PM"},
        // A time of day of a date stays a clock time.
        {"en_GB", "hh:nn:ss", morning, "hh:mm:ss"},
        {"en_GB", "hh:nn 'h'", duration, "[hh]:mm \"h\""},
        // What a spreadsheet counts otherwise is written as text.
        {"en_GB", "ddddd", 1.0, ""},
        {"en_GB", "hh:nn:ss", -duration, ""},
    };
    for (const auto &c : cases) {
        // The FormatSettings are taken from the locale, so each case sees that locale's date
        // order, separators and AM/PM.
        const FormatSettings fs = FormatSettingsOf(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(SpreadsheetDateFormat(c.pattern, c.value, fs), c.format) << c.locale << " " << c.pattern;
    }
}

// Every writer tells how far it is: first none of the rows, then every few thousand, at the
// end all of them, never going back.
TEST(TableExport, WritersTellTheirProgress) {
    ExportTable t = twoByTwo();
    const ExportRow row = t.rows.front();
    // 2 × kExportProgressRows + 10 copies of the first row, so every writer passes the reporting
    // interval at least twice before the end.
    t.rows.assign(size_t(kExportProgressRows) * 2 + 10, row);
    const qint64 n = qint64(t.rows.size());
    using Writer = std::function<void(const ExportTable &, const QString &, const ExportProgress &)>;
    const struct { const char *name; Writer write; qint64 total; } writers[] = {
        {"p.txt", [](const ExportTable &a, const QString &f, const ExportProgress &p) { ExportTableToText(a, f, {}, p); }, n},
        {"p.html", [](const ExportTable &a, const QString &f, const ExportProgress &p) { ExportTableToHtml(a, f, p); }, n},
        {"p.xml", [](const ExportTable &a, const QString &f, const ExportProgress &p) { ExportTableToXml(a, f, p); }, n},
        // The workbook written out after its rows is half of the work.
        {"p.xlsx", [](const ExportTable &a, const QString &f, const ExportProgress &p) { ExportTableToXlsx(a, f, p); }, 2 * n},
    };
    for (const auto &w : writers) {
        QList<QPair<qint64, qint64>> told;
        // Records each (done, total) pair in the order it is reported.
        w.write(t, hvtest::homeDir() + "/" + w.name, [&told](qint64 d, qint64 all) { told << qMakePair(d, all); });
        ASSERT_GE(told.size(), 3) << w.name;
        // The first report is (0, total) and the last is (total, total). In between, done never
        // falls and total never changes; for xlsx the total is 2n, because writing the workbook
        // counts as much as the rows.
        EXPECT_EQ(told.first(), qMakePair(qint64(0), w.total)) << w.name;
        EXPECT_EQ(told.last(), qMakePair(w.total, w.total)) << w.name;
        for (int i = 1; i < told.size(); ++i) {
            EXPECT_GE(told[i].first, told[i - 1].first) << w.name;
            EXPECT_EQ(told[i].second, w.total) << w.name;
        }
        // Cheap: a few reports, not one a row.
        EXPECT_LE(told.size(), 8) << w.name;
    }
}

} // namespace export_test
