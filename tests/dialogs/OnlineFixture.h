/*
 * Sets up the dialog tests that exchange a diary with an online service. Each test gets two
 * athletes, an open main window with its exercise and set tables, and a FakeWebService whose
 * address is stored where the program reads it. The helpers append exercises and sets and read
 * both tables back as sorted text rows, so a test can compare whole diaries regardless of row
 * order. Keyring use, the internet check, the upload pause and the request timeout are switched
 * for the test in SetUp and restored in TearDown.
 */
#pragma once
// A diary with athletes, exercises and sets for the exchange and online-service tests, the
// service answered by a local listener, and no pause between uploaded exercises.
#include "DialogsFixture.h"

#include "dialogs/Form_SendTo.h"
#include "dialogs/HVServices.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "platform/soap/SoapClient.h"
#include "support/HttpTestListener.h"

#include <QStringList>

namespace hvtest {

class OnlineTest : public DialogsTest {
protected:
    // The base SetUp runs first because it creates dm. The service address is written before the
    // main window exists, and master and detail can only be taken after Main() has built the
    // tables.
    void SetUp() override {
        DialogsTest::SetUp();
        hv::SetKeyringAllowed(false);
        SetInternetCheck([] { return true; });
        UploadPauseMs() = 0;
        hv::HTTPRIO::DefaultTimeoutMs() = 3000;
        RegWriteString(MakerRegistryKey, QStringLiteral("ServiceAddress"), service.address());
        AddAthlete("Ann", "ann@example.com", "ann@online.example");
        AddAthlete("Bob", "bob@example.com", "");
        dm->SetLoginPassword("Ann", kPassword);
        Main();
        master = main->Tables()->cdsMaster;
        detail = main->Tables()->cdsDetail;
    }
    // The pause and timeout are put back to 1500 and 30000 before the base TearDown destroys the
    // window and data module; the keyring is allowed again last.
    void TearDown() override {
        SetInternetCheck({});
        UploadPauseMs() = 1500;
        hv::HTTPRIO::DefaultTimeoutMs() = 30000;
        DialogsTest::TearDown();
        hv::SetKeyringAllowed(true);
    }

    // Appends and posts one row to dm->cdsUser with the name, email and online login given.
    void AddAthlete(const QString &AName, const QString &AEmail, const QString &ALogin) {
        hv::DataSet *users = dm->cdsUser;
        users->Append();
        users->FieldByName("Name")->SetAsString(AName);
        users->FieldByName("Email")->SetAsString(AEmail);
        users->FieldByName("LoginEmail")->SetAsString(ALogin);
        users->Post();
    }
    // An exercise; its key is the day and seconds as the diary makes them unless given.
    qint64 AddExercise(const QString &APerson, TDateTime AWhen, const QString &AComment = {}, qint64 AKey = 0) {
        // With AKey 0 the key is built from the day and the time of day in whole seconds, with
        // milliseconds dropped; 07:30:15 passes 7*3600 + 30*60 + 15 = 27015 to ExerciseKey.
        if (AKey == 0) {
            int h, m, s, ms;
            DecodeTime(AWhen, h, m, s, ms);
            AKey = ExerciseKey(DateOf(AWhen), h * 3600 + m * 60 + s);
        }
        // Every exercise is a 45-minute, 10.5-distance run; only the person, time, comment and key
        // vary.
        master->Append();
        master->FieldByName("Key")->SetAsLargeInt(AKey);
        master->FieldByName("DateTime")->SetAsDateTime(AWhen);
        master->FieldByName("Person")->SetAsString(APerson);
        master->FieldByName("Sport")->SetAsString("Running");
        master->FieldByName("Duration")->SetAsDateTime(EncodeTime(0, 45, 0, 0));
        master->FieldByName("Distance")->SetAsFloat(10.5);
        master->FieldByName("Comment")->SetAsString(AComment);
        master->Post();
        return AKey;
    }
    // The set is tied to its exercise by detailkey, with 3 sets and a weight of 20 each time.
    void AddSet(qint64 AKey, const QString &AExercise, int AReps) {
        detail->Append();
        detail->FieldByName("detailkey")->SetAsLargeInt(AKey);
        detail->FieldByName("exercise")->SetAsString(AExercise);
        detail->FieldByName("sets")->SetAsInteger(3);
        detail->FieldByName("reps")->SetAsInteger(AReps);
        detail->FieldByName("weight")->SetAsFloat(20);
        detail->Post();
    }

    // Every exercise as "person|date time|comment|key" and every set as "key|exercise|reps",
    // sorted: what a diary holds, whatever its order.
    QStringList Exercises(bool AWithKeys = true) const {
        QStringList rows;
        hv::DataSet all;
        // The rows are read through a clone of master's cursor rather than through master itself.
        // With AWithKeys false the key is left off, so diaries whose keys differ can still compare
        // equal.
        all.CloneCursor(*master, true);
        for (all.First(); !all.Eof(); all.Next())
            rows << all.FieldByName("Person")->AsString() + "|" +
                        FormatDateTime("yyyy-mm-dd hh:nn", all.FieldByName("DateTime")->AsDateTime()) + "|" +
                        all.FieldByName("Comment")->AsString() +
                        (AWithKeys ? "|" + all.FieldByName("Key")->AsString() : QString());
        rows.sort();
        return rows;
    }
    QStringList Sets() const {
        QStringList rows;
        hv::DataSet all;
        all.CloneCursor(*detail, true);
        for (all.First(); !all.Eof(); all.Next())
            rows << all.FieldByName("detailkey")->AsString() + "|" + all.FieldByName("exercise")->AsString() + "|" +
                        all.FieldByName("reps")->AsString();
        rows.sort();
        return rows;
    }
    // Both tables are emptied, so a test can receive a diary into a blank one.
    void EmptyDiary() {
        master->EmptyDataSet();
        detail->EmptyDataSet();
    }

    // Stored as Ann's login password in SetUp.
    static inline const QString kPassword = QStringLiteral("s3cr3t-Pa55");
    FakeWebService service;
    // Both are null until SetUp and point into the main window's tables; the fixture does not own
    // them.
    THVDataSet *master = nullptr;
    THVDataSet *detail = nullptr;
};

} // namespace hvtest
