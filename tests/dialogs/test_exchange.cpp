// Exercises passed by e-mail: the send dialog writes the exchange pair and mails it, the
// receive dialog takes a pair into the diary, replacing the athlete's days, all or nothing.
#include "OnlineFixture.h"

#include "dialogs/Form_Import.h"
#include "foundation/Form_Email.h"
#include "platform/mail/SmtpTestListener.h"

#include <QComboBox>
#include <QCheckBox>
#include "platform/ui/DateTimeEdit.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using hvtest::OnlineTest;

using hvtest::Attachments;

// Adds two helpers to the online fixture: one writes an exchange pair straight from the diary, and
// one receives a file through the import dialog.
class ExchangeTest : public OnlineTest {
protected:
    // The pair of the athlete's period written from this diary, saved as <home>/<name>.he1.
    QString WritePair(const QString &AAthlete, TDateTime AFrom, TDateTime ATo, const QString &AName) {
        // WriteExchangeFiles writes the athlete's exercises between AFrom and ATo from master and
        // detail; the sets file sits beside it under the same name with the .he2 extension.
        const QString file = hvtest::homeDir() + "/" + AName + ".he1";
        WriteExchangeFiles(master, detail, AAthlete, AFrom, ATo, file);
        return file;
    }
    // Receives through the dialog, as the user does: browse, then "Receive".
    void Receive(const QString &AFile, bool AReplace = true) {
        // The handler has to be queued before ShowImport runs the dialog; it checks that OK stays
        // disabled until a file has been chosen.
        Next<TfrmImport>([&](TfrmImport &f) {
            EXPECT_FALSE(f.btnOK->isEnabled()) << "nothing to receive yet";
            // Preloads the answer for the next file dialog, so Browse picks AFile without any
            // input.
            hvtest::dialogs().answerFiles({AFile});
            f.btnBrowse->click();
            EXPECT_TRUE(f.btnOK->isEnabled());
            if (!AReplace)
                f.chkClear->click();
            f.ClickButton(f.btnOK);
        });
        ShowImport();
    }
    // Every date in these tests falls in March 2014, and the default time is noon.
    TDateTime March(int ADay, int AHour = 12, int AMinute = 0) { return EncodeDateTime(2014, 3, ADay, AHour, AMinute, 0, 0); }
};

