// The online service: the upload of a period, the download of a week with its reader and the
// heart-sample files, taking downloaded rows into the diary, and the update check. The
// service is a local listener that answers like it and records every call.
#include "OnlineFixture.h"

#include "dialogs/Form_Import.h"
#include "dialogs/Form_Importer.h"
#include "mainwindow/Form_Main_Online.h"
#include "platform/ui/LinkService.h"
#include "recordings/HVDeviceReaders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using hvtest::OnlineTest;

namespace {

// Builds a date-time in 2014, the one year every case here uses. Hour, minute and second default
// to zero, so Day(3, 1) is midnight at the start of the first of March.
TDateTime Day(int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0) {
    return EncodeDateTime(2014, AMonth, ADay, AHour, AMinute, ASecond, 0);
}

// Wraps raw field elements in one row element of a download answer. The text is not escaped, so a
// test can build broken or pre-escaped rows on purpose.
QString Row(const QString &AFields) { return "<Row>" + AFields + "</Row>"; }

} // namespace

// Fixture for uploads. Its helper drives the send dialog the same way for every case, so each test
// only arranges the diary and the service's answers.
class UploadTest : public OnlineTest {
protected:
    // The upload dialog for Ann's login over March 2014, OK clicked; its result.
    int UploadMarch(bool AReplace = true) {
        // The dialog handler is queued before UploadExercises opens the dialog. It checks that the
        // athlete is preset from the login address and that the box is captioned for replacing,
        // then confirms with OK.
        Next<TfrmSendTo>([&](TfrmSendTo &f) {
            EXPECT_EQ(f.cbxPerson->currentText(), "Ann") << "the athlete whose login it is";
            EXPECT_EQ(f.chkShow->text(), "Replace Data");
            // The box starts checked, so one click turns replacing off. The cases below show that
            // without it no ClearExercises call is made.
            if (!AReplace)
                f.chkShow->click();
            f.ClickButton(f.btnOK);
        });
        // Returns UploadExercises' own result code. In the cases below 0 means stored, -1
        // cancelled and 9 nothing to send; other numbers are passed through from the service or
        // stand for a failed call.
        return UploadExercises("ann@online.example", true, Day(3, 1), Day(3, 31));
    }
};

