// The athletes' card grid and the password: what the cards, exports and backups show of
// it, restores, row layouts, and the zone page of an athlete with an apostrophe.
#include "test_athlete_fixture.h"

#include "dialogs/HVUserGrid.h"
#include "dialogs/HVUserManager.h"
#include "dialogs/Install_Dialogs.h"
#include "foundation/HVUtilities.h"
#include "platform/archive/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QListWidget>

using hvtest::AthleteTest;

namespace {

// Adds two helpers for the grid tests: one stores O'Brien through the editor, and one reads back
// the files that exports and backups write into the test home folder.
class AthleteGridTest : public AthleteTest {
protected:
    // "O'Brien" with the password "pw", stored through the editor.
    void NewOBrien() {
        // The script is queued before NewAthlete opens the editor, so the dialog finds it waiting.
        // It fills in the name and password and presses OK.
        Next<TUserMaintenance>([](TUserMaintenance &AForm) {
            AForm.edtName->setText("O'Brien");
            AForm.edtLoginPassword->setText("pw");
            AForm.ClickButton(AForm.btnOK);
        });
        // A fatal assertion inside this void helper only returns from the helper. The calling test
        // keeps running after a failure here.
        ASSERT_EQ(NewAthlete(nullptr), "O'Brien");
    }
    QString File(const QString &AName) const { return hvtest::homeDir() + "/" + AName; }
    // The bytes of a file, or of every file inside it when it is a zip (a spreadsheet).
    QByteArray Contents(const QString &AFile) {
        if (!AFile.endsWith(".xlsx"))
            return FileBytes(AFile);
        const QString folder = AFile + ".unzipped";
        EXPECT_TRUE(hv::ExtractZip(AFile, folder).opened);
        QByteArray all;
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            all += FileBytes(it.next());
        return all;
    }
};

} // namespace

// The password is kept apart from the table: GetLoginPassword gives "pw" while the LoginPassword
// column holds "". The cards must mask it, and no export, backup or table file may contain the
// bytes "pw".
TEST_F(AthleteGridTest, PasswordIsStoredAsideMaskedOnCardsAndNeverWritten) {
    NewOBrien();
    EXPECT_EQ(dm->GetLoginPassword("O'Brien"), "pw");
    EXPECT_EQ(Names(Users(), "LoginPassword"), QStringList{""});

    THVUserGrid grid;
    hv::GridCardView *cards = AddAthleteCards(grid, Users());
    hv::GridViewData &view = cards->Data();
    // The password row is switched on and the view rebuilt before its cell is read. This is what
    // lets the test check the mask.
    view.ColumnByName("vwUserPassword")->visible = true;
    view.Rebuild();
    EXPECT_EQ(view.CellText(0, view.ColumnIndex("vwUserPassword")), "********");
    EXPECT_EQ(view.CellText(0, view.ColumnIndex("vwUserName")), "O'Brien");

    for (const QString &name : {QStringLiteral("athletes.xlsx"), QStringLiteral("athletes.html"),
                                QStringLiteral("athletes.txt"), QStringLiteral("athletes.xml")}) {
        // The save dialog's answer is queued before each export, so the export writes to this
        // test's own file name.
        hvtest::dialogs().answerFiles({File(name)});
        if (name.endsWith("xlsx"))
            grid.ExportToExcel(true);
        else if (name.endsWith("html"))
            grid.ExportToHTML(true);
        else if (name.endsWith("txt"))
            grid.ExportToText(true);
        else
            grid.ExportToXML(true);
        EXPECT_EQ(grid.LastExportFileName, File(name));
        const QByteArray bytes = Contents(File(name));
        // The HTML and XML exports may escape the apostrophe. The check therefore accepts the raw
        // name or either entity form.
        EXPECT_TRUE(bytes.contains("O'Brien") || bytes.contains("O&apos;Brien") || bytes.contains("O&#39;Brien"))
            << name.toStdString();
        EXPECT_FALSE(bytes.contains("pw")) << name.toStdString();
    }
    // The last save dialog asked for XML; the box after it says the export is done.
    const auto &shown = hvtest::dialogs().shown;
    // shown records each dialog in order. The second to last is the XML save dialog, and the last
    // is the finished message naming the file.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.at(shown.size() - 2).filter, "XML (*.xml)|*.xml");
    EXPECT_EQ(shown.last().text, hv::ExportFinishedText(File("athletes.xml")));

    hvtest::dialogs().answerFiles({File("athletes.hvu")});
    grid.Backup();
    EXPECT_EQ(hvtest::dialogs().shown.last().caption, "Backup User Data");
    EXPECT_TRUE(FileBytes(File("athletes.hvu")).contains("O'Brien"));
    EXPECT_FALSE(FileBytes(File("athletes.hvu")).contains("pw"));

    const QString table = Users()->FileName();
    // The data module is destroyed first, then the table file on disk is read. This way the check
    // sees what was written when the module went away.
    dm.reset();
    EXPECT_TRUE(FileBytes(table).contains("O'Brien"));
    EXPECT_FALSE(FileBytes(table).contains("pw"));
}

