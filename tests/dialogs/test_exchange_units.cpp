// Exercises passed between two diaries that keep a sport in different units: the send
// dialog mails the pair with the sender's units of its sports, the receive dialog brings
// distances, speeds and paces into the receiver's units, and names in one message what it
// had to keep as sent.
#include "OnlineFixture.h"

#include "dialogs/Form_Import.h"
#include "foundation/Form_Email.h"
#include "foundation/HVUtilities_Keys.h"
#include "platform/mail/SmtpTestListener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using hvtest::OnlineTest;

namespace exchange_units {

struct TUnits {
    QString unit, speed, pace;
};

// The values of an exercise that are in the units of its sport.
struct TFigures {
    double distance = 0, average = 0, maximum = 0, rolling = 0;
    double paceSeconds = 0;
};

} // namespace exchange_units

using exchange_units::TFigures;
using exchange_units::TUnits;

class ExchangeUnitsTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        RegWriteString(EmailRegistryKey, "Host", "127.0.0.1");
        RegWriteInteger(EmailRegistryKey, "Port", smtp.port());
        RegWriteString(EmailRegistryKey, "Sender", "coach@example.com");
    }

    // The diary's sports table row of ASport with these units (added when missing).
    void SetSport(const QString &ASport, const TUnits &AUnits) {
        hv::DataSet *sports = dm->cdsSport;
        if (sports->Locate("Sport", ASport))
            sports->Edit();
        else
            sports->Append();
        sports->FieldByName("Sport")->SetAsString(ASport);
        sports->FieldByName("Unit")->SetAsString(AUnits.unit);
        sports->FieldByName("Speed")->SetAsString(AUnits.speed);
        sports->FieldByName("Pace")->SetAsString(AUnits.pace);
        sports->Post();
    }
    void RemoveSport(const QString &ASport) {
        if (dm->cdsSport->Locate("Sport", ASport))
            dm->cdsSport->Delete();
    }

    // An exercise of Ann's with these figures; AComment names it.
    void AddFigures(const QString &ASport, TDateTime AWhen, const TFigures &AFigures, const QString &AComment) {
        const qint64 key = AddExercise("Ann", AWhen, AComment);
        ASSERT_TRUE(master->Locate("Key", key));
        master->Edit();
        master->FieldByName("Sport")->SetAsString(ASport);
        master->FieldByName("Duration")->SetAsDateTime(EncodeTime(1, 0, 0, 0));
        master->FieldByName("Distance")->SetAsFloat(AFigures.distance);
        master->FieldByName("Average")->SetAsFloat(AFigures.average);
        master->FieldByName("Maximum")->SetAsFloat(AFigures.maximum);
        master->FieldByName("RollingAverage")->SetAsFloat(AFigures.rolling);
        master->FieldByName("PaceAverage")->SetAsDateTime(AFigures.paceSeconds / 86400);
        master->Post();
    }
    // The figures of the exercise whose comment is AComment.
    TFigures Received(const QString &AComment) {
        TFigures f;
        hv::DataSet all;
        all.CloneCursor(*master, true);
        EXPECT_TRUE(all.Locate("Comment", AComment)) << AComment.toStdString();
        f.distance = all.FieldByName("Distance")->AsFloat();
        f.average = all.FieldByName("Average")->AsFloat();
        f.maximum = all.FieldByName("Maximum")->AsFloat();
        f.rolling = all.FieldByName("RollingAverage")->AsFloat();
        f.paceSeconds = all.FieldByName("PaceAverage")->AsDateTime() * 86400;
        return f;
    }

    // Ann's March sent by e-mail through the send dialog, the attachments saved on the
    // desktop: the exercise file's path.
    QString SendByMail() {
        const int before = int(smtp.messages().size());
        Next<TfrmSendTo>([](TfrmSendTo &f) { f.ClickButton(f.btnOK); });
        SendExercisesByEmail("ann@example.com", true, March(1), March(31));
        EXPECT_EQ(int(smtp.messages().size()), before + 1) << hvtest::dialogs().texts().join("\n").toStdString();
        if (int(smtp.messages().size()) <= before)
            return {};
        const QByteArray mail = smtp.messages().last();
        QString exercises;
        QDir().mkpath(hvtest::homeDir() + "/Desktop");
        for (const auto &[name, bytes] : hvtest::Attachments(mail)) {
            const QString path = hvtest::homeDir() + "/Desktop/" + name;
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            if (path.endsWith(".he1"))
                exercises = path;
        }
        return exercises;
    }
    // Receives through the dialog, as the user does: browse, then "Receive".
    void ReceiveFile(const QString &AFile) {
        Next<TfrmImport>([&](TfrmImport &f) {
            hvtest::dialogs().answerFiles({AFile});
            f.btnBrowse->click();
            f.ClickButton(f.btnOK);
        });
        ShowImport();
    }
    QStringList KeptMessages() const {
        return hvtest::dialogs().texts().filter("kept as they were sent");
    }
    TDateTime March(int ADay, int AHour = 12) { return EncodeDateTime(2014, 3, ADay, AHour, 0, 0, 0); }

    hvtest::SmtpTestListener smtp;
};

