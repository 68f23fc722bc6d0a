// The diary opens whole or not at all. The program (this test program run again, starting
// as the program starts) meets table files another program holds: one box names them, Quit
// leaves every file as it was, Retry once they are free opens the diary whole; no other file of
// the data folder counts. A damaged sports table never starts the first-run wizard, however the
// program that set it aside ended (killed, Ctrl+C, a full disk), and the wizard runs only over a
// diary never set up. Rows a refused save kept beside are named once at the next start, with why
// they were kept and the rows the diary lacks or holds otherwise. A session end or Ctrl+C during
// the start ends it with no further box and nothing written, and one while the program ends is
// never swallowed. In the running window, a table that was not read is neither backed up nor
// lets a restore write over it.
#include "StartTablesRuns.h"
#include "editor/Form_Maintenance.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVSpinEdit.h"

namespace start_tables_test {

// ---- the program's side -------------------------------------------------------------------------

// The boxes the program shows go to the parent (each text, and a mark "box-N" once it is
// asked) and are answered as its script says, one word each: "quit", "retry" (once the
// parent has marked "released"), "real" (a real box, for a signal to find), else OK.
struct TScriptedBoxes : hv::DialogService {
    QString dir;
    QStringList answers;
    int count = 0;
    std::shared_ptr<TScriptedBoxes> self;
    hv::DialogAnswer ask(const hv::DialogRequest &ARequest) override {
        Append(dir + "/boxes", ARequest.text.toUtf8() + kBoxEnd);
        const QString step = count < answers.size() ? answers.at(count) : QString("ok");
        hvtest::touch(dir + QString("/box-%1").arg(++count));
        hv::DialogAnswer a;
        if (step == "quit") {
            a.result = mrQuit;
        } else if (step == "retry") {
            hvtest::waitForFile(dir + "/released", hvtest::kWaitMs);
            a.result = mrRetry;
        } else if (step == "real") {
            hv::setDialogService(nullptr);
            a = hv::dialogs().ask(ARequest);
            hv::setDialogService(self);
        }
        return a;
    }
};

// Athlete1's run at 10:00 on the day ADay of April 2015 in the editor as the window opens it,
// new or (AOpen) the diary's exercise of that day, given its values by AStep and closed with
// Save and Close.
void InEditor(int ADay, bool AOpen, const std::function<void(TfrmMaintenance &)> &AStep) {
    hvtest::whenShown<TfrmMaintenance>([ADay, AOpen, AStep](TfrmMaintenance &AEditor) {
        if (!AOpen) {
            AEditor.cbxPerson->setCurrentIndex(AEditor.cbxPerson->findText("Athlete1"));
            AEditor.cbxSport->setCurrentIndex(AEditor.cbxSport->findText("Running"));
            AEditor.dtDate->SetDateTime(EncodeDate(2015, 4, ADay) + 10 / 24.0);
            AEditor.dtTime->SetDateTime(EncodeDate(2015, 4, ADay) + 10 / 24.0);
            AEditor.SetDuration(1 / 24.0);
            AEditor.edtDistance->setValue(10);
        }
        AStep(AEditor);
        AEditor.dxmSaveAndClose->trigger();
    });
    if (!AOpen) {
        frmMain->actNewExecute();
        return;
    }
    THVDataSet *exercises = frmMain->Tables()->cdsMaster;
    hv::DataSet all;
    all.CloneCursor(*exercises, true);
    for (all.First(); !all.Eof(); all.Next())
        if (DateOf(all.FieldByName("DateTime")->AsDateTime()) == EncodeDate(2015, 4, ADay))
            exercises->Locate("Key", all.FieldByName("Key")->Value());
    frmMain->actOpenExecute();
}

// Exercises entered in the editor and saved (the first with a set), then the first edited, the
// second edited twice, the fourth moved on the calendar to the sixth day and a third entered,
// none of it saved yet.
void EnterAndEditExercises() {
    InEditor(1, false, [](TfrmMaintenance &AEditor) {
        AEditor.edtComments->setPlainText("as entered");
        AEditor.DetailDataSet()->AppendRecord({0, "Squat", 0.0, 3, 10, 0.0});
    });
    for (const int day : {2, 4})
        InEditor(day, false, [](TfrmMaintenance &AEditor) { AEditor.edtComments->setPlainText("as entered"); });
    frmMain->actSaveExecute();
    InEditor(1, true, [](TfrmMaintenance &AEditor) { AEditor.edtComments->setPlainText("edited"); });
    InEditor(2, true, [](TfrmMaintenance &AEditor) { AEditor.edtComments->setPlainText("edited once"); });
    InEditor(2, true, [](TfrmMaintenance &AEditor) { AEditor.edtDistance->setValue(12.5); });
    framePlanner->MoveExercises(dmtMove, dmpDay, EncodeDate(2015, 4, 4), EncodeDate(2015, 4, 6), QString());
    InEditor(3, false, [](TfrmMaintenance &AEditor) { AEditor.edtComments->setPlainText("new"); });
}

// What the editor's Sets page shows of each exercise of the diary, in date order, one line
// each: the exercise's day of April, its comment and its sets.
QString SetsPages() {
    THVDataSet *exercises = frmMain->Tables()->cdsMaster;
    hv::DataSet all;
    all.CloneCursor(*exercises, true);
    all.SetIndexFieldNames("DateTime");
    QList<QVariant> keys;
    for (all.First(); !all.Eof(); all.Next())
        keys << all.FieldByName("Key")->Value();
    QStringList pages;
    for (const QVariant &key : keys) {
        hvtest::whenShown<TfrmMaintenance>([&pages](TfrmMaintenance &AEditor) {
            QStringList sets;
            hv::DataSet *rows = AEditor.DetailDataSet();
            for (rows->First(); !rows->Eof(); rows->Next())
                sets << QString("%1 %2 x %3")
                            .arg(rows->FieldByName("exercise")->AsString())
                            .arg(rows->FieldByName("sets")->AsInteger())
                            .arg(rows->FieldByName("reps")->AsInteger());
            int year = 0, month = 0, day = 0;
            DecodeDate(AEditor.dtDate->DateTime(), year, month, day);
            pages << QString("%1 %2: %3").arg(day).arg(AEditor.edtComments->toPlainText(), sets.join(", "));
            AEditor.dxmClose->trigger();
        });
        exercises->Locate("Key", key);
        frmMain->actOpenExecute();
    }
    return pages.join('\n');
}

// The program, as it starts, in the home the parent names. Its script: "boxes=<answers>"
// (comma-separated), "wizard=close" (the first-run wizard closes at once) or "wizard=real",
// and "window=close" (it closes as soon as it is up), "window=add" (an exercise is entered
// and the window stays, or closes with "then=close") or "window=edit" (exercises entered and
// edited in the editor, EnterAndEditExercises, and the window stays), "window=enter" (Athlete1's
// run of 1 April entered in the editor with a set of 3 x 10 squats, then closed),
// "window=comment" (the comment of the exercise of 1 April changed in the editor, or as often as
// "times=<n>" says, the last time to "edited"),
// "window=move" (the exercises of 1 April moved to 6 April on the calendar), each of these two
// staying, or closing once the parent has marked "held" with "then=close", or "window=sets"
// (the Sets page of each exercise looked at, then closed). What it did goes into the parent's folder: "window" (the tables it
// opened with), "wizard" (the wizard was up), "entered" (what the window was to enter is),
// "sets" (what the Sets pages showed), "result" (the start's exit code).
TEST(StartTablesChild, Program) {
    const QString home = qEnvironmentVariable(kHome);
    if (home.isEmpty())
        GTEST_SKIP() << "runs only as the program of StartTables";
    const QString dir = qEnvironmentVariable(kDir);
    QMap<QString, QString> script;
    for (const QString &part : qEnvironmentVariable(kScript).split(';', Qt::SkipEmptyParts))
        script.insert(part.section('=', 0, 0), part.section('=', 1));
    UseHome(home);
    TfrmHVMain::StartupPause() = 0;
    hv::SetKeyringAllowed(false);
    hv::setProgramFolder(QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath());
    hv::setLinkOpener([](const QUrl &) { return true; });
    // Never end a real process from a test.
    hv::setProcessHooks([] { return QList<hv::ProcessEntry>(); }, [](qint64) { return false; });
    auto boxes = std::make_shared<TScriptedBoxes>();
    boxes->dir = dir;
    boxes->answers = script.value("boxes").split(',', Qt::SkipEmptyParts);
    boxes->self = boxes;
    hv::setDialogService(boxes);
    if (script.value("wizard") != "real")
        SetModalRunner([](QDialog *AForm) { return qobject_cast<TfrmSetup *>(AForm) ? int(QDialog::Rejected) : AForm->exec(); });

    bool reported = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (frmSetup && frmSetup->isVisible() && !QFile::exists(dir + "/wizard"))
            hvtest::touch(dir + "/wizard");
        if (reported || !frmMain || !frmMain->isVisible() || !dmHalvoran)
            return;
        reported = true;
        hvtest::touch(dir + "/window", QString("sports %1, athletes %2, power zones %3, not read %4")
                                            .arg(dmHalvoran->cdsSport->RecordCount())
                                            .arg(dmHalvoran->cdsUser->RecordCount())
                                            .arg(dmHalvoran->cdsPZones->RecordCount())
                                            .arg(THVDataSet::TablesNotRead().size())
                                            .toUtf8());
        if (script.value("window") == "add") {
            TExerciseTables &t = *frmMain->Tables();
            t.cdsMaster->Append();
            t.cdsMasterKey->SetAsLargeInt(1400000001);
            t.dsPomvexDateTime->SetAsDateTime(EncodeDate(2015, 4, 14) + 10 / 24.0);
            t.dsPomvexPerson->SetAsString("Athlete1");
            t.dsPomvexDuration->SetAsDateTime(1 / 24.0);
            t.cdsMaster->Post();
            hvtest::touch(dir + "/entered");
            if (script.value("then") == "close") {
                Options.ConfirmExit = false;
                frmMain->close();
            }
        } else if (script.value("window") == "edit") {
            EnterAndEditExercises();
            hvtest::touch(dir + "/entered");
        } else if (script.value("window") == "comment" || script.value("window") == "move") {
            if (script.value("window") == "comment") {
                for (int time = script.value("times", "1").toInt(); time > 0; --time)
                    InEditor(1, true, [time](TfrmMaintenance &AEditor) {
                        AEditor.edtComments->setPlainText(time > 1 ? "edited before" : "edited");
                    });
            } else {
                framePlanner->MoveExercises(dmtMove, dmpDay, EncodeDate(2015, 4, 1), EncodeDate(2015, 4, 6), QString());
            }
            hvtest::touch(dir + "/entered");
            if (script.value("then") == "close") {
                hvtest::waitForFile(dir + "/held", hvtest::kWaitMs);
                Options.ConfirmExit = false;
                frmMain->close();
            }
        } else if (script.value("window") == "sets" || script.value("window") == "enter") {
            if (script.value("window") == "sets")
                hvtest::touch(dir + "/sets", SetsPages().toUtf8());
            else
                InEditor(1, false, [](TfrmMaintenance &AEditor) {
                    AEditor.edtComments->setPlainText("as entered");
                    AEditor.DetailDataSet()->AppendRecord({0, "Squat", 0.0, 3, 10, 0.0});
                });
            Options.ConfirmExit = false;
            frmMain->close();
        } else {
            Options.ConfirmExit = false;
            frmMain->close();
        }
    });
    watch.start(50);
    const int result = RunProgram({});
    watch.stop();
    hvtest::touch(dir + "/result", QByteArray::number(result));
}