// O'Brien already has "pw" stored aside, so the backup's "old" is ignored for her. Bob has none,
// so "bob-old" is taken. Both table cells end empty, and the backup file itself is not altered.
TEST_F(AthleteGridTest, RestoreKeepsAStoredPasswordAndTakesAnOldOneOnlyWhereNoneIs) {
    NewOBrien();
    // A backup an older program wrote: the passwords in the table.
    hv::DataSet old;
    // The backup copies the user table's field definitions. Its fields therefore match, unlike the
    // refused programmes backup in the next test.
    for (const hv::FieldDef &d : Users()->FieldDefs())
        old.AddField(d);
    old.CreateDataSet();
    for (const char *row : {"O'Brien", "Bob"}) {
        old.Append();
        old.FieldByName("Name")->SetAsString(row);
        old.FieldByName("LoginPassword")->SetAsString(QString::fromLatin1(row) == "Bob" ? "bob-old" : "old");
        old.Post();
    }
    old.SaveToFile(File("old.hvu"));
    const QByteArray backup = FileBytes(File("old.hvu"));

    THVUserGrid grid;
    AddAthleteCards(grid, Users());
    // One answer is for the restore question and one is for the open dialog. Both must be queued
    // before Import runs.
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answerFiles({File("old.hvu")});
    grid.Import();
    EXPECT_TRUE(hvtest::dialogs().shown.first().text.contains(GetFilesFolder()));
    EXPECT_EQ(hvtest::dialogs().shown.last().caption, "Restore Data from User Backup");
    EXPECT_EQ(Names(Users(), "Name"), (QStringList{"O'Brien", "Bob"}));
    EXPECT_EQ(Names(Users(), "LoginPassword"), (QStringList{"", ""}));
    EXPECT_EQ(dm->GetLoginPassword("O'Brien"), "pw");
    EXPECT_EQ(dm->GetLoginPassword("Bob"), "bob-old");
    EXPECT_FALSE(FileBytes(Users()->FileName()).contains("bob-old"));
    EXPECT_EQ(FileBytes(File("old.hvu")), backup);
}

// A programmes backup has other fields, so the import stops with "its fields differ". Neither the
// chosen file nor the users' table file changes.
TEST_F(AthleteGridTest, ABackupOfAnotherTableIsRefusedAndNothingChanges) {
    NewOBrien();
    dm->cdsProgrammes->AppendRecord({1, "Base block", "", 4});
    dm->cdsProgrammes->SaveToFile(File("programmes.hvu"));
    const QByteArray file = FileBytes(File("programmes.hvu"));
    // The comma operator saves the users' table first and then reads the file's bytes. The
    // baseline is the current table, not a stale file.
    const QByteArray table = (Users()->SaveToFile(), FileBytes(Users()->FileName()));

    THVUserGrid grid;
    AddAthleteCards(grid, Users());
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answerFiles({File("programmes.hvu")});
    grid.Import();
    EXPECT_TRUE(hvtest::dialogs().lastText().contains("its fields differ")) << hvtest::dialogs().lastText().toStdString();
    EXPECT_EQ(Names(Users(), "Name"), QStringList{"O'Brien"});
    EXPECT_EQ(FileBytes(File("programmes.hvu")), file);
    EXPECT_EQ(FileBytes(Users()->FileName()), table);

    // No at the question restores nothing either.
    hvtest::dialogs().answer(mrNo);
    grid.Import();
    EXPECT_EQ(Names(Users(), "Name"), QStringList{"O'Brien"});
}

// O'Brien has two of the three heart sets, and the power table holds only Bob's set. The zone
// table has a filter text that is switched off. After the page closes, both the text and the off
// state must come back.
TEST_F(AthleteGridTest, HeartZonesPageListsOnlyTheAthletesSetsAndGivesTheFilterBack) {
    Users()->AppendRecord({"O'Brien"});
    Users()->AppendRecord({"Bob"});
    dm->cdsZones->AppendRecord({"O'Brien", "(Unspecified)", EncodeDate(2024, 1, 1), 200, 180, 160, 140, 120});
    dm->cdsZones->AppendRecord({"Bob", "(Unspecified)", EncodeDate(2024, 1, 2), 190, 170, 150, 130, 110});
    dm->cdsZones->AppendRecord({"O'Brien", "Cycling", EncodeDate(2024, 1, 3), 195, 175, 155, 135, 115});
    dm->cdsPZones->AppendRecord({"Bob", "(Unspecified)", EncodeDate(2024, 1, 2), 2500, 312, 300, 262, 225, 187, 137});
    dm->cdsZones->SetFilter("Sport = 'Running'");
    dm->cdsZones->SetFiltered(false);
    ASSERT_TRUE(Users()->Locate("Name", "O'Brien"));
    Next<TUserMaintenance>([this](TUserMaintenance &AForm) {
        EXPECT_EQ(AForm.Page(), TUserMaintenance::pgHeartZones);
        // Names reads through a cloned cursor over all rows and gives 3. RecordCount sees the
        // page's filtered view and gives 2.
        EXPECT_EQ(Names(dm->cdsZones, "Name").size(), 3);
        EXPECT_EQ(dm->cdsZones->RecordCount(), 2);
        EXPECT_EQ(AForm.grdZones->Data().RowCount(), 2);
        EXPECT_EQ(dm->cdsPZones->RecordCount(), 0);  // Bob's power set is not his
        AForm.ClickButton(AForm.btnCancel);
    });
    THVUserGrid grid;
    AddAthleteCards(grid, Users());
    grid.OpenUserHeartZones();
    EXPECT_EQ(dm->cdsZones->Filter(), "Sport = 'Running'");
    EXPECT_FALSE(dm->cdsZones->Filtered());
    EXPECT_EQ(dm->cdsZones->RecordCount(), 3);
    EXPECT_FALSE(dm->cdsPZones->Filtered());
}

