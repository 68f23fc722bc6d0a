/*
 * Gathers the helpers for weight-training sets: the built-in exercise names and the stored ones,
 * the text lines that print an exercise with its sets, an image index per category, a tab order
 * from control positions, and a fast lookup of a sets table's rows by exercise key.
 * ExerciseSetValues is the entry to that lookup. It finds or creates a TSetsKeyIndex owned by the
 * table. The index keeps a cloned cursor and chains each key's rows once. Any change the cursor
 * signals marks the chains stale, and the next read rebuilds them.
 */
#include "editor/ExerciseSets.h"

#include "platform/dataset/DataSet.h"
#include "platform/registry/Registry.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

// The value names under this key, not their values, are the stored exercise names.
const QString SetsExercisesKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Settings\\Exercises\\Items");

QStringList BuiltInSetsExercises() {
    return {QStringLiteral("Bench Press"),
            QStringLiteral("Bicep Curl"),
            QStringLiteral("Bicep Preacher Curl"),
            QStringLiteral("Cable Flyes"),
            QStringLiteral("Crunch"),
            QStringLiteral("Deadlift"),
            QStringLiteral("Dips "),
            QStringLiteral("Dumbbell Alternate Curl"),
            QStringLiteral("Dumbbell Bench Press"),
            QStringLiteral("Dumbbell Flyes"),
            QStringLiteral("Dumbbell Incline Bench Press"),
            QStringLiteral("Dumbbell Row"),
            QStringLiteral("Dumbbell Shrugs"),
            QStringLiteral("Dumbbell Tricep Kick Back"),
            QStringLiteral("Dumbell Flyes"),
            QStringLiteral("Hack Squat"),
            QStringLiteral("Incline Bench Press"),
            QStringLiteral("Lat Pulldown"),
            QStringLiteral("Lateral Deltoid Flyes"),
            QStringLiteral("Leg Press"),
            QStringLiteral("Lying Leg Curl"),
            QStringLiteral("Lying Side Flyes"),
            QStringLiteral("Overhead Press"),
            QStringLiteral("Pec Deck Flyes"),
            QStringLiteral("Press Behind Neck"),
            QStringLiteral("Pull Over"),
            QStringLiteral("Pulley Row"),
            QStringLiteral("Pull-ups "),
            QStringLiteral("Push up"),
            QStringLiteral("Reverse Curl"),
            QStringLiteral("Seated Calf Raise"),
            QStringLiteral("Seated Row"),
            QStringLiteral("Sit up"),
            QStringLiteral("Squat"),
            QStringLiteral("Standing Calf Raise"),
            QStringLiteral("Standing Leg Curl"),
            QStringLiteral("Tricep Extension"),
            QStringLiteral("Tricep Pressdown"),
            QStringLiteral("Wrist Curl")};
}

bool ReadSetsExercises(QStringList &ANames) {
    try {
        hv::Registry reg;
        // A missing key or an exception returns false and leaves ANames unchanged; only a
        // successful open replaces the whole list.
        if (!reg.OpenKeyReadOnly(SetsExercisesKey))
            return false;
        ANames = reg.GetValueNames();
        return true;
    } catch (const std::exception &) {
        // An unreadable settings store leaves the list as it is.
        return false;
    }
}