// Another program holds table files while the program starts: no wizard and no window, one
// box naming every such file; Quit leaves every file (tables, settings, the stored password)
// as it was, and Retry once they are free opens the diary whole.
TEST_F(StartTables, ATableInUseKeepsTheDiaryClosedUntilItCanBeRead) {
    MakeDiary();
    const QString whole = "sports 7, athletes 3, power zones 2, not read 0";
    struct Case {
        const char *what;
        QStringList held;
        bool retry;
    } cases[] = {
        {"the sports held, Quit", {"sports30.hvd"}, false},
        {"every table held, Quit", kTables, false},
        {"every table held, Retry once they are free", kTables, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QMap<QString, QByteArray> before = HomeFiles(hvtest::homeDir());
        QStringList held;
        for (const QString &table : c.held)
            held << data + table;
        auto other = std::make_unique<hvtest::HeldTableFiles>(held);
        ASSERT_TRUE(other->Holding());
        TProgramRun run(c.retry ? "boxes=retry" : "boxes=quit");
        ASSERT_TRUE(run.Started());
        if (c.retry) {
            ASSERT_TRUE(run.WaitFor("box-1"));
            other.reset();
            run.Mark("released");
        }
        EXPECT_EQ(run.Finish(), c.retry ? "0" : "1");
        other.reset();
        QStringList sorted = c.held;
        sorted.sort();
        EXPECT_EQ(run.Boxes(), QStringList{UnreadableTablesMessage(InUse(sorted))});
        EXPECT_FALSE(run.Was("wizard"));
        EXPECT_EQ(run.Window(), c.retry ? whole : QString());
        if (!c.retry) {
            EXPECT_EQ(ChangedFiles(before, HomeFiles(hvtest::homeDir())).join(", ").toStdString(), "");
        }
    }
    EXPECT_EQ(RowsOf(data + "athletes40.hvd"), 3);
    EXPECT_EQ(RowsOf(data + "pzones41.hvd"), 2);
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "stored secret");
}

