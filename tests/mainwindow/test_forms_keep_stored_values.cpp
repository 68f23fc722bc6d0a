// Every form that edits a stored row, opened as the program opens it over rows filled the way
// an import or an older save fills them (each value neither empty nor the form's default,
// with more decimals than the form shows), then saved with nothing changed: every stored
// value is what it was. Before the save each form shows every one of its pages in turn, as a
// user looking through it does; each list field holds a word its list lacks, or an empty text.
// The exercise is written anew under a new key by design; its sets follow that key.
#include "InstalledLog.h"

#include "dialogs/Form_Event.h"
#include "dialogs/Form_Favourites.h"
#include "dialogs/Form_Goal.h"
#include "dialogs/Form_HeartZones.h"
#include "dialogs/Form_Options.h"
#include "dialogs/Form_PowerZones.h"
#include "dialogs/Form_Sport.h"
#include "dialogs/Form_Type.h"
#include "dialogs/HVUserMaintenance.h"
#include "editor/ExerciseCalculations.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/Unit_ObjectProg.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "planner/Form_PlannerMaintenance.h"
#include "planner/Form_Programme.h"
#include "planner/Form_WeeklyTarget.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerData.h"
#include "support/SettingsSnapshot.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QImage>
#include <QPushButton>
#include <functional>
#include <tuple>

namespace test_forms_keep_stored_values {

// The options case lists this key in its keys, so every value FillOptions writes here, and every
// value the window writes here when it saves its options, is compared before and after.
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options");
// FillFavourite writes the favourite's values under this key, and OpenFavourite saves the
// favourite again under the name Tempo. The favourite case therefore compares one and the same key
// before and after.
const QString kFavourite = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Tempo");

// A time of day with a fraction of a millisecond beyond the seconds it is shown in.
TDateTime TimeWithFraction(int AHour, int AMinute, int ASecond, int AMs) {
    // TDateTime counts in days, so 0.37 / MSecsPerDay adds 0.37 of a millisecond. For example,
    // TimeWithFraction(1, 2, 3, 456) is 1:02:03.456 plus 0.37 ms. A form that rounds a time to the
    // seconds or milliseconds it shows would write a different value, and the comparison would
    // catch it.
    return EncodeTime(AHour, AMinute, ASecond, AMs) + 0.37 / MSecsPerDay;
}

// The stored exercise's moment carries 437 ms plus 0.4 ms more. Stored names each set by this
// value, so a save that rounds the date would make every set row differ.
const TDateTime kExerciseDate = EncodeDateTime(2015, 4, 13, 7, 15, 42, 437) + 0.4 / MSecsPerDay;
// The same day with no time of day. It gives the planner's day and week codes, the measurement
// rows' date and the date the planner selects.
const TDateTime kDay = EncodeDate(2015, 4, 13);

// What the list fields of a case hold: a word their lists lack, or an empty text.
enum class TListText { Lacking, Empty };
// Each parameterised test sets this before its fills run. TearDown puts it back to Lacking, so the
// plain tests that call FillExercise always get the words.
TListText gListText = TListText::Lacking;

// AWord, a word the field's list lacks, or an empty text.
QString ListWord(const char *AWord) { return gListText == TListText::Lacking ? QString::fromUtf8(AWord) : QString(); }

// Shows each of the form's pages in turn and comes back to the one it showed: through ASwitch
// where the form has its own way in (its rules for entering a page), else through its page
// controls.
void ShowEveryPage(QWidget *AForm, int APages = 0, const std::function<void(int)> &ASwitch = {},
                   int ABack = 0) {
    // With ASwitch, pages 0 to APages-1 are entered by index and then ABack. The generic tab and
    // stack walk below is skipped entirely for such a form.
    if (ASwitch) {
        for (int i = 0; i < APages; ++i) {
            ASwitch(i);
            hvtest::flushEvents();
        }
        ASwitch(ABack);
        hvtest::flushEvents();
        return;
    }
    // Each tab control is walked separately. Only tabs that are both visible and enabled are
    // entered, since a user can reach no others. The tab shown first is restored, so the save runs
    // from the page the form opened on.
    for (QTabWidget *tabs : AForm->findChildren<QTabWidget *>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
                tabs->setCurrentIndex(i);
                // Flushing after each switch lets whatever the form does on entering a page finish
                // before the next page is entered.
                hvtest::flushEvents();
            }
        tabs->setCurrentIndex(shown);
        hvtest::flushEvents();
    }
    // Only stacks whose object name starts with "pgc" are walked; other stacked widgets in the
    // form stay on their page. Every page of such a stack is entered, hidden or not.
    for (QStackedWidget *pages : AForm->findChildren<QStackedWidget *>())
        if (pages->objectName().startsWith(QLatin1String("pgc"))) {
            const int shown = pages->currentIndex();
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                hvtest::flushEvents();
            }
            pages->setCurrentIndex(shown);
            hvtest::flushEvents();
        }
}

