// Manual heart-rate entry (the dialog, the file it writes, the editor's command handing it to
// the import) and the summary loaders of the PowerTap, Cardio and SLG charts.
#include "EditorFixture.h"
#include "editor/Form_HeartManual.h"
#include "editor/HeartImportKinds.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "recordings/HVCardioChart.h"
#include "recordings/HVPowerTapChart.h"
#include "recordings/HVSLGChart.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

// The editor with the import replaced by a record of its calls.
class TImportDouble : public TfrmMaintenance {
public:
    using TfrmMaintenance::TfrmMaintenance;
    struct TCall {
        QStringList Files;
        int Index;
        bool Immediate, Manual;
        QString Athlete;
        bool Agent;
        QString HeartFileName;   // the editor's while the import runs
    };
    QList<TCall> Calls;
    void ImportHeartFiles(const QStringList &AFiles, int AIndex, bool AImmediate, bool AManual,
                          const QString &AAthlete, bool AAgent) override {
        Calls.append({AFiles, AIndex, AImmediate, AManual, AAthlete, AAgent, HeartFileName()});
    }
};

struct TManualInput {
    int Interval = 5, Lower = 120, Upper = 160;
    QString Rates = "136\n142\n151";
};

// The dialog gets AInput and OK; AShown sees it afterwards. Answers what the dialog closed with.
void Answer(const TManualInput &AInput, const std::function<void(TfrmHeartManual &)> &AShown = {}) {
    SetModalRunner([AInput, AShown](QDialog *ADialog) {
        auto *form = qobject_cast<TfrmHeartManual *>(ADialog);
        EXPECT_TRUE(form);
        form->show();
        form->edtInterval->setValue(AInput.Interval);
        form->edtLower->setValue(AInput.Lower);
        form->edtUpper->setValue(AInput.Upper);
        form->memHRData->setPlainText(AInput.Rates);
        form->ClickButton(form->btnOK);
        if (AShown)
            AShown(*form);
        if (form->isVisible())
            form->ClickButton(form->btnCancel);
        return form->ModalResult();
    });
}

struct HeartManual : EditorTest {
    void TearDown() override {
        SetModalRunner({});
        EditorTest::TearDown();
    }
    std::unique_ptr<TImportDouble> Double() {
        auto editor = std::make_unique<TImportDouble>(main.get());
        editor->ClearEntry();
        Choose(*editor, "Ann", "Cycling");
        editor->dtDate->SetDateTime(EncodeDate(2015, 3, 21));
        editor->dtTime->SetDateTime(EncodeTime(7, 30, 0, 0));
        editor->SetDuration(EncodeTime(1, 5, 0, 0));
        return editor;
    }
};

} // namespace

TEST_F(HeartManual, DialogRefusesWhatTheReaderCannotRead) {
    struct TCase {
        TManualInput Input;
        const char *Message;   // nullptr: accepted
    };
    const auto with = [](auto AChange) {
        TManualInput input;
        AChange(input);
        return input;
    };
    const TCase cases[] = {
        {with([](TManualInput &i) { i.Interval = 0; }), "You must enter an interval in seconds"},
        {with([](TManualInput &i) { i.Lower = 0; }), "You must enter a lower limit"},
        {with([](TManualInput &i) { i.Upper = 0; }), "You must enter an upper limit"},
        {with([](TManualInput &i) { i.Rates = "136\n142\n\n\n"; }), "You must enter at least 3 heart rate values"},
        {with([](TManualInput &i) { i.Lower = 150, i.Upper = 120; }), "Lower Limit cannot be greater than the Upper Limit"},
        {with([](TManualInput &i) { i.Rates = "136\nabc\n151"; }), "Line 2 is not a heart rate value."},
        {with([](TManualInput &i) { i.Rates = "136\n254\n151"; }), "Line 2 is not a heart rate value."},
        {with([](TManualInput &i) { i.Rates = "136\n\n151"; }), "Line 2 is not a heart rate value."},
        {with([](TManualInput &i) { i.Rates = "136\n142\n0"; }), "Line 3 is not a heart rate value."},
        {with([](TManualInput &i) { i.Lower = i.Upper = 120; }), nullptr},
        {with([](TManualInput &i) { i.Rates = "136\n142\n151\n\n  \n"; }), nullptr},
    };
    for (const TCase &c : cases) {
        hvtest::dialogs().shown.clear();
        bool stayed = false;
        Answer(c.Input, [&stayed](TfrmHeartManual &AForm) { stayed = AForm.isVisible(); });
        QString file;
        ShowHeartManual("Ann", "150321", "07.30.00", "01.05.00", file);
        if (c.Message) {
            EXPECT_TRUE(stayed) << c.Message;
            EXPECT_EQ(hvtest::dialogs().lastText(), c.Message);
            EXPECT_TRUE(file.isEmpty());
        } else {
            EXPECT_FALSE(stayed);
            EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
            EXPECT_EQ(file, GetFilesFolder() + "h150321_073000.raw");
        }
    }
}