// Only the diary's own table files keep it closed: a file of the data folder that is no table
// of the diary (a copy, an older generation beside the table that replaced it) may be held by
// another program and the diary opens whole; an older generation in place of a missing table,
// which the first show upgrades from, counts as that table.
TEST_F(StartTables, OnlyTheDiarysOwnTableFilesKeepItClosed) {
    MakeDiary();
    ASSERT_TRUE(QFile::copy(data + "athletes40.hvd", data + "athletes copy.hvd"));
    ASSERT_TRUE(QFile::copy(data + "exercises41.hvd", data + "exercises31.hvd"));
    struct Case {
        const char *what;
        QString held;
        bool currentGone;   // the table's own file is not there
        bool closed;
    } cases[] = {
        {"a copy of a table", "athletes copy.hvd", false, false},
        {"an older generation beside its table", "exercises31.hvd", false, false},
        {"an older generation in place of its table", "exercises31.hvd", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.currentGone) {
            ASSERT_TRUE(QFile::rename(data + "exercises41.hvd", data + "exercises41.aside"));
        }
        const QMap<QString, QByteArray> before = HomeFiles(hvtest::homeDir());
        {
            hvtest::HeldTableFiles other({data + c.held});
            ASSERT_TRUE(other.Holding());
            TProgramRun run(c.closed ? "boxes=quit" : "window=close");
            ASSERT_TRUE(run.Started());
            EXPECT_EQ(run.Finish(), c.closed ? "1" : "0");
            EXPECT_EQ(run.Boxes(), c.closed ? QStringList{UnreadableTablesMessage(InUse({c.held}))} : QStringList());
            EXPECT_EQ(run.Window().toStdString(), c.closed ? "" : "sports 7, athletes 3, power zones 2, not read 0");
        }
        if (c.closed) {
            EXPECT_EQ(ChangedFiles(before, HomeFiles(hvtest::homeDir())).join(", ").toStdString(), "");
        }
        if (c.currentGone) {
            ASSERT_TRUE(QFile::rename(data + "exercises41.aside", data + "exercises41.hvd"));
        }
    }
}

// A sports table that does not read whole (random bytes, or an empty file) is no new diary. It
// gets what any such table gets: the file is kept aside, the table opens with the rows that
// read (none) and is written anew at the close. The first-run wizard never runs over the
// diary, then or at the next start: no other table, no favourite, no stored password changes.
TEST_F(StartTables, ADamagedSportsTableNeverStartsTheFirstRunWizard) {
    MakeDiary();
    ASSERT_TRUE(hv::WriteLoginPassword("Athlete1", "first secret"));
    const QString favourite = "\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Short Run";
    ASSERT_EQ(RegReadString(favourite, "cbxSport", ""), "Running");
    RegWriteString(favourite, "cbxSport", "Trail");
    {
        // A run as any other, so that what every run keeps is kept before the comparisons.
        TProgramRun run("window=close");
        ASSERT_TRUE(run.Started());
        ASSERT_EQ(run.Finish(), "0");
    }
    const QString sports = data + "sports30.hvd";
    const std::string noNewDiary = "sports 0, athletes 3, power zones 2, not read 0";
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"random bytes", Noise(8192)},
        {"an empty file", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &kept : QDir(data).entryList({"sports30.hvd.damaged-*"}, QDir::Files))
            ASSERT_TRUE(QFile::remove(data + kept));
        Write(sports, c.bytes);
        ASSERT_EQ(QFileInfo(sports).size(), c.bytes.size());
        const QMap<QString, QByteArray> before = HomeFiles(hvtest::homeDir());
        {
            TProgramRun run("window=close");
            ASSERT_TRUE(run.Started());
            EXPECT_EQ(run.Finish(), "0");
            EXPECT_EQ(run.Window().toStdString(), noNewDiary);
            const QStringList boxes = run.Boxes();
            ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
            EXPECT_TRUE(boxes[0].contains("sports30.hvd\" could not be read, and none of its rows could be taken from it"))
                << boxes[0].toStdString();
        }
        const QStringList kept = QDir(data).entryList({"sports30.hvd.damaged-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(BytesOf(data + kept[0]), c.bytes) << "the file is kept as it was";
        EXPECT_EQ(RowsOf(sports), 0) << "the table is written anew";
        const QDir home(hvtest::homeDir());
        const QMap<QString, QByteArray> after = HomeFiles(hvtest::homeDir());
        EXPECT_EQ(ChangedFiles(before, after).join(", ").toStdString(),
                  (home.relativeFilePath(sports) + ", " + home.relativeFilePath(data + kept[0]) + " (new)").toStdString());
        {
            SCOPED_TRACE("the start after it");
            TProgramRun run("window=close");
            ASSERT_TRUE(run.Started());
            EXPECT_EQ(run.Finish(), "0");
            EXPECT_EQ(run.Window().toStdString(), noNewDiary);
            EXPECT_EQ(run.Boxes(), QStringList());
            EXPECT_EQ(ChangedFiles(after, HomeFiles(hvtest::homeDir())).join(", ").toStdString(), "");
        }
    }
    EXPECT_EQ(RegReadString(favourite, "cbxSport", "").toStdString(), "Trail");
    EXPECT_EQ(hv::ReadLoginPassword("Athlete1").toStdString(), "first secret");
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "stored secret");
    EXPECT_EQ(RowsOf(data + "athletes40.hvd"), 3);
}

