// The log's commands of the window: the find and replace dialog and the replace itself,
// document exports by page read back, mail of the last export, copies on the calendar
// and new exercises from the favourite templates.
#include "LogFixture.h"

#include "mainwindow/Form_FindReplace.h"
#include "planner/Frame_Planner.h"
#include "foundation/Form_Email.h"
#include "foundation/HVComboBox.h"
#include "platform/mail/SmtpTestListener.h"
#include "support/XlsxCells.h"

#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <zip.h>

using namespace logtest;

namespace {

// The exact refusal texts, \r\n pairs included, are compared with the message dialog's text.
const QString kFindRefusal = "Search text has not been entered.\r\n\r\nPlease enter some search text or press Cancel.";
const QString kReplaceRefusal = "Find and Replace values have not been selected.\r\n\r\n"
                                "Please select both Find and Replace values or press Cancel.";

// Answers the find and replace dialog: AFill sets its controls, then OK is clicked; a
// refused OK is followed by Cancel. The dialog seen last is kept in ASeen.
void AnswerFindReplace(std::function<void(TfrmFindReplace *)> AFill, QStringList *ASeen = nullptr) {
    // Every modal dialog passes through this runner; any dialog other than find and replace is
    // cancelled at once.
    SetModalRunner([AFill, ASeen](QDialog *ADialog) {
        auto *form = qobject_cast<TfrmFindReplace *>(ADialog);
        if (!form)
            return int(mrCancel);
        // Each entry records the title, the OK caption and the active tab, so a test can check
        // which mode the dialog opened in.
        if (ASeen)
            *ASeen << form->windowTitle() + "|" + form->btnOK->text() + "|" +
                          (form->tabFindReplace->currentWidget() == form->tabFind ? "find" : "replace");
        AFill(form);
        form->ClickButton(form->btnOK);
        // An OK that is refused leaves the result at mrNone and the dialog open, so Cancel ends it
        // and the caller sees the cancelled result.
        if (form->ModalResult() == mrNone)
            form->ClickButton(form->btnCancel);
        return form->ModalResult();
    });
}

// findText returns -1 for a missing entry, and that leaves the box with no selection.
void Choose(QComboBox *ABox, const QString &AText) { ABox->setCurrentIndex(ABox->findText(AText)); }

// Reads one entry of a zip archive in full, such as a sheet of an xlsx file; it returns an empty
// array if the archive cannot be opened or the entry is missing.
QByteArray ZipEntry(const QString &AFile, const char *AName) {
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(AFile).constData(), ZIP_RDONLY, &error);
    if (!za)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(za, AName, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(za, AName, 0)) {
            // The buffer is sized to the entry's uncompressed size from zip_stat before it is
            // read.
            data.resize(qsizetype(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(za);
    return data;
}

// Every cell of a spreadsheet as a spreadsheet program shows it, one a line.
QByteArray SpreadsheetTexts(const QString &AFile) {
    QStringList texts;
    for (const hvtest::XlsxCell &c : hvtest::ReadXlsxCells(AFile))
        texts << hvtest::SpreadsheetShows(c, hv::formatSettings());
    return texts.join('\n').toUtf8();
}

QByteArray ReadAll(const QString &AFile) {
    QFile f(AFile);
    // An unreadable file gives an empty array, so the later contains() checks fail instead of the
    // test crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct FindReplace : LogWindow {
    // Runs go on consecutive days from 1 January 2015; even i is O'Brien and odd i is Ann, so 10
    // runs give 5 of each and 60 give 30 of each.
    void AddRuns(int ACount) {
        for (int i = 0; i < ACount; ++i)
            AddExercise(At(2015, 1, 1) + i, "Run", 1, 10, i % 2 ? "Ann" : "O'Brien");
    }
};

} // namespace

TEST_F(FindReplace, DialogModesAndRefusals) {
    Show();
    QStringList seen;
    // Text made only of spaces is refused as empty: the error dialog appears, then Cancel, so
    // ShowFind returns empty.
    AnswerFindReplace([](TfrmFindReplace *f) { f->edtFind->setText("   "); }, &seen);
    EXPECT_EQ(ShowFind(), "");
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{kFindRefusal});
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);

    AnswerFindReplace([](TfrmFindReplace *f) { f->edtFind->setText("hill"); }, &seen);
    EXPECT_EQ(ShowFind(), "hill");

