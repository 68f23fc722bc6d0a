// Pictures of the log page as a user sees it (grouped, with footers, a preset and an
// exercise's sets open) and of the find and replace dialogs; the diary is kept beside
// them for opening in the program.
#include "LogFixture.h"

#include "mainwindow/Form_FindReplace.h"
#include "foundation/HVBaseForm.h"
#include "foundation/HVComboBox.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

using namespace logtest;

// Builds a diary of two athletes and 24 exercises, then saves pictures of two layouts and of both
// find and replace dialogs into the test output folder; each save is asserted, so a failed write
// fails the test.
TEST_F(LogWindow, PicturesOfTheLogAndItsDialogs) {
    AddAthlete("Ann");
    AddAthlete("Ben");
    Create();
    const char *comments[] = {"Hill repeats, 6 x 400 m", "Easy recovery run\nlegs tired", "", "Long run with the club",
                              "Intervals on the track"};
    const QList<QPair<QString, int>> colours{{"Run", 0xC8E6FF}, {"Swim", 0xFFE8C8}};
    for (const auto &c : colours) {
        // Each sport's row is found by name before its Colour is set, so the colour-by-sport view
        // tells the two sports apart.
        dm->cdsSport->Locate("Sport", c.first);
        dm->cdsSport->Edit();
        dm->cdsSport->FieldByName("Colour")->SetAsInteger(c.second);
        dm->cdsSport->Post();
    }
    qint64 withSets = 0;
    for (int i = 0; i < 24; ++i) {
        const char *sport = i % 3 == 0 ? "Swim" : "Run";
        // Worked case, i = 3: a Swim (3 % 3 == 0) of 1.75 (0.75 + 1 * 0.5) and 1800 (1500 + 100 *
        // 3), by Ben since i is odd, with comments[3]; dates step 1.5 days from 2 March 2015.
        const qint64 key = AddExercise(At(2015, 3, 2) + i * 1.5, sport, 0.75 + (i % 4) * 0.5,
                                       i % 3 == 0 ? 1500 + 100 * i : 8 + i * 0.7, i % 2 ? "Ben" : "Ann",
                                       comments[i % 5]);
        // The new row is located by its key so the edits below land on it.
        Tables().cdsMaster->Locate("Key", key);
        Tables().cdsMaster->Edit();
        Tables().dsPomvexAverage->SetAsFloat(i % 3 == 0 ? 40 + i : 10.5 + (i % 5) * 0.4);
        Tables().cdsMasterFlag->SetAsInteger(i % 7);
        Tables().cdsMasterRace->SetAsBoolean(i == 7);
        Tables().cdsMasterheartfile->SetAsString(i % 4 == 1 ? QString("run%1.hrm").arg(i) : QString());
        Tables().dsPomvexHeartAverage->SetAsFloat(135 + i);
        Tables().dsPomvexHeartMaximum->SetAsFloat(165 + i);
        Tables().dsPomvexHeartMinimum->SetAsFloat(95 + i % 9);
        Tables().cdsMasterHZone1->SetAsFloat(i % 5);
        Tables().cdsMasterHZone2->SetAsFloat(10 + i % 7);
        Tables().cdsMasterHZone3->SetAsFloat(40);
        Tables().cdsMasterHZone4->SetAsFloat(30);
        // For i = 6 this is 20 - 1 - 6 = 13.
        Tables().cdsMasterHZone5->SetAsFloat(20 - i % 5 - i % 7);
        Tables().cdsMaster->Post();
        // The assignment inside the condition keeps only the fifth exercise's key, and the sets
        // are appended only when that key is nonzero.
        if (i == 4 && (withSets = key))
            for (const char *move : {"Squat", "Lunge", "Plank"})
                Tables().cdsDetail->AppendRecord({key, move, 1.5 / 1440, 3, 12, 40.0});
    }
    // The override and the resize fix the pictures' size; the override is cleared again at the
    // test's end.
    TfrmHVBase::SetScreenSizeOverride(QSize(1280, 800));
    form->resize(1280, 800);
    Show();
    QApplication::processEvents();
    const QString shots = hvtest::outputDir() + "/log";
    QDir().mkpath(shots);

    hv::GridViewData &d = Page().vwMaster->Data();
    // A preset restores the designed layout: the grouping comes after it.
    auto groupBySport = [&d, this] {
        d.GroupBy(d.ColumnIndex("vwMasterSport"));
        // Expanding every group before the refresh makes the picture show the rows, not only group
        // headers.
        d.SetAllExpanded(true);
        Page().vwMaster->Refresh();
    };
    Page().grpPresets->button(1)->click();   // Heart Rate
    groupBySport();
    Page().grpColourBy->actions().at(1)->trigger();
    Page().vwMaster->ExpandAllDetails(true);
    // Focusing the exercise with sets keeps its open detail rows in view.
    Page().vwMaster->FocusDataRow(DataRow(withSets));
    // Pending layout and paint events run before the grab, or the picture could show a stale view.
    QApplication::processEvents();
    ASSERT_TRUE(form->grab().save(shots + "/log_grouped_heart_rate.png"));

    Page().grpPresets->button(4)->click();   // Performance
    groupBySport();
    Page().grpColourBy->actions().at(0)->trigger();
    Page().actShowComments->trigger();
    Page().vwMaster->ExpandAllDetails(true);
    Page().vwMaster->FocusDataRow(DataRow(withSets));
    QApplication::processEvents();
    ASSERT_TRUE(form->grab().save(shots + "/log_grouped_performance.png"));
    // Triggered a second time, the comments go back as they were before the second picture.
    Page().actShowComments->trigger();

    {
        // Both dialogs live only in this block, so they are gone before the form is reset.
        TfrmFindReplace find(form.get());
        find.SetMode(frFind);
        find.edtFind->setText("hill");
        find.show();
        QApplication::processEvents();
        ASSERT_TRUE(find.grab().save(shots + "/find.png"));
        TfrmFindReplace replace(form.get());
        replace.SetMode(frReplace);
        replace.cbxLookIn->setCurrentIndex(1);
        replace.cbxFind->setCurrentIndex(replace.cbxFind->findText("Run"));
        // findText gives -1 for a missing item, which leaves the box with no selection.
        replace.cbxReplace->setCurrentIndex(replace.cbxReplace->findText("Running"));
        replace.show();
        QApplication::processEvents();
        ASSERT_TRUE(replace.grab().save(shots + "/replace.png"));
    }

    // The diary, for opening in the program.
    const QString diary = shots + "/diary";
    // The window and the data module are released before the diary's files are copied.
    form.reset();
    dm.reset();
    // QFile::copy does not overwrite, so the folder is emptied first to hold only this run's
    // files.
    QDir(diary).removeRecursively();
    QDir().mkpath(diary + "/Data");
    // The data folder's path is joined straight to each name, so it must end with a separator.
    for (const QString &f : QDir(GetDataFolder()).entryList({"*.hvd"}, QDir::Files))
        QFile::copy(GetDataFolder() + f, diary + "/Data/" + f);
    TfrmHVBase::SetScreenSizeOverride(QSize());
}