// Only the athlete's exercises inside March are sent. They go in date-time order, each with a key
// made distinct, and one ClearExercises call precedes them all.
TEST_F(UploadTest, APeriodGoesUpInOrderWithKeysApartAndOneClearBeforeTheFirst) {
    // Each upload is answered "0", the answer the upload treats as stored.
    service.setResult("UploadExerciseWithTelemetry", "0");
    AddExercise("Ann", Day(3, 5, 7, 30), "second");
    AddExercise("Ann", Day(3, 3, 7, 30), "first");
    // Has the same date-time as the exercise commented "second". With the index on date-time and
    // key, it is sent after that one.
    AddExercise("Ann", Day(3, 5, 7, 30), "third, at the same moment", 999);
    // Both this exercise and the next must be left out: one belongs to another athlete and the
    // other falls after the period. That leaves three to send.
    AddExercise("Bob", Day(3, 4), "not Ann's");
    AddExercise("Ann", Day(4, 1), "after the period");
    // Sets a known index, so the test can check afterwards that the upload's own sorting and
    // filtering left the table as it found it.
    master->SetIndexFieldNames("DateTime;Key");

    // Standard error is captured across the whole upload, so the test can show the password was
    // never logged there.
    testing::internal::CaptureStderr();
    EXPECT_EQ(UploadMarch(), 0);
    const std::string errors = testing::internal::GetCapturedStderr();

    // Expected order: one clear, then a CheckExercise and UploadExerciseWithTelemetry pair per
    // exercise. A refused check would stop before its upload, as a later case shows.
    EXPECT_EQ(service.operations(), QStringList({"ClearExercises", "CheckExercise", "UploadExerciseWithTelemetry",
                                                  "CheckExercise", "UploadExerciseWithTelemetry", "CheckExercise",
                                                  "UploadExerciseWithTelemetry"}));
    const QList<hvtest::SoapCall> calls = service.calls();
    // The period travels as text covering the whole of both days: from the first millisecond of
    // the first day to the last millisecond of the last day.
    EXPECT_EQ(calls.at(0).parameters.value("fromDate"), "2014-03-01T00:00:00.000Z");
    EXPECT_EQ(calls.at(0).parameters.value("toDate"), "2014-03-31T23:59:59.999Z");
    const QStringList keys{calls.at(2).parameters.value("Key"), calls.at(4).parameters.value("Key"),
                           calls.at(6).parameters.value("Key")};
    // Worked trace of the keys. The 3 March exercise at 07:30 is sent first, at place 0, so its
    // key stays 07:30:00. The two 5 March exercises at 07:30 are at places 1 and 2 and become
    // 07:30:01 and 07:30:02. Without the offset these two would share a key.
    EXPECT_EQ(keys, QStringList({"2014-03-03T07:30:00.000Z", "2014-03-05T07:30:01.000Z", "2014-03-05T07:30:02.000Z"}))
        << "each exercise's date-time plus its place in the upload in seconds";
    EXPECT_EQ(calls.at(2).parameters.value("sComment"), "first");
    EXPECT_EQ(calls.at(2).parameters.value("rDistance"), "10.5");
    // The 45-minute duration is sent as a date-time on day zero of TDateTime, 1899-12-30, with
    // only its time part set.
    EXPECT_EQ(calls.at(2).parameters.value("Duration"), "1899-12-30T00:45:00.000Z");
    EXPECT_EQ(calls.at(2).parameters.value("Telemetry"), "") << "no recording";
    EXPECT_EQ(calls.at(2).parameters.value("hrAverage"), "0");

    // The password travels in the request body only.
    for (const hvtest::SoapCall &call : calls)
        EXPECT_EQ(call.parameters.value("password"), kPassword);
    // The same check is made on the raw HTTP traffic: the password must be in the body and in
    // neither the request path nor any header value.
    for (const hvtest::HttpRequest &request : service.http().requests()) {
        EXPECT_TRUE(request.body.contains(kPassword.toUtf8()));
        EXPECT_FALSE(request.path.contains(kPassword.toUtf8()));
        for (const QByteArray &value : request.headers)
            EXPECT_FALSE(value.contains(kPassword.toUtf8()));
    }
    // No dialog shown during the upload may quote the password.
    EXPECT_FALSE(hvtest::dialogs().texts().join("\n").contains(kPassword));
    EXPECT_EQ(errors.find(kPassword.toStdString()), std::string::npos);
    // The upload sorts and filters the diary table for the period. Afterwards both the index and
    // the filter must be back as they were.
    EXPECT_EQ(master->IndexFieldNames(), "DateTime;Key");
    EXPECT_FALSE(master->Filtered()) << "the table's filter is as before";
}

TEST_F(UploadTest, WhatEndsAnUploadAndWhatItAnswers) {
    AddExercise("Ann", Day(3, 3, 7));
    AddExercise("Ann", Day(3, 4, 7));
    const QStringList twice{"CheckExercise", "UploadExerciseWithTelemetry", "CheckExercise", "UploadExerciseWithTelemetry"};
    // Each case sets one service answer and states whether replacing stays on, then gives the
    // expected result and call list. A refused check ends the upload with 4 before any upload
    // call. A numeric answer such as "7" is passed through. A non-numeric answer gives 2. A reply
    // that is not a service answer at all gives 2 right after the clearing.
    struct {
        const char *what;
        std::function<void()> arrange;
        bool replace;
        int result;
        QStringList operations;
    } cases[] = {
        {"stored, without Replace Data", [&] { service.setResult("UploadExerciseWithTelemetry", "0"); }, false, 0, twice},
        {"CheckExercise refuses", [&] { service.setResult("CheckExercise", "Exercise exists"); }, true, 4,
         {"ClearExercises", "CheckExercise"}},
        {"the service's own number", [&] { service.setResult("UploadExerciseWithTelemetry", "7"); }, true, 7,
         {"ClearExercises", "CheckExercise", "UploadExerciseWithTelemetry"}},
        {"a text that is not a number", [&] { service.setResult("UploadExerciseWithTelemetry", "x"); }, true, 2,
         {"ClearExercises", "CheckExercise", "UploadExerciseWithTelemetry"}},
        {"an answer \"x\"", [&] { service.setRawAnswer("x"); }, true, 2, {"ClearExercises"}},
    };
    // The service is reset between cases, dropping both the recorded calls and the answers set by
    // the previous case.
    for (const auto &c : cases) {
        service.reset();
        c.arrange();
        EXPECT_EQ(UploadMarch(c.replace), c.result) << c.what;
        EXPECT_EQ(service.operations(), c.operations) << c.what;
    }

    // Nothing in the period: nothing is sent, not even the clearing.
    service.reset();
    // May holds no exercises, so OK leads to result 9 and a message. The service is never called,
    // not even to clear.
    Next<TfrmSendTo>([&](TfrmSendTo &f) { f.ClickButton(f.btnOK); });
    EXPECT_EQ(UploadExercises("ann@online.example", true, Day(5, 1), Day(5, 31)), 9);
    EXPECT_TRUE(service.operations().isEmpty());
    EXPECT_EQ(hvtest::dialogs().lastText(), "There are no exercises to send.");
    // Cancelled.
    Next<TfrmSendTo>([&](TfrmSendTo &f) { f.ClickButton(f.btnCancel); });
    // Cancelling the dialog gives -1.
    EXPECT_EQ(UploadExercises("ann@online.example", true, Day(3, 1), Day(3, 31)), -1);
}