QString SetLineText(int ANumber, const TSetLine &ASet, const hv::FormatSettings &AFormat) {
    QString line = QString::number(ANumber) + QStringLiteral(")  ");
    // Sets and reps each appear only when at least 1: 3 sets of 10 reps gives "1)  3 sets  x  10
    // reps of ", and both below 1 give just the number.
    if (ASet.Sets > 0 && ASet.Reps > 0)
        line += QStringLiteral("%1 sets  x  %2 reps of ").arg(ASet.Sets).arg(ASet.Reps);
    else if (ASet.Sets < 1 && ASet.Reps > 0)
        line += QStringLiteral("%1 reps of ").arg(ASet.Reps);
    else if (ASet.Sets > 0 && ASet.Reps < 1)
        line += QStringLiteral("%1 sets of ").arg(ASet.Sets);
    // The weight is shown only when it rounds above 0, so 0.4 is dropped while 0.6 is shown.
    if (Round(ASet.Weight) > 0)
        line += FloatToStr(ASet.Weight) + QLatin1Char(' ');
    line += ASet.Exercise;
    // A time is added only when it has a time-of-day part.
    if (Frac(ASet.Time) != 0)
        line += QStringLiteral(" in ") + FormatDateTime(AFormat.longTimePattern, ASet.Time, AFormat);
    return line;
}

QStringList ExercisePrintLines(const TExercisePrint &AExercise, const hv::FormatSettings &AFormat) {
    // A title and two blank lines come first, then one field per line in a fixed order.
    QStringList lines = {QStringLiteral("Halvoran Runvale Exercise"), QString(), QString()};
    lines << QStringLiteral("Date : ") + FormatDateTime(AFormat.shortDatePattern, AExercise.Date, AFormat)
          << QStringLiteral("Time : ") + FormatDateTime(AFormat.longTimePattern, Frac(AExercise.Time), AFormat)
          << QStringLiteral("Duration : ") + FormatDateTime(AFormat.longTimePattern, AExercise.Duration, AFormat)
          << QStringLiteral("Athlete : ") + AExercise.Athlete << QStringLiteral("Sport : ") + AExercise.Sport
          << QStringLiteral("Event : ") + AExercise.Event
          << QStringLiteral("Exercise Type : ") + AExercise.ExerciseType << QString()
          << QStringLiteral("Comment : ");
    if (!AExercise.Comment.isEmpty()) {
        QString comment = AExercise.Comment;
        // CR LF pairs become single newlines before the split, so each line of the comment becomes
        // one printed line with no stray carriage returns.
        comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines << comment.split(QLatin1Char('\n'));
    }
    lines << QString();
    for (int n = 0; n < AExercise.Sets.size(); ++n)
        lines << QString() << SetLineText(n + 1, AExercise.Sets[n], AFormat);
    return lines;
}

// Categories 1 to 6 each get their own image; any other value, 0 included, gets the default one.
int CategoryImageIndex(int ACategory) {
    switch (ACategory) {
    case 1: return 44;
    case 2: return 42;
    case 3: return 45;
    case 4: return 41;
    case 5: return 46;
    case 6: return 43;
    default: return 30;
    }
}

