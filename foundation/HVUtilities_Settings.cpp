// The settings backup file: an INI-style text of "[key path]" sections and
// "name=value" lines, the value typed by its prefix:
//   STR:text        a string, as it stands
//   DWORD:-1        a double word, signed decimal
//   HEX:0A,FF,      binary, two upper-case digits and a comma a byte
// Two forms carry what a line cannot hold; files of older versions never contain them:
//   ESTR:a\nb       a string holding a line break: \\ \r \n \0 escaped
//   =name%3Dx=...   a value name holding "=" or a line break, or starting with "[":
//                   the line starts with "=" and %, =, [, CR, LF of the name are %XX
#include "foundation/HVUtilities.h"
#include "platform/core/SaveFile.h"
#include "foundation/HVRestoreUnit.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <cctype>
#include <cstdint>
#include <stdexcept>

using hv::RegDataType;
using hv::RegRoot;
using hv::Registry;

namespace {

const char *const kExportError = "Error writing settings file.  Please contact Halvoran support.";
const char *const kImportError = "Problem importing backup settings.  Please contact Halvoran support.";

// A key path as the file writes it: no leading, trailing or doubled backslashes.
QString cleanKeyPath(const QString &key) {
    return key.split('\\', Qt::SkipEmptyParts).join('\\');
}

bool hasLineBreak(const QString &s) {
    return s.contains('\r') || s.contains('\n');
}

// ---- names ------------------------------------------------------------------------

bool nameFitsLine(const QString &name) {
    return !name.contains('=') && !hasLineBreak(name) && !name.startsWith('[');
}

QString encodeName(const QString &name) {
    QString out;
    for (const QChar c : name) {
        if (c == '%' || c == '=' || c == '[' || c == '\r' || c == '\n')
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString decodeName(const QString &text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isxdigit(text[i + 1].toLatin1()) && isxdigit(text[i + 2].toLatin1())) {
            out += QChar(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits a value line into its name and value part; false for a line without "=".
bool splitLine(const QString &line, QString &name, QString &value) {
    if (line.startsWith('=')) {
        const int eq = line.indexOf('=', 1);
        if (eq < 0)
            return false;
        name = decodeName(line.mid(1, eq - 1));
        value = line.mid(eq + 1);
        return true;
    }
    const int eq = line.indexOf('=');
    if (eq < 0)
        return false;
    name = line.left(eq);
    value = line.mid(eq + 1);
    return true;
}

QString lineFor(const QString &name, const QString &value) {
    return nameFitsLine(name) ? name + '=' + value : '=' + encodeName(name) + '=' + value;
}

// ---- strings ----------------------------------------------------------------------

QString escapeString(const QString &s) {
    QString out;
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case 0: out += QLatin1String("\\0"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeString(const QString &s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[++i];
        if (n == 'r') out += '\r';
        else if (n == 'n') out += '\n';
        else if (n == '0') out += QChar(0);
        else out += n;
    }
    return out;
}

QString stringPart(const QString &text) {
    if (hasLineBreak(text) || text.contains(QChar(0)))
        return "ESTR:" + escapeString(text);
    return "STR:" + text;
}

// ---- the file ---------------------------------------------------------------------
// Values are added the way the profile functions add them: a name already in its
// section is replaced in place, a new name follows the section's last line, and a new
// section goes to the end of the file.
class SettingsFile {
public:
    bool load(const QString &fileName) {
        if (!QFileInfo::exists(fileName))
            return true;
        QStringList lines;
        if (!ReadTextLines(fileName, lines))
            return false;   // never overwrite a file we could not read
        for (const QString &line : lines) {
            if (line.startsWith('[')) {
                section(line.mid(1, line.size() - 2), &line);
            } else if (m_sections.isEmpty()) {
                m_preamble << line;
            } else {
                Section &s = m_sections.last();
                QString name, value;
                if (splitLine(line, name, value) && !s.index.contains(name.toCaseFolded()))
                    s.index.insert(name.toCaseFolded(), int(s.lines.size()));
                s.lines << line;
            }
        }
        return true;
    }

    void add(const QString &sectionName, const QString &name, const QString &value) {
        Section &s = section(sectionName, nullptr);
        const QString line = lineFor(name, value);
        const auto it = s.index.constFind(name.toCaseFolded());
        if (it != s.index.constEnd()) {
            s.lines[*it] = line;
            return;
        }
        int at = int(s.lines.size());
        while (at > 0 && s.lines[at - 1].trimmed().isEmpty())
            --at;
        if (at < s.lines.size())
            for (auto i = s.index.begin(); i != s.index.end(); ++i)
                if (*i >= at)
                    ++*i;
        s.lines.insert(at, line);
        s.index.insert(name.toCaseFolded(), at);
    }

    // why: the system's reason when the file could not be written.
    bool save(const QString &fileName, QString *why) const {
        QStringList out = m_preamble;
        for (const Section &s : m_sections) {
            out << s.header;
            out += s.lines;
        }
        QByteArray bytes;
        for (const QString &line : out)
            bytes += line.toUtf8() + "\r\n";
        return hv::SaveFileWhole(fileName, [&bytes](QSaveFile &f) { return hv::WriteAll(f, bytes); }, why);
    }

private:
    struct Section {
        QString header;
        QStringList lines;
        QHash<QString, int> index;   // folded name -> line
    };

    Section &section(const QString &name, const QString *headerLine) {
        const QString folded = name.toCaseFolded();
        const auto it = m_byName.constFind(folded);
        if (it != m_byName.constEnd() && !headerLine)
            return m_sections[*it];
        m_sections.append(Section{headerLine ? *headerLine : '[' + name + ']', {}, {}});
        if (it == m_byName.constEnd())
            m_byName.insert(folded, int(m_sections.size()) - 1);   // the first one counts
        return m_sections.last();
    }

    QStringList m_preamble;
    QList<Section> m_sections;
    QHash<QString, int> m_byName;
};

class Progress {
public:
    explicit Progress(const TSettingsProgress &fn) : m_fn(fn) {}
    void setMaximum(int max) { m_max = max; }
    // The export's bar grows as keys turn up.
    void growWhenNearEnd() {
        if (m_position > m_max - 100)
            m_max += 200;
    }
    void step() {
        ++m_position;
        if (!m_fn)
            return;
        m_fn(m_position, m_max);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
private:
    const TSettingsProgress &m_fn;
    int m_position = 0;
    int m_max = 0;
};

void exportRegistryKey(Registry &reg, SettingsFile &file, Progress &progress, const QString &key) {
    progress.growWhenNearEnd();
    progress.step();
    if (!reg.OpenKeyReadOnly(key))
        return;
    for (const QString &name : reg.GetValueNames()) {
        if (Trim(name).isEmpty())
            continue;
        switch (reg.GetDataType(name)) {
        case RegDataType::String:
            file.add(key, name, stringPart(reg.ReadString(name)));
            break;
        case RegDataType::DWord:
            file.add(key, name, "DWORD:" + QString::number(reg.ReadInteger(name)));
            break;
        case RegDataType::Binary: {
            const QByteArray bytes = reg.ReadBinaryData(name);
            if (bytes.isEmpty())
                break;
            QString hex = "HEX:";
            for (const char b : bytes)
                hex += QStringLiteral("%1,").arg(uint(uchar(b)), 2, 16, QChar('0')).toUpper();
            file.add(key, name, hex);
            break;
        }
        case RegDataType::None:
            // Listed a moment ago, gone now: the name with an empty value part.
            file.add(key, name, QString());
            break;
        }
    }
    const QStringList subkeys = reg.GetKeyNames();
    reg.CloseKey();
    for (const QString &sub : subkeys) {
        if (hasLineBreak(sub))
            continue;   // a section line cannot hold it
        exportRegistryKey(reg, file, progress, key.isEmpty() ? sub : key + '\\' + sub);
    }
}

// The program's own branch: Software\Halvoran\RV3 and below, or RV2 without the upgrade.
bool inProgramBranch(const QString &keyPath, bool upgrade) {
    const QStringList parts = keyPath.split('\\', Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare("Software", Qt::CaseInsensitive) != 0
        || parts[1].compare("Halvoran", Qt::CaseInsensitive) != 0)
        return false;
    return parts[2].compare("RV3", Qt::CaseInsensitive) == 0
           || (!upgrade && parts[2].compare("RV2", Qt::CaseInsensitive) == 0);
}

int parseDWord(const QString &text) {
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = t.toLongLong(&ok, 10);
    if (!ok && t.startsWith('$'))
        v = t.mid(1).toLongLong(&ok, 16);
    if (!ok && t.startsWith("0x", Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(quint32(v));
}

// A value part as the store takes it; a bad number or byte raises EConvertError.
struct ParsedValue {
    enum { String, DWord, Binary } kind = String;
    QString text;
    int number = 0;
    QByteArray bytes;
};

ParsedValue parseValue(const QString &value) {
    ParsedValue p;
    if (value.startsWith("DWORD:")) {
        p.kind = ParsedValue::DWord;
        p.number = parseDWord(value.mid(6));
    } else if (value.startsWith("HEX:")) {
        p.kind = ParsedValue::Binary;
        const int n = int(value.size() - 4) / 3;
        p.bytes = QByteArray(n, '\0');
        for (int i = 0; i < n; ++i) {
            bool ok = false;
            const QString pair = value.mid(4 + 3 * i, 2);
            const uint b = pair.toUInt(&ok, 16);
            if (!ok || pair.size() != 2 || pair.startsWith('+') || pair.startsWith('-'))
                throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal byte").arg(pair));
            p.bytes[i] = char(b);
        }
    } else if (value.startsWith("ESTR:")) {
        p.text = unescapeString(value.mid(5));
    } else {
        // "STR:" is skipped without being checked, as older files expect.
        p.text = value.mid(4);
    }
    return p;
}

void importRegistryValue(Registry &reg, const QString &name, const QString &value) {
    const ParsedValue p = parseValue(value);
    switch (p.kind) {
    case ParsedValue::DWord: reg.WriteInteger(name, p.number); break;
    case ParsedValue::Binary: reg.WriteBinaryData(name, p.bytes); break;
    case ParsedValue::String: reg.WriteString(name, p.text); break;
    }
}

// Walks the file's values of the program's branch: AValue gets each key path, name and
// value part. A file that cannot be read raises std::runtime_error.
void forEachProgramValue(const QString &AFileName, bool AUpgrade, const TSettingsProgress &AProgress,
                         const std::function<bool(const QString &)> &ASection,
                         const std::function<void(const QString &, const QString &)> &AValue) {
    QStringList lines;
    if (!ReadTextLines(AFileName, lines))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\".").arg(AFileName).toStdString());
    Progress progress(AProgress);
    progress.setMaximum(int(lines.size()));
    bool sectionOpen = false;
    for (const QString &line : lines) {
        if (line.startsWith('[')) {
            QString path = line.mid(1, line.size() - 2);
            if (AUpgrade)
                path.replace("Halvoran\\RV2", "Halvoran\\RV3", Qt::CaseInsensitive);
            sectionOpen = inProgramBranch(path, AUpgrade);
            if (sectionOpen && !ASection(path))
                return;
        } else if (sectionOpen) {
            QString name, value;
            // Lines without "=" (blank lines) and an unnamed value are never ours to write.
            if (splitLine(line, name, value) && !name.isEmpty())
                AValue(name, value);
        }
        progress.step();
    }
}

} // namespace

void WriteSettingsFile(const QString &AFileName, const QString &AKey, const TSettingsProgress &AProgress) {
    Registry reg(RegRoot::CurrentUser);
    SettingsFile file;
    Progress progress(AProgress);
    if (!file.load(AFileName))
        throw std::runtime_error(QStringLiteral("The settings file %1 could not be read")
                                     .arg(QDir::toNativeSeparators(AFileName))
                                     .toStdString());
    exportRegistryKey(reg, file, progress, cleanKeyPath(AKey));
    QString why;
    if (!file.save(AFileName, &why))
        throw hv::EFileNotWritten(AFileName, why);
}

void ExportSettings(const QString &AFileName, const QString &AKey, const TSettingsProgress &AProgress) {
    try {
        WriteSettingsFile(AFileName, AKey, AProgress);
    } catch (const std::exception &) {
        MessageDlg(kExportError, mtWarning, mbOK);
    }
}

void ImportSettings(const QString &AFileName, const QString &AKey, const TSettingsProgress &AProgress, bool AUpgrade) {
    Q_UNUSED(AKey);
    Registry reg(RegRoot::CurrentUser);
    forEachProgramValue(
        AFileName, AUpgrade, AProgress,
        [&](const QString &APath) {
            reg.CloseKey();
            if (reg.OpenKey(APath, true))
                return true;
            MessageDlg(kImportError, mtError, mbOK);
            return false;
        },
        [&](const QString &AName, const QString &AValue) { importRegistryValue(reg, AName, AValue); });
}

void CheckSettingsFile(const QString &AFileName, bool AUpgrade) {
    forEachProgramValue(
        AFileName, AUpgrade, {}, [](const QString &) { return true; },
        [](const QString &, const QString &AValue) { parseValue(AValue); });
}

void ImportSettingsValues(const QString &AFileName, bool AUpgrade, const TSettingsProgress &AProgress) {
    Registry reg(RegRoot::CurrentUser);
    forEachProgramValue(
        AFileName, AUpgrade, AProgress,
        [&](const QString &APath) {
            reg.CloseKey();
            if (!reg.OpenKey(APath, true))
                throw std::runtime_error(kImportError);
            return true;
        },
        [&](const QString &AName, const QString &AValue) { importRegistryValue(reg, AName, AValue); });
}
