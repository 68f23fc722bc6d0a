// Text routines, file names and the text files of the program and of devices.
#include "platform/core/HVCompat.h"
#include "platform/core/SaveFile.h"
#include "platform/core/TextLines.h"
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringDecoder>

QString QuotedStr(const QString &s) {
    QString out = s;
    out.replace('\'', QLatin1String("''"));
    return '\'' + out + '\'';
}

QString ExactFilter(const QString &AField, const QString &AValue) {
    // IN compares whole values; only "=" and "<>" treat a trailing '*' as a wildcard.
    return AField + QStringLiteral(" IN (") + QuotedStr(AValue) + QLatin1Char(')');
}

QString AnsiDequotedStr(const QString &s, QChar quote) {
    if (s.isEmpty() || s[0] != quote)
        return s;
    QString out;
    for (int i = 1; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                ++i;
                continue;
            }
            return out; // closing quote
        }
        out += s[i];
    }
    return s; // never closed: not a quoted text
}

QString Trim(const QString &s) {
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ') ++b;
    while (e > b && s[e - 1].unicode() <= ' ') --e;
    return s.mid(b, e - b);
}

// ---- file names ----------------------------------------------------------------
// Names read from tables made on Windows may still hold backslashes, so both count
// as folder delimiters when taking a name apart.

static int lastDelimiter(const QString &p) {
    return std::max(p.lastIndexOf('/'), p.lastIndexOf('\\'));
}

QString IncludeTrailingPathDelimiter(const QString &p) {
    return p.endsWith('/') ? p : p + '/';
}

QString ExcludeTrailingPathDelimiter(const QString &p) {
    QString r = p;
    while (r.size() > 1 && r.endsWith('/')) r.chop(1);
    return r;
}

QString ExtractFileName(const QString &p) { return p.mid(lastDelimiter(p) + 1); }
QString ExtractFilePath(const QString &p) { return p.left(lastDelimiter(p) + 1); }

QString ExtractFileExt(const QString &p) {
    const int dot = p.lastIndexOf('.');
    return dot > lastDelimiter(p) ? p.mid(dot) : QString();
}

QString ChangeFileExt(const QString &p, const QString &ext) {
    const int dot = p.lastIndexOf('.');
    return (dot > lastDelimiter(p) ? p.left(dot) : p) + ext;
}

bool FileExists(const QString &p) {
    const QFileInfo fi(p);
    return !p.isEmpty() && fi.exists() && !fi.isDir();
}

bool DirectoryExists(const QString &p) { return !p.isEmpty() && QFileInfo(p).isDir(); }
bool ForceDirectories(const QString &p) { return !p.isEmpty() && QDir().mkpath(p); }
bool DeleteFile(const QString &p) { return !p.isEmpty() && !QFileInfo(p).isDir() && QFile::remove(p); }

// ---- text files ----------------------------------------------------------------

static QString fromWindows1252(const QByteArray &bytes) {
    // 0x80..0x9F differ from Latin-1; the five unassigned ones map to the C1 controls.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        d[i] = b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

QString DecodeText(const QByteArray &bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

bool ReadTextFile(const QString &path, QString &text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    text = DecodeText(bytes);
    return true;
}

// Lines end at CR LF, LF or a lone CR; a break at the very end opens no extra line.
QStringList SplitTextLines(const QString &text) {
    QStringList lines;
    int start = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == '\n' || c == '\r') {
            lines << text.mid(start, i - start);
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

bool ReadTextLines(const QString &path, QStringList &lines) {
    QString text;
    if (!ReadTextFile(path, text))
        return false;
    lines = SplitTextLines(text);
    return true;
}

bool WriteTextFileAtomic(const QString &path, const QByteArray &bytes, QString *why) {
    return hv::SaveFileWhole(path, [&bytes](QSaveFile &f) { return hv::WriteAll(f, bytes); }, why);
}

bool WriteTextLines(const QString &path, const QStringList &lines, QString *why) {
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return WriteTextFileAtomic(path, bytes, why);
}

void WriteLogLine(const QString &path, const QString &text) {
    static QMutex mutex;
    const TDateTime now = Now();
    QString line = DateToStr(now) + ' ' + TimeToStr(now) + ' ' + text;
    // One entry is one line, whatever the text holds.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace('\r', ' ');
    line.replace('\n', ' ');
    const QByteArray bytes = line.toUtf8() + "\r\n";
    QMutexLocker lock(&mutex);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // a log that cannot be written never stops the work it records
    f.write(bytes);
}