// The mark a sports table written anew from a file that did not read whole carries.
QString SportsMark(const QString &APath) {
    hv::DataSet t;
    try {
        t.LoadFromFile(APath);
    } catch (const std::exception &e) {
        return QString("not read: ") + e.what();
    }
    return t.FileProperty("FromDamagedFile");
}

// A damaged sports table set aside at the start is written anew at once, marked. However the
// program then ends without its close (killed at the start's box or with its window up, Ctrl+C
// at the box or in the window, a full disk from the start to the close), the next start runs no
// first-run wizard over the diary: the athletes, the favourites and the stored passwords stay.
// Ctrl+C at the box ends the start as a session end does, with the damaged file back in its
// place and nothing else changed; Ctrl+C in the window closes it, saving what was entered. A
// close on a full disk says of each table it could neither save nor keep beside that what was
// entered in it is lost once OK is chosen.
TEST_F(StartTables, NoWizardOverADiaryWhoseDamagedSportsTableWasSetAside) {
    MakeDiary();
    ASSERT_TRUE(hv::WriteLoginPassword("Athlete1", "first secret"));
    const QString favourite = "\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Short Run";
    RegWriteString(favourite, "cbxSport", "Trail");
    const QByteArray damaged = Noise(8192);
    const QString diaryAsItWas = "sports 0, athletes 3, power zones 2, not read 0";
    auto diaryKept = [&](const QString &AAthletes) {
        EXPECT_EQ(RowsOf(AAthletes), 3);
        EXPECT_EQ(RegReadString(favourite, "cbxSport", "").toStdString(), "Trail");
        EXPECT_EQ(hv::ReadLoginPassword("Athlete1").toStdString(), "first secret");
        EXPECT_EQ(hv::ReadLoginPassword("Ann").toStdString(), "stored secret");
    };
    enum class End { KillAtBox, KillInWindow, CtrlCAtBox, CtrlCInWindow };
    struct Case {
        const char *what;
        End end;
    } cases[] = {
        {"killed at the start's box", End::KillAtBox},
        {"killed with its window up", End::KillInWindow},
        {"Ctrl+C at the start's box", End::CtrlCAtBox},
        {"Ctrl+C with its window up", End::CtrlCInWindow},
    };
    for (const TStartUser &user : StartUsers()) {
        SCOPED_TRACE(user.what);
        const TRunAs as{user.uid};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            for (const QString &kept : QDir(data).entryList({"sports30.hvd.*"}, QDir::Files))
                ASSERT_TRUE(QFile::remove(data + kept));
            Write(data + "sports30.hvd", damaged);
            const bool inWindow = c.end == End::KillInWindow || c.end == End::CtrlCInWindow;
            const bool ctrlC = c.end == End::CtrlCAtBox || c.end == End::CtrlCInWindow;
            const QMap<QString, QByteArray> before = HomeFiles(hvtest::homeDir());
            {
                TProgramRun run(inWindow ? "window=add" : "boxes=real", as);
                ASSERT_TRUE(run.Started());
                ASSERT_TRUE(run.WaitFor(inWindow ? "entered" : "box-1"));
                run.Signal(ctrlC ? SIGINT : SIGKILL);
                EXPECT_EQ(run.Finish(), ctrlC ? "0" : "crashed");
            }
            const QStringList kept = QDir(data).entryList({"sports30.hvd.damaged-*"}, QDir::Files);
            if (c.end == End::CtrlCAtBox) {
                EXPECT_EQ(ChangedFiles(before, HomeFiles(hvtest::homeDir())).join(", ").toStdString(), "")
                    << "the damaged file is back in its place, and nothing was written";
            } else {
                EXPECT_EQ(SportsMark(data + "sports30.hvd").toStdString(), "1") << "written anew at once, marked";
                ASSERT_EQ(kept.size(), 1);
                EXPECT_EQ(BytesOf(data + kept[0]), damaged);
            }
            if (c.end == End::CtrlCInWindow) {
                hv::DataSet exercises;
                exercises.LoadFromFile(data + "exercises41.hvd");
                EXPECT_TRUE(exercises.Locate("Key", qlonglong(1400000001))) << "the close saved what was entered";
            }
            TProgramRun next("window=close", as);
            ASSERT_TRUE(next.Started());
            EXPECT_EQ(next.Finish(), "0");
            EXPECT_FALSE(next.Was("wizard"));
            EXPECT_EQ(next.Window(), diaryAsItWas);
            diaryKept(data + "athletes40.hvd");
        }

        SCOPED_TRACE("a full disk from the start to the close");
        for (const QString &kept : QDir(data).entryList({"sports30.hvd.*"}, QDir::Files))
            ASSERT_TRUE(QFile::remove(data + kept));
        Write(data + "sports30.hvd", damaged);
        qint64 used = 0;
        for (const QFileInfo &f : QDir(data).entryInfoList(QDir::Files | QDir::Hidden))
            used += f.size() + 4096;
        TSmallDataFolder small(data, int(used / 1024) + 512);
        if (!small.Ready()) {
            std::fprintf(stderr, "[  NOTE    ] a full disk left out: no mount namespace with a tmpfs can be made here\n");
            continue;
        }
        if (user.uid != uid_t(-1))
            ChownTree(small.Path(QString()), user.uid);
        small.Fill();
        {
            TProgramRun run("window=add;then=close", small.As(user.uid));
            ASSERT_TRUE(run.Started());
            EXPECT_EQ(run.Finish(), "0");
            const QStringList boxes = run.Boxes();
            ASSERT_EQ(boxes.size(), 3) << boxes.join("\n").toStdString();
            EXPECT_TRUE(boxes[0].contains("sports30.hvd\" could not be read, and none of its rows could be taken from it"))
                << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains("The table file could not be written anew now, and is written at the next save "
                                          "or when the program closes: "))
                << boxes[0].toStdString();
            for (const QString &table : {QString("exercises41.hvd"), QString("sports30.hvd")}) {
                SCOPED_TRACE(table.toStdString());
                const QStringList said = boxes.filter("The table file \"" + data + table + "\" could not be saved.");
                ASSERT_EQ(said.size(), 1) << boxes.join("\n").toStdString();
                EXPECT_TRUE(said[0].contains("This program's rows could not be kept beside it either: ")) << said[0].toStdString();
                EXPECT_TRUE(said[0].endsWith("\r\nThe Halvoran Runvale is closing, and the rows entered or changed in this "
                                             "table since it was last saved are lost when you choose OK."))
                    << said[0].toStdString();
            }
        }
        small.Free();
        TProgramRun next("window=close", small.As(user.uid));
        ASSERT_TRUE(next.Started());
        EXPECT_EQ(next.Finish(), "0");
        EXPECT_FALSE(next.Was("wizard"));
        EXPECT_EQ(next.Window(), diaryAsItWas);
        diaryKept(small.Path("athletes40.hvd"));
    }
}