TEST_F(UploadTest, NoServiceAnswersTwoAndASilentOneWithinTheTimeLimit) {
    AddExercise("Ann", Day(3, 3, 7));
    // Points the service address at a local port with nothing listening, so the first call fails
    // with a refused connection.
    RegWriteString(MakerRegistryKey, "ServiceAddress",
                   QStringLiteral("http://127.0.0.1:%1").arg(hvtest::HttpTestListener::closedPort()));
    EXPECT_EQ(UploadMarch(), 2) << "a refused connection";

    // This listener accepts the connection but never answers. The lowered 800 ms timeout lets the
    // upload give up, and the 10-second bound shows it did not hang.
    hvtest::HttpTestListener silent;
    silent.setSilent(true);
    hv::HTTPRIO::DefaultTimeoutMs() = 800;
    RegWriteString(MakerRegistryKey, "ServiceAddress", silent.address());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(UploadMarch(), 2) << "a service that never answers";
    EXPECT_LT(clock.elapsed(), 10000);
    // Only the clearing call reached the listener: its failure ended the upload before any
    // exercise was checked.
    EXPECT_EQ(silent.requests().size(), 1) << "the first call ended the upload";

    // Plain HTTP to another machine is refused before anything is sent.
    RegWriteString(MakerRegistryKey, "ServiceAddress", "http://service.example");
    EXPECT_EQ(UploadMarch(), 2);
}

TEST_F(UploadTest, ARecordingGoesUpWithItsSamplesAndAGarminOneWithTheStoredHeartRates) {
    // The device readers are installed so the upload can read the saved sample file back as
    // telemetry.
    InstallDeviceReaders();
    service.setResult("UploadExerciseWithTelemetry", "0");
    // Saves three samples 30 seconds apart, starting 07:00 on 3 March, and returns the new file's
    // name. An empty name would mean nothing was written.
    const QString raw = TfrmImporter::SaveHeartSamples("120,125,130", EncodeTime(0, 0, 30, 0), Day(3, 3, 7));
    ASSERT_FALSE(raw.isEmpty());
    AddExercise("Ann", Day(3, 3, 7));
    master->Edit();
    master->FieldByName("heartfile")->SetAsString(raw);
    master->Post();
    AddExercise("Ann", Day(3, 4, 7));
    master->Edit();
    // A name that points at no file, with a stored heart average. The test expects this exercise
    // to go up with empty telemetry and an hrAverage of 0.
    master->FieldByName("heartfile")->SetAsString("missing.gf3");
    master->FieldByName("HeartAverage")->SetAsFloat(141.5);
    master->Post();
    EXPECT_EQ(UploadMarch(), 0);
    // Keeps only the upload calls, dropping the clear and check calls, so the two exercises sit at
    // indexes 0 and 1.
    const QList<hvtest::SoapCall> uploads = [&] {
        QList<hvtest::SoapCall> list;
        for (const auto &c : service.calls())
            if (c.operation == "UploadExerciseWithTelemetry")
                list << c;
        return list;
    }();
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads.at(0).parameters.value("Telemetry"), "120,125,130");
    // The maximum is taken from the samples: the largest of 120, 125 and 130.
    EXPECT_EQ(uploads.at(0).parameters.value("hrMaximum"), "130");
    EXPECT_EQ(uploads.at(1).parameters.value("Telemetry"), "") << "a missing file";
    EXPECT_EQ(uploads.at(1).parameters.value("hrAverage"), "0");
}

