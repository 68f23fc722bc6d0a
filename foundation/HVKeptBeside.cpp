#include "foundation/HVKeptBeside.h"
#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// How the rows of a table are told apart and named. No key fields: a row is all it holds.
struct TRowNaming {
    const char *File;
    QStringList Key;
    QStringList Shown;
};

const TRowNaming kNamings[] = {
    {"exercises41.hvd", {"Key"}, {"DateTime", "Person", "Sport", "Duration"}},
    {"sets30.hvd", {}, {"exercise"}},
    {"sports30.hvd", {"Sport"}, {"Sport"}},
    {"zones30.hvd", {"Name", "Sport", "Date"}, {"Name", "Sport", "Date"}},
    {"pzones41.hvd", {"Name", "Sport", "Date"}, {"Name", "Sport", "Date"}},
    {"programmes30.hvd", {"Name"}, {"Name"}},
    {"programmeweeks30.hvd", {}, {"ProgID", "Week"}},
    {"programmeexercises30.hvd", {}, {"Exercise"}},
    {"goals30.hvd", {"Athlete", "Goal"}, {"Athlete", "Goal"}},
    {"events30.hvd", {"Event"}, {"Event"}},
    {"types30.hvd", {"Type"}, {"Type"}},
    {"measurements40.hvd", {"Name", "Date"}, {"Name", "Date"}},
    {"athletes40.hvd", {"Name"}, {"Name"}},
    {"days35.hvd", {"athlete", "date"}, {"athlete", "date"}},
    {"weeks30.hvd", {"athlete", "date"}, {"athlete", "date"}},
};

const TRowNaming *namingOf(const QString &ATableFile) {
    for (const TRowNaming &n : kNamings)
        if (ATableFile.compare(QLatin1String(n.File), Qt::CaseInsensitive) == 0)
            return &n;
    return nullptr;
}

// The fields of ATable that ANames names (those it has).
std::vector<hv::Field *> fieldsOf(const hv::DataSet &ATable, const QStringList &ANames) {
    std::vector<hv::Field *> out;
    for (const QString &name : ANames)
        if (hv::Field *f = ATable.FindField(name))
            out.push_back(f);
    return out;
}

// The fields that tell ATable's rows apart: its key fields, else all of them.
std::vector<hv::Field *> keyFieldsOf(const hv::DataSet &ATable, const QStringList &AKey) {
    std::vector<hv::Field *> out = fieldsOf(ATable, AKey);
    if (out.empty() || int(out.size()) < AKey.size()) {
        out.clear();
        for (int i = 0; i < ATable.FieldCount(); ++i)
            out.push_back(ATable.Fields(i));
    }
    return out;
}

QString keyOf(const std::vector<hv::Field *> &AFields) {
    QStringList parts;
    for (const hv::Field *f : AFields)
        parts << (f->IsNull() ? QStringLiteral("\x01") : f->Value().toString());
    return parts.join(QChar(0x1f));
}