// Each file of rows kept beside is named at the next start with why it was kept, as the file
// itself says (another program's save, the table file in use, not read when it was opened, not
// written), in neutral words where it does not say, and with the rows the diary lacks or holds
// otherwise (with what the diary holds). A file whose rows are all in the diary says so, and the
// box says that rows are missing only where they are.
TEST_F(StartTables, RowsKeptBesideAreNamedWithWhyTheyWereKept) {
    MakeDiary();
    const QString exercisesFile = data + "exercises41.hvd";
    auto addExercise = [](hv::DataSet &ATable, int ADay) { AddExercise(ATable, ADay, 1 / 24.0); };
    auto rowOf = [](int ADay, const QString &ASport) {
        return DateTimeToStr(EncodeDate(2015, 4, ADay) + 10 / 24.0) + ", Athlete1, " + ASport + ", 1:00:00";
    };
    auto refusal = [](hv::DataSet &ATable, const QString &APath) {
        try {
            ATable.SaveToFile(APath);
        } catch (const hv::EDatabaseError &e) {
            return e.message();
        }
        return QString("saved");
    };
    auto keptOf = [&](const QString &ATable) {
        const QStringList kept = QDir(data).entryList({ATable + ".unsaved-*"}, QDir::Files);
        return kept.size() == 1 ? kept[0] : QString("%1 copies").arg(kept.size());
    };
    {
        hv::DataSet exercises;
        exercises.LoadFromFile(exercisesFile);
        addExercise(exercises, 1);
        addExercise(exercises, 2);
        exercises.SaveToFile(exercisesFile);
    }
    // Another program saved the exercises after this one read them: this one's edit of the first
    // and its new exercise are kept beside.
    hv::DataSet mine;
    mine.LoadFromFile(exercisesFile);
    {
        hv::DataSet other;
        other.LoadFromFile(exercisesFile);
        addExercise(other, 3);
        other.SaveToFile(exercisesFile);
    }
    ASSERT_TRUE(mine.Locate("Key", qlonglong(1400000001)));
    mine.Edit();
    mine.FieldByName("Sport")->SetAsString("Cycling");
    mine.Post();
    addExercise(mine, 4);
    ASSERT_TRUE(refusal(mine, exercisesFile).contains("was changed by another program"));
    // The athletes' file in use by another program.
    {
        hv::DataSet athletes;
        athletes.LoadFromFile(data + "athletes40.hvd");
        athletes.AppendRecord({"Zoe"});
        hvtest::HeldTableFiles other({data + "athletes40.hvd"});
        ASSERT_TRUE(other.Holding());
        ASSERT_TRUE(refusal(athletes, data + "athletes40.hvd").contains("another program is writing it"));
    }
    // The events' file in use when they were opened, and so never saved over.
    {
        hv::DataSet events;
        events.AddField("Event", hv::FieldType::String, 32);
        events.AddField("Colour", hv::FieldType::Integer);
        events.AddField("Description", hv::FieldType::Memo);
        {
            hvtest::HeldTableFiles other({data + "events30.hvd"});
            ASSERT_TRUE(other.Holding());
            EXPECT_THROW(events.LoadFromFile(data + "events30.hvd"), hv::ETableFileUnavailable);
        }
        events.CreateDataSet();
        events.AppendRecord({"Relay"});
        ASSERT_TRUE(refusal(events, data + "events30.hvd").contains("could not be read when this table was opened"));
    }
    // The goals' file could not be written: a folder lies where the save writes first.
    QString goalsWhy;
    {
        const QString obstacle = data + "goals30.hvd.saving/in the way";
        ASSERT_TRUE(QDir().mkpath(obstacle));
        hv::DataSet goals;
        goals.SetFileName(data + "goals30.hvd");
        goals.LoadFromFile();
        goals.AppendRecord({"Ann", "Marathon"});
        goalsWhy = refusal(goals, data + "goals30.hvd");
        ASSERT_TRUE(QDir(data + "goals30.hvd.saving").removeRecursively());
        goals.SetFileName(QString());
    }
    // A copy an earlier build kept, which says nothing of why; its rows are all in the diary.
    {
        hv::DataSet types;
        types.LoadFromFile(data + "types30.hvd");
        types.SaveToFile(data + "types30.hvd.unsaved-ann-20240302_080000");
    }
    // Some of the files hold rows the diary lacks, one holds only rows that are in it: the box says both.
    const QString box = "Rows that could not be saved into your diary were kept beside it, each file a table of its "
                        "own, in \"" + QDir::cleanPath(data) + "\"; the rows of some of these files are all in the diary:";
    const QStringList expected = {
        keptOf("exercises41.hvd") + ": kept because another program had saved the table file after the Runvale read "
                                    "it. The diary lacks 1 of these 2 rows and holds the other 1 otherwise:\r\n    " +
            rowOf(1, "Cycling") + " (in the diary with sport Running)\r\n    " + rowOf(4, "Running") + "\r\n",
        keptOf("athletes40.hvd") + ": kept because the table file could not be written then: another program is "
                                   "writing it. The diary lacks this row:\r\n    Zoe",
        keptOf("events30.hvd") + ": kept because the table file could not be read when the Runvale opened it, so "
                                 "nothing was saved over it. The diary lacks this row:\r\n    Relay",
        keptOf("goals30.hvd") + ": kept because the table file could not be written then: ",
        "types30.hvd.unsaved-ann-20240302_080000: kept when its rows could not be saved into the table file. Every row "
        "it holds is in the diary.",
        "\r\n\r\nThe rows the diary lacks are not in it; enter them again where you need them.",
        "\r\n\r\nThe rows it holds otherwise are in it as it holds them, not as they were kept; change them again where "
        "you need to.",
    };
    for (const TStartUser &user : StartUsers()) {
        SCOPED_TRACE(user.what);
        // Named again, as at the first start after they were kept.
        RegWriteString("\\Software\\Halvoran\\RV3\\Diary", "UnsavedRowsNamed", "");
        TProgramRun run("window=close", TRunAs{user.uid});
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.Finish(), "0");
        const QStringList boxes = run.Boxes();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        EXPECT_TRUE(boxes[0].startsWith(box)) << boxes[0].toStdString();
        for (const QString &part : expected)
            EXPECT_TRUE(boxes[0].contains(part)) << part.toStdString() << "\nin\n" << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(keptOf("goals30.hvd") + ": kept because the table file could not be written then: " +
                                      goalsWhy.section("': ", 1, 1).section(". This program's rows", 0, 0) +
                                      ". The diary lacks this row:\r\n    Ann, Marathon"))
            << goalsWhy.toStdString() << "\nin\n" << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains("another program had changed or was using their table file"));
    }
}