TEST_F(UploadTest, TheMainWindowWordsTheOutcome) {
    // Attaches the online commands to the main window and returns them, so the test can trigger
    // the menu actions directly.
    TOnlineCommands *commands = InstallOnlineCommands(main.get());
    AddExercise("Ann", Day(3, 3, 7));
    QStringList opened;
    // Link opening is replaced by a recorder for the test's length, so no browser starts. It is
    // cleared again after the cases.
    hv::setLinkOpener([&](const QUrl &AUrl) { opened << AUrl.toString(); return true; });
    // The planner hooks report a fixed athlete and March range. The send dialog is expected to
    // take these as its presets.
    TfrmMain::Hooks().PlannerSelectedAthlete = [] { return QStringLiteral("Ann"); };
    TfrmMain::Hooks().PlannerSelectedDate = [] { return Day(3, 1); };
    TfrmMain::Hooks().PlannerSelectedEndDate = [] { return Day(3, 31); };
    main->SetActivePage(apPlanner);
    struct {
        const char *answer;
        QString message;
    } cases[] = {
        {"0", "Exercise upload has completed.\r\n\r\nWould you like to view your online exercises?"},
        {"x", "An unknown error has occurred, please try again later.\r\n\r\n"
              "If the problem persists please contact Halvoran support."},
    };
    // With "0" the completion question is shown and the queued Yes opens the online exercises
    // page. With "x" only the error text appears, so exactly one link is opened in all.
    for (const auto &c : cases) {
        service.reset();
        service.setResult("UploadExerciseWithTelemetry", c.answer);
        hvtest::dialogs().shown.clear();
        Next<TfrmSendTo>([&](TfrmSendTo &f) {
            EXPECT_EQ(f.cbxEmailAddress->currentText(), "ann@online.example") << "the calendar's athlete";
            EXPECT_EQ(f.FromDate(), Day(3, 1)) << "the calendar's dates";
            f.ClickButton(f.btnOK);
        });
        // The Yes is queued ahead of the command because the question comes at the end of the
        // upload, after the dialog handler has already run.
        hvtest::dialogs().answer(mrYes);
        commands->dxmUpload->trigger();
        EXPECT_EQ(hvtest::dialogs().lastText(), c.message);
    }
    EXPECT_EQ(opened, QStringList{OnlineExercisesPageAddress()});
    hv::setLinkOpener({});

    // The online users list: every login address, in the athletes' order.
    commands->dxmOnlineUsersGetData();
    QStringList logins;
    for (QAction *a : commands->dxmOnlineUsers->menu()->actions())
        logins << a->text();
    EXPECT_EQ(logins, QStringList{"ann@online.example"});
    // The password is found only by the exact login address; a change in letter case gives an
    // empty password.
    EXPECT_EQ(GetPasswordForLoginAddress("ann@online.example"), kPassword);
    EXPECT_EQ(GetPasswordForLoginAddress("ANN@online.example"), "") << "an exact match";
    EXPECT_EQ(dm->cdsUser->FieldByName("LoginPassword")->AsString(), "") << "the table never holds it";
}

// ---- download -------------------------------------------------------------------------------------

class DownloadTest : public OnlineTest {
protected:
    // Gives the table the download columns. The context names the athlete whose rows these are,
    // and treats every date as absent from the diary.
    void SetUp() override {
        OnlineTest::SetUp();
        CreateDownloadTable(table);
        context.Athlete = "Ann";
        context.IsNew = [](TDateTime) { return true; };
    }
    THVDataSet table;
    TDownloadRowContext context;
};