// Turns a value into the text that is compared. A null or invalid value prints "<null>", so null
// and empty text stay apart. A double prints with 17 significant digits, so even a last-bit change
// shows. Bytes print as hex. Carriage returns and line feeds are escaped, so a row stays on one
// line and a CRLF turned into LF shows.
QString Shown(const QVariant &AValue) {
    if (!AValue.isValid() || AValue.isNull())
        return QStringLiteral("<null>");
    if (AValue.typeId() == QMetaType::Double)
        return QString::number(AValue.toDouble(), 'g', 17);
    if (AValue.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(AValue.toByteArray().toHex());
    return AValue.toString().replace('\r', QLatin1String("\\r")).replace('\n', QLatin1String("\\n"));
}

// A small picture, as the athlete editor stores one.
QByteArray Picture() {
    // The 4 by 3 image is saved as JPG into a byte array. Shown compares the bytes as hex, so an
    // editor that re-encodes the picture on save changes the stored row.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Every value of a table's rows, one line a row, in a stable order. AColumn may leave a field
// out (false) or render it its own way (a text that is not null).
using TColumn = std::function<bool(const hv::Field &, QString &)>;
// A null or inactive table yields no rows, so a table that does not exist yet adds nothing.
QStringList TableRows(hv::DataSet *ATable, const TColumn &AColumn = {}) {
    QStringList rows;
    if (!ATable || !ATable->Active())
        return rows;
    hv::DataSet all;
    // The rows are walked through a cloned cursor rather than the table itself.
    all.CloneCursor(*ATable, true);
    for (all.First(); !all.Eof(); all.Next()) {
        QStringList values;
        for (int i = 0; i < all.FieldCount(); ++i) {
            const hv::Field &f = *all.Fields(i);
            QString text;
            // Calculated fields are left out, as are the fields AColumn rejects.
            if (f.IsCalculated() || (AColumn && !AColumn(f, text)))
                continue;
            // text starts as a null QString. A column that sets it, even to "", is printed as set;
            // otherwise Shown renders the value.
            values << f.FieldName() + '=' + (text.isNull() ? Shown(f.Value()) : text);
        }
        rows << values.join(QStringLiteral(" | "));
    }
    // Sorting makes two snapshots of the same rows list alike whatever order the rows are stored
    // in.
    rows.sort();
    return rows;
}

// One form of the table of cases.
struct TFormCase {
    // The case's name. PrintTo prints it, and the instantiation builds the test name from its
    // letters and digits.
    const char *form;
    // Fills the rows (and settings) the form shows; before the window exists.
    std::function<void(struct FormsKeepStoredValues &)> fillBefore;
    // Fills the rows of the window's own tables, once it exists.
    std::function<void(struct FormsKeepStoredValues &)> fillAfter;
    // Opens the form as the program does and saves it with nothing changed.
    std::function<void(struct FormsKeepStoredValues &)> openAndSave;
    // Settings keys whose every value is compared as well.
    QStringList keys;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
inline void PrintTo(const TFormCase &ACase, std::ostream *AOut) { *AOut << ACase.form; }

// The main window as the program installs it (InstallModules and the real window), over a
// diary of two athletes, three sports, an event and a type, at a fixed clock.
struct FormsKeepStoredValues : installedlog::InstalledLog,
                               ::testing::WithParamInterface<std::tuple<TFormCase, TListText>> {
    // Copied from the global Options when the fixture is built. TearDown copies it back, since the
    // options case and the window's own saves change the globals.
    TOptions savedOptions = Options;

    // The fixed clock is two days after kDay.
    FormsKeepStoredValues() : InstalledLog(EncodeDateTime(2015, 4, 15, 10, 0, 0, 0)) {}

    void SetUp() override {
        // Clears every settings key a case writes or compares, so a favourite, options or list
        // left by an earlier test cannot leak into this one.
        for (const char *key : {"Options", "Favourites", "Planner", "Defaults", "Settings"})
            RegDeleteKeyTree(QStringLiteral("\\Software\\Halvoran\\RV3\\") + key);
        // The lists the exercise editor's list fields offer, as the first start writes them.
        const std::pair<const char *, QStringList> lists[] = {{"Weather", {"Sunny", "Clear", "Rain"}},
                                                              {"Terrain", {"Flat", "Hilly"}},
                                                              {"CustomText1", {"Wetsuit A"}},
                                                              {"CustomText3", {"Rad A"}},
                                                              {"CustomText5", {"Shoe A"}}};
        // Each list word is written as a value name under the list's Items key, with an empty
        // value. The words the fills use, such as Drizzle, Trail, Windy or Road, are not among
        // them, which is what a Lacking case needs.
        for (const auto &[list, words] : lists)
            for (const QString &word : words)
                RegWriteString(QStringLiteral("\\Software\\Halvoran\\RV3\\Settings\\") + list + "\\Items", word, "");
        // The base set-up runs only after the list settings are in place. The rows below are
        // appended after it returns.
        InstalledLog::SetUp();
        // Swim exists because FillOptions chooses it as HRSport. OpenOptions notes that a choice
        // of a missing sport is cleared, which would change a stored value.
        for (const char *sport : {"Running", "Swim"})
            dm->cdsSport->AppendRecord({sport, "km", "kph", "1", 10, 0x0000FF});
        // Bob is the athlete FillOptions chooses as HRAthlete. Ann is the athlete the fills
        // locate, and she is already in cdsUser when the base set-up has run.
        dm->cdsUser->AppendRecord({"Bob"});
        // Club Run and Endurance are the event and type that FillExercise and FillFavourite name,
        // so those list fields find rows.
        dm->cdsEvents->AppendRecord({"Club Run", 0x00AA00, "Thursdays"});
        dm->cdsTypes->AppendRecord({"Endurance", 0x0000AA, "Long and steady"});
    }
    // The base tear-down runs first, then the globals this fixture changed are restored.
    void TearDown() override {
        InstalledLog::TearDown();
        Options = savedOptions;
        gListText = TListText::Lacking;
    }

    // Appends one row, sets each named field and posts. QVariantMap iterates in key order, so
    // fields are set alphabetically. Fields not in the map keep what Append gives them.
    static void Fill(hv::DataSet *ATable, const QVariantMap &AValues) {
        ATable->Append();
        for (auto v = AValues.begin(); v != AValues.end(); ++v)
            ATable->FieldByName(v.key())->SetValue(v.value());
        ATable->Post();
    }

    // Every value of every table a form may write, and the settings under AKeys.
    QStringList Stored(const QStringList &AKeys) {
        // Each row is prefixed with its table's name, so equal rows of two tables cannot stand in
        // for each other.
        QStringList all;
        auto table = [&all](const QString &AName, hv::DataSet *ATable, const TColumn &AColumn = {}) {
            for (const QString &row : TableRows(ATable, AColumn))
                all << AName + ": " + row;
        };
        // The casts give the initializer list a single element type.
        for (hv::DataSet *t : {static_cast<hv::DataSet *>(dm->cdsUser), static_cast<hv::DataSet *>(dm->cdsStatistics),
                               static_cast<hv::DataSet *>(dm->cdsZones), static_cast<hv::DataSet *>(dm->cdsPZones),
                               static_cast<hv::DataSet *>(dm->cdsSport), static_cast<hv::DataSet *>(dm->cdsEvents),
                               static_cast<hv::DataSet *>(dm->cdsTypes), static_cast<hv::DataSet *>(dm->cdsGoals),
                               static_cast<hv::DataSet *>(dm->cdsProgrammes),
                               static_cast<hv::DataSet *>(dm->cdsProgrammeWeeks),
                               static_cast<hv::DataSet *>(dm->cdsProgrammeExercises)})
            table(t->Name(), t);
        // The exercise tables belong to the window, so they exist only after Create.
        if (form) {
            hv::DataSet *master = Tables().cdsMaster;
            // The exercise's key is new after every save: left out, and each set names its
            // exercise by date and athlete.
            table("exercises", master,
                  [](const hv::Field &AField, QString &) { return AField.FieldName() != QLatin1String("Key"); });
            // A set's detailkey points at its exercise's Key, which each save renews. It is shown
            // instead as "of <person> <date>", so a set kept with its exercise matches across the
            // save. A set whose exercise has gone prints "<no exercise>" and differs from before.
            table("sets", Tables().cdsDetail, [master](const hv::Field &AField, QString &AText) {
                if (AField.FieldName() != QLatin1String("detailkey"))
                    return true;
                // The exercise is looked up through a clone, so master's own cursor stays where it
                // was.
                hv::DataSet rows;
                rows.CloneCursor(*master, true);
                AText = rows.Locate(QStringLiteral("Key"), AField.Value())
                            ? QStringLiteral("of ") + rows.FieldByName(QStringLiteral("Person"))->AsString() + ' ' +
                                  Shown(rows.FieldByName(QStringLiteral("DateTime"))->Value())
                            : QStringLiteral("<no exercise>");
                return true;
            });
        }
        // framePlanner is the planner frame's global pointer and is checked for null first; its
        // day and week tables are compared when it is set.
        if (framePlanner) {
            table("days", framePlanner->cdsDays);
            table("weeks", framePlanner->cdsWeeks);
        }
        for (const QString &key : AKeys) {
            // Each settings value under the key is compared as one "name = value" line.
            const QMap<QString, QString> settings = hvtest::SettingsUnder(key);
            for (auto s = settings.begin(); s != settings.end(); ++s)
                all << s.key() + " = " + s.value();
        }
        return all;
    }
};

// ---- the exercise editor with its sets ------------------------------------------------------------

void FillExercise(FormsKeepStoredValues &F) {
    // Runs as a fillAfter in the cases, because these tables come with the window.
    TExerciseTables &t = F.Tables();
    // Distance and duration are held in variables because the Points formula below reuses them.
    const double distance = 10.12345;
    const TDateTime duration = TimeWithFraction(1, 2, 3, 456);
    // Every field is given a value that is neither empty nor a default. Times and several numbers
    // carry more decimals than the editor shows. The list fields go through ListWord, and the
    // comment holds a CRLF.
    QVariantMap v{
        {"Key", 1200000001LL},
        {"DateTime", kExerciseDate},
        {"Group", "Endurance"},
        {"Person", "Ann"},
        {"Event", "Club Run"},
        {"Sport", "Running"},
        {"Duration", duration},
        {"Distance", distance},
        {"Average", 9.87654},
        {"Maximum", 14.44444},
        {"Weather", ListWord("Drizzle")},
        {"Comment", "Easy run\r\nalong the river"},
        {"Energy", 654.321},
        {"PowerAverage", 201.234},
        {"PowerMaximum", 455.678},
        {"HeartAverage", 145.678},
        {"HeartMinimum", 88.123},
        {"HeartMaximum", 178.456},
        {"HeartInZone", 65.4321},
        {"HeartBelowZone", 12.3456},
        {"HeartAboveZone", 22.2223},
        {"CustomTextA", ListWord("Wetsuit Ÿ")},
        {"CustomTextB", "www.example.org/results"},
        {"CustomTextC", ListWord("Rad Ÿ")},
        {"CustomTextD", "www.example.org/photos"},
        {"CustomTextE", ListWord("Schuh Ÿ")},
        {"heartfile", "150413_071542.hrm"},
        {"CadenceAverage", 88},
        {"CadenceMaximum", 110},
        {"AltitudeMinimum", -12},
        {"AltitudeAverage", 145},
        {"AltitudeMaximum", 388},
        {"AltitudeClimbed", 1234},
        {"Flag", 3},
        {"Temperature", -5},
        {"Terrain", ListWord("Trail")},
        {"Morale", 2},
        {"PaceAverage", TimeWithFraction(0, 6, 4, 321)},
        {"PaceMaximum", TimeWithFraction(0, 4, 1, 123)},
        {"Intensity", 8},
        {"Race", true},
        {"RollingAverage", 9.55555},
        {"heartfile2", "150413_071542.gpx"},
        {"WindSpeed", 12.345},
        {"WindDirection", ListWord("Böig")},
        {"UserNumber", 3.14159},
        {"UserText", "Tyres 23 mm"},
        {"UserTime", TimeWithFraction(0, 42, 17, 250)},
        {"PedalIndex", 55.555},
        {"PedalBalance", 48.765},
        {"PowerToWeight", 3.4567},
    };
    // Five heart-zone shares with three decimals each, stored as HZone1 to HZone5.
    const double zones[] = {10.111, 20.222, 30.333, 25.444, 13.891};
    for (int i = 0; i < 5; ++i)
        v.insert(QStringLiteral("HZone%1").arg(i + 1), zones[i]);
    // Seven power-zone shares, stored as PZone1 to PZone7.
    const double powerZones[] = {5.555, 10.111, 15.777, 20.333, 25.999, 12.123, 10.101};
    for (int i = 0; i < 7; ++i)
        v.insert(QStringLiteral("PZone%1").arg(i + 1), powerZones[i]);
    for (int i = 0; i < 5; ++i) {
        // For i = 4 the duration is 0:14:20.555 plus the fraction, and the number is 104.456.
        v.insert(QStringLiteral("CustomDuration%1").arg(i + 1), TimeWithFraction(0, 10 + i, 5 * i, 111 * (i + 1)));
        v.insert(QStringLiteral("CustomNumber%1").arg(i + 1), 100 + i + 0.456);
    }
    // The points a save computes from these values.
    v.insert("Points", ExercisePoints(false, 8, duration, "Running", distance));
    // The exercise row goes in first, then the two sets that share its Key.
    FormsKeepStoredValues::Fill(t.cdsMaster, v);
    // Each set has a time with a fraction and a weight with three decimals. Sets, reps and weight
    // must all survive the rewrite.
    t.cdsDetail->AppendRecord({1200000001LL, "Squat", TimeWithFraction(0, 1, 30, 250), 3, 10, 52.555});
    t.cdsDetail->AppendRecord({1200000001LL, "Lunges", TimeWithFraction(0, 2, 15, 750), 2, 12, 20.125});
}

void OpenExercise(FormsKeepStoredValues &F) {
    // The log page has to be active and its current row has to be this exercise, so that actOpen
    // opens this exercise.
    F.form->SetActivePage(apLog);
    ASSERT_TRUE(F.Tables().cdsMaster->Locate("Key", 1200000001LL));
    bool saved = false;
    // whenShown runs the handler when the editor shows. saved proves the handler ran, since
    // otherwise the test would compare two equal snapshots.
    hvtest::whenShown<TfrmMaintenance>([&saved](TfrmMaintenance &AEditor) {
        saved = true;
        ShowEveryPage(&AEditor);
        AEditor.dxmSaveAndClose->trigger();
    });
    F.form->actOpen->trigger();
    // Posted deletions are carried out, so the closed editor is gone before the table is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(saved);
    hv::DataSet rows;
    rows.CloneCursor(*F.Tables().cdsMaster, true);
    // Exactly one exercise remains after the save, and the old key is gone, so the exercise was
    // rewritten rather than added.
    EXPECT_EQ(rows.RecordCount(), 1);
    EXPECT_FALSE(rows.Locate("Key", 1200000001LL)) << "the save writes the exercise anew, under a new key";
}

// ---- season goals ---------------------------------------------------------------------------------

void FillGoal(FormsKeepStoredValues &F) {
    // Status, a date with milliseconds, and a comment with a CRLF and a web address.
    F.Fill(F.dm->cdsGoals, {{"Athlete", "Ann"},
                            {"Goal", "Sub 40 minutes over 10 km"},
                            {"Status", 3},
                            {"Date", EncodeDateTime(2015, 9, 20, 9, 30, 15, 250)},
                            {"Comment", "Race in Berlin\r\nwww.example.org/race"}});
}

void OpenGoal(FormsKeepStoredValues &F) {
    // The goals page has to be active with Ann's goal as the current row before actOpen opens it.
    F.form->SetActivePage(apGoal);
    ASSERT_TRUE(F.dm->cdsGoals->Locate("Athlete", "Ann"));
    bool saved = false;
    hvtest::whenShown<TfrmGoal>([&saved](TfrmGoal &AGoal) {
        saved = true;
        ShowEveryPage(&AGoal);
        AGoal.dxmSaveAndClose->trigger();
    });
    F.form->actOpen->trigger();
    EXPECT_TRUE(saved);
}

// ---- sports, exercise types and events, through the options ---------------------------------------

void FillSport(FormsKeepStoredValues &F) {
    // Rowing is appended beside the two sports from SetUp. The edit case then locates Rowing by
    // name.
    F.Fill(F.dm->cdsSport, {{"Sport", "Rowing"},
                            {"Unit", "metres"},
                            {"Speed", "m/s"},
                            {"Pace", "500"},
                            {"Points", 7},
                            {"Colour", 0x8B4513},
                            {"Class", "Water"}});
}

// Locates the row, so the options dialog's edit button edits it. The editor's handler is
// registered inside the options handler before the button is clicked, so it is in place when the
// editor shows. The editor is closed with OK first, then the options dialog.
template <class TEditor>
void EditInOptions(FormsKeepStoredValues &F, hv::DataSet *ATable, const char *AField, const QString &AName,
                   QPushButton *TfrmOptions::*AEdit) {
    ASSERT_TRUE(ATable->Locate(AField, AName));
    bool saved = false;
    hvtest::whenShown<TfrmOptions>([&saved, AEdit](TfrmOptions &AOptions) {
        hvtest::whenShown<TEditor>([&saved](TEditor &AEditor) {
            saved = true;
            ShowEveryPage(&AEditor);
            AEditor.ClickButton(AEditor.btnOK);
        });
        ShowEveryPage(&AOptions);
        (AOptions.*AEdit)->click();
        AOptions.ClickButton(AOptions.btnOK);
    });
    // The options dialog is opened by its menu action, as the program opens it.
    F.form->actToolsOptions->trigger();
    EXPECT_TRUE(saved);
}

void FillType(FormsKeepStoredValues &F) {
    // A type with both heart-rate and power bounds set, and a description with a CRLF.
    F.Fill(F.dm->cdsTypes, {{"Type", "Intervals"},
                            {"Colour", 0xAA00AA},
                            {"Description", "6 x 800 m\r\nwww.example.org/plan"},
                            {"HRLower", 150},
                            {"HRUpper", 175},
                            {"PowerLower", 250},
                            {"PowerUpper", 320}});
}

void FillEvent(FormsKeepStoredValues &F) {
    // An event whose description holds a CRLF.
    F.Fill(F.dm->cdsEvents, {{"Event", "Park Run"}, {"Colour", 0x00AAAA}, {"Description", "Saturdays\r\n9 am"}});
}

// ---- the athlete with measurements and zones ------------------------------------------------------

void FillAthlete(FormsKeepStoredValues &F) {
    hv::DataSet *users = F.dm->cdsUser;
    // Ann's existing row is edited, not appended. An ASSERT in a void helper ends only this
    // function, so the caller goes on.
    ASSERT_TRUE(users->Locate("Name", "Ann"));
    users->Edit();
    // The body's values: the athlete's, and those of the day's measurement they came from.
    const QVariantMap body{{"Weight", 61.456}, {"WeightUnit", 1}, {"Height", 1.7234},    {"HeightUnit", 1},
                           {"MaxHR", 191},     {"RestHR", 47},    {"VO2Max", 55},        {"BodyFat", 18.456},
                           {"BMI", 21},        {"BloodPressure", "120/80"}};
    // Contact fields, a birth date, a picture and a list field (Sex) come first; the body figures
    // are added below.
    QVariantMap v{{"LoginEmail", "ann@example.net"},
                  {"Email", "ann@example.org"},
                  {"BirthDate", EncodeDateTime(1980, 5, 17, 0, 0, 0, 0)},
                  {"Address", "1 High Street\r\nSpringfield"},
                  {"Web", "www.example.org/ann"},
                  {"Picture", Picture()},
                  {"Sex", ListWord("Divers")},
                  {"Phone", "0123 456"},
                  {"Mobile", "0777 888"},
                  {"Work", "0123 999"},
                  {"Comment", "Left knee\r\nwww.example.org/physio"},
                  {"Colour", 0x3366CC}};
    // The athlete row and the measurement row share the same body values, as the existing comment
    // says. No key repeats, so the insert adds without overwriting.
    v.insert(body);
    for (auto i = v.begin(); i != v.end(); ++i)
        users->FieldByName(i.key())->SetValue(i.value());
    users->Post();
    QVariantMap m{{"Date", kDay},
                  {"Name", "Ann"},
                  {"Notes", "Slept badly\r\nlong day"},
                  {"Sleep", 6.75},
                  {"Water", 2.345},
                  {"Food", 2456.5}};
    m.insert(body);
    // Each named girth adds 3.111: Neck gets 33.234, Head 36.345, and so on up to UpperArmRight at
    // 51.9.
    double girth = 30.123;
    for (const char *f : {"Neck", "Head", "Chest", "Waist", "Hips", "UpperArmLeft", "UpperArmRight"})
        m.insert(f, girth += 3.111);
    // Every other stored field of the measurement table that has no value yet gets one, stepping
    // on by 1.234 (53.134 for the first). That keeps the row complete whatever fields the table
    // has.
    for (int i = 0; i < F.dm->cdsStatistics->FieldCount(); ++i)
        if (const hv::Field *f = F.dm->cdsStatistics->Fields(i); !f->IsCalculated() && !m.contains(f->FieldName()))
            m.insert(f->FieldName(), girth += 1.234);
    F.Fill(F.dm->cdsStatistics, m);
}

void FillZones(FormsKeepStoredValues &F) {
    // Heart zones dated at noon and power zones dated at 7:30 on the same day. Their sport comes
    // from ListWord, so it is either a word no sport has or empty.
    F.Fill(F.dm->cdsZones, {{"Name", "Ann"},
                            {"Sport", ListWord("Laufen")},
                            {"Date", EncodeDateTime(2015, 1, 5, 12, 0, 0, 0)},
                            {"One", 191},
                            {"Two", 176},
                            {"Three", 161},
                            {"Four", 146},
                            {"Five", 131}});
    F.Fill(F.dm->cdsPZones, {{"Name", "Ann"},
                             {"Sport", ListWord("Laufen")},
                             {"Date", EncodeDateTime(2015, 1, 5, 7, 30, 0, 0)},
                             {"One", 2500},
                             {"Two", 420},
                             {"Three", 360},
                             {"Four", 300},
                             {"Five", 250},
                             {"Six", 210},
                             {"Seven", 150}});
}

// The editor is opened by clicking Ann in the athletes list. Its pages are entered through
// SetPage, up to the tab count, and back to Page(). AStep then runs, and OK closes the editor.
void OpenAthleteOn(FormsKeepStoredValues &F, const std::function<void(TUserMaintenance &)> &AStep) {
    F.form->SetActivePage(apUser);
    ASSERT_TRUE(F.dm->cdsUser->Locate("Name", "Ann"));
    bool saved = false;
    hvtest::whenShown<TUserMaintenance>([&saved, AStep](TUserMaintenance &AEditor) {
        saved = true;
        ShowEveryPage(&AEditor, AEditor.tabMaintenance->count(), [&AEditor](int APage) { AEditor.SetPage(APage); },
                      AEditor.Page());
        AStep(AEditor);
        AEditor.ClickButton(AEditor.btnOK);
    });
    AthletesPage()->dxmAthleteListClick("Ann");
    EXPECT_TRUE(saved);
}

void OpenAthlete(FormsKeepStoredValues &F) {
    // The editor closes from the measurements page, so the save runs while that page is active.
    OpenAthleteOn(F, [](TUserMaintenance &AEditor) { AEditor.SetPage(TUserMaintenance::pgMeasurements); });
}

template <class TZones> void EditZones(TUserMaintenance &AEditor, bool APower) {
    // The zone page has to be active before its edit action is triggered.
    AEditor.SetPage(APower ? TUserMaintenance::pgPowerZones : TUserMaintenance::pgHeartZones);
    bool shown = false;
    hvtest::whenShown<TZones>([&shown](TZones &AZones) {
        shown = true;
        // The zone dialog is closed with OK and nothing changed.
        AZones.ClickButton(AZones.btnOK);
    });
    (APower ? AEditor.actEditPZone : AEditor.actEditZone)->trigger();
    EXPECT_TRUE(shown) << (APower ? "power" : "heart") << " zones";
}

void OpenZones(FormsKeepStoredValues &F) {
    // Both zone dialogs are opened and closed in one session of the athlete editor, heart first.
    OpenAthleteOn(F, [](TUserMaintenance &AEditor) {
        EditZones<TfrmHeartZones>(AEditor, false);
        EditZones<TfrmPowerZones>(AEditor, true);
    });
}

// ---- the planner's day ----------------------------------------------------------------------------

void FillPlannerDay(FormsKeepStoredValues &F) {
    // The day's measurements are the athlete's.
    FillAthlete(F);
}

void FillPlannerTables(FormsKeepStoredValues &F) {
    // The day dialog shows the day's exercise, so the exercise and its sets are filled too.
    FillExercise(F);
    // A day row and a week row keyed by kDay's planner codes. The week row's text holds a CRLF and
    // its numbers carry fractions.
    framePlanner->cdsDays->AppendRecord({"Ann", PlannerDayCode(kDay), "*", 3, "Hill repeats"});
    framePlanner->cdsWeeks->AppendRecord({"Ann", PlannerWeekCode(kDay), "Build week\r\nthree runs", 2, 16,
                                          7.125, 11.5, 22.25, 30.125, 20.5, 15.625});
}

void OpenPlannerDay(FormsKeepStoredValues &F) {
    F.form->SetActivePage(apPlanner);
    framePlanner->SetSelectedAthlete("Ann");
    framePlanner->SetSelectedDate(kDay);
    // actOpen returns with the day dialog still open, so its visibility is awaited instead of
    // handled through whenShown.
    F.form->actOpen->trigger();
    ASSERT_TRUE(hvtest::waitUntil([] { return frmPlannerMaintenance && frmPlannerMaintenance->isVisible(); },
                                  "the day dialog shows"));
    TfrmPlannerMaintenance *day = frmPlannerMaintenance;
    // The day dialog's three pages are entered through ShowPage, then it returns to the page it
    // showed first.
    ShowEveryPage(day, 3, [day](int APage) { day->ShowPage(APage); }, day->ShownPage());
    frmPlannerMaintenance->dxmSaveAndClose->trigger();
    // The global pointer is cleared when the dialog closes. The deferred deletions that follow
    // finish tearing it down before the snapshot.
    ASSERT_TRUE(hvtest::waitUntil([] { return !frmPlannerMaintenance; }, "the day dialog closes"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- a programme with its days --------------------------------------------------------------------

void FillProgramme(FormsKeepStoredValues &F) {
    // One programme, ID 7, with two weeks: ID 11 is week 0 and ID 12 is week 1.
    F.Fill(F.dm->cdsProgrammes, {{"ID", 7}, {"Name", "Base Build"}, {"Comment", "Eight weeks\r\nof base"}, {"Weeks", 2}});
    F.Fill(F.dm->cdsProgrammeWeeks, {{"ID", 11}, {"ProgID", 7}, {"Week", 0}, {"Period", 2}, {"Target", 6.125}});
    F.Fill(F.dm->cdsProgrammeWeeks, {{"ID", 12}, {"ProgID", 7}, {"Week", 1}, {"Period", 3}, {"Target", 7.375}});
    // An exercise of each week: the week's row, its day, its duration and distance.
    const std::tuple<int, int, int, TDateTime, double> exercises[] = {
        {21, 11, 2, TimeWithFraction(0, 45, 30, 500), 9.87654},
        {22, 12, 6, TimeWithFraction(1, 15, 10, 250), 15.55555}};
    // Exercise 21 falls on day 2 of week 11 and exercise 22 on day 6 of week 12. Each has a
    // fractional duration and distance.
    for (const auto &[id, week, day, duration, distance] : exercises)
        F.Fill(F.dm->cdsProgrammeExercises, {{"ID", id},
                                             {"ProgID", 7},
                                             {"WeekID", week},
                                             {"Exercise", "Tempo"},
                                             {"Day", day},
                                             {"Duration", duration},
                                             {"Distance", distance}});
    // The programme case compares no settings, so this value is not part of that case's
    // comparison.
    RegWriteString(kFavourite, "cbxSport", "Running");
}

void OpenProgramme(FormsKeepStoredValues &F) {
    F.form->SetActivePage(apProgramme);
    bool saved = false;
    hvtest::whenShown<TfrmProgramme>([&saved](TfrmProgramme &AProgramme) {
        saved = true;
        ShowEveryPage(&AProgramme);
        AProgramme.dxmSaveAndClose->trigger();
    });
    // The programme is opened by double-clicking its name on the programmes page.
    ProgrammesPage()->lbxProgrammesDblClick("Base Build");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(saved);
}

// ---- a favourite exercise -------------------------------------------------------------------------

void FillFavourite(FormsKeepStoredValues &) {
    const QString &k = kFavourite;
    // The value names match the editor's control names.
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"edtComments", "Steady\r\nthen faster"}, {"cbxEvents", "Club Run"}, {"cbxTypes", "Endurance"},
             {"cbxPerson", "Ann"}, {"cbxSport", "Running"}, {"edtCustomText2", "www.example.org/results"},
             {"edtCustomText4", "www.example.org/photos"}})
        RegWriteString(k, name, value);
    // These five list texts go through ListWord. Windy and Road are not in the Weather and Terrain
    // lists that SetUp writes.
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"cbxWeather", "Windy"}, {"cbxTerrain", "Road"}, {"edtCustomText1", "Wetsuit Ÿ"},
             {"edtCustomText3", "Rad Ÿ"}, {"edtCustomText5", "Schuh Ÿ"}})
        RegWriteString(k, name, ListWord(value));
    // number is raised before each write, so the 21 numbers run 11.23456, 12.34567 and so on.
    double number = 10.12345;
    for (const char *name : {"edtAverage", "edtTemperature", "edtMinHeart", "edtInZone", "edtEnergy", "edtDistance",
                             "edtBelowZone", "edtMaximum", "edtAverageHeart", "edtAveragePower", "edtAltitudeMin",
                             "edtAltitudeAvg", "edtAltitudeMax", "edtAltitudeClimbed", "edtCustomNumber1",
                             "edtCustomNumber2", "edtCustomNumber3", "edtCustomNumber4", "edtCustomNumber5",
                             "edtCadenceAvg", "edtCadenceMax"})
        RegWriteFloat(k, name, number += 1.11111);
    int minute = 5;
    // There are nine durations. minute runs 5, 8, ... 29, with seconds at twice the minute:
    // dtDuration is 0:05:10.123 and dtPaceAvg is 0:29:58.123, each plus the fraction.
    for (const char *name : {"dtDuration", "dtZone5", "dtZoneAbove", "edtCustomDuration1", "edtCustomDuration2",
                             "edtCustomDuration3", "edtCustomDuration4", "edtCustomDuration5", "dtPaceAvg"}) {
        RegWriteFloat(k, name, TimeWithFraction(0, minute, 2 * minute, 123));
        minute += 3;
    }
    RegWriteFloat(k, "dtTime", EncodeDateTime(2015, 4, 10, 6, 45, 30, 500));
    RegWriteInteger(k, "cbxIntensity", 6);
    RegWriteInteger(k, "cbxMorale", 2);
    // One set is stored under Sets\0, with an empty detailkey.
    const QString set = k + "\\Sets\\0";
    RegWriteString(set, "detailkey", "");
    RegWriteString(set, "exercise", "Squat");
    RegWriteFloat(set, "time", TimeWithFraction(0, 1, 30, 250));
    RegWriteInteger(set, "sets", 3);
    RegWriteInteger(set, "reps", 10);
    RegWriteFloat(set, "weight", 52.555);
}