TEST_F(HeartManual, TypedRatesBecomeTheExercisesRecording) {
    auto editor = Double();
    Answer(TManualInput(), [](TfrmHeartManual &AForm) {
        AForm.grab().save(hvtest::outputDir() + "/heart_manual.png");
    });
    editor->btnManualClick();
    ASSERT_EQ(editor->Calls.size(), 1);
    const TImportDouble::TCall &call = editor->Calls.first();
    const QString file = GetFilesFolder() + "h150321_073000.raw";
    EXPECT_EQ(call.Files, QStringList{file});
    EXPECT_EQ(call.Index, 5);
    EXPECT_FALSE(call.Immediate);
    EXPECT_TRUE(call.Manual);
    EXPECT_EQ(call.Athlete, "Ann");
    EXPECT_FALSE(call.Agent);
    EXPECT_EQ(call.HeartFileName, file);
    EXPECT_EQ(editor->HeartFileName(), "h150321_073000.raw");

    QStringList lines;
    ASSERT_TRUE(ReadTextLines(file, lines));
    EXPECT_EQ(lines, QStringList({"251", "5", "0", "120", "160", "0", "0", "136", "07.30.00", "0", "142", "254", "151",
                                  "01.05.00", "255"}));
    // The Cardio chart reads it back.
    TChartCardio chart;
    chart.LoadFile("Ann", file, "Cycling");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(chart.SeriesAt(0).YValues(), std::vector<double>({136, 142, 151}));
    EXPECT_EQ(chart.SessionDateTime, EncodeDateTime(2015, 3, 21, 7, 30, 0, 0));
    EXPECT_NEAR(chart.ExerciseDuration, EncodeTime(1, 5, 0, 0), 1e-9);
}

TEST_F(HeartManual, CommandChecksFirstAndNeverOverwritesAnotherExercisesFile) {
    // No duration: the message, no dialog.
    auto editor = Double();
    editor->SetDuration(0);
    int shown = 0;
    SetModalRunner([&shown](QDialog *) { return ++shown, int(mrCancel); });
    editor->btnManualClick();
    EXPECT_EQ(hvtest::dialogs().lastText(), "You must select an athlete and duration before entering manual heart rate data");
    EXPECT_EQ(shown, 0);

    // A heart file already there: No keeps it; Yes then Cancel keeps it too.
    editor->SetDuration(EncodeTime(1, 5, 0, 0));
    editor->SetHeartFileName("ride.gf3");
    hvtest::dialogs().answer(mrNo);
    editor->btnManualClick();
    EXPECT_EQ(shown, 0);
    hvtest::dialogs().answer(mrYes);
    editor->btnManualClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(editor->HeartFileName(), "ride.gf3");
    EXPECT_TRUE(editor->Calls.isEmpty());
    EXPECT_TRUE(QDir(GetFilesFolder()).entryList({"*.raw"}).isEmpty());

    // Another exercise's recording under the same name stays; this one gets a suffix.
    AddExercise(1, EncodeDate(2015, 3, 21), 10);
    Master()->Edit();
    Master()->FieldByName("heartfile")->SetAsString("h150321_073000.raw");
    Master()->Post();
    const QString taken = GetFilesFolder() + "h150321_073000.raw";
    QFile other(taken);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's\r\n");
    other.close();
    editor->SetHeartFileName("");
    Answer(TManualInput());
    editor->btnManualClick();
    ASSERT_EQ(editor->Calls.size(), 1);
    EXPECT_EQ(editor->HeartFileName(), "h150321_073000_2.raw");
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(taken, lines));
    EXPECT_EQ(lines, QStringList{"someone else's"});
}