TEST_F(DownloadTest, TheAnswerIsReadAsElements) {
    // The first row fills every field, with "*" in the event, sport and comment. Whitespace sits
    // between the rows. The second row has a date too short to decode, an escaped ampersand and a
    // race flag of 1. The third row has only a date and a sport.
    const QString rows =
        Row("<rvlg_key>20140305073000</rvlg_key><rvlg_date>20140305073000</rvlg_date><rvlg_type>Endurance</rvlg_type>"
            "<rvlg_event>*</rvlg_event><rvlg_sport>*</rvlg_sport><rvlg_duration>18991230013000</rvlg_duration>"
            "<rvlg_distance>21.5</rvlg_distance><rvlg_comment>*</rvlg_comment><rvlg_hravg>140</rvlg_hravg>"
            "<rvlg_race>0</rvlg_race>") +
        "\r\n   \r\n" +
        Row("<rvlg_date>2014</rvlg_date><rvlg_sport>Cycling</rvlg_sport><rvlg_comment>a &amp; b</rvlg_comment>"
            "<rvlg_race>1</rvlg_race>") +
        Row("<rvlg_date>20140306080000</rvlg_date><rvlg_sport>Swimming</rvlg_sport>");
    ASSERT_TRUE(ReadDownloadAnswer("<DataSet>" + rows + "</DataSet>", table, context));
    ASSERT_EQ(table.RecordCount(), 3) << "whitespace between rows adds no row";
    // A clone with no index walks the rows in the order they were read, rather than in the table's
    // own sort order.
    hv::DataSet byOrder;
    byOrder.CloneCursor(table, true);
    byOrder.SetIndexFieldNames("");
    byOrder.First();
    auto f = [&](const char *AName) { return byOrder.FieldByName(AName); };
    // Both the date and the key come from fourteen-digit text: year, month, day, hour, minute and
    // second.
    EXPECT_DOUBLE_EQ(f("Date")->AsDateTime(), Day(3, 5, 7, 30));
    EXPECT_DOUBLE_EQ(f("Key")->AsDateTime(), Day(3, 5, 7, 30));
    // A "*" field is read as empty text, as the event, sport and comment show here.
    EXPECT_EQ(f("Event")->AsString(), "");
    EXPECT_EQ(f("Sport")->AsString(), "");
    EXPECT_EQ(f("Comment")->AsString(), "");
    EXPECT_EQ(f("Group")->AsString(), "Endurance");
    EXPECT_EQ(f("Person")->AsString(), "Ann");
    // The duration text decodes to a date-time on day zero, and only its time part, 01:30:00,
    // matters.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", f("Duration")->AsDateTime()), "01:30:00");
    EXPECT_DOUBLE_EQ(f("Distance")->AsFloat(), 21.5);
    EXPECT_EQ(f("HRAverage")->AsInteger(), 140);
    EXPECT_FALSE(f("Race")->AsBoolean()) << "\"0\"";
    byOrder.Next();
    // A date that does not decode leaves the field at zero instead of failing the whole answer.
    EXPECT_DOUBLE_EQ(f("Date")->AsDateTime(), 0) << "\"2014\" does not decode";
    EXPECT_EQ(f("Comment")->AsString(), "a & b");
    EXPECT_TRUE(f("Race")->AsBoolean());
    byOrder.Next();
    EXPECT_FALSE(f("Race")->AsBoolean()) << "missing";

    // Broken answers end in the error; rows read before stay.
    struct {
        QString answer;
        int rows;
    } broken[] = {
        {"<DataSet>" + Row("<rvlg_sport>Rowing</rvlg_sport>") + "<Row><rvlg_sport>Cut", 1},
        {"x", 0},
        {"<!DOCTYPE DataSet [<!ENTITY e \"Row\">]><DataSet>" + Row("<rvlg_sport>&e;</rvlg_sport>") + "</DataSet>", 0},
        {"<DataSet>" + Row("<rvlg_distance>not a number</rvlg_distance>") + "</DataSet>", 0},
    };
    // The table is emptied before each answer, so the row count belongs to that answer alone.
    for (const auto &b : broken) {
        table.EmptyDataSet();
        EXPECT_FALSE(ReadDownloadAnswer(b.answer, table, context)) << b.answer.toStdString();
        EXPECT_EQ(table.RecordCount(), b.rows) << b.answer.toStdString();
    }
}

TEST_F(DownloadTest, SamplesBecomeAHeartSampleFileThatNeverReplacesAnother) {
    // The sample list becomes a fixed sequence of lines. The start time appears as 07.30.00 and
    // the 30-second interval as 00.00.30.
    EXPECT_EQ(HeartSampleLines("120,125,130", EncodeTime(0, 0, 30, 0), Day(3, 5, 7, 30)),
              QStringList({"251", "10", "0", "0", "0", "0", "0", "120", "07.30.00", "0", "125", "254", "130",
                           "00.00.30", "255"}));
    // Empty samples, or any sample that is not a number, give no lines at all.
    EXPECT_TRUE(HeartSampleLines("", 0.01, 0).isEmpty());
    EXPECT_TRUE(HeartSampleLines("120,abc", 0.01, 0).isEmpty());

    // With date-time 0 the file is named from day zero, in two-digit year, month and day followed
    // by the time.
    const QString first = TfrmImporter::SaveHeartSamples("120,125,130", EncodeTime(0, 0, 30, 0), 0);
    EXPECT_EQ(first, "h991230_000000.raw");
    QFile file(GetFilesFolder() + first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("251\r\n10\r\n0\r\n"));
    file.close();
    // Another undecodable date of the same download: a name of its own.
    const QString second = TfrmImporter::SaveHeartSamples("90,91", EncodeTime(0, 0, 30, 0), 0,
                                                          [&](const QString &AName) { return AName == first; });
    EXPECT_NE(second, first);
    // No samples means no file, and the name comes back empty.
    EXPECT_EQ(TfrmImporter::SaveHeartSamples("", 0.1, 0), "");
}