void OpenFavourite(FormsKeepStoredValues &F) {
    F.form->SetActivePage(apLog);
    bool saved = false;
    // A new exercise is opened from the favourite Tempo. Its pages are shown, then it is added to
    // the favourites under the same name and closed without saving the exercise, so only the
    // favourite's key is rewritten.
    hvtest::whenShown<TfrmMaintenance>([&saved](TfrmMaintenance &AEditor) {
        ShowEveryPage(&AEditor);
        hvtest::whenShown<TfrmFavourites>([&saved](TfrmFavourites &AName) {
            // saved is set in the name dialog, since that dialog is what writes the favourite.
            saved = true;
            AName.cbxName->setEditText("Tempo");
            AName.ClickButton(AName.btnOK);
        });
        AEditor.dxmFavouritesAdd->trigger();
        AEditor.dxmClose->trigger();
    });
    // The editor is opened through the side page's entry for a new exercise from a favourite.
    F.Page().NewFromFavourite("Tempo");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(saved);
}

// ---- the options ----------------------------------------------------------------------------------

void FillOptions(FormsKeepStoredValues &) {
    // Every option is set to a value that is not its default. The athlete and sport named here are
    // rows that SetUp adds.
    const std::pair<const char *, QVariant> values[] = {
        {"ConfirmExit", true}, {"ConfirmDelete", false}, {"ArchiveAll", true}, {"ArchiveDays", 400},
        {"Tips", false}, {"ConvertSuunto", false}, {"ConvertPowerTap", false}, {"ConvertPolar", true},
        {"Fade", false}, {"UpdateReminder", false}, {"BackupReminder", false}, {"HRAthlete", "Bob"},
        {"HRSport", "Swim"}, {"HeartAutoDetect", false}, {"HeartAutoPath", "/srv/heart"}, {"HeartDevice", 3},
        {"IgnoreDuplicates", true}, {"PolarConnection", 1}, {"PolarSonicLink", 1}, {"PolarLogView", true},
        {"PolarOnlyNew", false}, {"Logging", true}, {"DragCopy", true}, {"IntensityPoints", true},
        {"DistributionCadenceRange", 25}, {"DistributionCadenceMax", 200}, {"DistributionSpeedRange", 4},
        {"DistributionSpeedMax", 60}, {"DistributionPowerRange", 40}, {"DistributionPowerMax", 600},
        {"DefaultHeartImportIsPolar", true}, {"DisplayPeriod", 2}, {"HeartExerciseArrangement", 3},
        {"HRCorrection", true}, {"HRZONE1NAME", "Red"}, {"HRZONE2NAME", "Orange"}, {"HRZONE3NAME", "Yellow"},
        {"HRZONE4NAME", "Green"}, {"HRZONE5NAME", "Blue"}, {"HRZONE0COLOUR", 0x112233}, {"HRZONE1COLOUR", 0x223344},
        {"HRZONE2COLOUR", 0x334455}, {"HRZONE3COLOUR", 0x445566}, {"HRZONE4COLOUR", 0x556677},
        {"HRZONE5COLOUR", 0x667788}, {"GEForceRewrite", true}, {"GELookAtStart", false}, {"GETilt", 30},
        {"GELineWidth", 3}, {"GERange", 1500}, {"GEBearing", 90}, {"GELineOpacity", 70}, {"GELineColor", 0x0000FF},
        {"GELocation", "/opt/google/earth"}, {"PolarTimeout", 20}, {"LogHeartTrainingZoneTime", true},
        {"LogHeartExerciseZoneTime", true}, {"CustomNumberLabel", "Tyre bar"}, {"CustomTimeLabel", "Warm-up"},
        {"CustomTextLabel", "Route"}, {"ExerciseCategoryRed", "Races"}, {"ExerciseCategoryOrange", "Hard"},
        {"ExerciseCategoryYellow", "Steady"}, {"ExerciseCategoryGreen", "Easy"}, {"ExerciseCategoryBlue", "Swim"},
        {"ExerciseCategoryPurple", "Other"}, {"GarminOtherSport", "Run"}, {"PZONE0NAME", "Max"},
        {"PZONE1NAME", "P1"}, {"PZONE2NAME", "P2"}, {"PZONE3NAME", "P3"}, {"PZONE4NAME", "P4"},
        {"PZONE5NAME", "P5"}, {"PZONE6NAME", "P6"}, {"PZONE0COLOUR", 0x102030}, {"PZONE1COLOUR", 0x203040},
        {"PZONE2COLOUR", 0x304050}, {"PZONE3COLOUR", 0x405060}, {"PZONE4COLOUR", 0x506070},
        {"PZONE5COLOUR", 0x607080}, {"PZONE6COLOUR", 0x708090}};
    // The setting is written by the value's type. Booleans and integers, colours included, keep
    // their own kind; anything else is written as text.
    for (const auto &[name, value] : values) {
        if (value.typeId() == QMetaType::Bool)
            RegWriteBool(kOptionsKey, name, value.toBool());
        else if (value.typeId() == QMetaType::Int)
            RegWriteInteger(kOptionsKey, name, value.toInt());
        else
            RegWriteString(kOptionsKey, name, value.toString());
    }
}

