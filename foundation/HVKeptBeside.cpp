#include "foundation/HVKeptBeside.h"
#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace {

// A field whose value a changed row shows as the diary holds it, under the user's word for it.
struct TDescribed {
    const char *Field;
    const char *Label;
};

// How the rows of a table are told apart and named. No key fields: a row is all it holds.
struct TRowNaming {
    const char *File;
    QStringList Key;
    QStringList Shown;
    std::vector<TDescribed> Described;
};

const TRowNaming kNamings[] = {
    {"exercises41.hvd", {"Key"}, {"DateTime", "Person", "Sport", "Duration"},
     {{"DateTime", "date"}, {"Person", "athlete"}, {"Sport", "sport"}, {"Duration", "duration"}, {"Distance", "distance"}}},
    {"sets30.hvd", {}, {"exercise"}, {}},
    {"sports30.hvd", {"Sport"}, {"Sport"}, {}},
    {"zones30.hvd", {"Name", "Sport", "Date"}, {"Name", "Sport", "Date"}, {}},
    {"pzones41.hvd", {"Name", "Sport", "Date"}, {"Name", "Sport", "Date"}, {}},
    {"programmes30.hvd", {"Name"}, {"Name"}, {}},
    {"programmeweeks30.hvd", {}, {"ProgID", "Week"}, {}},
    {"programmeexercises30.hvd", {}, {"Exercise"}, {}},
    {"goals30.hvd", {"Athlete", "Goal"}, {"Athlete", "Goal"}, {}},
    {"events30.hvd", {"Event"}, {"Event"}, {}},
    {"types30.hvd", {"Type"}, {"Type"}, {}},
    {"measurements40.hvd", {"Name", "Date"}, {"Name", "Date"}, {}},
    {"athletes40.hvd", {"Name"}, {"Name"}, {}},
    {"days35.hvd", {"athlete", "date"}, {"athlete", "date"}, {}},
    {"weeks30.hvd", {"athlete", "date"}, {"athlete", "date"}, {}},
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

// The rows of a diary's table by their keys, read once for every kept file of that table.
struct TDiaryRows {
    std::shared_ptr<hv::DataSet> Table;   // null: the table file could not be read
    int KeyFields = -1;
    QHash<QString, hv::Bookmark> Rows;
};
using TDiaryRowsCache = QHash<QString, TDiaryRows>;

const TDiaryRows &diaryRowsOf(const QString &APath, const QStringList &AKeyNames, TDiaryRowsCache &ACache) {
    const auto found = ACache.constFind(APath);
    if (found != ACache.constEnd())
        return *found;
    TDiaryRows rows;
    auto diary = std::make_shared<hv::DataSet>();
    if (readTable(APath, *diary)) {
        const std::vector<hv::Field *> key = keyFieldsOf(*diary, AKeyNames);
        rows.KeyFields = int(key.size());
        for (diary->First(); !diary->Eof(); diary->Next())
            rows.Rows.insert(keyOf(key), diary->GetBookmark());
        rows.Table = diary;
    }
    return *ACache.insert(APath, rows);
}

bool isText(const hv::Field *AField) {
    return AField->DataType() == hv::FieldType::String || AField->DataType() == hv::FieldType::Memo;
}

bool sameValue(const hv::Field *AKept, const hv::Field *ADiary) {
    // An empty text is no text, whichever way it was stored.
    if (isText(AKept) && isText(ADiary))
        return AKept->AsString() == ADiary->AsString();
    const bool null = AKept->IsNull();
    if (null != ADiary->IsNull())
        return false;
    if (null)
        return true;
    if (AKept->DataType() != ADiary->DataType())
        return AKept->Value() == ADiary->Value();
    switch (AKept->DataType()) {
    case hv::FieldType::Integer:
    case hv::FieldType::LargeInt:
        return AKept->AsLargeInt() == ADiary->AsLargeInt();
    case hv::FieldType::Boolean:
        return AKept->AsBoolean() == ADiary->AsBoolean();
    case hv::FieldType::Float:
    case hv::FieldType::DateTime:
    case hv::FieldType::Date:
    case hv::FieldType::Time:
        return AKept->AsFloat() == ADiary->AsFloat();
    case hv::FieldType::Blob:
        return AKept->AsBytes() == ADiary->AsBytes();
    default:
        return AKept->Value() == ADiary->Value();
    }
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList &AParts) {
    if (AParts.size() < 2)
        return AParts.join(QString());
    return QStringList(AParts.mid(0, AParts.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           AParts.last();
}

// A field of the kept row and the same field of the diary's row, with how a difference is told.
struct TCompared {
    hv::Field *Kept;
    hv::Field *Diary;
    QString Label;   // the user's word; empty: the field's name, without its value
};

// What the diary's row holds otherwise than the kept one, in the words "with sport Swim,
// duration 0:30:00 and another Comment"; empty when they hold the same.
QString differences(const std::vector<TCompared> &AFields) {
    QStringList parts;
    for (const TCompared &c : AFields) {
        if (sameValue(c.Kept, c.Diary))
            continue;
        if (c.Label.isEmpty())
            parts << QStringLiteral("another ") + c.Kept->FieldName();
        else if (const QString value = valueText(c.Diary); value.isEmpty())
            parts << QStringLiteral("no ") + c.Label;
        else
            parts << c.Label + QLatin1Char(' ') + value;
    }
    return parts.isEmpty() ? QString() : QStringLiteral("with ") + listed(parts);
}

TKeptBesideRows rowsKeptBeside(const QString &APath, TDiaryRowsCache &ACache) {
    TKeptBesideRows out;
    const QString name = QFileInfo(APath).fileName();
    const qsizetype at = name.indexOf(QLatin1String(".unsaved-"));
    const QString tableFile = at > 0 ? name.left(at) : name;
    hv::DataSet kept;
    if (!readTable(APath, kept))
        return out;
    out.Read = true;
    out.Because = kept.FileProperty(QLatin1String(hv::DataSet::kKeptBecause));
    out.Why = kept.FileProperty(QLatin1String(hv::DataSet::kKeptWhy));
    const TRowNaming *naming = namingOf(tableFile);
    const QStringList keyNames = naming ? naming->Key : QStringList();
    const std::vector<hv::Field *> keptKey = keyFieldsOf(kept, keyNames);
    std::vector<hv::Field *> shown = naming ? fieldsOf(kept, naming->Shown) : std::vector<hv::Field *>();
    if (shown.empty())
        for (int i = 0; i < kept.FieldCount() && shown.empty(); ++i)
            if (kept.Fields(i)->DataType() == hv::FieldType::String)
                shown.push_back(kept.Fields(i));
    // The diary's table, unreadable or of other key fields, holds none of the rows.
    const TDiaryRows &diary = diaryRowsOf(QFileInfo(APath).absoluteDir().filePath(tableFile), keyNames, ACache);
    const bool comparable = diary.Table && diary.KeyFields == int(keptKey.size());
    // Every field both tables have, the described ones first, as the user knows them.
    std::vector<TCompared> compared;
    if (comparable) {
        QSet<QString> done;
        if (naming)
            for (const TDescribed &d : naming->Described) {
                hv::Field *k = kept.FindField(QLatin1String(d.Field));
                hv::Field *o = diary.Table->FindField(QLatin1String(d.Field));
                if (!k || !o)
                    continue;
                done.insert(k->FieldName().toLower());
                compared.push_back({k, o, QLatin1String(d.Label)});
            }
        for (int i = 0; i < kept.FieldCount(); ++i) {
            hv::Field *k = kept.Fields(i);
            hv::Field *o = diary.Table->FindField(k->FieldName());
            if (o && !done.contains(k->FieldName().toLower()))
                compared.push_back({k, o, QString()});
        }
    }
    for (kept.First(); !kept.Eof(); kept.Next()) {
        QString otherwise;
        if (comparable) {
            const auto row = diary.Rows.constFind(keyOf(keptKey));
            if (row != diary.Rows.constEnd()) {
                diary.Table->GotoBookmark(*row);
                otherwise = differences(compared);
                if (otherwise.isEmpty())
                    continue;
            }
        }
        if (otherwise.isEmpty())
            ++out.MissingCount;
        else
            ++out.ChangedCount;
        if (out.Named.size() < kKeptBesideRowsNamed) {
            QString text = rowText(shown);
            if (text.isEmpty())
                text = QStringLiteral("a row without a name");
            out.Named << (otherwise.isEmpty() ? text : text + QStringLiteral(" (in the diary ") + otherwise + QLatin1Char(')'));
        }
    }
    return out;
}

// The refused save's words without the table file's path: what went wrong, as "another program
// is writing it" or "database or disk is full".
QString causeOf(QString AWhy) {
    static const QRegularExpression file(QStringLiteral("^Table file '[^']*'"));
    AWhy.remove(file);
    for (const char *lead : {":", " could not be written:", " could not be opened:", " could not be read:", " is in use:"})
        if (AWhy.startsWith(QLatin1String(lead))) {
            AWhy = AWhy.mid(int(qstrlen(lead)));
            break;
        }
    AWhy = AWhy.trimmed();
    if (AWhy.endsWith(QLatin1Char('.')))
        AWhy.chop(1);
    return AWhy;
}

// Why a file was kept, as known from the file itself.
QString keptBecause(const TKeptBesideRows &ARows) {
    using DS = hv::DataSet;
    if (ARows.Because == QLatin1String(DS::kKeptBecauseChanged))
        return QStringLiteral("kept because another program had saved the table file after the Runvale read it");
    if (ARows.Because == QLatin1String(DS::kKeptBecauseNotRead))
        return QStringLiteral("kept because the table file could not be read when the Runvale opened it, so nothing was "
                              "saved over it");
    if (ARows.Because == QLatin1String(DS::kKeptBecauseUnavailable) ||
        ARows.Because == QLatin1String(DS::kKeptBecauseNotWritten)) {
        const QString cause = causeOf(ARows.Why);
        return cause.isEmpty() ? QStringLiteral("kept because the table file could not be written then")
                               : QStringLiteral("kept because the table file could not be written then: ") + cause;
    }
    return QStringLiteral("kept when its rows could not be saved into the table file");
}

} // namespace

TKeptBesideRows RowsKeptBeside(const QString &APath) {
    TDiaryRowsCache cache;
    return rowsKeptBeside(APath, cache);
}

QString KeptBesideMessage(const QString &AFolder, const QStringList &AFiles) {
    QStringList each;
    TDiaryRowsCache diaryRows;
    bool anyMissing = false;
    bool anyChanged = false;
    for (const QString &file : AFiles) {
        const TKeptBesideRows rows = rowsKeptBeside(QDir(AFolder).filePath(file), diaryRows);
        QString text = file + QStringLiteral(": ");
        if (!rows.Read) {
            each << text + QStringLiteral("its rows could not be read.");
            continue;
        }
        text += keptBecause(rows) + QStringLiteral(". ");
        const int missing = rows.MissingCount;
        const int changed = rows.ChangedCount;
        anyMissing = anyMissing || missing > 0;
        anyChanged = anyChanged || changed > 0;
        if (missing + changed == 0) {
            each << text + QStringLiteral("Every row it holds is in the diary.");
            continue;
        }
        if (changed == 0)
            text += missing == 1 ? QStringLiteral("The diary lacks this row:")
                                 : QStringLiteral("The diary lacks these %1 rows:").arg(missing);
        else if (missing == 0)
            text += changed == 1 ? QStringLiteral("The diary holds this row otherwise:")
                                 : QStringLiteral("The diary holds these %1 rows otherwise:").arg(changed);
        else
            text += QStringLiteral("The diary lacks %1 of these %2 rows and holds the other %3 otherwise:")
                        .arg(missing)
                        .arg(missing + changed)
                        .arg(changed);
        for (const QString &row : rows.Named)
            text += QStringLiteral("\r\n    ") + row;
        if (missing + changed > rows.Named.size())
            text += QStringLiteral("\r\n    and %1 more").arg(missing + changed - rows.Named.size());
        each << text;
    }
    QString message = QStringLiteral("Rows that could not be saved into your diary were kept beside it, each file a "
                                     "table of its own, in \"%1\":\r\n\r\n%2")
                          .arg(QDir::toNativeSeparators(AFolder), each.join(QStringLiteral("\r\n\r\n")));
    if (anyMissing)
        message += QStringLiteral("\r\n\r\nThe rows the diary lacks are not in it; enter them again where you need them.");
    if (anyChanged)
        message += QStringLiteral("\r\n\r\nThe rows it holds otherwise are in it as it holds them, not as they were kept; "
                                  "change them again where you need to.");
    return message;
}