TEST_F(DownloadTest, AWeekIsDownloadedForTheChosenAthleteAndDailyModeTakesOne) {
    // The download covers the week that starts on this Monday, and the request's StartDate is
    // checked against it further down.
    const TDateTime monday = StartOfTheWeek(Date());
    const QString day = FormatDateTime("yyyymmdd", monday);
    service.setResult("DownloadExercises",
                      "<DataSet>" + Row("<rvlg_key>" + day + "070000</rvlg_key><rvlg_date>" + day +
                                        "070000</rvlg_date><rvlg_sport>Running</rvlg_sport><rvlg_hr>120,125,130</rvlg_hr>"
                                        "<rvlg_duration>18991230000030</rvlg_duration>") +
                          Row("<rvlg_date>" + day + "180000</rvlg_date><rvlg_sport>Cycling</rvlg_sport>") +
                          "</DataSet>");
    // This exercise belongs to a different athlete yet sits at the second row's 18:00. The test
    // expects that row to be unflagged, so the match here goes by the moment alone.
    AddExercise("Bob", monday + 18.0 / 24, "already in the diary at that moment");
    bool refused = false;
    Next<TfrmImporter>([&](TfrmImporter &f) {
        // Choosing the athlete starts the download. By the next line the import table already
        // holds the week's two rows.
        f.cbxAthlete->setCurrentIndex(f.cbxAthlete->findText("Ann"));
        EXPECT_EQ(f.windowTitle(), "Download Exercises for week commencing " + DateToStr(monday));
        ASSERT_EQ(f.cdsImport->RecordCount(), 2);
        EXPECT_EQ(f.grdImport->rowCount(), 2);
        f.cdsImport->First();
        EXPECT_TRUE(f.cdsImport->FieldByName("Flag")->AsBoolean());
        // The first row carried samples, so a heart-sample file was saved and named in the row.
        EXPECT_FALSE(f.cdsImport->FieldByName("HRFile")->AsString().isEmpty());
        f.cdsImport->Next();
        EXPECT_FALSE(f.cdsImport->FieldByName("Flag")->AsBoolean()) << "the diary has an exercise at that moment";
        // Flagging the second row makes two chosen rows. In daily mode, saving then refuses with a
        // message, and the test records that refusal. After the first row is unflagged, the save
        // goes through.
        f.SetFlag(1, true);
        f.SaveAndCloseClick();
        refused = hvtest::dialogs().lastText() == "You can only select one workout";
        f.SetFlag(0, false);
        f.SaveAndCloseClick();
    });
    // Daily mode returns every downloaded row with its flag. Exactly one may be flagged.
    std::unique_ptr<THVDataSet> rows = DownloadOnlineExercises(ptDaily);
    EXPECT_TRUE(refused);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->RecordCount(), 2);
    int flagged = 0;
    for (rows->First(); !rows->Eof(); rows->Next())
        flagged += rows->FieldByName("Flag")->AsBoolean();
    EXPECT_EQ(flagged, 1);
    const QList<hvtest::SoapCall> calls = service.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().parameters.value("password"), kPassword);
    EXPECT_EQ(calls.first().parameters.value("StartDate"), FormatDateTime("yyyy-mm-dd", monday) + "T00:00:00.000Z");
    // The chosen athlete is written to the options key, so the next download starts with the same
    // athlete.
    EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV3\\Options\\", "Athlete", ""), "Ann");

    // An athlete without login details downloads nothing; closing hands nothing back.
    Next<TfrmImporter>([&](TfrmImporter &f) {
        // Choosing an athlete without login details shows the message and makes no service call,
        // which is why the call count stays at one.
        f.cbxAthlete->setCurrentIndex(f.cbxAthlete->findText("Bob"));
        EXPECT_EQ(hvtest::dialogs().lastText(),
                  "Login details do not exist for this athlete.  Please enter them in the Athletes area.");
        f.CloseDownloadClick();
    });
    // Closing without saving returns no table.
    EXPECT_FALSE(DownloadOnlineExercises(ptWeekly));
    EXPECT_EQ(service.calls().size(), 1);
}