// Row visibility is written under the grid's key plus "\Rows", and a named layout under the
// favourites path plus its name plus "\Rows". A second grid on the same key loads what the first
// one stored.
TEST_F(AthleteGridTest, CardRowsAreKeptInTheSettingsAndInNamedLayouts) {
    Users()->AppendRecord({"Ann"});
    const QString key = "\\Software\\Halvoran\\RV3\\User";
    {
        THVUserGrid grid;
        grid.SetRegistryPath(key);
        grid.SetStoreInRegistry(true);
        grid.FavouriteRegPath = "\\Software\\Halvoran\\RV3\\Favourites\\Users";
        hv::GridCardView *cards = AddAthleteCards(grid, Users());
        grid.Loaded();
        Next<TUserManager>([](TUserManager &AForm) {
            EXPECT_EQ(AForm.windowTitle(), "User Options");
            EXPECT_EQ(AForm.lbxRows->item(0)->text(), "Person");
            AForm.lbxRows->item(1)->setCheckState(Qt::Unchecked);   // Colour
            AForm.lbxRows->item(13)->setCheckState(Qt::Checked);    // Phone
            AForm.ClickButton(AForm.btnOK);
        });
        grid.UserManager();
        EXPECT_FALSE(cards->Data().ColumnByName("vwUserColour")->visible);
        EXPECT_TRUE(cards->Data().ColumnByName("vwUserPhone")->visible);
        grid.AddFavourite("Phones");
        // The favourites path uses backslashes to separate key levels. A layout name containing
        // one is refused with a message.
        grid.AddFavourite("a\\b");
        EXPECT_EQ(hvtest::dialogs().lastText(), "A layout name cannot contain a backslash (\\).");
        // Phone is hidden by hand and the "Phones" layout is reloaded. Seeing the row again shows
        // that the layout kept it.
        cards->Data().ColumnByName("vwUserPhone")->visible = false;
        grid.LoadFavourite("Phones");
        EXPECT_TRUE(cards->Data().ColumnByName("vwUserPhone")->visible);
    }
    EXPECT_FALSE(RegReadBool(key + "\\Rows", "vwUserColour", true));
    EXPECT_TRUE(RegReadBool("\\Software\\Halvoran\\RV3\\Favourites\\Users\\Phones\\Rows", "vwUserPhone", false));
    THVUserGrid again;
    again.SetRegistryPath(key);
    again.SetStoreInRegistry(true);
    hv::GridCardView *cards = AddAthleteCards(again, Users());
    again.Loaded();
    EXPECT_FALSE(cards->Data().ColumnByName("vwUserColour")->visible);
    EXPECT_TRUE(cards->Data().ColumnByName("vwUserPhone")->visible);
}

// Two commands are checked: Create New Item and Open Any on the user page. Each opens the editor,
// and each bumps the athlete-tab hook once. modalRuns counts both dialogs.
TEST_F(AthleteGridTest, MainWindowCommandsReachTheEditor) {
    Main();
    InstallDialogs();
    int tabs = 0;
    TfrmMain::Hooks().DoAthleteTabs = [&tabs] { ++tabs; };
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_TRUE(AForm.dxmNew->isEnabled());  // asks the main window for the next athlete
        AForm.edtName->setText("Ann");
        AForm.ClickButton(AForm.btnOK);
    });
    Main().InvokeNewItem(3);  // "Athlete" of Create New Item
    EXPECT_EQ(Names(Users(), "Name"), QStringList{"Ann"});
    EXPECT_EQ(tabs, 1);
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        // An athlete that is already stored opens with its name locked.
        EXPECT_FALSE(AForm.edtName->isEnabled());
        EXPECT_EQ(AForm.edtName->text(), "Ann");
        AForm.ClickButton(AForm.btnCancel);
    });
    // Open Any acts on the active page. With the user page active, it opens the current athlete,
    // Ann.
    Main().SetActivePage(apUser);
    Main().actOpenAnyExecute();
    EXPECT_EQ(tabs, 2);
    EXPECT_EQ(modalRuns, 2);
}