// A local SMTP listener receives the mail; inside the period from 3 to 5 March the athlete has two
// exercises, one of them at 23:59 on the last day, while one more falls at midnight on the 6th and
// one belongs to another athlete.
TEST_F(ExchangeTest, ASentPairReceivedIntoAnotherDiaryGivesTheSameExercisesAndSets) {
    hvtest::SmtpTestListener smtp;
    RegWriteString(EmailRegistryKey, "Host", "127.0.0.1");
    RegWriteInteger(EmailRegistryKey, "Port", smtp.port());
    RegWriteString(EmailRegistryKey, "Sender", "coach@example.com");

    const qint64 first = AddExercise("Ann", March(3, 7), "first\r\nline two");
    AddSet(first, "Squat", 10);
    AddSet(first, "Press", 8);
    // Although the period is given as midnight on 5 March, the exercise at 23:59 that day is sent,
    // so the end date covers its whole day; the midnight exercise on the 6th is left out.
    const qint64 last = AddExercise("Ann", March(5, 23, 59), "the last minute of the period");
    AddSet(last, "Row", 12);
    const qint64 after = AddExercise("Ann", March(6, 0), "the next day");
    AddSet(after, "Curl", 5);
    AddExercise("Bob", March(4), "another athlete");
    // The first two rows of the listing are the two exercises that the period covers.
    const QStringList sentExercises = Exercises().mid(0, 2);
    ASSERT_EQ(sentExercises.size(), 2);
    ASSERT_TRUE(sentExercises.at(1).startsWith("Ann|2014-03-05 23:59"));
    // Sets are listed as key, name and repetitions, sorted as text, which is why Press comes
    // before Squat.
    const QStringList sentSets{QString::number(first) + "|Press|8", QString::number(first) + "|Squat|10",
                               QString::number(last) + "|Row|12"};

    Next<TfrmSendTo>([&](TfrmSendTo &f) {
        EXPECT_EQ(f.windowTitle(), "Send Exercises by Email");
        EXPECT_EQ(f.btnOK->text(), "Send");
        EXPECT_FALSE(f.chkShow->isVisible());
        EXPECT_EQ(f.cbxEmailAddress->currentText(), "ann@example.com");
        EXPECT_EQ(f.cbxPerson->currentText(), "Ann") << "the athlete whose contact address it is";
        f.ClickButton(f.btnOK);
    });
    SendExercisesByEmail("ann@example.com", true, March(3, 0), March(5, 0));

    ASSERT_EQ(smtp.messages().size(), 1) << hvtest::dialogs().texts().join("\n").toStdString();
    const QByteArray mail = smtp.messages().first();
    EXPECT_TRUE(mail.contains("Subject: Halvoran Runvale Exercises"));
    const auto files = Attachments(mail);
    ASSERT_EQ(files.size(), 2);
    // Both attachments share a base name made of a fixed title and today's date in dd mmm yy, with
    // .he1 for exercises and .he2 for sets.
    const QString base = "Halvoran Runvale Exercises " + FormatDateTime("dd mmm yy", Now());
    EXPECT_EQ(files.at(0).first, base + ".he1");
    EXPECT_EQ(files.at(1).first, base + ".he2");
    EXPECT_FALSE(QFile::exists(GetTempFolder() + base + ".he1")) << "the pair exists only while it is sent";
    EXPECT_FALSE(QFile::exists(GetTempFolder() + base + ".he2"));

    // The attachments are saved as a user would save them, and the diary is emptied, so receiving
    // has to recreate the same rows with the same keys.
    QDir().mkpath(hvtest::homeDir() + "/Desktop");
    for (const auto &file : files) {
        QFile out(hvtest::homeDir() + "/Desktop/" + file.first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    EmptyDiary();
    Receive(hvtest::homeDir() + "/Desktop/" + base + ".he1");
    EXPECT_EQ(Exercises(), sentExercises) << "keys, dates and comments as sent";
    EXPECT_EQ(Sets(), sentSets);
}

// The file holds the athlete's exercises on 3 and 5 March; replacing removes that athlete's rows
// from the first to the last of those days, the 4th included, and keeps the day before, the day
// after and the other athlete.
TEST_F(ExchangeTest, ReplacingTakesTheAthletesDaysOnlyWhateverTheNameSays) {
    AddExercise("Ann", March(3, 10), "from the file");
    AddExercise("Ann", March(5, 8), "from the file too");
    const QString file = WritePair("Ann", March(1), March(31), "ann");
    // A name containing quotes and an OR clause; receiving its file must match this name exactly
    // and touch no other athlete's rows.
    const QString hostile = "x' OR 'a'='a";
    EmptyDiary();
    AddExercise(hostile, March(4, 9), "an odd name");
    const QString hostileFile = WritePair(hostile, March(1), March(31), "hostile");
    EmptyDiary();

    AddExercise("Ann", March(2, 23, 59), "kept: the day before");
    AddExercise("Ann", March(3, 0, 0), "replaced");
    AddExercise("Ann", March(4, 12), "replaced: between the file's days");
    AddExercise("Ann", March(5, 23, 59), "replaced");
    AddExercise("Ann", March(6, 0, 0), "kept: the day after");
    AddExercise("Bob", March(4, 12), "kept: another athlete");
    Receive(file);
    EXPECT_EQ(Exercises(false), QStringList({"Ann|2014-03-02 23:59|kept: the day before",
                                             "Ann|2014-03-03 10:00|from the file",
                                             "Ann|2014-03-05 08:00|from the file too",
                                             "Ann|2014-03-06 00:00|kept: the day after",
                                             "Bob|2014-03-04 12:00|kept: another athlete"}));

    Receive(hostileFile);
    // Five rows were left after the first receive, and this file adds its single exercise without
    // removing any other row.
    EXPECT_EQ(Exercises(false).size(), 6) << "a quoted name replaces no one else's day";
    EXPECT_TRUE(Exercises(false).contains("Bob|2014-03-04 12:00|kept: another athlete"));

    // Without "Replace data " the file's exercises come in beside the diary's.
    Receive(file, false);
    // Without replacing, one warning about duplicates appears and a second copy of each received
    // row comes in.
    EXPECT_EQ(hvtest::dialogs().texts().filter("duplicate exercises to be imported").size(), 1);
    EXPECT_EQ(Exercises(false).count("Ann|2014-03-03 10:00|from the file"), 2);
}

// The received exercise's key is already held by another athlete's exercise, so it is given a new
// key, its sets move to that key, and the existing exercise keeps its own set.
TEST_F(ExchangeTest, ATakenKeyIsRenewedWithItsSetsAndAMissingSetsFileBringsNone) {
    const qint64 key = AddExercise("Ann", March(3, 10), "received");
    AddSet(key, "Squat", 10);
    const QString file = WritePair("Ann", March(3), March(3), "pair");
    EmptyDiary();
    // The last argument sets the key, so the other athlete's exercise holds the same key as the
    // one in the file.
    AddExercise("Bob", March(9), "holds the same key", key);
    AddSet(key, "Bench", 6);

    Receive(file);
    hv::DataSet all;
    // The receive is looked up in a clone of master.
    all.CloneCursor(*master, true);
    ASSERT_TRUE(all.Locate("Person", "Ann"));
    const qint64 renewed = all.FieldByName("Key")->AsLargeInt();
    EXPECT_NE(renewed, key);
    QStringList expected{QString::number(key) + "|Bench|6", QString::number(renewed) + "|Squat|10"};
    // Sets() is compared as a sorted list, so the expected list is sorted too.
    expected.sort();
    EXPECT_EQ(Sets(), expected) << "the kept exercise keeps its sets, the received one has its own under the new key";

    // With the .he2 file removed only the exercise file is left, and receiving brings the exercise
    // but no sets.
    QFile::remove(ChangeFileExt(file, ".he2"));
    EmptyDiary();
    Receive(file);
    EXPECT_EQ(Exercises(false), QStringList{"Ann|2014-03-03 10:00|received"});
    EXPECT_TRUE(Sets().isEmpty());
}

TEST_F(ExchangeTest, ReceivedRecordingNamesAreOnlyPlainFileNames) {
    AddExercise("Ann", March(3, 10));
    master->Edit();
    // A recording name with path parts is cleared on receipt, while a plain file name is kept.
    master->FieldByName("heartfile")->SetAsString("../../autostart/x.desktop");
    master->FieldByName("heartfile2")->SetAsString("ride.hrm");
    master->Post();
    const QString file = WritePair("Ann", March(3), March(3), "names");
    EmptyDiary();
    Receive(file);
    master->First();
    EXPECT_EQ(master->FieldByName("heartfile")->AsString(), "");
    EXPECT_EQ(master->FieldByName("heartfile2")->AsString(), "ride.hrm");
}

TEST_F(ExchangeTest, ABadPairLeavesEveryRowAndSetAsItWas) {
    const qint64 key = AddExercise("Ann", March(3, 10), "in the file");
    AddSet(key, "Squat", 10);
    AddExercise("Bob", March(3, 11), "second athlete");
    const QString twoAthletes = WritePair("Bob", March(1), March(31), "two");
    {
        // Bob's file with one of Ann's rows added.
        hv::DataSet rows;
        rows.LoadFromFile(twoAthletes);
        rows.Append();
        // The added row gets the next key so that it does not clash, making the file hold
        // exercises for two athletes.
        rows.FieldByName("Key")->SetAsLargeInt(key + 1);
        rows.FieldByName("Person")->SetAsString("Ann");
        rows.FieldByName("DateTime")->SetAsDateTime(March(3));
        rows.Post();
        rows.SaveToFile(twoAthletes);
    }
    const QString good = WritePair("Ann", March(1), March(31), "good");
    const QString unknownField = hvtest::homeDir() + "/unknown.he1";
    {
        hv::DataSet rows;
        rows.LoadFromFile(good);
        hv::DataSet odd;
        for (const hv::FieldDef &def : rows.FieldDefs())
            odd.AddField(def);
        // A copy of the good file with one extra field that the import does not know.
        odd.AddField("Secret", hv::FieldType::String, 32);
        odd.CreateDataSet();
        CopyDataSet(&rows, &odd);
        odd.SaveToFile(unknownField);
    }
    // Writes the first half of a file's bytes into the home folder and returns the new path, so a
    // 1000-byte file gives a 500-byte copy.
    auto truncated = [&](const QString &AFrom, const QString &AName) {
        QFile in(AFrom);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile out(hvtest::homeDir() + "/" + AName);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() / 2));
        return out.fileName();
    };
    const QString cutExercises = truncated(good, "cut.he1");
    // A whole exercise file beside a cut sets file: the exercises must not come in alone.
    const QString cutSetsPair = hvtest::homeDir() + "/cutsets.he1";
    // The exercise file is copied whole and its sets file is halved under the same base name, so
    // the import finds the cut sets file.
    QFile::copy(good, cutSetsPair);
    truncated(ChangeFileExt(good, ".he2"), "cutsets.he2");

    AddExercise("Ann", March(4), "kept");
    // The snapshot is taken after every file has been written, so each bad receive has to leave
    // exactly these rows and sets.
    const QStringList exercises = Exercises(), sets = Sets();
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {cutExercises, "A problem ocurred while importing the file.  Please contact Halvoran support."},
        {cutSetsPair, "A problem ocurred while importing the file.  Please contact Halvoran support."},
        {unknownField, "A problem ocurred while importing the file.  Please contact Halvoran support."},
        {twoAthletes, "The Runvale exercise file can only contain exercises for one athlete."},
        {hvtest::homeDir() + "/missing.he1", "Import file could not be found.  Please try again."},
    };
    for (const auto &c : cases) {
        // Clearing the shown texts makes lastText belong to this case.
        hvtest::dialogs().shown.clear();
        // ImportFile is called directly with each file, skipping the Browse step.
        Next<TfrmImport>([&](TfrmImport &f) { f.ImportFile(c.file); });
        ShowImport();
        EXPECT_EQ(hvtest::dialogs().lastText(), c.message) << c.file.toStdString();
        EXPECT_EQ(Exercises(), exercises) << c.file.toStdString();
        EXPECT_EQ(Sets(), sets) << c.file.toStdString();
        // The status panel is also left empty after each failure.
        EXPECT_EQ(main->StatusPanelText(), "");
    }
}

