/*
 * Tests text helpers: quoting for filters, splitting file names, creating folders, and reading and
 * writing text files. Reading takes UTF-8, with or without a byte-order mark, and falls back to
 * Windows-1252 when the bytes are not valid UTF-8. It splits lines on CRLF, LF or a lone CR.
 * Writing produces UTF-8 with CRLF endings and replaces the whole file. Files go under
 * hvtest::homeDir(), and the log test sets the clock and the global format settings through hv.
 */
#include "platform/core/HVCompat.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

// Returns a marker when the file cannot be opened, so a comparison fails showing "<missing>"
// instead of matching an expected empty array.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE in a void helper returns from the helper only, so the calling test carries on after
// a failed open.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// QuotedStr doubles inner quotes and wraps the text in quotes, so the injection-style text stays
// one literal. AnsiDequotedStr undoes this, and returns text without a closing quote, or with no
// quotes at all, unchanged.
TEST(Text, QuotingForFilters) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(QuotedStr("a' OR '1'='1"), "'a'' OR ''1''=''1'");
    for (const QString &s : {QString("it's"), QString("''"), QString("plain")})
        EXPECT_EQ(AnsiDequotedStr(QuotedStr(s)), s);
    EXPECT_EQ(AnsiDequotedStr("'open"), "'open");
    EXPECT_EQ(AnsiDequotedStr("bare"), "bare");
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
}

// Both '/' and '\\' count as separators. The extension comes from the last part only, so the dot
// in "a.b" is ignored. "/" keeps its delimiter. FileExists and DeleteFile both answer false for a
// folder.
TEST(Text, FileNames) {
    EXPECT_EQ(ExtractFileName("/home/a/x.hrm"), "x.hrm");
    EXPECT_EQ(ExtractFileName("C:\\Polar\\x.hrm"), "x.hrm");
    EXPECT_EQ(ExtractFilePath("/home/a/x.hrm"), "/home/a/");
    EXPECT_EQ(ExtractFileExt("/home/a.b/x.tar.gz"), ".gz");
    EXPECT_EQ(ExtractFileExt("/home/a.b/x"), "");
    EXPECT_EQ(ChangeFileExt("/home/a.b/x.hrm", ".tcx"), "/home/a.b/x.tcx");
    EXPECT_EQ(ChangeFileExt("/home/a.b/x", ".tcx"), "/home/a.b/x.tcx");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    const QString dir = hvtest::homeDir() + "/x/y";
    EXPECT_TRUE(ForceDirectories(dir));
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_FALSE(FileExists(dir));
    EXPECT_FALSE(DeleteFile(dir));
}

TEST(TextFiles, DecodesUtf8ElseWindows1252) {
    EXPECT_EQ(DecodeText("Caf\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf8("Café €"));
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFok"), "ok");
    // A byte sequence cut off at the end is not valid UTF-8, so the whole text is decoded as
    // Windows-1252.
    EXPECT_EQ(DecodeText("abc\xC3"), QString::fromUtf8("abcÃ")); // cut-off sequence: not UTF-8
    // Windows-1252: é, €, curly quotes, and a byte (0x81) that has no character
    EXPECT_EQ(DecodeText("Caf\xE9 \x80 \x93x\x94 \x81"), QString::fromUtf8("Café € “x” \u0081"));
    const QString path = hvtest::homeDir() + "/device.txt";
    // Mixes CRLF with a lone LF followed by a CRLF, which yields an empty line. The last line has
    // no break and is still read. Bytes that are not valid UTF-8 make the whole file decode as
    // Windows-1252.
    writeBytes(path, "[Params]\r\nName=J\xF6rg\r\nNote=\x96 fast\n\r\nlast");
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    EXPECT_EQ(lines, QStringList({"[Params]", QString::fromUtf8("Name=Jörg"), QString::fromUtf8("Note=– fast"), "", "last"}));
}

// An empty file gives no lines, a lone CRLF gives one empty line, and a final line break adds no
// extra empty line. Reading a file that does not exist returns false.
TEST(TextFiles, LineBreaks) {
    const QString path = hvtest::homeDir() + "/lines.txt";
    const std::pair<QByteArray, QStringList> cases[] = {
        {"a\r\nb\nc\r\n", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb", {"a", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto &[bytes, expected] : cases) {
        writeBytes(path, bytes);
        QStringList lines;
        ASSERT_TRUE(ReadTextLines(path, lines));
        EXPECT_EQ(lines, expected) << bytes.toStdString();
    }
    QStringList lines;
    EXPECT_FALSE(ReadTextLines(hvtest::homeDir() + "/none.txt", lines));
}

// The earlier, longer content must be gone entirely, and every line, the last included, ends with
// CRLF. When the folder is missing, the write fails without creating the folder or leaving any
// other file beside notes.txt.
TEST(TextFiles, OwnFilesAreUtf8WithCrLfAndReplacedWhole) {
    const QString path = hvtest::homeDir() + "/notes.txt";
    writeBytes(path, "old content that is longer");
    ASSERT_TRUE(WriteTextLines(path, {QString::fromUtf8("Jörg"), "", "x"}));
    EXPECT_EQ(readBytes(path), QByteArray("J\xC3\xB6rg\r\n\r\nx\r\n"));
    QStringList back;
    ASSERT_TRUE(ReadTextLines(path, back));
    EXPECT_EQ(back, QStringList({QString::fromUtf8("Jörg"), "", "x"}));
    // a folder that is not there: failure reported, nothing left behind
    EXPECT_FALSE(WriteTextLines(hvtest::homeDir() + "/missing/notes.txt", {"x"}));
    EXPECT_FALSE(QDir(hvtest::homeDir() + "/missing").exists());
    EXPECT_EQ(QDir(hvtest::homeDir()).entryList(QDir::Files), QStringList({"notes.txt"}));
}

// Each entry starts with the date and time from the short date and long time patterns. The clock's
// 500 ms are not shown, and line breaks inside an entry become one space. After the settings
// change, the third entry uses the new patterns. A path in a missing folder must not throw.
TEST(TextFiles, LogLines) {
    hv::setClock([] { return EncodeDateTime(2014, 4, 3, 7, 5, 9, 500); });
    const QString path = hvtest::homeDir() + "/import.log";
    WriteLogLine(path, "first");
    WriteLogLine(path, QString::fromUtf8("second\r\nJörg"));  // one entry stays one line
    EXPECT_EQ(readBytes(path), QByteArray("03/04/2014 07:05:09 first\r\n"
                                          "03/04/2014 07:05:09 second J\xC3\xB6rg\r\n"));
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.shortDatePattern = "M/d/yyyy";
    fs.longTimePattern = "h:nn:ss AM/PM";
    hv::setFormatSettings(fs);
    WriteLogLine(path, "third");
    EXPECT_TRUE(readBytes(path).endsWith("4/3/2014 7:05:09 AM third\r\n"));
    // an unwritable place is quietly skipped
    EXPECT_NO_THROW(WriteLogLine(hvtest::homeDir() + "/missing/x.log", "lost"));
}

} // namespace
