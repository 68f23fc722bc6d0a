#pragma once
// A calendar over tables of its own: an exercise table with the diary's fields, its
// planner cursor, the sets table and a sports table, on a fixed clock (15 April 2015,
// so a new calendar starts on Monday 30 March 2015, ISO week 14).
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <memory>

namespace plannertest {

inline TDateTime Day(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
inline TDateTime At(int AYear, int AMonth, int ADay, int AHour, int AMinute) {
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}
inline TDateTime Hours(double AHours) { return AHours / 24.0; }

// Keeps the test's diary (its table files and settings) in AFolder, so the program can be
// started on it; the tables have been written, so the window and the data module are gone.
inline void KeepDiary(const QString &AFolder) {
    QDir(AFolder).removeRecursively();
    QDir().mkpath(AFolder + "/Data");
    QDir().mkpath(AFolder + "/config");
    for (const QString &f : QDir(GetDataFolder()).entryList({"*.hvd"}, QDir::Files))
        QFile::copy(GetDataFolder() + f, AFolder + "/Data/" + f);
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Halvoran";
    for (const QString &f : QDir(config).entryList(QDir::Files))
        QFile::copy(config + "/" + f, AFolder + "/config/" + f);
}

struct PlannerFixture : ::testing::Test {
    hv::DataSet master, detail, sports;
    std::unique_ptr<hv::DataSet> planner;
    std::unique_ptr<TframePlanner> frame;
    qint64 nextKey = 1000;

    void SetUp() override {
        hv::setClock([] { return EncodeDateTime(2015, 4, 15, 10, 0, 0, 0); });
        TExerciseTables::DeclareMasterFields(master);
        master.CreateDataSet();
        TExerciseTables::DeclareDetailFields(detail);
        detail.CreateDataSet();
        sports.AddField("Sport", hv::FieldType::String, 32);
        sports.AddField("Unit", hv::FieldType::String, 10);
        sports.AddField("Points", hv::FieldType::Integer);
        sports.AddField("Colour", hv::FieldType::Integer);
        sports.CreateDataSet();
        sports.AppendRecord({"Run", "km", 10, 0x0000FF});    // red
        sports.AppendRecord({"Bike", "miles", 5, 0x00FF00}); // green
        sports.AppendRecord({"Swim", "metres", 1, 0xFF0000}); // blue
        SetSportsTable(&sports);
        planner = std::make_unique<hv::DataSet>();
        planner->CloneCursor(master, true);
    }
    void TearDown() override {
        SetModalRunner({});
        frame.reset();
        planner.reset();
        SetSportsTable(nullptr);
        hv::setClock({});
    }
    // The planner's prompts answer with AResult after AScript has filled them in.
    template <class T> static void AnswerPrompts(std::function<void(T &)> AScript, int AResult = mrOk) {
        SetModalRunner([AScript, AResult](QDialog *AForm) {
            auto *form = qobject_cast<T *>(AForm);
            if (!form)
                return int(mrCancel);
            AScript(*form);
            return AResult;
        });
    }
    // A calendar on the tables, showing AAthlete ('' for all).
    TframePlanner &Calendar(const QString &AAthlete = QString()) {
        frame = std::make_unique<TframePlanner>();
        frame->resize(900, 600);
        frame->show();
        frame->SetMasterDataSet(&master);
        frame->SetDetailDataSet(&detail);
        frame->SetAthlete(AAthlete);
        frame->SetDataSet(planner.get());
        return *frame;
    }
    qint64 Add(TDateTime AWhen, const QString &ASport, double AHours, double ADistance = 0,
               const QString &APerson = "Ann") {
        const qint64 key = nextKey++;
        master.Append();
        master.FieldByName("Key")->SetAsLargeInt(key);
        master.FieldByName("DateTime")->SetAsDateTime(AWhen);
        master.FieldByName("Person")->SetAsString(APerson);
        master.FieldByName("Sport")->SetAsString(ASport);
        master.FieldByName("Duration")->SetAsDateTime(Hours(AHours));
        master.FieldByName("Distance")->SetAsFloat(ADistance);
        master.Post();
        return key;
    }
    // Rows of the exercise table as "sport@d/m" in date order.
    QStringList Rows() {
        hv::DataSet all;
        all.CloneCursor(master, true);
        all.SetIndexFieldNames("DateTime");
        QStringList rows;
        for (all.First(); !all.Eof(); all.Next())
            rows << all.FieldByName("Sport")->AsString() + "@" +
                        FormatDateTime("d/m", all.FieldByName("DateTime")->AsDateTime());
        return rows;
    }
};

} // namespace plannertest