// The athlete and sport choices are of rows that are there: a choice whose athlete or sport is
// gone is cleared by design.
void OpenOptions(FormsKeepStoredValues &F) {
    bool saved = false;
    hvtest::whenShown<TfrmOptions>([&saved](TfrmOptions &AOptions) {
        saved = true;
        ShowEveryPage(&AOptions);
        AOptions.ClickButton(AOptions.btnOK);
    });
    // The options dialog is opened through its menu action and closed with OK after every page has
    // been shown.
    F.form->actToolsOptions->trigger();
    EXPECT_TRUE(saved);
    // The program writes its options as it ends.
    F.form->SaveOptions();
}

// ---- the calendar's weekly target ----------------------------------------------------------------

void OpenWeeklyTarget(FormsKeepStoredValues &F) {
    F.form->SetActivePage(apPlanner);
    framePlanner->SetSelectedAthlete("Ann");
    framePlanner->SetSelectedDate(kDay);
    bool saved = false;
    hvtest::whenShown<TfrmWeeklyTarget>([&saved](TfrmWeeklyTarget &ATarget) {
        saved = true;
        // The target dialog is closed with OK and nothing changed.
        ATarget.ClickButton(ATarget.btnOK);
    });
    // The action is found by its object name. The ASSERT stops here if the window has no such
    // action.
    QAction *target = F.form->findChild<QAction *>("actWeeklyTarget");
    ASSERT_TRUE(target);
    target->trigger();
    EXPECT_TRUE(saved);
}

