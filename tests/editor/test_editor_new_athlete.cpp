// A new exercise starts with the athlete the diary makes obvious: the options' default athlete,
// or the only one there is.
#include "EditorFixture.h"

TEST_F(EditorTest, ANewExerciseTakesTheDefaultOrTheOnlyAthlete) {
    struct Case { const char *defaultAthlete; bool bobStays; const char *expected; };
    const Case cases[] = {
        {"", true, ""},         // two athletes, no default: the user chooses
        {"Bob", true, "Bob"},   // the default athlete of the options
        {"Carl", true, ""},     // a default nobody in the diary has
        {"", false, "Ann"},     // the only athlete
        {"Carl", false, "Ann"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.defaultAthlete) + (c.bobStays ? " with Bob" : " alone"));
        if (!c.bobStays && dm->cdsUser->Locate("Name", "Bob"))
            dm->cdsUser->Delete();
        Options.HRAthlete = QString::fromLatin1(c.defaultAthlete);
        QPointer<TfrmHVMaintenance> editor = CreateMaintenanceForm(main.get());
        QString shown = "<not shown>";
        WhileShown([&](TfrmMaintenance &f) { shown = f.cbxPerson->currentText(); });
        editor->NewEntry(QString());
        EXPECT_EQ(shown, QString::fromLatin1(c.expected));
    }
    Options.HRAthlete.clear();
}

TEST_F(EditorTest, AnOpenedExerciseKeepsItsOwnAthlete) {
    Options.HRAthlete = "Ann";
    AddExercise(1, EncodeDate(2024, 3, 1), 5, 0, "Bob");
    main->SetActivePage(apLog);
    QPointer<TfrmHVMaintenance> editor = CreateMaintenanceForm(main.get());
    QString shown;
    WhileShown([&](TfrmMaintenance &f) { shown = f.cbxPerson->currentText(); });
    editor->OpenEntry();
    EXPECT_EQ(shown, "Bob");
    Options.HRAthlete.clear();
}