TEST_F(DownloadTest, ADiaryExerciseIsKnownByTheSecondItStartsIn) {
    // The service keeps date-times to the second; an exercise made in the editor carries
    // milliseconds and must still be known when it comes back.
    const TDateTime monday = StartOfTheWeek(Date());
    const QString day = FormatDateTime("yyyymmdd", monday);
    service.setResult("DownloadExercises", "<DataSet>" + Row("<rvlg_date>" + day + "073000</rvlg_date>") +
                                               Row("<rvlg_date>" + day + "073001</rvlg_date>") + "</DataSet>");
    // Made at 07:30:00 plus 728 ms. The first row, at 07:30:00, must be recognised as already held
    // despite the milliseconds.
    AddExercise("Ann", monday + EncodeTime(7, 30, 0, 728), "uploaded earlier");
    QList<bool> flags;
    Next<TfrmImporter>([&](TfrmImporter &f) {
        f.cbxAthlete->setCurrentIndex(f.cbxAthlete->findText("Ann"));
        for (f.cdsImport->First(); !f.cdsImport->Eof(); f.cdsImport->Next())
            flags << f.cdsImport->FieldByName("Flag")->AsBoolean();
        f.CloseDownloadClick();
    });
    EXPECT_FALSE(DownloadOnlineExercises(ptWeekly));
    EXPECT_EQ(flags, (QList<bool>{false, true})) << "07:30:00 is held, 07:30:01 is new";
}

TEST_F(DownloadTest, FlaggedRowsBecomeExercisesAllOrNothing) {
    // Appends a complete download row and flags it as given. Only flagged rows may reach the
    // diary.
    auto add = [&](TDateTime AKey, const QString &AComment, bool AFlag) {
        table.Append();
        table.FieldByName("Key")->SetAsDateTime(AKey);
        table.FieldByName("Date")->SetAsDateTime(AKey);
        table.FieldByName("Person")->SetAsString("Ann");
        table.FieldByName("Sport")->SetAsString("Running");
        table.FieldByName("Comment")->SetAsString(AComment);
        table.FieldByName("Duration")->SetAsDateTime(EncodeTime(0, 45, 0, 0));
        table.FieldByName("Distance")->SetAsFloat(10);
        table.FieldByName("HRAverage")->SetAsInteger(150);
        table.FieldByName("Flag")->SetAsBoolean(AFlag);
        table.Post();
    };
    // The comment holds a bare line feed, which the diary stores as carriage return plus line
    // feed.
    add(42006, "a\nb", true);
    add(42007, "not taken", false);
    // Date-time 42006 maps to key 1200600000, and the diary row must carry that same key.
    EXPECT_EQ(DownloadedExerciseKey(42006), 1200600000);
    TakeDownloadedExercises(table);
    ASSERT_EQ(master->RecordCount(), 1);
    master->First();
    EXPECT_EQ(master->FieldByName("Key")->AsLargeInt(), 1200600000);
    EXPECT_EQ(master->FieldByName("Comment")->AsString(), "a\r\nb");
    EXPECT_EQ(master->FieldByName("HeartAverage")->AsInteger(), 150);

    // The same key again gets a new one; a failure half-way leaves the diary as it was.
    TakeDownloadedExercises(table);
    EXPECT_EQ(master->RecordCount(), 2);
    // Exactly one diary exercise keeps 1200600000, so the second taking got a new key.
    EXPECT_EQ(Exercises(true).filter("1200600000").size(), 1);
    // A snapshot of the diary, taken before the failing run, to compare against afterwards.
    const QStringList before = Exercises();
    table.Last();
    table.Edit();
    // Both rows are now flagged. The validator below refuses the second row's comment, so the
    // failure comes after the first row has already been written.
    table.FieldByName("Flag")->SetAsBoolean(true);
    table.Post();
    // Throwing a database error from validation makes the taking fail part-way through.
    master->FieldByName("Comment")->OnValidate = [](hv::Field &AField) {
        if (AField.AsString() == "not taken")
            throw hv::EDatabaseError("refused");
    };
    EXPECT_THROW(TakeDownloadedExercises(table), hv::EDatabaseError);
    master->FieldByName("Comment")->OnValidate = {};
    // The diary matches the snapshot: the row written before the failure was undone too.
    EXPECT_EQ(Exercises(), before);
}