// ---- a day whose measurement row holds only what the day dialog does not show ---------------------

void FillMeasurementOnly(FormsKeepStoredValues &F, const char *AField, const QVariant &AValue) {
    // The measurement row holds only the date, the athlete and the one given field.
    F.Fill(F.dm->cdsStatistics, {{"Date", kDay}, {"Name", "Ann"}, {AField, AValue}});
    // The athlete's body figures are those of the measurement saved last.
    if (F.dm->cdsUser->FindField(AField) && F.dm->cdsUser->Locate("Name", "Ann")) {
        F.dm->cdsUser->Edit();
        F.dm->cdsUser->FieldByName(AField)->SetValue(AValue);
        F.dm->cdsUser->Post();
    }
}

// The calendar marks a day that has measurements.
void FillDayMark(FormsKeepStoredValues &) {
    // A day row with a zero and a null text, only so that the calendar has a mark for kDay.
    framePlanner->cdsDays->AppendRecord({"Ann", PlannerDayCode(kDay), "*", 0, QString()});
}

// Fourteen cases, each run once per TListText value. fillBefore runs before the window is created,
// and fillAfter runs after.
const TFormCase kCases[] = {
    {"exercise editor with its sets", {}, FillExercise, OpenExercise, {}},
    {"season goal", FillGoal, {}, OpenGoal, {}},
    {"sport", FillSport, {},
     [](FormsKeepStoredValues &F) {
         // Each options-based edit names the table, the field it is located by, the row's name and
         // the options dialog's button that opens the editor.
         EditInOptions<TfrmSport>(F, F.dm->cdsSport, "Sport", "Rowing", &TfrmOptions::btnEditSport);
     },
     {}},
    {"exercise type", FillType, {},
     [](FormsKeepStoredValues &F) {
         EditInOptions<TfrmType>(F, F.dm->cdsTypes, "Type", "Intervals", &TfrmOptions::btnEditType);
     },
     {}},
    {"event", FillEvent, {},
     [](FormsKeepStoredValues &F) {
         EditInOptions<TfrmEvent>(F, F.dm->cdsEvents, "Event", "Park Run", &TfrmOptions::btnEditEvent);
     },
     {}},
    {"athlete with measurements", FillAthlete, {}, OpenAthlete, {}},
    {"heart and power zones",
     [](FormsKeepStoredValues &F) {
         FillAthlete(F);
         FillZones(F);
     },
     {}, OpenZones, {}},
    {"planner day", FillPlannerDay, FillPlannerTables, OpenPlannerDay, {}},
    {"planner day over a BMI alone", [](FormsKeepStoredValues &F) { FillMeasurementOnly(F, "BMI", 23); },
     FillDayMark, OpenPlannerDay, {}},
    {"planner day over a girth alone", [](FormsKeepStoredValues &F) { FillMeasurementOnly(F, "Neck", 36.5); },
     FillDayMark, OpenPlannerDay, {}},
    {"weekly target", FillPlannerDay, FillPlannerTables, OpenWeeklyTarget, {}},
    {"programme with its days", FillProgramme, {}, OpenProgramme, {}},
    {"favourite exercise", FillFavourite, {}, OpenFavourite, {kFavourite}},
    {"options", FillOptions,
     // The window's own settings, as every run ends by writing them.
     [](FormsKeepStoredValues &F) { F.form->SaveOptions(); }, OpenOptions, {kOptionsKey}},
};

} // namespace test_forms_keep_stored_values

