// Pictures of the editors, the goal dialog, both uses of the favourites dialog and the
// frames, as a user sees them (written to the test output folder).
#include "DialogsFixture.h"

#include "dialogs/Form_Event.h"
#include "dialogs/Form_Favourites.h"
#include "dialogs/Form_Goal.h"
#include "dialogs/Form_Sport.h"
#include "dialogs/Form_Type.h"
#include "dialogs/Frame_ExerciseCategories.h"
#include "dialogs/Frame_PlannerPeriods.h"
#include "dialogs/Frame_PlannerStyles.h"
#include "dialogs/HVColourCombo.h"
#include "dialogs/HVItemsFrame.h"
#include "dialogs/HVLinkMemo.h"
#include "foundation/HVUtilities.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace screens_test {

using hvtest::DialogsTest;

namespace {

// Writes one picture to the "dialogs" output folder. A failed save is reported with AName. mkpath
// does nothing when the folder is already there.
void Save(QWidget &AWidget, const QString &AName) {
    const QString folder = hvtest::outputDir() + "/dialogs";
    QDir().mkpath(folder);
    // Showing first, then adjustSize, gives the widget its laid-out size before grab takes the
    // picture.
    AWidget.show();
    AWidget.adjustSize();
    EXPECT_TRUE(AWidget.grab().save(folder + "/" + AName + ".png")) << AName.toStdString();
}

// Builds a script for Next<T> that pictures the form and closes it, so the editor call that showed
// it returns. AName is captured by value because the script runs after Shoot has returned.
template <class T> std::function<void(T &)> Shoot(const QString &AName) {
    return [AName](T &AForm) {
        Save(AForm, AName);
        AForm.Close();
    };
}

} // namespace

TEST_F(DialogsTest, Screens) {
    dm->cdsSport->AppendRecord({"Running", "km", "kph", "1", 4, 0x00A5FF, ""});
    // Puts the cursor on the appended row before the editor is opened.
    dm->cdsSport->First();
    Next<TfrmSport>(Shoot<TfrmSport>("sport_editor"));
    EditSport();
    dm->cdsEvents->AppendRecord({"Club Race", 0x32CD32, "Results at www.example.com/results\nBus leaves at 7"});
    dm->cdsEvents->First();
    Next<TfrmEvent>(Shoot<TfrmEvent>("event_editor"));
    EditEvent();
    // No type is seeded, so this pictures the editor as it opens for a new type.
    Next<TfrmType>(Shoot<TfrmType>("type_editor"));
    AddType();

    dm->cdsUser->AppendRecord({"Ann"});
    dm->cdsGoals->AppendRecord({"Ann", "Sub 3 marathon", 3, EncodeDate(2026, 4, 12),
                                "Long runs on Sundays, plan at https://example.com/plan"});
    dm->cdsGoals->First();
    Next<TfrmGoal>(Shoot<TfrmGoal>("goal_dialog"));
    OpenGoal();

    // A saved entry favourite, so the favourites dialog has an existing name in its list.
    RegWriteFloat("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Hills", "edtDistance", 8.5);
    Next<TfrmFavourites>([](TfrmFavourites &f) {
        f.cbxName->setEditText("Long Run");
        Save(f, "favourites_add");
        f.Close();
    });
    QString name;
    // The first argument picks the use. 0 and 1 give the pictures "favourites_add" and
    // "favourites_add_log_view".
    AddToFavourites(0, name);
    Next<TfrmFavourites>([](TfrmFavourites &f) {
        f.cbxName->setCurrentIndex(0);
        Save(f, "favourites_delete");
        f.Close();
    });
    DeleteFromFavourites(0);
    Next<TfrmFavourites>([](TfrmFavourites &f) {
        f.cbxName->setEditText("Weekly totals");
        Save(f, "favourites_add_log_view");
        f.Close();
    });
    AddToFavourites(1, name);

    // The frames are built on their own, with no dialog around them. Item 1 is selected so the
    // picture shows a highlighted row.
    TframeItems items;
    items.lbxItems->addItems({"Rain", "Sun", "Wind", "Hail"});
    items.lbxItems->item(1)->setSelected(true);
    Save(items, "frame_items");
    TframeExerciseCategories categories;
    categories.SetExerciseCategories("Red Category", "Orange Category", "Yellow Category", "Green Category",
                                     "Blue Category", "Purple Category");
    Save(categories, "frame_categories");
    TframePlannerPeriods periods;
    // Seven periods, the last one blank.
    periods.SetStylePeriods({"Base Training", "Build", "Peak", "Race", "Recovery", "Transition", ""});
    Save(periods, "frame_periods");
    TframePlannerStyles styles;
    styles.SetStyleLabels({"Easy", "Steady", "Tempo", "Intervals", "Long", "Race", "Rest"});
    styles.SetFontStyle(QFont(QApplication::font().family(), 8));
    Save(styles, "frame_styles");
}

} // namespace screens_test