TEST_F(ExchangeTest, TheSendDialogChecksItsFieldsAndKeepsItsDates) {
    struct {
        int mode;
        QString recipient, athlete;
        TDateTime from, to;
        QString warning;  // empty: accepted
    } cases[] = {
        {1, "", "Ann", March(1), March(2), "You must enter an email address."},
        {1, "ann@example.com", "", March(1), March(2), "You must select an athlete."},
        {2, "ann@online.example", "Ann", March(1), March(31, 0), ""},
        {2, "ann@online.example", "Ann", March(1), EncodeDate(2014, 4, 1), "You can only send up to 31 days worth of exercises at a time."},
    };
    for (const auto &c : cases) {
        hvtest::dialogs().shown.clear();
        SendToMode = c.mode;
        TfrmSendTo form;
        form.FillLists();
        form.cbxEmailAddress->setEditable(true);
        form.cbxEmailAddress->setEditText(c.recipient);
        form.cbxPerson->setCurrentIndex(form.cbxPerson->findText(c.athlete));
        form.SetPeriod(c.from, c.to);
        UploadPauseMs() = 0;
        // btnOKClick runs first, then FormCloseQuery with the modal result OK decides whether the
        // form may close, showing the warning when it may not.
        form.btnOKClick();
        bool canClose = true;
        form.SetModalResult(mrOk);
        form.FormCloseQuery(canClose);
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(canClose);
        } else {
            EXPECT_FALSE(canClose) << c.warning.toStdString();
            EXPECT_EQ(hvtest::dialogs().lastText(), c.warning);
        }
    }
    SendToMode = 1;
    TfrmSendTo form;
    form.SetPeriod(March(10), March(12));
    // The two dates move together: a From later than To pulls To up to it, and a To earlier than
    // From pulls From down to it.
    form.dtFrom->setDate(QDate(2014, 3, 20));
    EXPECT_EQ(form.dtTo->date(), QDate(2014, 3, 20)) << "To follows a later From";
    form.dtTo->setDate(QDate(2014, 3, 1));
    EXPECT_EQ(form.dtFrom->date(), QDate(2014, 3, 1)) << "From follows an earlier To";
    TCloseAction action = caHide;
    // FormClose stores both dates as floating-point values under the SendTo key, and after the two
    // moves both are 1 March.
    form.FormClose(action);
    EXPECT_DOUBLE_EQ(RegReadFloat("\\Software\\Halvoran\\RV3\\SendTo", "FromDate", 0), EncodeDate(2014, 3, 1));
    EXPECT_DOUBLE_EQ(RegReadFloat("\\Software\\Halvoran\\RV3\\SendTo", "ToDate", 0), EncodeDate(2014, 3, 1));
}
