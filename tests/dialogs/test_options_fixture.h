#pragma once
// Set-up of the options tests: the options record as on first use (and as it was
// afterwards), the options dialog run through a script, and exercises to recalculate.
#include "DialogsFixture.h"

#include "dialogs/Form_Options.h"
#include "dialogs/Install_Dialogs.h"
#include "mainwindow/ExerciseTables.h"

#include <QPointer>

namespace hvtest {

class OptionsTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        saved = Options;
        Options.LoadFromRegistry();
    }
    void TearDown() override {
        DialogsTest::TearDown();
        Options = saved;
    }

    // Shows the options dialog on a page, driven by AScript, and releases it.
    void Run(std::function<void(TfrmOptions &)> AScript, int APage = TfrmOptions::pgOptions) {
        Next<TfrmOptions>(std::move(AScript));
        QPointer<TfrmOptions> form = new TfrmOptions;
        form->SelectPage(APage);
        form->ShowModal();
        delete form.data();
        FlushDeletes();
    }

    // The dialogs installed on a diary that has its sports (an empty one starts the wizard).
    void InstallDialogsOnADiary() {
        InstallDialogs();
        if (dm->cdsSport->IsEmpty())
            dm->cdsSport->AppendRecord({"Walking", "km", "kph", "", 1, QVariant(), ""});
    }

    // An exercise of the main window's table.
    void AddExercise(qlonglong AKey, const QString &ASport, double ADistance, int AIntensity, TDateTime ADuration,
                     int APoints) {
        TExerciseTables *t = Main().Tables();
        t->cdsMaster->Append();
        t->cdsMasterKey->SetAsLargeInt(AKey);
        t->dsPomvexSport->SetAsString(ASport);
        t->dsPomvexDistance->SetAsFloat(ADistance);
        t->cdsMasterIntensity->SetAsInteger(AIntensity);
        t->dsPomvexDuration->SetAsDateTime(ADuration);
        t->cdsMasterPoints->SetAsInteger(APoints);
        t->cdsMaster->Post();
    }

    // Points of every exercise in the table's order, whatever its filter.
    QList<int> Points() {
        hv::DataSet all;
        all.CloneCursor(*Main().Tables()->cdsMaster, true);
        QList<int> points;
        for (all.First(); !all.Eof(); all.Next())
            points << all.FieldByName("Points")->AsInteger();
        return points;
    }

    TOptions saved;
};

} // namespace hvtest
