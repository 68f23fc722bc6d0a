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
// Replaced: the field that holds the keys the table's notes of replaced rows speak of (an
// exercise saved anew under a new key, and its sets, stand for those of the old key).
struct TRowNaming {
    const char *File;
    QStringList Key;
    QStringList Shown;
    std::vector<TDescribed> Described;
    const char *Replaced = nullptr;
};

const TRowNaming kNamings[] = {
    {"exercises41.hvd", {"Key"}, {"DateTime", "Person", "Sport", "Duration"},
     {{"DateTime", "date"}, {"Person", "athlete"}, {"Sport", "sport"}, {"Duration", "duration"}, {"Distance", "distance"}},
     "Key"},
    {"sets30.hvd", {}, {"exercise"}, {}, "detailkey"},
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

// The key of the current row; with AInstead, the value AValue in the place of that field's.
QString keyOf(const std::vector<hv::Field *> &AFields, const hv::Field *AInstead = nullptr, const QString &AValue = {}) {
    QStringList parts;
    for (const hv::Field *f : AFields)
        parts << (f == AInstead ? AValue : f->IsNull() ? QStringLiteral("\x01") : f->Value().toString());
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

TDiaryRows diaryRowsIn(const std::shared_ptr<hv::DataSet> &ADiary, const QStringList &AKeyNames) {
    TDiaryRows rows;
    const std::vector<hv::Field *> key = keyFieldsOf(*ADiary, AKeyNames);
    rows.KeyFields = int(key.size());
    for (ADiary->First(); !ADiary->Eof(); ADiary->Next())
        rows.Rows.insert(keyOf(key), ADiary->GetBookmark());
    rows.Table = ADiary;
    return rows;
}

const TDiaryRows &diaryRowsOf(const QString &APath, const QStringList &AKeyNames, TDiaryRowsCache &ACache) {
    const auto found = ACache.constFind(APath);
    if (found != ACache.constEnd())
        return *found;
    auto diary = std::make_shared<hv::DataSet>();
    return *ACache.insert(APath, readTable(APath, *diary) ? diaryRowsIn(diary, AKeyNames) : TDiaryRows());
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

TKeptBesideRows rowsKeptBeside(const QString &APath, TDiaryRowsCache &ACache, hv::DataSet *ADiary = nullptr) {
    TKeptBesideRows out;
    const QString name = QFileInfo(APath).fileName();
    const qsizetype unsaved = name.indexOf(QLatin1String(".unsaved-"));
    const qsizetype damaged = name.indexOf(QLatin1String(".damaged-"));
    out.Damaged = damaged > 0 && (unsaved < 0 || damaged < unsaved);
    const qsizetype at = out.Damaged ? damaged : unsaved;
    const QString tableFile = at > 0 ? name.left(at) : name;
    const QString tablePath = QFileInfo(APath).absoluteDir().filePath(tableFile);
    out.TableMissing = !QFileInfo::exists(tablePath);
    hv::DataSet kept;
    if (out.Damaged) {
        // A file that did not read whole gives what still reads of it, as its table took it.
        try {
            out.Read = kept.LoadReadableRows(APath) > 0;
        } catch (const std::exception &) {
            out.Read = false;
        }
    } else {
        out.Read = readTable(APath, kept);
    }
    if (!out.Read)
        return out;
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
    const TDiaryRows given =
        ADiary ? diaryRowsIn(std::shared_ptr<hv::DataSet>(ADiary, [](hv::DataSet *) {}), keyNames) : TDiaryRows();
    const TDiaryRows &diary = ADiary ? given : diaryRowsOf(tablePath, keyNames, ACache);
    const bool comparable = diary.Table && diary.KeyFields == int(keptKey.size());
    out.Compared = comparable;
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
    // A row saved anew under a new key (an exercise the editor saved, its sets) is the diary's
    // row of the key it replaced, or of the key that one replaced, and so on: held otherwise
    // where anything but that key differs.
    const QHash<int64_t, int64_t> replaced = kept.ReplacedKeys();
    hv::Field *replacedIn =
        naming && naming->Replaced && !replaced.isEmpty() ? kept.FindField(QLatin1String(naming->Replaced)) : nullptr;
    std::vector<TCompared> comparedReplaced;
    for (const TCompared &c : compared)
        if (c.Kept != replacedIn)
            comparedReplaced.push_back(c);
    auto replacedRow = [&]() {
        QSet<int64_t> seen{replacedIn->AsLargeInt()};
        for (auto older = replaced.constFind(replacedIn->AsLargeInt());
             older != replaced.constEnd() && !seen.contains(*older); older = replaced.constFind(*older)) {
            seen.insert(*older);
            const auto row = diary.Rows.constFind(keyOf(keptKey, replacedIn, QString::number(*older)));
            if (row != diary.Rows.constEnd())
                return row;
        }
        return diary.Rows.constEnd();
    };
    for (kept.First(); !kept.Eof(); kept.Next()) {
        QString otherwise;
        if (comparable) {
            const std::vector<TCompared> *against = &compared;
            auto row = diary.Rows.constFind(keyOf(keptKey));
            if (row == diary.Rows.constEnd() && replacedIn && !replacedIn->IsNull()) {
                row = replacedRow();
                against = &comparedReplaced;
            }
            if (row != diary.Rows.constEnd()) {
                diary.Table->GotoBookmark(*row);
                otherwise = differences(*against);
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

TKeptBesideRows RowsKeptBeside(const QString &APath, hv::DataSet *ADiary) {
    TDiaryRowsCache cache;
    return rowsKeptBeside(APath, cache, ADiary);
}

QHash<int64_t, int64_t> ReplacedKeysKeptBeside(const QString &ATablePath) {
    const QFileInfo table(ATablePath);
    QHash<int64_t, int64_t> out;
    for (const QString &name : table.absoluteDir().entryList({table.fileName() + QStringLiteral(".unsaved-*")}, QDir::Files)) {
        hv::DataSet kept;
        if (readTable(table.absoluteDir().filePath(name), kept))
            out.insert(kept.ReplacedKeys());
    }
    return out;
}

QString KeptBesideMessage(const QString &AFolder, const QStringList &AFiles) {
    QStringList each;
    TDiaryRowsCache diaryRows;
    bool anyMissing = false;
    bool anyChanged = false;
    // What the files hold: rows a save could not write that are not in the diary as they were
    // kept (or rows that could not be read), rows of a damaged copy that are not in the diary,
    // and only rows that are in the diary.
    bool unsavedOutside = false;
    bool damagedOutside = false;
    bool allInside = false;
    for (const QString &file : AFiles) {
        const TKeptBesideRows rows = rowsKeptBeside(QDir(AFolder).filePath(file), diaryRows);
        QString text = file + QStringLiteral(": ");
        if (rows.Damaged) {
            text += rows.TableMissing
                        ? QStringLiteral("kept when its table file could not be read whole, and that table file is missing now. ")
                        : QStringLiteral("kept when its table file could not be read whole. ");
            if (!rows.Read) {
                damagedOutside = true;
                each << text + QStringLiteral("None of its rows could be read.");
                continue;
            }
        } else {
            if (!rows.Read) {
                unsavedOutside = true;
                each << text + QStringLiteral("its rows could not be read.");
                continue;
            }
            text += keptBecause(rows) + QStringLiteral(". ");
        }
        const int missing = rows.MissingCount;
        const int changed = rows.ChangedCount;
        anyMissing = anyMissing || missing > 0;
        anyChanged = anyChanged || changed > 0;
        if (missing + changed == 0) {
            allInside = true;
            each << text + QStringLiteral("Every row it holds is in the diary.");
            continue;
        }
        (rows.Damaged ? damagedOutside : unsavedOutside) = true;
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
    // Rows are said not to be in the diary only where some are not.
    QString opening;
    if (unsavedOutside)
        opening = QStringLiteral("Rows that could not be saved into your diary were kept beside it, each file a table of "
                                 "its own, in \"%1\"");
    else if (damagedOutside)
        opening = QStringLiteral("Rows that are not in your diary were kept beside it, each file a table of its own, in "
                                 "\"%1\"");
    else
        opening = QStringLiteral("Copies of your diary's tables were kept beside it, each file a table of its own, in "
                                 "\"%1\", and every row they hold is in the diary");
    if ((unsavedOutside || damagedOutside) && allInside)
        opening += QStringLiteral("; the rows of some of these files are all in the diary");
    QString message = opening.arg(QDir::toNativeSeparators(AFolder)) + QStringLiteral(":\r\n\r\n") +
                      each.join(QStringLiteral("\r\n\r\n"));
    if (anyMissing)
        message += QStringLiteral("\r\n\r\nThe rows the diary lacks are not in it; enter them again where you need them.");
    if (anyChanged)
        message += QStringLiteral("\r\n\r\nThe rows it holds otherwise are in it as it holds them, not as they were kept; "
                                  "change them again where you need to.");
    return message;
}

QStringList KeptBesideToName(const QString &AFolder, const QStringList &ANamed) {
    const QDir dir(AFolder);
    QStringList out;
    for (const QString &name : dir.entryList({QStringLiteral("*.hvd.unsaved-*")}, QDir::Files))
        if (!ANamed.contains(name))
            out << name;
    // A damaged copy stands for its table only while the table file is missing: once a table
    // file is there again, the diary holds what it holds.
    for (const QString &name : dir.entryList({QStringLiteral("*.hvd.damaged-*")}, QDir::Files))
        if (!QFileInfo::exists(dir.filePath(name.left(name.indexOf(QLatin1String(".damaged-"))))))
            out << name;
    out.sort();
    return out;
}