QList<int> TabOrderByPosition(const QList<QPoint> &ATopLefts, int AFormWidth) {
    // The keys compare as eight-digit texts, as the controls' places always give.
    QList<QString> keys;
    for (const QPoint &p : ATopLefts)
        keys << QString::asprintf("%8.8lld", qlonglong(p.y()) * AFormWidth + p.x());
    QList<int> byKey(ATopLefts.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    // The sort is stable, so controls with equal keys keep their input order.
    std::stable_sort(byKey.begin(), byKey.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    QList<int> order(ATopLefts.size());
    for (int i = 0; i < byKey.size(); ++i)
        order[byKey[i]] = i;
    return order;
}

namespace {

// The rows of each exercise key in a sets table, by position in a cursor of its own that
// shows every row in the table's order. A child of the table: made on the first read, gone
// with the table. Any change the cursor sees (a set added, deleted or changed, the table
// emptied, loaded or rolled back) drops the positions; the next read finds them again.
class TSetsKeyIndex : public QObject {
public:
    explicit TSetsKeyIndex(hv::DataSet *ATable) : QObject(ATable), FTable(ATable) {
        setObjectName(QStringLiteral("hvSetsKeyIndex"));
        Attach();
    }

    static TSetsKeyIndex *Of(hv::DataSet *ATable) {
        // The lookup reuses the index already attached to the table, so a table gets one index and
        // the chains are built once per change. A new index becomes the table's child.
        for (QObject *child : ATable->children())
            if (auto *index = dynamic_cast<TSetsKeyIndex *>(child))
                return index;
        return new TSetsKeyIndex(ATable);
    }

    QList<QVariantList> Values(qlonglong AKey, const QStringList &AFields) {
        // A cursor that no longer sees the table's rows (never expected) is made anew.
        if (!FRows->Active() || FRows->StoredRecordCount() != FTable->StoredRecordCount())
            Attach();
        // Chains are rebuilt lazily, on the first read after a change.
        if (!FValid)
            Rebuild();
        QList<QVariantList> result;
        const auto found = FFirstRow.constFind(AKey);
        // A key with no rows gives an empty list.
        if (found == FFirstRow.constEnd())
            return result;
        std::vector<int> fields;
        for (const QString &name : AFields)
            fields.push_back(FRows->FieldByName(name)->Index());
        // The walk follows the chain from the key's first row and stops at -1.
        for (int row = *found; row >= 0; row = FNextRow[size_t(row)]) {
            QVariantList values;
            values.reserve(int(fields.size()));
            for (const int field : fields)
                values << FRows->ValueAt(row, field);
            result << values;
        }
        return result;
    }

private:
    void Attach() {
        FRows = std::make_unique<hv::DataSet>();
        // Replacing FRows drops the old cursor together with its connections, and the FValid reset
        // below forces a rebuild on the next read.
        FRows->CloneCursor(*FTable, true);
        // The clone's own signals come once its rows include the change.
        connect(FRows.get(), &hv::DataSet::dataChanged, this, [this] { FValid = false; });
        connect(FRows.get(), &hv::DataSet::recordChanged, this, [this] { FValid = false; });
        FValid = false;
    }

    void Rebuild() {
        // Each key's first row, and each row's next row of the same key (-1 after the last).
        FFirstRow.clear();
        FNextRow.clear();
        // Without a detailkey field every lookup finds nothing, yet the index still counts as
        // valid until the next change.
        const hv::Field *key = FRows->FindField(QStringLiteral("detailkey"));
        if (key) {
            const int field = key->Index();
            const int count = FRows->RecordCount();
            FNextRow.assign(size_t(count), -1);
            // Room is reserved for a quarter of the row count plus one keys.
            FFirstRow.reserve(count / 4 + 1);
            // Backwards, so that each key's chain runs in the table's order.
            for (int row = count - 1; row >= 0; --row) {
                // A set without a key belongs to no exercise.
                const QVariant value = FRows->ValueAt(row, field);
                if (value.isNull())
                    continue;
                const qlonglong k = value.toLongLong();
                auto first = FFirstRow.find(k);
                // A key met for the first time starts at -1, so its last row ends the chain.
                if (first == FFirstRow.end())
                    first = FFirstRow.insert(k, -1);
                // Rows 0, 2 and 5 of key 7 are walked as 5, 2, 0: row 5 gets -1, row 2 gets 5, row
                // 0 gets 2, and the key's first row ends up as 0.
                FNextRow[size_t(row)] = *first;
                *first = row;
            }
        }
        FValid = true;
    }

    hv::DataSet *FTable;
    std::unique_ptr<hv::DataSet> FRows;
    // Maps each key to the row where its chain starts.
    QHash<qlonglong, int> FFirstRow;
    // Holds, per row, the next row of the same key, or -1; rows without a key keep -1 and are
    // never reached.
    std::vector<int> FNextRow;
    bool FValid = false;
};

} // namespace

QList<QVariantList> ExerciseSetValues(hv::DataSet *ASets, qlonglong AKey, const QStringList &AFields) {
    // A null or inactive table gives no rows and creates no index.
    if (!ASets || !ASets->Active())
        return {};
    return TSetsKeyIndex::Of(ASets)->Values(AKey, AFields);
}