    // Replace: the lists follow "Look in what field"; both names are needed.
    AnswerFindReplace(
        [](TfrmFindReplace *f) {
            // The dialog opens on Exercise Type; index 1 switches the look-in field to Sport, and
            // the Find list is then filled from that field.
            EXPECT_EQ(f->cbxLookIn->currentText(), "Exercise Type");
            f->cbxLookIn->setCurrentIndex(1);
            EXPECT_EQ(f->cbxFind->LookupField, "Sport");
            Choose(f->cbxFind, "Run");
            EXPECT_EQ(f->cbxFind->count(), 3);
            EXPECT_EQ(f->cbxFind->itemText(0), "Run");
            EXPECT_EQ(f->cbxFind->itemText(2), "Swim");
        },
        &seen);
    QString find, replace;
    // Only Find is chosen, so the replace is refused and the result is 0.
    EXPECT_EQ(ShowReplace(find, replace), 0);
    EXPECT_EQ(hvtest::dialogs().lastText(), kReplaceRefusal);

    AnswerFindReplace(
        [](TfrmFindReplace *f) {
            f->cbxLookIn->setCurrentIndex(1);
            Choose(f->cbxFind, "Run");
            Choose(f->cbxReplace, "Running");
        },
        &seen);
    // With both values chosen, the result is the field number that ReplaceFieldValue takes; 2 is
    // the sport field, as in the failure test below.
    EXPECT_EQ(ShowReplace(find, replace), 2);
    EXPECT_EQ(find, "Run");
    EXPECT_EQ(replace, "Running");
    // Four dialogs opened: two in find mode and two in replace mode, each titled and captioned to
    // match its tab.
    EXPECT_EQ(seen, (QStringList{"Find|Find|find", "Find|Find|find", "Replace|Replace|replace",
                                 "Replace|Replace|replace"}));
    // Only the two refusals showed messages; the accepted find and the accepted replace showed
    // none.
    EXPECT_EQ(hvtest::dialogs().texts().size(), 2);

    // Cancel returns nothing.
    SetModalRunner([](QDialog *) { return int(mrCancel); });
    EXPECT_EQ(ShowFind(), "");
    // A cancelled dialog gives an empty find text and a result of 0.
    EXPECT_EQ(ShowReplace(find, replace), 0);
}

TEST_F(FindReplace, FindSearchesTheComments) {
    Create(apHelp);
    AddExercise(At(2015, 1, 1), "Run", 1, 10, "Ann", "Hill repeats");
    AddExercise(At(2015, 1, 2), "Run", 1, 10, "Ann", "Long run");
    Show();
    // The search ignores case: HILL matches "Hill repeats" and not "Long run".
    AnswerFindReplace([](TfrmFindReplace *f) { f->edtFind->setText("HILL"); });
    Page().dxmFind->trigger();
    // Find moves from the help page to the log and leaves one row shown.
    EXPECT_EQ(form->ActivePage(), apLog);
    EXPECT_EQ(Page().vwMaster->Data().RowCount(), 1);
    EXPECT_EQ(Page().dxmFind->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_EQ(Page().dxmReplace->shortcut(), QKeySequence("Ctrl+H"));
}

TEST_F(FindReplace, ReplacesEveryMatchKeepsTheFilterAndUndoBringsThemBack) {
    Create();
    AddRuns(60);
    AddExercise(At(2015, 5, 1), "Swim", 1, 1000);   // in the future: hidden by the filter
    Show();
    // Hiding future exercises filters the master; the filter text is kept so the test can check
    // that the replace restores it.
    Page().chkLogHideFuture->click();
    const QString filter = Tables().cdsMaster->Filter();
    ASSERT_TRUE(Tables().cdsMaster->Filtered());

    AnswerFindReplace([](TfrmFindReplace *f) {
        f->cbxLookIn->setCurrentIndex(1);
        Choose(f->cbxFind, "Run");
        Choose(f->cbxReplace, "Running");
    });
    Page().dxmReplace->trigger();
    // Exactly the 60 runs are replaced, with one information message; the hidden Swim row stays as
    // it was.
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{"Replaced 60 occurrences."});
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtInformation);
    EXPECT_EQ(CountOf("Sport", "Running"), 60);
    EXPECT_EQ(Tables().cdsMaster->Filter(), filter);
    EXPECT_TRUE(Tables().cdsMaster->Filtered());
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 60);
    // The change log stays on after the replace, so Undo below can bring the old values back.
    EXPECT_TRUE(Tables().cdsMaster->LogChanges());
    // Once the replace ends, the status text, the progress bar and the override cursor are all
    // back to rest.
    EXPECT_EQ(form->StatusPanelText(), "");
    EXPECT_EQ(form->dxmStatusProgress->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Yes answers the undo confirmation; the 60 sports go back to Run.
    hvtest::dialogs().answer(mrYes);
    form->actUndo->trigger();
    EXPECT_EQ(CountOf("Sport", "Run"), 60);
    EXPECT_EQ(CountOf("Sport", "Running"), 0);
}

