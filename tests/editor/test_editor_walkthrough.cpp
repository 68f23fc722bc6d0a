// A user's first exercises, through the main window's commands: create one, open and
// change it, repeat a new one over three days, then step through the log. Each page of
// the editor is pictured on the way (test-output/editor-*.png).
#include "EditorFixture.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVPageControl.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>

namespace {

// Pending events are processed first so the form's layout and paint are current when it is
// grabbed; a failed save fails the test with the picture's name but does not stop the walkthrough.
void Picture(TfrmMaintenance &AForm, const QString &AName) {
    QApplication::processEvents();
    EXPECT_TRUE(AForm.grab().save(hvtest::outputDir() + "/editor-" + AName + ".png")) << AName.toStdString();
}

} // namespace

// Each phase works on the rows the one before left: one exercise after the create, still one after
// the edit, four after the repeat adds three, and the stepping reads those four.
TEST_F(EditorTest, WalkThroughCreateEditRepeatAndStep) {
    main->SetActivePage(apLog);
    main->resize(1024, 700);

    // Create.
    WhileShown([](TfrmMaintenance &f) {
        // The callback is registered before InvokeNewItem below opens the editor, so everything
        // here runs inside the shown form.
        f.resize(680, 600);
        Choose(f, "Ann", "Cycling");
        f.cbxEvents->setCurrentIndex(f.cbxEvents->findText("Club Run"));
        f.cbxTypes->setCurrentIndex(f.cbxTypes->findText("Endurance"));
        // A TDateTime counts days, so adding 0.25 puts the date at 06:00; the start time is set
        // separately in dtTime.
        f.dtDate->SetDateTime(EncodeDate(2024, 4, 2) + 0.25);
        f.dtTime->SetDateTime(EncodeTime(6, 30, 0, 0));
        f.SetDuration(EncodeTime(1, 30, 0, 0));
        f.edtDistance->setValue(45);
        f.edtComments->setPlainText("Easy spin with the club, see www.example.com/club for the route.");
        Picture(f, "1-new-general");
        // dxmShowGeneralClick switches the editor's page; pages 1 to 5 are, in turn, advanced,
        // heart and power, sets, race and equipment, and recurrence.
        f.dxmShowGeneralClick(1);
        f.cbxIntensity->setCurrentIndex(5);
        f.cbxMorale->setCurrentIndex(2);
        f.edtTemperature->setValue(14);
        f.edtAltitudeClimbed->setValue(420);
        Picture(f, "2-new-advanced");
        f.dxmShowGeneralClick(2);
        f.edtAverageHeart->setValue(138);
        f.edtMaxHeart->setValue(161);
        f.edtPedalBalance->setValue(48.3);
        f.dtZone[2]->setTime(QTime(0, 45));
        Picture(f, "3-new-heart-power");
        f.dxmShowGeneralClick(3);
        Picture(f, "4-new-sets");
        f.dxmShowGeneralClick(4);
        f.chkRace->setChecked(true);
        // setChecked alone does not run the handler, so chkRaceClick is called by hand; its effect
        // shows later as the race flag on the saved row and the title "Race".
        f.chkRaceClick();
        Picture(f, "5-new-race-equipment");
        f.dxmShowGeneralClick(5);
        Picture(f, "6-new-recurrence");
        f.dxmSaveAndCloseClick();
    });
    main->InvokeNewItem(0);
    ASSERT_EQ(Master()->RecordCount(), 1);
    EXPECT_TRUE(Tables()->cdsMasterRace->AsBoolean());

    // Edit: the log's Open.
    Master()->First();
    WhileShown([](TfrmMaintenance &f) {
        EXPECT_DOUBLE_EQ(f.edtDistance->value(), 45);
        EXPECT_EQ(f.windowTitle(), "Race");
        f.edtDistance->setValue(50);
        Picture(f, "7-edit-general");
        f.dxmSaveAndCloseClick();
    });
    // Master()->First() above makes the one exercise current, so the log's Open edits it.
    main->actOpenAnyExecute();
    ASSERT_EQ(Master()->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 50);

    // Repeat: a new run on three days in a row, five minutes longer each day.
    WhileShown([](TfrmMaintenance &f) {
        Choose(f, "Bob", "Running");
        // Adding 0.75 puts the start at 18:00 on that day.
        f.dtDate->SetDateTime(EncodeDate(2024, 4, 3) + 0.75);
        f.SetDuration(EncodeTime(0, 30, 0, 0));
        f.edtDistance->setValue(6);
        f.dxmShowGeneralClick(5);
        // Three occurrences, each five minutes longer than the last, turn the one new run into
        // three rows: 0:30, 0:35 and 0:40.
        f.edtEndAfter->setValue(3);
        f.edtAutoDuration->setValue(5);
        Picture(f, "8-repeat-recurrence");
        f.dxmSaveAndCloseClick();
    });
    main->InvokeNewItem(0);
    ASSERT_EQ(Master()->RecordCount(), 4);

    // Step through the log from the first exercise.
    ASSERT_TRUE(Master()->Locate("Person", "Ann"));
    QStringList seen;
    WhileShown([&](TfrmMaintenance &f) {
        // Three rows are recorded, each followed by dxmNext; the fourth is read after the last
        // step without stepping again, giving four entries in log order.
        for (int i = 0; i < 3; ++i) {
            seen << f.cbxPerson->currentText() + " " + FormatDateTime("dd/mm", f.dtDate->DateTime()) + " " +
                        f.dtDuration->time().toString("H:mm");
            f.dxmNext->trigger();
        }
        seen << f.cbxPerson->currentText() + " " + FormatDateTime("dd/mm", f.dtDate->DateTime()) + " " +
                    f.dtDuration->time().toString("H:mm");
        Picture(f, "9-step-next");
    });
    main->actOpenAnyExecute();
    EXPECT_EQ(seen, (QStringList{"Ann 02/04 1:30", "Bob 03/04 0:30", "Bob 04/04 0:35", "Bob 05/04 0:40"}));
    EXPECT_EQ(Master()->RecordCount(), 4);
    // No dialog may appear anywhere in the walkthrough.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}