// Rows a refused save kept beside their table are not in the diary: the next start names each
// such file once, with the rows it holds that the diary lacks (a few, and how many more). A
// box a session end took away has not named them; the start after it does, and the one after
// that does not again.
TEST_F(StartTables, RowsKeptBesideAreNamedOnceAtTheNextStart) {
    MakeDiary();
    auto addExercise = [](hv::DataSet &ATable, int ADay) { AddExercise(ATable, ADay, (60 + ADay) / 1440.0); };
    auto rowOf = [](int ADay) {
        return DateTimeToStr(EncodeDate(2015, 4, ADay) + 10 / 24.0) + QString(", Athlete1, Running, 1:%1:00").arg(ADay, 2, 10, QChar('0'));
    };
    hv::DataSet exercises;
    exercises.LoadFromFile(data + "exercises41.hvd");
    addExercise(exercises, 1);
    exercises.SaveToFile(data + "exercises41.hvd");
    // The other program's save came first: its copy has the diary's exercise and eight more.
    const QString keptExercises = "exercises41.hvd.unsaved-ann-20240301_101500";
    for (int day = 2; day <= 9; ++day)
        addExercise(exercises, day);
    exercises.SaveToFile(data + keptExercises);
    const QString keptAthletes = "athletes40.hvd.unsaved-bob-20240302_080000";
    hv::DataSet athletes;
    athletes.LoadFromFile(data + "athletes40.hvd");
    athletes.Append();
    athletes.FieldByName("Name")->SetAsString("Zoe");
    athletes.Post();
    athletes.SaveToFile(data + keptAthletes);

    struct Step {
        const char *what;
        bool sessionEnds;
        bool named;
    } steps[] = {
        {"a start a session end ends while the box is up", true, true},
        {"the next start", false, true},
        {"the start after it", false, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        TProgramRun run(step.sessionEnds ? "boxes=real" : "window=close");
        ASSERT_TRUE(run.Started());
        if (step.sessionEnds) {
            ASSERT_TRUE(run.WaitFor("box-1"));
            run.Signal(SIGTERM);
        }
        EXPECT_EQ(run.Finish(), "0");
        EXPECT_EQ(run.Window().isEmpty(), step.sessionEnds);
        const QStringList boxes = run.Boxes();
        ASSERT_EQ(boxes.size(), step.named ? 1 : 0) << boxes.join("\n").toStdString();
        if (!step.named)
            continue;
        const QString box = boxes[0];
        EXPECT_TRUE(box.contains("The rows the diary lacks are not in it; enter them again")) << box.toStdString();
        EXPECT_TRUE(box.contains(keptExercises + ": kept when its rows could not be saved into the table file. The diary "
                                 "lacks these 8 rows:\r\n    " + rowOf(2) + "\r\n"))
            << box.toStdString();
        EXPECT_TRUE(box.contains(rowOf(6) + "\r\n    and 3 more")) << box.toStdString();
        EXPECT_FALSE(box.contains(rowOf(1))) << "the diary has it";
        EXPECT_FALSE(box.contains(rowOf(7))) << "past the few named";
        EXPECT_TRUE(box.contains(keptAthletes + ": kept when its rows could not be saved into the table file. The diary "
                                 "lacks this row:\r\n    Zoe"))
            << box.toStdString();
        EXPECT_FALSE(box.contains("Enter the rows it holds again")) << "nothing opens such a file";
    }
}

// A session end (SIGTERM) while a box of the start is up, or the first-run wizard, ends the
// program at once with nothing written; one that closes the window, which cannot save a
// table, ends it too: the close shows no box nobody could answer, and the rows it could not
// save are kept beside.
TEST_F(StartTables, ASessionEndIsNeverLostWhileTheProgramStartsOrEnds) {
    MakeDiary();
    {
        SCOPED_TRACE("the box of a table in use");
        const QMap<QString, QByteArray> before = HomeFiles(hvtest::homeDir());
        hvtest::HeldTableFiles other({data + "sports30.hvd"});
        ASSERT_TRUE(other.Holding());
        TProgramRun run("boxes=real");
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("box-1"));
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Finish(), "0");
        other.Release();
        EXPECT_EQ(run.Window(), "") << "the window never came";
        EXPECT_EQ(ChangedFiles(before, HomeFiles(hvtest::homeDir())).join(", ").toStdString(), "");
    }
    {
        SCOPED_TRACE("the boxes of two damaged tables");
        struct Case {
            const char *what;
            QStringList tables;
        } cases[] = {
            {"the data module's", {"events30.hvd", "goals30.hvd"}},
            {"the main window's", {"exercises41.hvd", "sets30.hvd"}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            QMap<QString, QByteArray> whole;
            for (const QString &table : c.tables) {
                whole.insert(table, BytesOf(data + table));
                Write(data + table, Noise(4096));
            }
            const QMap<QString, QByteArray> before = HomeFiles(hvtest::homeDir());
            TProgramRun run("boxes=real,real");
            ASSERT_TRUE(run.Started());
            ASSERT_TRUE(run.WaitFor("box-1"));
            run.Signal(SIGTERM);
            EXPECT_EQ(run.Finish().toStdString(), "0") << "the session end ends the whole start";
            EXPECT_EQ(run.Boxes().size(), 1) << "no box after it";
            EXPECT_EQ(run.Window(), "");
            EXPECT_EQ(ChangedFiles(before, HomeFiles(hvtest::homeDir())).join(", ").toStdString(), "")
                << "the damaged files are where they were";
            for (auto it = whole.begin(); it != whole.end(); ++it)
                Write(data + it.key(), it.value());
        }
    }
    {
        SCOPED_TRACE("the close when a table cannot be saved");
        TProgramRun run("window=add;boxes=real,real");
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("entered"));
        const QByteArray exercises = BytesOf(data + "exercises41.hvd");
        hvtest::HeldTableFiles other({data + "exercises41.hvd"});
        ASSERT_TRUE(other.Holding());
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Finish(), "0");
        other.Release();
        EXPECT_FALSE(run.Was("box-1")) << run.Boxes().join("\n").toStdString();
        EXPECT_EQ(BytesOf(data + "exercises41.hvd"), exercises);
        const QStringList beside = QDir(data).entryList({"exercises41.hvd.unsaved-*"}, QDir::Files);
        ASSERT_EQ(beside.size(), 1);
        EXPECT_EQ(RowsOf(data + beside[0]), 1) << "the entered exercise is kept beside";
    }
    {
        SCOPED_TRACE("the first-run wizard");
        QDir(data).removeRecursively();
        RegDeleteKeyTree("\\Software\\Halvoran\\RV3\\Favourites");
        TProgramRun run("wizard=real");
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("wizard"));
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Finish(), "0");
        EXPECT_EQ(run.Window(), "");
        EXPECT_EQ(QDir(data).entryList({"*.hvd"}, QDir::Files), QStringList());
        EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV3\\Favourites")) << "the wizard was not applied";
    }
}