// A duration (a fraction of a day) as hours, minutes and seconds.
QString durationText(double ADays) {
    const qint64 seconds = qint64(std::llround(ADays * 86400.0));
    return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

QString valueText(const hv::Field *AField) {
    if (AField->IsNull())
        return QString();
    if (AField->DataType() == hv::FieldType::DateTime) {
        if (AField->FieldName().compare(QLatin1String("Duration"), Qt::CaseInsensitive) == 0)
            return durationText(AField->AsFloat());
        return DateTimeToStr(AField->AsDateTime());
    }
    return AField->AsString();
}

QString rowText(const std::vector<hv::Field *> &AFields) {
    QStringList parts;
    for (const hv::Field *f : AFields)
        if (const QString text = valueText(f); !text.isEmpty())
            parts << text;
    return parts.join(QStringLiteral(", "));
}

// The rows of a table file, read without a layout of its own; false when it does not read.
bool readTable(const QString &APath, hv::DataSet &AInto) {
    try {
        AInto.LoadFromFile(APath);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

namespace {

// The keys of a diary's table, read once for every kept file of that table.
struct TDiaryKeys {
    int KeyFields = -1;   // -1: the table file could not be read
    QSet<QString> Keys;
};
using TDiaryKeysCache = QHash<QString, TDiaryKeys>;

const TDiaryKeys &diaryKeysOf(const QString &APath, const QStringList &AKeyNames, TDiaryKeysCache &ACache) {
    const auto found = ACache.constFind(APath);
    if (found != ACache.constEnd())
        return *found;
    TDiaryKeys keys;
    hv::DataSet diary;
    if (readTable(APath, diary)) {
        const std::vector<hv::Field *> key = keyFieldsOf(diary, AKeyNames);
        keys.KeyFields = int(key.size());
        for (diary.First(); !diary.Eof(); diary.Next())
            keys.Keys.insert(keyOf(key));
    }
    return *ACache.insert(APath, keys);
}

TKeptBesideRows rowsKeptBeside(const QString &APath, TDiaryKeysCache &ACache) {
    TKeptBesideRows out;
    const QString name = QFileInfo(APath).fileName();
    const qsizetype at = name.indexOf(QLatin1String(".unsaved-"));
    const QString tableFile = at > 0 ? name.left(at) : name;
    hv::DataSet kept;
    if (!readTable(APath, kept))
        return out;
    out.Read = true;
    const TRowNaming *naming = namingOf(tableFile);
    const QStringList keyNames = naming ? naming->Key : QStringList();
    const std::vector<hv::Field *> keptKey = keyFieldsOf(kept, keyNames);
    std::vector<hv::Field *> shown = naming ? fieldsOf(kept, naming->Shown) : std::vector<hv::Field *>();
    if (shown.empty())
        for (int i = 0; i < kept.FieldCount() && shown.empty(); ++i)
            if (kept.Fields(i)->DataType() == hv::FieldType::String)
                shown.push_back(kept.Fields(i));
    // The diary's table, unreadable or of other key fields, holds none of the rows.
    const TDiaryKeys &diary = diaryKeysOf(QFileInfo(APath).absoluteDir().filePath(tableFile), keyNames, ACache);
    const bool comparable = diary.KeyFields == int(keptKey.size());
    for (kept.First(); !kept.Eof(); kept.Next()) {
        if (comparable && diary.Keys.contains(keyOf(keptKey)))
            continue;
        if (++out.MissingCount <= kKeptBesideRowsNamed) {
            const QString text = rowText(shown);
            out.Missing << (text.isEmpty() ? QStringLiteral("a row without a name") : text);
        }
    }
    return out;
}

} // namespace

TKeptBesideRows RowsKeptBeside(const QString &APath) {
    TDiaryKeysCache cache;
    return rowsKeptBeside(APath, cache);
}

QString KeptBesideMessage(const QString &AFolder, const QStringList &AFiles) {
    QStringList each;
    TDiaryKeysCache diaryKeys;
    for (const QString &file : AFiles) {
        const TKeptBesideRows rows = rowsKeptBeside(QDir(AFolder).filePath(file), diaryKeys);
        QString text = file + QStringLiteral(": ");
        if (!rows.Read) {
            text += QStringLiteral("its rows could not be read.");
        } else if (rows.MissingCount == 0) {
            text += QStringLiteral("every row it holds is in the diary.");
        } else {
            text += rows.MissingCount == 1 ? QStringLiteral("the diary lacks this row:")
                                           : QStringLiteral("the diary lacks these %1 rows:").arg(rows.MissingCount);
            for (const QString &row : rows.Missing)
                text += QStringLiteral("\r\n    ") + row;
            if (rows.MissingCount > rows.Missing.size())
                text += QStringLiteral("\r\n    and %1 more").arg(rows.MissingCount - rows.Missing.size());
        }
        each << text;
    }
    return QStringLiteral("Rows that could not be saved into your diary were kept beside it, each file a table of its "
                          "own: another program had changed or was using their table file when they were saved. "
                          "The rows named below are not in the diary; enter them again where you need them. The "
                          "files are in \"%1\":\r\n\r\n%2")
        .arg(QDir::toNativeSeparators(AFolder), each.join(QStringLiteral("\r\n\r\n")));
}
