#include "editor/ExerciseSets.h"

#include "platform/registry/Registry.h"

#include <algorithm>
#include <numeric>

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
    if (ASet.Sets > 0 && ASet.Reps > 0)
        line += QStringLiteral("%1 sets  x  %2 reps of ").arg(ASet.Sets).arg(ASet.Reps);
    else if (ASet.Sets < 1 && ASet.Reps > 0)
        line += QStringLiteral("%1 reps of ").arg(ASet.Reps);
    else if (ASet.Sets > 0 && ASet.Reps < 1)
        line += QStringLiteral("%1 sets of ").arg(ASet.Sets);
    if (Round(ASet.Weight) > 0)
        line += FloatToStr(ASet.Weight) + QLatin1Char(' ');
    line += ASet.Exercise;
    if (Frac(ASet.Time) != 0)
        line += QStringLiteral(" in ") + FormatDateTime(AFormat.longTimePattern, ASet.Time, AFormat);
    return line;
}

QStringList ExercisePrintLines(const TExercisePrint &AExercise, const hv::FormatSettings &AFormat) {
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
        comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines << comment.split(QLatin1Char('\n'));
    }
    lines << QString();
    for (int n = 0; n < AExercise.Sets.size(); ++n)
        lines << QString() << SetLineText(n + 1, AExercise.Sets[n], AFormat);
    return lines;
}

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
    std::stable_sort(byKey.begin(), byKey.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    QList<int> order(ATopLefts.size());
    for (int i = 0; i < byKey.size(); ++i)
        order[byKey[i]] = i;
    return order;
}