TEST_F(FindReplace, NamesAreComparedAsNames) {
    Create();
    AddRuns(10);
    // This person name contains quotes in the form of a filter expression.
    AddExercise(At(2015, 2, 1), "Run", 1, 10, "x' or 'a'='a");
    Show();
    struct Case { const char *find; const char *replace; int replaced; };
    // O'Brien is replaced 5 times; the quoted name matches only itself, once; the near variant and
    // "Ann*" match nothing, because quotes and * are compared literally; replacing Ann with Ann
    // still counts its 5 rows.
    for (Case c : {Case{"O'Brien", "Obrien", 5}, Case{"x' or 'a'='a", "Nobody", 1}, Case{"x' or 'a'='b", "Nobody", 0},
                   Case{"Ann*", "Nobody", 0}, Case{"Ann", "Ann", 5}}) {
        hvtest::dialogs().shown.clear();
        // Field 4 is the person field, as the CountOf checks on Person show.
        Page().ReplaceFieldValue(4, c.find, c.replace);
        EXPECT_EQ(hvtest::dialogs().lastText(), QString("Replaced %1 occurrences.").arg(c.replaced)) << c.find;
    }
    EXPECT_EQ(CountOf("Person", "Obrien"), 5);
    EXPECT_EQ(CountOf("Person", "Ann"), 5);
    EXPECT_EQ(CountOf("Person", "Nobody"), 1);
    // Any other field number does nothing.
    hvtest::dialogs().shown.clear();
    // Field numbers 5 and 0 change nothing and show no message.
    Page().ReplaceFieldValue(5, "Ann", "Bob");
    Page().ReplaceFieldValue(0, "Ann", "Bob");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST_F(FindReplace, AFailurePartWayLeavesEveryExerciseAsItWas) {
    Create();
    AddRuns(60);
    Show();
    // The filter text is set but left off, so the test can check that both the text and the off
    // state survive the failure.
    Tables().cdsMaster->SetFilter("Sport = 'Run'");
    Tables().cdsMaster->SetFiltered(false);
    int posts = 0;
    // The 30th post throws, after 29 rows have already been changed.
    Tables().cdsMaster->BeforePost = [&posts](hv::DataSet &) {
        if (++posts == 30)
            throw hv::EDatabaseError("The disk is full");
    };
    EXPECT_THROW(Page().ReplaceFieldValue(2, "Run", "Running"), hv::EDatabaseError);
    Tables().cdsMaster->BeforePost = nullptr;
    EXPECT_EQ(posts, 30);
    // All 60 rows are still Run, so the changes made before the failure were undone and none of
    // them remain.
    EXPECT_EQ(CountOf("Sport", "Run"), 60);
    // No message is shown; the exception reaches the caller.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(Tables().cdsMaster->Filter(), "Sport = 'Run'");
    EXPECT_FALSE(Tables().cdsMaster->Filtered());
    // The table is back in browse mode, its controls are enabled, and the status and cursor are
    // reset.
    EXPECT_EQ(Tables().cdsMaster->State(), hv::DataSetState::Browse);
    EXPECT_FALSE(Tables().cdsMaster->ControlsDisabled());
    EXPECT_EQ(form->StatusPanelText(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FindReplace, EachExportWrittenAndReadBack) {
    Create();
    AddExercise(At(2015, 1, 1), "Run", 1, 10, "Ann", "Hill repeats");
    AddExercise(At(2015, 1, 2), "Swim", 1, 1500, "Ann", "Drills");
    AddExercise(At(2015, 1, 3), "Run", 2, 21.1, "Ann", "Long hill run");
    Show();
    Page().SearchComments("hill");   // the shown rows: the two runs
    struct Case { QAction *action; const char *file; };
    // Each export's save dialog is answered in advance with its path by answerFiles.
    for (Case c : {Case{form->actExportExcel, "log.xlsx"}, Case{form->actExportHTML, "log.html"},
                   Case{form->actExportText, "log.txt"}, Case{form->actExportXML, "log.xml"}}) {
        const QString path = hvtest::homeDir() + "/" + c.file;
        hvtest::dialogs().answerFiles({path});
        c.action->trigger();
        ASSERT_TRUE(QFile::exists(path)) << c.file;
        // The grid remembers the last export path, which is the file that the email export sends.
        EXPECT_EQ(Page().Grid->LastExportFileName(), path);
        QByteArray text = ReadAll(path);
        if (QString(c.file).endsWith("xlsx")) {
            const QByteArray sheet = ZipEntry(path, "xl/worksheets/sheet1.xml");
            // Header, two exercises and the footer.
            EXPECT_EQ(sheet.count("<row "), 4) << sheet.toStdString();
            // What a spreadsheet shows of the cells: numbers with their formats.
            text = SpreadsheetTexts(path);
        }
        // Both shown runs appear with their units; the Swim row was filtered out; the footer
        // counts 2 items.
        EXPECT_TRUE(text.contains("10 km")) << c.file;
        EXPECT_TRUE(text.contains("21.1 km")) << c.file;
        EXPECT_FALSE(text.contains("1500 m")) << c.file;
        EXPECT_TRUE(text.contains("2 Items")) << c.file;
    }
    EXPECT_EQ(form->actExportXML->text(), "Export to &XML...");
}

TEST_F(FindReplace, ExportsByPage) {
    // The athletes page is there (its exports are enabled only with its content).
    TfrmMain::Hooks().PageBuilders << [](TfrmMain *AForm) { AForm->InstallPage(apUser, new QWidget); };
    Create(apChart);
    AddExercise(At(2015, 1, 1), "Run", 1, 10);
    Show();
    ASSERT_EQ(form->ActivePage(), apChart);
    const QString path = hvtest::homeDir() + "/chart.xlsx";
    hvtest::dialogs().answerFiles({path});
    // On the chart page, kind 0 writes the spreadsheet whose path was answered.
    Page().ExportDocument(0);
    EXPECT_TRUE(SpreadsheetTexts(path).contains("10 km"));

    // The calendar's page exports the calendar grid, and "Export in email" finds that file.
    form->SetActivePage(apPlanner);
    const QString calendar = hvtest::homeDir() + "/calendar.txt";
    hvtest::dialogs().answerFiles({calendar});
    Page().ExportDocument(2);
    EXPECT_TRUE(QFileInfo(calendar).isFile());
    // The planner's LastExportFile hook gives the calendar file that was just written.
    EXPECT_EQ(TfrmMain::Hooks().LastExportFile.value(apPlanner)(), calendar);

    // A page with its own control exports through the page's step, and without one, nothing.
    QList<int> kinds;
    // The athletes page's own hook receives kinds 1 and 3; the goals page has no hook, so its
    // export does nothing.
    TfrmMain::Hooks().ExportDocument[apUser] = [&kinds](int AKind) { kinds << AKind; };
    form->SetActivePage(apUser);
    Page().ExportDocument(1);
    Page().ExportDocument(3);
    form->SetActivePage(apGoal);
    Page().ExportDocument(2);
    EXPECT_EQ(kinds, (QList<int>{1, 3}));
    // Only the chart's and the calendar's save dialogs, each followed by the news that it is done.
    int saves = 0;
    for (const hv::DialogRequest &r : hvtest::dialogs().shown)
        saves += r.kind == hv::DialogRequest::SaveFile;
    // Two save dialogs out of four dialogs in all.
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(hvtest::dialogs().shown.size(), 4);
}

TEST_F(FindReplace, ExportInEmailMailsTheLogExport) {
    AddAthlete("Ann", "ann@example.org");
    // A local SMTP listener receives the mail, and the registry's email host, port and sender
    // point at it.
    hvtest::SmtpTestListener server;
    RegWriteString(EmailRegistryKey, "Host", "127.0.0.1");
    RegWriteInteger(EmailRegistryKey, "Port", server.port());
    RegWriteString(EmailRegistryKey, "Sender", "me@example.org");
    Create();
    AddExercise(At(2015, 1, 1), "Run", 1, 10);
    Show();
    // In the email prompt, the athlete's address is picked and OK is pressed; any other dialog is
    // cancelled.
    SetModalRunner([](QDialog *ADialog) {
        auto *prompt = qobject_cast<TfrmEmail *>(ADialog);
        if (!prompt)
            return int(mrCancel);
        prompt->cbxEmailAddress->setCurrentIndex(prompt->cbxEmailAddress->findText("ann@example.org"));
        prompt->btnOKClick();
        return prompt->ModalResult();
    });
    // With Export in email checked, the text export is mailed once the file is written.
    Page().dxmExportEmail->setChecked(true);
    const QString path = hvtest::homeDir() + "/Halvoran Log.txt";
    hvtest::dialogs().answerFiles({path});
    form->actExportText->trigger();
    // If no message arrives, the last dialog text shows why.
    ASSERT_EQ(server.messages().size(), 1) << hvtest::dialogs().lastText().toStdString();
    const QByteArray message = server.messages().first();
    EXPECT_TRUE(message.contains("Subject: Halvoran Log\r\n"));
    EXPECT_TRUE(message.contains("filename=\"Halvoran Log.txt\""));
    EXPECT_TRUE(server.hasCommand("RCPT TO:<ann@example.org>"));

    // The goals page has no subject: nothing is sent.
    form->SetActivePage(apGoal);
    Page().EmailLastExport("ann@example.org");
    EXPECT_EQ(server.messages().size(), 1);
    // The athletes page mails its own control's file.
    TfrmMain::Hooks().LastExportFile[apUser] = [path] { return path; };
    form->SetActivePage(apUser);
    Page().EmailLastExport("ann@example.org");
    ASSERT_EQ(server.messages().size(), 2);
    // The subject follows the page and not the file: the same file goes out with the athletes
    // page's own subject.
    EXPECT_TRUE(server.messages().last().contains("Subject: Halvoran Athletes\r\n"));
}

TEST_F(FindReplace, CopyAndMoveADayOfTheCalendar) {
    Create(apPlanner);
    AddExercise(At(2015, 4, 15, 7), "Run", 1, 10);
    AddExercise(At(2015, 4, 15, 18), "Swim", 1, 1000);
    Show();
    ASSERT_TRUE(framePlanner);
    const TDateTime today = framePlanner->SelectedDate();
    ASSERT_EQ(DateOf(today), EncodeDate(2015, 4, 15));
    // Copying to the same day, or to a later time that day, adds nothing: the count stays 2.
    Page().CopyToDate(today, true);
    Page().CopyToDate(today + 0.5, false);
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 2);
    // true copies: both exercises appear again on the next day, giving 4 rows.
    Page().CopyToDate(today + 1, true);
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 4);
    // false moves: the count stays 4 and two rows now fall on 22 April.
    Page().CopyToDate(today + 7, false);
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 4);
    int moved = 0;
    for (int r = 0; r < 4; ++r)
        moved += DateOf(Tables().cdsMaster->ValueAt(r, Tables().dsPomvexDateTime->Index()).toDouble()) ==
                 EncodeDate(2015, 4, 22);
    EXPECT_EQ(moved, 2);
    // The Copy To menu shows only on the planner page.
    EXPECT_TRUE(Page().dxmCopyTo->menuAction()->isVisible());
    form->SetActivePage(apLog);
    EXPECT_FALSE(Page().dxmCopyTo->menuAction()->isVisible());
}

TEST_F(FindReplace, NewExerciseFromAFavourite) {
    // Each favourite is a registry key named after it under the favourites' Entry key.
    RegWriteString("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Hill Run", "Sport", "Run");
    RegWriteString("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Swim Drills", "Sport", "Swim");
    Show();
    // The menu is filled when it is about to show, from the favourites in the registry.
    emit Page().dxmEntryList->aboutToShow();
    QStringList names;
    for (QAction *a : Page().dxmEntryList->actions())
        names << a->text();
    // The names are sorted before the comparison, so the order the menu lists them in does not
    // matter.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Hill Run", "Swim Drills"}));
    Page().dxmEntryList->actions().first()->trigger();
    // Triggering a favourite opens the maintenance editor for a new entry, which the recording
    // editor logs as new: followed by the favourite.
    ASSERT_EQ(TRecordingEditor::calls().size(), 1);
    EXPECT_TRUE(TRecordingEditor::calls().first().startsWith("new:"));
    // The first item of the New menu opens this same favourites menu.
    EXPECT_EQ(form->actNewAny->menu()->actions().first()->menu(), Page().dxmEntryList);
}