TEST_F(HeartManual, SummaryLoadersFillTheEditor) {
    auto editor = Double();
    const auto load = [&](TDeviceChart AKind, THeartChart &AChart) {
        ASSERT_TRUE(HeartImportKinds().LoadSummary[size_t(AKind)]);
        HeartImportKinds().LoadSummary[size_t(AKind)](*editor, AChart);
    };
    // PowerTap: its own date, energy, altitude and power zones.
    const QString tap = hvtest::homeDir() + "/120523_101530.tap";
    QFile f(tap);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Minutes,Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,ID\r\n0.5,0,10,100,0.1,80,150,0\r\n"
            "1.0,0,20,200,0.3,90,170,0\r\n1.5,0,30,300,0.6,100,130,1\r\n");
    f.close();
    THVPowerTapChart powerTap;
    powerTap.LoadFile("Ann", tap, "");
    load(TDeviceChart::PowerTap, powerTap);
    EXPECT_EQ(editor->dtDate->DateTime(), EncodeDate(2012, 5, 23));
    EXPECT_DOUBLE_EQ(editor->edtEnergy->value(), 18);
    EXPECT_DOUBLE_EQ(editor->edtAverage->value(), 20);
    EXPECT_DOUBLE_EQ(editor->edtMaxHeart->value(), 170);
    EXPECT_DOUBLE_EQ(editor->edtCadenceAvg->value(), 90);
    EXPECT_NEAR(TimeOfEdit(editor->dtDuration), EncodeTime(0, 1, 30, 0), 1e-6);

    // SLG: in miles only with the Suunto option.
    THVSLGChart slg;
    slg.Distance = 10;
    slg.AverageSpeed = 20;
    slg.AverageHeartRate = 140;
    slg.ExerciseDate = EncodeDateTime(2014, 2, 3, 4, 5, 6, 0);
    Options.ConvertSuuntoToMiles = true;
    load(TDeviceChart::SLG, slg);
    EXPECT_DOUBLE_EQ(editor->edtDistance->value(), 6.21);
    EXPECT_DOUBLE_EQ(editor->edtAverage->value(), 12.4);
    EXPECT_EQ(editor->dtDate->DateTime(), EncodeDate(2014, 2, 3));
    Options.ConvertSuuntoToMiles = false;
    load(TDeviceChart::SLG, slg);
    EXPECT_DOUBLE_EQ(editor->edtDistance->value(), 10);

    // Cardio: the session values of a raw file.
    const QString raw = hvtest::homeDir() + "/z120523_101530.raw";
    ASSERT_TRUE(WriteTextLines(raw, {"251", "5", "0", "120", "150", "0", "0", "120", "10.15.30", "0", "250", "254", "130",
                                     "00.00.15", "255"}));
    TChartCardio cardio;
    cardio.LoadFile("Ann", raw, "");
    load(TDeviceChart::Cardio, cardio);
    EXPECT_DOUBLE_EQ(editor->edtMaxHeart->value(), 130);
    EXPECT_EQ(editor->dtDate->DateTime(), EncodeDate(2012, 5, 23));
}