TEST_F(DownloadTest, TheDownloadCommandTakesTheChosenRowsIntoTheDiary) {
    TOnlineCommands *commands = InstallOnlineCommands(main.get());
    const QString day = FormatDateTime("yyyymmdd", StartOfTheWeek(Date()));
    service.setResult("DownloadExercises",
                      "<DataSet>" + Row("<rvlg_key>" + day + "063000</rvlg_key><rvlg_date>" + day +
                                        "063000</rvlg_date><rvlg_sport>Rowing</rvlg_sport><rvlg_comment>x\ny</rvlg_comment>") +
                          "</DataSet>");
    // Stores the athlete the download window should start with.
    RegWriteString("\\Software\\Halvoran\\RV3\\Options\\", "Athlete", "Ann");
    Next<TfrmImporter>([&](TfrmImporter &f) {
        f.timAthleteTimer();  // the stored athlete, then the week
        EXPECT_EQ(f.cbxAthlete->currentText(), "Ann");
        EXPECT_EQ(f.cdsImport->RecordCount(), 1);
        f.SaveAndCloseClick();
    });
    commands->actDownload->trigger();
    // The taken exercise appears with the athlete, the date at 06:30 and the comment's line feed
    // turned into carriage return plus line feed.
    EXPECT_EQ(Exercises(false), QStringList{"Ann|" + FormatDateTime("yyyy-mm-dd", StartOfTheWeek(Date())) + " 06:30|x\r\ny"});
    EXPECT_EQ(commands->dxmDownload->text(), "Down&load");

    // A service that cannot be reached: the week's error, nothing taken.
    RegWriteString(MakerRegistryKey, "ServiceAddress",
                   QStringLiteral("http://127.0.0.1:%1").arg(hvtest::HttpTestListener::closedPort()));
    // With the service unreachable, the week's load shows the error, and saving takes nothing: the
    // diary still holds one exercise.
    Next<TfrmImporter>([&](TfrmImporter &f) {
        f.timAthleteTimer();
        EXPECT_EQ(hvtest::dialogs().lastText(), "The Halvoran online service could not be reached.  Please try again later.\r\n"
                                                "If the problem persists contact Halvoran support.");
        f.SaveAndCloseClick();
    });
    commands->actDownload->trigger();
    EXPECT_EQ(master->RecordCount(), 1);
}

// ---- update check ----------------------------------------------------------------------------------

TEST_F(OnlineTest, TheUpdateCheckComparesBuildNumbers) {
    QStringList opened;
    hv::setLinkOpener([&](const QUrl &AUrl) { opened << AUrl.toString(); return true; });
    const QString error = "The Halvoran online service could not be reached.  Please try again later.\r\n"
                          "If the problem persists contact Halvoran support.";
    // Each case gives the running build, the released build and the preview build. Worked through:
    // 1500 equals the release. 1505 lies between release and preview, so a newer preview exists.
    // 1510 and 1520 are at or past the preview. 1400 is below the release. A released build that
    // is too short or not numeric ends in the service error.
    struct {
        const char *own, *released, *preview;
        QString message;
    } cases[] = {
        {"3.0.0.1500", "3.0.0.1500", "3.0.0.1510", "You already have the latest version."},
        {"3.0.0.1505", "3.0.0.1500", "3.0.0.1510",
         "A new preview version is available.  Would you like to go online to see whats new?"},
        {"3.0.0.1510", "3.0.0.1500", "3.0.0.1510", "You already have the latest preview version."},
        {"3.0.0.1520", "3.0.0.1500", "3.0.0.1510", "You already have the latest preview version."},
        {"3.0.0.1400", "3.0.0.1500", "3.0.0.1510", "A new version is available.  Would you like to go online to see whats new?"},
        {"3.0.0.1500", "1.2.3", "3.0.0.1510", error},
        {"3.0.0.1500", "3.0.0.15x", "3.0.0.1510", error},
    };
    // The service is reset and both version answers are set before each check.
    for (const auto &c : cases) {
        service.reset();
        service.setResult("GetWindowsVersion", c.released);
        service.setResult("GetOnlineVersion", c.preview);
        // Yes is queued for every case, but only the two offering a new build ask a question. So
        // only those two open a page: first the preview page, then the download page.
        hvtest::dialogs().answer(mrYes);
        CheckForUpdates(c.own);
        EXPECT_EQ(hvtest::dialogs().lastText(), c.message) << c.own << " " << c.released;
    }
    EXPECT_EQ(opened, QStringList({PreviewPageAddress(), DownloadPageAddress()}));
    hv::setLinkOpener({});

    // The command is on the Help tab with its caption and hint.
    TOnlineCommands *commands = InstallOnlineCommands(main.get());
    // The update command lives on the main window itself, not on the online commands.
    EXPECT_EQ(main->actVersion->text(), "Check for &Updates");
    EXPECT_EQ(main->actVersion->statusTip(), "Check online for a newer version of the Runvale");
    EXPECT_EQ(commands->dxmEmailSend->statusTip(), "Send Exercises for Athlete by Email ");
}