TEST_F(ExchangeUnitsTest, DistancesSpeedsAndPacesArriveInTheReceiversUnits) {
    const TUnits km{"km", "kph", "1"}, miles{"miles", "mph", "1"}, metres{"metres", "m/s", "100"},
        yards{"yards", "y/s", "100"}, metresPerHour{"metres", "kph", "100"};
    const struct {
        const char *name;
        QString sport;
        TUnits sender, receiver;
        TFigures sent, expected;
    } cases[] = {
        // 11 km in an hour: 11 kph, 5:27.27 a km; 6.835 miles, 6.835 mph, 8:46.70 a mile.
        {"a kilometre run into a miles diary", "Running", km, miles, {11, 11, 14.5, 10.8, 3600.0 / 11},
         {6.835083112, 6.835083112, 9.009882284, 6.710808874, 3600.0 / 11 * 1.609344}},
        {"a miles run into a kilometre diary", "Running", miles, km, {11, 11, 14.5, 10.8, 3600.0 / 11},
         {17.702784, 17.702784, 23.335488, 17.3809152, 3600.0 / 11 * 0.621371192}},
        // 1500 m: 1.0 m/s, 1:40 per 100 m; 1640.42 yd, 1.094 y/s, 1:31.44 per 100 yd.
        {"a metres swim into a yards diary", "Swimming", metres, yards, {1500, 1, 1.5, 0.9, 100},
         {1640.41995, 1.0936133, 1.64041995, 0.98425197, 91.44}},
        {"a yards swim into a kilometre diary", "Swimming", yards, km, {1640, 1.2, 1.5, 1.1, 90},
         {1.499616, 3.950208, 4.93776, 3.621024, 0.9 * 1093.6133}},
        {"the same units on both sides", "Running", km, km, {11, 11, 14.5, 10.8, 3600.0 / 11},
         {11, 11, 14.5, 10.8, 3600.0 / 11}},
        // A speed counts the sport's own distance unit over its label's time: a metres sport
        // with "kph" keeps metres an hour. 1500 m an hour: 0.456 y/s, 4:00 per 100 m, 3:39.46
        // per 100 yd.
        {"a metres swim with kph into a yards diary", "Swimming", metresPerHour, yards, {1500, 1500, 1800, 1200, 240},
         {1640.41995, 0.4556722083, 0.54680665, 0.3645377667, 219.456}},
        {"a yards swim into a metres diary with kph", "Swimming", yards, metresPerHour, {1640, 1, 1.5, 0.8, 90},
         {1499.616, 3291.84, 4937.76, 2633.472, 90 / 0.9144}},
    };
    int day = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EmptyDiary();
        hvtest::dialogs().shown.clear();
        SetSport(c.sport, c.sender);
        AddFigures(c.sport, March(++day), c.sent, c.sport);
        const QString file = SendByMail();
        ASSERT_FALSE(file.isEmpty());

        // The receiving diary keeps the sport in its own units.
        EmptyDiary();
        SetSport(c.sport, c.receiver);
        ReceiveFile(file);
        ASSERT_EQ(master->RecordCount(), 1);
        const TFigures got = Received(c.sport);
        EXPECT_NEAR(got.distance, c.expected.distance, 1e-6);
        EXPECT_NEAR(got.average, c.expected.average, 1e-6);
        EXPECT_NEAR(got.maximum, c.expected.maximum, 1e-6);
        EXPECT_NEAR(got.rolling, c.expected.rolling, 1e-6);
        EXPECT_NEAR(got.paceSeconds, c.expected.paceSeconds, 1e-3);
        EXPECT_TRUE(KeptMessages().isEmpty()) << KeptMessages().join("\n").toStdString();
    }
}

TEST_F(ExchangeUnitsTest, WhatTheFileCannotPlaceIsKeptAsSentAndNamedOnce) {
    SetSport("Running", {"km", "kph", "1"});
    SetSport("Rowing", {"km", "kph", "1"});
    AddFigures("Running", March(3, 7), {11, 11, 14, 10, 300}, "11 km");
    AddFigures("Running", March(4, 7), {5, 10, 12, 9, 360}, "5 km");
    AddFigures("Rowing", March(5, 7), {8, 8, 9, 7, 450}, "row");
    AddFigures("", March(6, 7), {3, 0, 0, 0, 0}, "no sport");
    const QString file = SendByMail();
    ASSERT_FALSE(file.isEmpty());

    // An older sender's pair carries no units: the same rows without them.
    const QString older = hvtest::homeDir() + "/older.he1";
    {
        hv::DataSet rows;
        rows.LoadFromFile(file);
        hv::DataSet bare;
        for (const hv::FieldDef &def : rows.FieldDefs())
            bare.AddField(def);
        bare.CreateDataSet();
        CopyDataSet(&rows, &bare);
        bare.SaveToFile(older);
        QFile::copy(ChangeFileExt(file, ".he2"), ChangeFileExt(older, ".he2"));
    }

    // A miles diary without Rowing.
    EmptyDiary();
    SetSport("Running", {"miles", "mph", "1"});
    RemoveSport("Rowing");

    const struct {
        const char *name;
        QString file;
        double running;    // the 11 km run as received
        QString message;
    } cases[] = {
        {"a pair that names its units", file, 6.835083112,
         "The distances of some received exercises were kept as they were sent:\r\n\r\n"
         "Rowing (1 exercise): sent in km; this diary has no distance unit for Rowing"},
        // Rowing has a unit on neither side here: nothing to say of it.
        {"an older sender's pair", older, 11,
         "The distances of some received exercises were kept as they were sent:\r\n\r\n"
         "Running (2 exercises): the file does not say in which unit they were sent"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EmptyDiary();
        RemoveSport("Rowing");
        hvtest::dialogs().shown.clear();
        ReceiveFile(c.file);
        ASSERT_EQ(master->RecordCount(), 4);
        EXPECT_NEAR(Received("11 km").distance, c.running, 1e-6);
        EXPECT_NEAR(Received("row").distance, 8, 1e-9) << "kept as sent";
        EXPECT_NEAR(Received("no sport").distance, 3, 1e-9) << "no sport, no unit on either side";
        EXPECT_EQ(KeptMessages(), QStringList{c.message});
    }
}