using test_forms_keep_stored_values::FormsKeepStoredValues;
using test_forms_keep_stored_values::TFormCase;

TEST_P(FormsKeepStoredValues, SavedWithNothingChangedEveryStoredValueStays) {
    const TFormCase &c = std::get<0>(GetParam());
    // The list mode is set before any fill runs, so ListWord gives every fill the case's mode.
    test_forms_keep_stored_values::gListText = std::get<1>(GetParam());
    SCOPED_TRACE(c.form);
    if (c.fillBefore)
        c.fillBefore(*this);
    // The window and its tables are created here, which is why fillAfter has to wait until now.
    Create();
    if (c.fillAfter)
        c.fillAfter(*this);
    Show();
    // The first snapshot is taken after Show, so anything the window writes just by showing is in
    // both snapshots.
    const QStringList before = Stored(c.keys);
    c.openAndSave(*this);
    hvtest::flushEvents();
    const QStringList after = Stored(c.keys);
    // Every row has to be found in the other snapshot, in both directions. A changed value shows
    // up as one line missing on each side.
    for (const QString &row : before)
        EXPECT_TRUE(after.contains(row)) << "stored before, not after: " << row.toStdString();
    for (const QString &row : after)
        EXPECT_TRUE(before.contains(row)) << "stored after, not before: " << row.toStdString();
}