// ---- in the running window ----------------------------------------------------------------------

struct NotReadInTheWindow : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmMain *form = nullptr;
    QList<QUrl> links;
    TInstalledState saved;
    QString data;

    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        saved = TInstalledState();
        InstallModules();
        // A wizard that runs closes at once (and fills the diary, which the test would see).
        SetModalRunner([](QDialog *AForm) { return qobject_cast<TfrmSetup *>(AForm) ? int(QDialog::Rejected) : AForm->exec(); });
        data = GetDataFolder();
    }
    void TearDown() override {
        End();
        hv::Registry::HoldWrites(false);
        saved.Restore();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    void Start() {
        Options = TOptions();
        frmMain = form = new TfrmMain(nullptr);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    void End() {
        if (!form)
            return;
        if (form->isVisible()) {
            Options.ConfirmExit = false;
            form->close();
        }
        FinishMainWindow(form).reset();
        form = nullptr;
    }
    // The next run of the program.
    void Restart() {
        End();
        hv::Registry::HoldWrites(false);
        dm.reset();
        dm = std::make_unique<TdmHalvoran>();
        Start();
    }
    QString Backup() { return BackupFolderName(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), Now()); }
};

// A table whose file another program held when it was opened is not the diary's: the backup
// is refused naming it (no folder, no "completed successfully"), and so is a restore, before
// anything changes (the power zones are not written over). Once the program opens the tables
// whole, the backup holds every athlete and the restore goes through.
TEST_F(NotReadInTheWindow, BackupAndRestoreRefuseATableThatWasNotRead) {
    dm = std::make_unique<TdmHalvoran>();
    dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
    for (const char *name : {"Ann", "Bob", "Cat"})
        dm->cdsUser->AppendRecord({name});
    for (int i = 0; i < 2; ++i)
        dm->cdsPZones->AppendRecord({"Ann", "Run", EncodeDate(2015, 1 + i, 1), 2500});
    Start();
    hvtest::dialogs().answer(mrYes);
    form->actToolsBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    const QString earlier = Backup() + " earlier";
    ASSERT_TRUE(QDir().rename(Backup(), earlier));
    End();
    dm.reset();

    {
        hvtest::HeldTableFiles other({data + "athletes40.hvd", data + "pzones41.hvd", data + "sports30.hvd"});
        ASSERT_TRUE(other.Holding());
        dm = std::make_unique<TdmHalvoran>();
    }
    ASSERT_TRUE(dm->cdsUser->NotRead());
    Start();
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV3\\Favourites")) << "no wizard over a sports table not read";
    const QByteArray athletes = BytesOf(data + "athletes40.hvd");
    const QByteArray zones = BytesOf(data + "pzones41.hvd");

    hvtest::dialogs().shown.clear();
    form->actToolsBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    const QString backup = hvtest::dialogs().shown[0].text;
    EXPECT_TRUE(backup.startsWith("The backup was not made")) << backup.toStdString();
    EXPECT_TRUE(backup.contains("athletes40.hvd: in use by another program")) << backup.toStdString();
    EXPECT_TRUE(backup.contains("sports30.hvd")) << backup.toStdString();
    EXPECT_FALSE(backup.contains("pzones41.hvd")) << "the power zones are not in a backup";
    EXPECT_FALSE(QFileInfo::exists(Backup()));

    hvtest::dialogs().shown.clear();
    form->actImportBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    const QString restore = hvtest::dialogs().shown[0].text;
    EXPECT_TRUE(restore.startsWith("The backup was not restored, and nothing has been changed")) << restore.toStdString();
    EXPECT_TRUE(restore.contains("pzones41.hvd")) << restore.toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(BytesOf(data + "athletes40.hvd"), athletes);
    EXPECT_EQ(BytesOf(data + "pzones41.hvd"), zones);

    // Started again with the files free: the diary is whole.
    hvtest::dialogs().shown.clear();
    Restart();
    ASSERT_TRUE(THVDataSet::TablesNotRead().isEmpty());
    hvtest::dialogs().answer(mrYes);
    form->actToolsBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    EXPECT_EQ(RowsOf(Backup() + "/athletes40.hvd"), 3);
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answerFiles({earlier + "/" + kBackupListName});
    form->actImportBackup->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(), "You will need to restart the Runvale to complete the restoration process.");
    EXPECT_EQ(RowsOf(data + "pzones41.hvd"), 2);
    EXPECT_EQ(RowsOf(data + "athletes40.hvd"), 3);
}

