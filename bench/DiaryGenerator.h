#pragma once
// A coach's diary for the benchmarks: 20 athletes over ten years, 100,000 exercises and
// 100,002 strength sets, made through the program's own tables so the files are the ones
// the program reads. Deterministic: the same call makes the same diary.

#include "mainwindow/ExerciseTables.h"
#include "platform/core/HVCompat.h"
#include <QString>
#include <QStringList>

namespace hvbench {

constexpr int kDiaryExercises = 100000;
constexpr int kDiarySets = 100002;
constexpr int kDiaryAthletes = 20;

inline QStringList DiaryAthletes() {
    QStringList out;
    for (int i = 1; i <= kDiaryAthletes; ++i) out << QString("Athlete %1").arg(i, 2, 10, QChar('0'));
    return out;
}

inline QStringList DiarySports() { return {"Run", "Bike", "Swim", "Strength", "Ski", "Row"}; }

// Fills empty tables with the diary. The sets belong to the strength exercises.
inline void FillCoachDiary(TExerciseTables &t) {
    hv::DataSet &m = *t.cdsMaster;
    hv::DataSet &d = *t.cdsDetail;
    const QStringList athletes = DiaryAthletes();
    const QStringList sports = DiarySports();
    const TDateTime start = EncodeDate(2015, 1, 1);
    const double span = 3652.0;   // ten years of days
    hv::Field *hzones[] = {t.cdsMasterHZone1, t.cdsMasterHZone2, t.cdsMasterHZone3, t.cdsMasterHZone4,
                           t.cdsMasterHZone5, t.dsPomvexHeartBelowZone, t.dsPomvexHeartInZone,
                           t.dsPomvexHeartAboveZone};
    hv::Field *pzones[] = {t.cdsMasterPZone1, t.cdsMasterPZone2, t.cdsMasterPZone3, t.cdsMasterPZone4,
                           t.cdsMasterPZone5, t.cdsMasterPZone6, t.cdsMasterPZone7};
    std::vector<qint64> strengthKeys;
    m.DisableControls();
    d.DisableControls();
    for (int r = 0; r < kDiaryExercises; ++r) {
        const int athlete = r % kDiaryAthletes;
        // Each athlete's exercises spread evenly over the ten years, at varying hours.
        const double day = std::floor(double(r / kDiaryAthletes) * span / (kDiaryExercises / kDiaryAthletes));
        const TDateTime when = start + day + (6 + (r * 7) % 14) / 24.0;
        const QString sport = sports[(r / 3 + athlete) % sports.size()];
        const qint64 key = qint64(DateOf(when)) * 100000 + qint64(Frac(when) * 86400.0) + athlete;
        m.Append();
        t.cdsMasterKey->SetAsLargeInt(key * 100 + r % 100);
        t.dsPomvexDateTime->SetAsDateTime(when);
        t.dsPomvexPerson->SetAsString(athletes[athlete]);
        t.dsPomvexSport->SetAsString(sport);
        t.dsPomvexDuration->SetAsDateTime((20 + r % 160) / 1440.0);
        if (sport != "Strength") {
            t.dsPomvexDistance->SetAsFloat(2.0 + (r % 400) / 10.0);
            t.dsPomvexHeartAverage->SetAsFloat(120 + r % 50);
            t.dsPomvexHeartMaximum->SetAsFloat(160 + r % 30);
            for (int i = 0; i < 8; ++i)
                if ((r + i) % 4) hzones[i]->SetAsFloat(5.0 + (r + i) % 30);
        }
        if (sport == "Bike") {
            for (int i = 0; i < 7; ++i) pzones[i]->SetAsFloat(2.0 + (r + i) % 20);
            t.cdsMasterPedalBalance->SetAsFloat(45.0 + r % 10);
            t.dsPomvexPowerAverage->SetAsFloat(150 + r % 120);
        }
        if (r % 7 == 0) t.dsPomvexComment->SetAsString(QString("Felt %1 today").arg(r % 2 ? "good" : "tired"));
        t.cdsMasterPoints->SetAsInteger(r % 50);
        m.Post();
        if (sport == "Strength") strengthKeys.push_back(t.cdsMasterKey->AsLargeInt());
    }
    // The sets, spread over the strength exercises in order.
    const QStringList moves = {"Squat", "Bench press", "Deadlift", "Pull-up", "Lunge"};
    for (int s = 0; s < kDiarySets && !strengthKeys.empty(); ++s) {
        d.Append();
        t.cdsDetaildetailkey->SetAsLargeInt(strengthKeys[size_t(s) % strengthKeys.size()]);
        t.cdsDetailexercise->SetAsString(moves[s % moves.size()]);
        t.cdsDetailtime->SetAsDateTime((s % 120) / 1440.0);
        t.cdsDetailsets->SetAsInteger(1 + s % 5);
        t.cdsDetailreps->SetAsInteger(5 + s % 10);
        t.cdsDetailweight->SetAsFloat(20.0 + s % 80);
        d.Post();
    }
    d.EnableControls();
    m.EnableControls();
}

} // namespace hvbench