using test_forms_keep_stored_values::TListText;
// The empty first argument gives no prefix. The name keeps only the letters and digits of the case
// name, so "exercise editor with its sets" becomes exerciseeditorwithitssets_ListWordLacking.
INSTANTIATE_TEST_SUITE_P(, FormsKeepStoredValues,
                         ::testing::Combine(::testing::ValuesIn(test_forms_keep_stored_values::kCases),
                                            ::testing::Values(TListText::Lacking, TListText::Empty)),
                         [](const ::testing::TestParamInfo<std::tuple<TFormCase, TListText>> &AInfo) {
                             std::string name;
                             for (const char *p = std::get<0>(AInfo.param).form; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name + (std::get<1>(AInfo.param) == TListText::Lacking ? "_ListWordLacking"
                                                                                          : "_ListEmpty");
                         });

// What the user changes, or a calculation the change set off, is written as the fields then
// show it; the rest of the exercise stays as stored.
TEST_F(FormsKeepStoredValues, AnExerciseKeepsWhatWasNotChangedAndTakesWhatWas) {
    // The window is created first, since FillExercise fills its tables.
    Create();
    test_forms_keep_stored_values::FillExercise(*this);
    Show();
    form->SetActivePage(apLog);
    ASSERT_TRUE(Tables().cdsMaster->Locate("Key", 1200000001LL));
    hvtest::whenShown<TfrmMaintenance>([](TfrmMaintenance &AEditor) {
        AEditor.edtTemperature->setValue(7.6);
        // Setting the distance to 11 sets off the speed and pace calculations, which the checks
        // below expect.
        AEditor.edtDistance->setValue(11);  // the speed and the pace follow
        // Setting the first heart zone's time to 12 minutes changes only HZone1.
        SetTimeOfEdit(AEditor.dtZone[0], EncodeTime(0, 12, 0, 0));
        AEditor.dxmSaveAndClose->trigger();
    });
    form->actOpen->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    hv::DataSet row;
    row.CloneCursor(*Tables().cdsMaster, true);
    ASSERT_EQ(row.RecordCount(), 1);
    row.First();
    auto value = [&row](const char *AField) { return row.FieldByName(AField)->Value(); };
    const TDateTime duration = row.FieldByName("Duration")->AsDateTime();
    EXPECT_EQ(value("Temperature").toInt(), 8) << "a whole number, halves to even";
    EXPECT_EQ(value("Distance").toDouble(), 11.0);
    // Duration is a fraction of a day, so multiplying by 24 gives hours. 1:02:03.456 is about
    // 1.0343 h, so the speed is about 10.64.
    EXPECT_NEAR(value("Average").toDouble(), 11 / (duration * 24), 0.05) << "the speed of the new distance";
    // The pace has to differ from the stored one, because it follows the new distance.
    EXPECT_NE(value("PaceAverage").toDouble(), test_forms_keep_stored_values::TimeWithFraction(0, 6, 4, 321));
    EXPECT_NEAR(value("HZone1").toDouble(), ZoneShare(EncodeTime(0, 12, 0, 0), duration), 0.01);
    EXPECT_EQ(value("HZone2").toDouble(), 20.222) << "a zone left alone";
    EXPECT_EQ(value("Maximum").toDouble(), 14.44444);
    EXPECT_EQ(value("Comment").toString(), "Easy run\r\nalong the river");
    EXPECT_EQ(value("PaceMaximum").toDouble(), test_forms_keep_stored_values::TimeWithFraction(0, 4, 1, 123));
    // The points are recomputed with the same intensity and duration and the new distance of 11.
    EXPECT_EQ(value("Points").toInt(), ExercisePoints(false, 8, duration, "Running", 11));
}

// A new exercise looked through page by page and saved takes no list's first item for a list
// field left empty.
TEST_F(FormsKeepStoredValues, ANewExerciseWhosePagesWereShownKeepsItsListFieldsEmpty) {
    Create();
    Show();
    form->SetActivePage(apLog);
    bool saved = false;
    hvtest::whenShown<TfrmMaintenance>([&saved](TfrmMaintenance &AEditor) {
        // Ann and Sport Running are chosen so the new exercise can be saved. The list fields are
        // left untouched.
        for (auto [list, text] : {std::pair{AEditor.cbxPerson, "Ann"}, std::pair{AEditor.cbxSport, "Running"}})
            list->setCurrentIndex(list->findText(text));
        test_forms_keep_stored_values::ShowEveryPage(&AEditor);
        AEditor.dxmSaveAndClose->trigger();
        // A refused save leaves the editor open. It is closed then, and the ASSERT reports the
        // last dialog's text.
        saved = !AEditor.isVisible();
        if (!saved)
            AEditor.dxmClose->trigger();
    });
    // A new exercise is opened through the window's first new-item entry.
    form->InvokeNewItem(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(saved) << hvtest::dialogs().lastText().toStdString();
    hv::DataSet row;
    row.CloneCursor(*Tables().cdsMaster, true);
    ASSERT_EQ(row.RecordCount(), 1);
    row.First();
    // The five list fields have to be empty. Showing the pages must not fill them with their
    // list's first word.
    for (const char *field : {"Weather", "Terrain", "CustomTextA", "CustomTextC", "CustomTextE"})
        EXPECT_EQ(row.FieldByName(field)->AsString(), "") << field;
}