// The first-run wizard runs over a diary that was never set up: no table file at all, or every
// table read whole and empty. It never runs over one that holds a row in any table (an athlete,
// an exercise, a planner day), nor over one with a copy of a table file kept beside it (the
// sports table's file set aside as damaged by a start that was killed before it wrote the table
// anew, rows a save could not write), nor over one whose table lies in an older generation's file.
TEST_F(NotReadInTheWindow, TheFirstRunWizardRunsOnlyOverADiaryNeverSetUp) {
    int wizards = 0;
    SetModalRunner([&wizards](QDialog *AForm) {
        if (!qobject_cast<TfrmSetup *>(AForm))
            return AForm->exec();
        ++wizards;
        return int(QDialog::Rejected);
    });
    auto rowIn = [this](const QString &AFile, const QVariantList &ARow) {
        hv::DataSet t;
        t.LoadFromFile(data + AFile);
        t.AppendRecord(ARow);
        t.SaveToFile(data + AFile);
    };
    struct Case {
        const char *what;
        std::function<void()> diary;   // made over a diary of empty tables, where one is
        bool emptyTables;
        bool wizard;
        int rows;   // the rows the window's tables then hold, where no wizard filled them
    } cases[] = {
        {"no table file at all", [] {}, false, true, -1},
        {"every table read whole and empty", [] {}, true, true, -1},
        {"an athlete", [&] { rowIn("athletes40.hvd", {"Ann"}); }, true, false, 1},
        {"an exercise",
         [&] {
             TExerciseTables tables;
             tables.cdsMaster->AppendRecord({qlonglong(1400000001), EncodeDate(2015, 4, 14)});
         },
         true, false, 1},
        {"a note on a planner day",
         [&] {
             hv::DataSet days;
             days.AddField("athlete", hv::FieldType::String, 32);
             days.AddField("date", hv::FieldType::String, 8);
             days.AddField("notes", hv::FieldType::Memo);
             days.AddField("style", hv::FieldType::Integer);
             days.AddField("description", hv::FieldType::String, 64);
             days.CreateDataSet();
             days.AppendRecord({"Ann", "20150414", "rest"});
             days.SaveToFile(data + "days35.hvd");
         },
         true, false, 1},
        {"the sports table's file set aside as damaged, and no sports table",
         [&] {
             ASSERT_TRUE(QFile::rename(data + "sports30.hvd", data + "sports30.hvd.damaged-20240101_120000"));
         },
         true, false, 0},
        {"rows a save could not write kept beside a table",
         [&] { ASSERT_TRUE(QFile::copy(data + "goals30.hvd", data + "goals30.hvd.unsaved-ann-20240101_120000")); },
         true, false, 0},
        {"the exercises in an older generation's file", [&] { Write(data + "exercises31.hvd", Noise(4096)); }, false,
         false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        if (c.emptyTables) {
            dm = std::make_unique<TdmHalvoran>();
            { TExerciseTables tables; }
            dm.reset();
        }
        c.diary();
        wizards = 0;
        dm = std::make_unique<TdmHalvoran>();
        frmMain = form = new TfrmMain(nullptr);
        EXPECT_EQ(wizards, c.wizard ? 1 : 0);
        if (c.rows >= 0) {
            int rows = 0;
            for (const TDiaryTable &table : DiaryTables(form))
                rows += table.Table ? table.Table->StoredRecordCount() : 0;
            EXPECT_EQ(rows, c.rows) << "the diary as it was made";
        }
        End();
        dm.reset();
    }
}

// The diary's table files, the files the start checks, are the files of the tables the data
// module, the main window and the planner open: one list of them.
TEST_F(NotReadInTheWindow, TheDiarysTableFilesAreThoseItsTablesOpen) {
    dm = std::make_unique<TdmHalvoran>();
    QStringList module;
    for (const THVDataSet *t : dm->findChildren<THVDataSet *>())
        if (!t->FileName().isEmpty())
            module << QFileInfo(t->FileName()).fileName();
    Start();
    QStringList opened = module;
    for (const THVDataSet *t : form->findChildren<THVDataSet *>())
        if (!t->FileName().isEmpty())
            opened << QFileInfo(t->FileName()).fileName();
    QStringList listed;
    for (const TDiaryTable &table : DiaryTables(nullptr))
        listed << table.FileName;
    module.sort();
    opened.sort();
    listed.sort();
    EXPECT_EQ(opened, listed);
    QStringList declared = TdmHalvoran::TableFileNames();
    declared.sort();
    EXPECT_EQ(module, declared);
}

} // namespace start_tables_test
