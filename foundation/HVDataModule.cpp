/*
 * A data module that owns the diary's tables, each a THVDataSet tied to a file in the data folder,
 * and the programme tree built over the three programme tables. Construction must follow this
 * order: take the diary lock, finish or undo an interrupted restore, declare and load the tables,
 * then link the programme tree and move old passwords out of the athlete rows. The athlete table's
 * post and delete hooks keep login passwords in the credentials store in step with athlete names.
 * The helpers look up nearest zones or weight by date and a sport's units, add missing names to
 * lookup tables, and convert registry programmes into table rows.
 */
#include "foundation/HVDataModule.h"
#include "foundation/HVDiaryLock.h"
#include "foundation/HVRestoreUnit.h"
#include "foundation/HVUtilities_Keys.h"
#include "foundation/HVUtilities_Units.h"
#include "platform/credentials/Credentials.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

// Set by the first module constructed and cleared by that module's destructor.
TdmHalvoran *dmHalvoran = nullptr;
TProgrammeObject *ProgrammeObject = nullptr;

namespace {

const QString kProgrammesKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Programmes");
const QString kOldProgrammesKey = QStringLiteral("\\Software\\Halvoran\\RV2\\Programmes");
const QString kMultiProgrammesKey = QStringLiteral("\\Software\\Halvoran\\RV3\\MultiWeekProgrammes");
// The trailing backslash lets a favourite's name be appended directly.
const QString kFavouriteEntryKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\");
const QString kUnspecified = QStringLiteral("(Unspecified)");
// The tables' files in the data folder.
const char kSportsFile[] = "sports30.hvd";
const char kZonesFile[] = "zones30.hvd";
const char kPZonesFile[] = "pzones41.hvd";
const char kProgrammesFile[] = "programmes30.hvd";
const char kProgrammeWeeksFile[] = "programmeweeks30.hvd";
const char kProgrammeExercisesFile[] = "programmeexercises30.hvd";
const char kGoalsFile[] = "goals30.hvd";
const char kEventsFile[] = "events30.hvd";
const char kTypesFile[] = "types30.hvd";
const char kMeasurementsFile[] = "measurements40.hvd";
const char kAthletesFile[] = "athletes40.hvd";

using FT = hv::FieldType;

// A field that takes values from 0 to AMax only, as the measurement fields do.
void LimitField(hv::Field *AField, double AMax)
{
    // Null passes; otherwise with AMax 500, the value 500 is accepted while 500.5 or -1 raise
    // EDatabaseError.
    AField->OnValidate = [AMax](hv::Field &f) {
        if (f.IsNull())
            return;
        const double v = f.AsFloat();
        if (v < 0 || v > AMax)
            throw hv::EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is 0 to %3")
                                         .arg(f.AsString(), f.FieldName(), QString::number(AMax)));
    };
}

void AddNextIDAggregate(hv::DataSet *ADataSet, const char *AExpression)
{
    hv::AggregateDef def;
    def.name = QStringLiteral("NextID");
    def.expression = QString::fromLatin1(AExpression);
    def.active = true;
    def.visible = false;
    ADataSet->AddAggregate(def);
    // The new aggregate computes only once aggregates are switched on for the set.
    ADataSet->SetAggregatesActive(true);
}

// From the last row (in date order) back to the first row whose date, cut to whole
// days, is not later than ADate's; the first row when every row is later.
void WalkBackToDate(hv::DataSet *ADataSet, TDateTime ADate)
{
    hv::Field *date = ADataSet->FieldByName(QStringLiteral("Date"));
    // Only whole days are compared. With rows dated 1 Mar, 5 Mar 14:00 and 9 Mar and ADate 5 Mar
    // 08:00, the walk starts at 9 Mar and stops at 5 Mar, since both cut to the same day. The set
    // must be ordered by date.
    const double day = std::trunc(ADate);
    ADataSet->Last();
    // RecNo > 1 stops the walk at the first row, even when that row is still later than the date.
    while (ADataSet->RecNo() > 1 && std::trunc(date->AsDateTime()) > day)
        ADataSet->Prior();
}

// The lines of a registry text as a string list reads them: CR LF or LF, no empty
// last line for a text that ends with a line break.
QStringList TextLines(QString AText)
{
    // CR LF is replaced first, so it does not become two breaks: "a\r\nb\n" gives "a\nb\n", split
    // to [a, b, ""], and the last empty line is dropped, leaving [a, b].
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    AText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = AText.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The subkeys of a key; none when the key does not exist.
QStringList SubkeyNames(const QString &AKey)
{
    hv::Registry reg;
    return reg.OpenKeyReadOnly(AKey) ? reg.GetKeyNames() : QStringList();
}

// A new programme through the tree; its ID.
int InsertProgramme(TProgrammeObject *ATree, const QString &AName, int AWeekCount)
{
    // The tree's current values are set before Insert; the comment starts empty.
    ATree->SetName(AName);
    ATree->SetWeekCount(AWeekCount);
    ATree->SetComment(QString());
    ATree->Insert();
    // Read after Insert, which gives the new row its ID.
    return ATree->ID();
}

// A new week of the programme; its ID.
int InsertWeek(TProgrammeObject *ATree, int AProgID, int AWeek, int APeriod, double ATarget)
{
    TWeekObject *weeks = ATree->Weeks();
    weeks->SetProgID(AProgID);
    weeks->SetWeek(AWeek);
    weeks->SetPeriod(APeriod);
    weeks->SetTarget(ATarget);
    weeks->Insert();
    return weeks->ID();
}

} // namespace

TdmHalvoran::TdmHalvoran(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("dmHalvoran"));
    // The lock is taken before any table is opened.
    FDiaryLock = std::make_unique<TDiaryLock>();
    // Runs before the tables are declared, so they read the recovered files; it may throw, which
    // stops construction.
    RecoverRestore();
    // Only the first module becomes the global one, and it does so before its tables load.
    if (!dmHalvoran)
        dmHalvoran = this;
    DeclareTables();
    DataModuleCreate();
}

QStringList TdmHalvoran::TableFileNames()
{
    QStringList out;
    for (const char *file : {kSportsFile, kZonesFile, kPZonesFile, kProgrammesFile, kProgrammeWeeksFile,
                             kProgrammeExercisesFile, kGoalsFile, kEventsFile, kTypesFile, kMeasurementsFile,
                             kAthletesFile})
        out << QString::fromLatin1(file);
    return out;
}

bool TdmHalvoran::IsNewDiary(const QList<const hv::DataSet *> &AOtherTables) const
{
    // A diary whose sports table did not open is never counted as new.
    if (!cdsSport || !cdsSport->Active())
        return false;
    QList<const hv::DataSet *> tables{cdsSport, cdsZones, cdsPZones, cdsProgrammes, cdsProgrammeWeeks,
                                      cdsProgrammeExercises, cdsGoals, cdsEvents, cdsTypes, cdsStatistics, cdsUser};
    tables += AOtherTables;
    QSet<QString> files;
    QSet<QString> folders;
    for (const hv::DataSet *t : std::as_const(tables)) {
        if (!t)
            continue;
        // Any table that is not open, or that holds rows, makes the diary not new.
        if (!t->Active() || t->StoredRecordCount() > 0)
            return false;
        // The rows a table written anew from a damaged file lost make no new diary of it, at this
        // start or a later one.
        if (const auto *own = qobject_cast<const THVDataSet *>(t);
            own && (own->NotRead() || own->ReadDamaged() || own->WrittenFromDamaged()))
            return false;
        // Full paths and folders are collected for the search for kept copies below.
        if (!t->FileName().isEmpty()) {
            const QFileInfo info(t->FileName());
            files.insert(info.absoluteFilePath());
            folders.insert(info.absolutePath());
        }
    }
    // A copy of one of its tables kept beside (a file set aside as damaged, rows a save could not
    // write): the diary was in use, whatever its tables hold now.
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        // Hidden files are searched as well.
        for (const QString &kept : dir.entryList({QStringLiteral("*.damaged-*"), QStringLiteral("*.unsaved-*")},
                                                 QDir::Files | QDir::Hidden)) {
            // Whichever marker is found is the larger index, since a missing one is -1. So
            // "goals30.hvd.damaged-x" cuts to "goals30.hvd", which is then compared with the
            // tables' full paths.
            const qsizetype damaged = kept.lastIndexOf(QLatin1String(".damaged-"));
            const qsizetype unsaved = kept.lastIndexOf(QLatin1String(".unsaved-"));
            if (files.contains(dir.absoluteFilePath(kept.left(std::max(damaged, unsaved)))))
                return false;
        }
    }
    return true;
}

TdmHalvoran::~TdmHalvoran()
{
    // The shared sports table is cleared only when it is still this module's table, so nothing
    // points at it once it is deleted.
    if (SportsTable() == cdsSport)
        SetSportsTable(nullptr);
    if (ProgrammeObject == FProgrammeObject)
        ProgrammeObject = nullptr;
    // The tree goes before the tables it stores into.
    delete FProgrammeObject;
    FProgrammeObject = nullptr;
    // The detail goes before its master; each table saves itself as it goes.
    delete cdsStatistics;
    cdsStatistics = nullptr;
    // Reverse of the order in which the tables were declared.
    for (THVDataSet **t : {&cdsUser, &cdsTypes, &cdsEvents, &cdsGoals, &cdsProgrammeExercises,
                           &cdsProgrammeWeeks, &cdsProgrammes, &cdsPZones, &cdsZones, &cdsSport}) {
        delete *t;
        *t = nullptr;
    }
    // The global is cleared only when it points at this module.
    if (dmHalvoran == this)
        dmHalvoran = nullptr;
    // The tables are written: another program may have the diary now.
    FDiaryLock.reset();
}

// A restore cut short is finished or undone before any table opens, and the user told once.
// When neither was possible and the data folder is missing, the program does not start:
// tables written at its end would stand in the diary's place.
void TdmHalvoran::RecoverRestore()
{
    // A TDiaryLock is held for the length of the recovery.
    const TDiaryLock diary;
    QString message;
    const TRestoreRecovery recovery = RecoverInterruptedRestore(DataFolderPath(), &message);
    if (recovery == TRestoreRecovery::None)
        return;
    // A failed recovery with no data folder stops start-up, because the tables written when the
    // program ended would take the diary's place.
    if (recovery == TRestoreRecovery::Failed && !QFileInfo::exists(DataFolderPath()))
        throw std::runtime_error(message.toStdString());
    // Any other outcome is reported once, as an error when the recovery failed.
    MessageDlg(message, recovery == TRestoreRecovery::Failed ? mtError : mtInformation, mbOK);
}

THVDataSet *TdmHalvoran::NewTable(const char *AName, const char *AFileName)
{
    // Only the name and file are set here; the caller adds the fields.
    auto *t = new THVDataSet(this);
    t->SetName(QString::fromLatin1(AName));
    t->SetFileName(QString::fromLatin1(AFileName));
    return t;
}

void TdmHalvoran::DeclareTables()
{
    cdsSport = NewTable("cdsSport", kSportsFile);
    cdsSport->AddField(QStringLiteral("Sport"), FT::String, 32);
    cdsSport->AddField(QStringLiteral("Unit"), FT::String, 10);
    cdsSport->AddField(QStringLiteral("Speed"), FT::String, 10);
    cdsSport->AddField(QStringLiteral("Pace"), FT::String, 10);
    cdsSport->AddField(QStringLiteral("Points"), FT::Integer);
    cdsSport->AddField(QStringLiteral("Colour"), FT::Integer);
    cdsSport->AddField(QStringLiteral("Class"), FT::String, 10);

    cdsZones = NewTable("cdsZones", kZonesFile);
    cdsPZones = NewTable("cdsPZones", kPZonesFile);
    // Both zone tables share one layout; the power zones hold seven bounds instead of five.
    for (THVDataSet *z : {cdsZones, cdsPZones}) {
        z->AddField(QStringLiteral("Name"), FT::String, 32);
        z->AddField(QStringLiteral("Sport"), FT::String, 32);
        z->AddField(QStringLiteral("Date"), FT::DateTime);
        const QStringList bounds = z == cdsZones
            ? QStringList{"One", "Two", "Three", "Four", "Five"}
            : QStringList{"One", "Two", "Three", "Four", "Five", "Six", "Seven"};
        for (const QString &b : bounds)
            z->AddField(b, FT::Integer);
    }

    cdsProgrammes = NewTable("cdsProgrammes", kProgrammesFile);
    // The three programme tables are linked by ID: weeks carry ProgID, and exercises carry ProgID
    // and WeekID.
    cdsProgrammes->AddField(QStringLiteral("ID"), FT::Integer);
    cdsProgrammes->AddField(QStringLiteral("Name"), FT::String, 64);
    cdsProgrammes->AddField(QStringLiteral("Comment"), FT::Memo);
    cdsProgrammes->AddField(QStringLiteral("Weeks"), FT::Integer);
    AddNextIDAggregate(cdsProgrammes, "max(ID)");

    cdsProgrammeWeeks = NewTable("cdsProgrammeWeeks", kProgrammeWeeksFile);
    cdsProgrammeWeeks->AddField(QStringLiteral("ID"), FT::Integer);
    cdsProgrammeWeeks->AddField(QStringLiteral("ProgID"), FT::Integer);
    cdsProgrammeWeeks->AddField(QStringLiteral("Week"), FT::Integer);
    cdsProgrammeWeeks->AddField(QStringLiteral("Period"), FT::Integer);
    cdsProgrammeWeeks->AddField(QStringLiteral("Target"), FT::Float);
    AddNextIDAggregate(cdsProgrammeWeeks, "max(id)");

    cdsProgrammeExercises = NewTable("cdsProgrammeExercises", kProgrammeExercisesFile);
    cdsProgrammeExercises->AddField(QStringLiteral("ID"), FT::Integer);
    cdsProgrammeExercises->AddField(QStringLiteral("ProgID"), FT::Integer);
    cdsProgrammeExercises->AddField(QStringLiteral("WeekID"), FT::Integer);
    cdsProgrammeExercises->AddField(QStringLiteral("Exercise"), FT::String, 64);
    cdsProgrammeExercises->AddField(QStringLiteral("Day"), FT::Integer);
    cdsProgrammeExercises->AddField(QStringLiteral("Duration"), FT::DateTime);
    cdsProgrammeExercises->AddField(QStringLiteral("Distance"), FT::Float);
    AddNextIDAggregate(cdsProgrammeExercises, "max(ID)");

    cdsGoals = NewTable("cdsGoals", kGoalsFile);
    cdsGoals->AddField(QStringLiteral("Athlete"), FT::String, 32);
    cdsGoals->AddField(QStringLiteral("Goal"), FT::String, 255);
    cdsGoals->AddField(QStringLiteral("Status"), FT::Integer);
    cdsGoals->AddField(QStringLiteral("Date"), FT::DateTime);
    cdsGoals->AddField(QStringLiteral("Comment"), FT::Memo);

    cdsEvents = NewTable("cdsEvents", kEventsFile);
    cdsEvents->AddField(QStringLiteral("Event"), FT::String, 32);
    cdsEvents->AddField(QStringLiteral("Colour"), FT::Integer);
    cdsEvents->AddField(QStringLiteral("Description"), FT::Memo);

    cdsTypes = NewTable("cdsTypes", kTypesFile);
    cdsTypes->AddField(QStringLiteral("Type"), FT::String, 32);
    cdsTypes->AddField(QStringLiteral("Colour"), FT::Integer);
    cdsTypes->AddField(QStringLiteral("Description"), FT::Memo);
    for (const char *f : {"HRLower", "HRUpper", "PowerLower", "PowerUpper"})
        cdsTypes->AddField(QString::fromLatin1(f), FT::Integer);

    cdsStatistics = NewTable("cdsStatistics", kMeasurementsFile);
    // The statistics table has a registry path but does not store itself in the registry; the
    // athlete table below does.
    cdsStatistics->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\StatsDataSet"));
    cdsStatistics->SetStoreInRegistry(false);
    cdsStatistics->AddField(QStringLiteral("Date"), FT::DateTime);
    cdsStatistics->AddField(QStringLiteral("Name"), FT::String, 64);
    // Weight, height, maximum heart rate and resting heart rate each accept only 0 to 500.
    LimitField(cdsStatistics->AddField(QStringLiteral("Weight"), FT::Float), 500);
    cdsStatistics->AddField(QStringLiteral("WeightUnit"), FT::Integer);
    LimitField(cdsStatistics->AddField(QStringLiteral("Height"), FT::Float), 500);
    cdsStatistics->AddField(QStringLiteral("HeightUnit"), FT::Integer);
    LimitField(cdsStatistics->AddField(QStringLiteral("MaxHR"), FT::Integer), 500);
    LimitField(cdsStatistics->AddField(QStringLiteral("RestHR"), FT::Integer), 500);
    cdsStatistics->AddField(QStringLiteral("VO2Max"), FT::Integer);
    cdsStatistics->AddField(QStringLiteral("BodyFat"), FT::Float)->SetDisplayLabel(QStringLiteral("Body Fat %"));
    cdsStatistics->AddField(QStringLiteral("BloodPressure"), FT::String, 10);
    cdsStatistics->AddField(QStringLiteral("BMI"), FT::Integer);
    for (const char *f : {"Neck", "Head", "Chest", "Waist", "Hips", "UpperArmLeft", "UpperArmRight",
                          "LowerArmLeft", "LowerArmRight", "UpperLegLeft", "UpperLeftRight",
                          "LowerLegLeft", "LowerLegRight", "HandLeft", "HandRight", "FootLeft", "FootRight"})
        cdsStatistics->AddField(QString::fromLatin1(f), FT::Float);
    cdsStatistics->AddField(QStringLiteral("Notes"), FT::Memo);
    for (const char *f : {"Sleep", "Water", "Food"})
        cdsStatistics->AddField(QString::fromLatin1(f), FT::Float);

    cdsUser = NewTable("cdsUser", kAthletesFile);
    cdsUser->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\UserDataSet"));
    cdsUser->SetStoreInRegistry(true);
    cdsUser->AddField(QStringLiteral("Name"), FT::String, 64);
    cdsUser->AddField(QStringLiteral("LoginEmail"), FT::String, 64);
    cdsUser->AddField(QStringLiteral("BirthDate"), FT::DateTime);
    cdsUser->AddField(QStringLiteral("Address"), FT::Memo);
    cdsUser->AddField(QStringLiteral("Email"), FT::String, 128);
    cdsUser->AddField(QStringLiteral("Web"), FT::String, 128);
    cdsUser->AddField(QStringLiteral("Picture"), FT::Blob);
    LimitField(cdsUser->AddField(QStringLiteral("Weight"), FT::Float), 500);
    cdsUser->AddField(QStringLiteral("WeightUnit"), FT::Integer);
    LimitField(cdsUser->AddField(QStringLiteral("Height"), FT::Float), 500);
    cdsUser->AddField(QStringLiteral("HeightUnit"), FT::Integer);
    LimitField(cdsUser->AddField(QStringLiteral("MaxHR"), FT::Integer), 500);
    LimitField(cdsUser->AddField(QStringLiteral("RestHR"), FT::Integer), 500);
    cdsUser->AddField(QStringLiteral("Sex"), FT::String, 6);
    cdsUser->AddField(QStringLiteral("Phone"), FT::String, 32);
    cdsUser->AddField(QStringLiteral("Mobile"), FT::String, 32);
    cdsUser->AddField(QStringLiteral("Work"), FT::String, 32);
    cdsUser->AddField(QStringLiteral("Comment"), FT::Memo);
    cdsUser->AddField(QStringLiteral("LoginPassword"), FT::String, 32);
    cdsUser->AddField(QStringLiteral("VO2Max"), FT::Integer);
    cdsUser->AddField(QStringLiteral("BodyFat"), FT::Float)->SetDisplayLabel(QStringLiteral("Body Fat %"));
    cdsUser->AddField(QStringLiteral("Colour"), FT::Integer);
    cdsUser->AddField(QStringLiteral("BloodPressure"), FT::String, 10);
    cdsUser->AddField(QStringLiteral("BMI"), FT::Integer);
    // BeforePost and AfterPost work as a pair through FPostedAthlete. BeforeDelete notes the name,
    // because the row is gone by the time AfterDelete runs.
    cdsUser->BeforePost = [this](hv::DataSet &ds) { AthleteBeforePost(ds); };
    cdsUser->AfterPost = [this](hv::DataSet &) { AthleteAfterPost(); };
    cdsUser->BeforeDelete = [this](hv::DataSet &ds) {
        FDeletedAthlete = ds.FieldByName(QStringLiteral("Name"))->AsString();
    };
    cdsUser->AfterDelete = [this](hv::DataSet &) { AthleteAfterDelete(); };

    // Loaded runs only after every table's fields are declared.
    for (THVDataSet *t : {cdsSport, cdsZones, cdsPZones, cdsProgrammes, cdsProgrammeWeeks,
                          cdsProgrammeExercises, cdsGoals, cdsEvents, cdsTypes, cdsUser, cdsStatistics})
        t->Loaded();

    // The index fields are set after Loaded, on the loaded tables.
    cdsSport->SetIndexFieldNames(QStringLiteral("Sport"));
    cdsZones->SetIndexFieldNames(QStringLiteral("Date"));
    cdsPZones->SetIndexFieldNames(QStringLiteral("Date"));
    // Goals are ordered by athlete, then by date.
    cdsGoals->SetIndexFieldNames(QStringLiteral("Athlete; Date"));
    cdsEvents->SetIndexFieldNames(QStringLiteral("Event"));
    cdsTypes->SetIndexFieldNames(QStringLiteral("Type"));
    cdsStatistics->SetIndexFieldNames(QStringLiteral("Name"));
    cdsUser->SetIndexFieldNames(QStringLiteral("Name"));
    // Linked only when both tables opened; statistics rows then follow the current athlete by
    // Name.
    if (cdsUser->Active() && cdsStatistics->Active())
        cdsStatistics->SetMasterSource(cdsUser, QStringLiteral("Name"), QStringLiteral("Name"));
}

void TdmHalvoran::DataModuleCreate()
{
    // One tree spans three tables: programmes, their weeks, and the weeks' exercises.
    FProgrammeObject = new TProgrammeObject(this);
    FProgrammeObject->SetStorage(cdsProgrammes);
    FProgrammeObject->Weeks()->SetStorage(cdsProgrammeWeeks);
    FProgrammeObject->Weeks()->Exercises()->SetStorage(cdsProgrammeExercises);
    ProgrammeObject = FProgrammeObject;
    // Change logging is turned off only on an open athlete table.
    if (cdsUser->Active())
        cdsUser->SetLogChanges(false);
    SetSportsTable(cdsSport);
    // Runs last, once the athlete table is open.
    MoveLoginPasswordsToStore();
}

// Rows from an older table may still hold a password: move it to the store.
void TdmHalvoran::MoveLoginPasswordsToStore()
{
    if (!cdsUser->Active())
        return;
    hv::DataSet all;
    // A clone with reset settings sees every row whatever the page's filter is, and leaves the
    // page's cursor in place.
    all.CloneCursor(*cdsUser, true);
    hv::Field *pw = all.FieldByName(QStringLiteral("LoginPassword"));
    hv::Field *name = all.FieldByName(QStringLiteral("Name"));
    for (all.First(); !all.Eof(); all.Next()) {
        if (pw->AsString().isEmpty())
            continue;
        // When the store refuses a password, the row keeps it instead of losing it.
        if (!hv::WriteLoginPassword(name->AsString(), pw->AsString()))
            continue; // left in place rather than lost
        all.Edit();
        pw->Clear();
        all.Post();
    }
}

// A password typed into the row goes to the credentials store; the row keeps it empty.
// The row's stored name is noted, so the stored password can follow a new name.
void TdmHalvoran::AthleteBeforePost(hv::DataSet &ADataSet)
{
    // The noted state is cleared for every post, so nothing is carried over from an earlier one.
    FPostedAthlete = PostedAthlete();
    const QString name = ADataSet.FieldByName(QStringLiteral("Name"))->AsString();
    // Only an edit has a stored name; an insert leaves oldName empty, and AfterPost then does
    // nothing.
    if (ADataSet.State() == hv::DataSetState::Edit)
        FPostedAthlete.oldName = StoredAthleteName(ADataSet.GetBookmark());
    FPostedAthlete.newName = name;
    hv::Field *pw = ADataSet.FieldByName(QStringLiteral("LoginPassword"));
    if (pw->AsString().isEmpty())
        return;
    // When the store refuses the password, the post is refused with an error.
    if (!hv::WriteLoginPassword(name, pw->AsString()))
        throw hv::EDatabaseError(QStringLiteral("The password could not be stored safely."));
    pw->Clear();
    // AfterPost reads this flag to know that the new name already has its password.
    FPostedAthlete.typedPassword = true;
}

// After a rename the password moves to the new name; a password typed with the rename
// is already there, and only the old name's is removed. While another row still has the
// old name, that row keeps its password too.
void TdmHalvoran::AthleteAfterPost()
{
    // Exchanged out, so the noted state is empty for the next post.
    const PostedAthlete posted = std::exchange(FPostedAthlete, PostedAthlete());
    // An insert or an unchanged name needs no password moved.
    if (posted.oldName.isEmpty() || posted.oldName == posted.newName)
        return;
    const bool oldStillHeld = AthleteNameHeld(posted.oldName);
    // For a rename from "Ann" to "Anna": with a typed password, Ann's password is written empty
    // when no other Ann row is left; with no other Ann row it is renamed to Anna; otherwise it is
    // copied to Anna, and Ann keeps hers.
    if (posted.typedPassword) {
        if (!oldStillHeld)
            hv::WriteLoginPassword(posted.oldName, QString());
    } else if (!oldStillHeld) {
        hv::RenameLoginPassword(posted.oldName, posted.newName);
    } else if (const QString pw = hv::ReadLoginPassword(posted.oldName); !pw.isEmpty()) {
        hv::WriteLoginPassword(posted.newName, pw);
    }
}

// A deleted athlete's password goes with the row, unless another row has the same name.
void TdmHalvoran::AthleteAfterDelete()
{
    // Taken out of the field so a later delete starts empty.
    const QString name = std::exchange(FDeletedAthlete, QString());
    if (!name.isEmpty() && !AthleteNameHeld(name))
        hv::WriteLoginPassword(name, QString());
}

QString TdmHalvoran::StoredAthleteName(hv::Bookmark ABookmark) const
{
    hv::DataSet rows;
    rows.CloneCursor(*cdsUser, true);
    // A negative or no longer valid bookmark gives an empty name.
    if (ABookmark < 0 || !rows.BookmarkValid(ABookmark))
        return QString();
    rows.GotoBookmark(ABookmark);
    return rows.FieldByName(QStringLiteral("Name"))->AsString();
}

bool TdmHalvoran::AthleteNameHeld(const QString &AName) const
{
    hv::DataSet rows;
    rows.CloneCursor(*cdsUser, true);
    // The search runs over all rows. Since AfterPost runs after the post, a renamed row already
    // holds its new name and does not count for the old one.
    return rows.Locate(QStringLiteral("Name"), AName);
}

QString TdmHalvoran::GetLoginPassword(const QString &AName) const
{
    return hv::ReadLoginPassword(AName);
}

bool TdmHalvoran::SetLoginPassword(const QString &AName, const QString &APassword)
{
    return hv::WriteLoginPassword(AName, APassword);
}

bool TdmHalvoran::NearestZoneRow(THVDataSet *AZones, const QString &AName, const QString &ASport,
                                 TDateTime ADate, const QStringList &AFields, QList<int *> AOutputs)
{
    // Every output is zeroed first, so each false return leaves zeros; AFields and AOutputs must
    // be the same length.
    for (int *o : AOutputs)
        *o = 0;
    if (!AZones->Active())
        return false;
    // The keeper is held for the whole lookup, because the filter below is put on the shared table
    // itself.
    TDataSetCursorKeeper keeper(AZones, true);
    const QString athlete = ExactFilter(QStringLiteral("Name"), AName);
    AZones->SetFilter(athlete + QStringLiteral(" and ") + ExactFilter(QStringLiteral("Sport"), ASport));
    AZones->SetFiltered(true);
    if (AZones->IsEmpty())
        AZones->SetFilter(athlete + QStringLiteral(" and ") + ExactFilter(QStringLiteral("Sport"), kUnspecified));
    if (AZones->IsEmpty())
        return false;
    // This lands on the latest row dated on or before ADate, or on the earliest row when all are
    // later.
    WalkBackToDate(AZones, ADate);
    for (int i = 0; i < AOutputs.size(); ++i)
        *AOutputs[i] = AZones->FieldByName(AFields[i])->AsInteger();
    return true;
}

bool TdmHalvoran::GetNearestZones(const QString &AName, const QString &ASport, TDateTime ADate,
                                  int &AOne, int &ATwo, int &AThree, int &AFour, int &AFive)
{
    return NearestZoneRow(cdsZones, AName, ASport, ADate, {"One", "Two", "Three", "Four", "Five"},
                          {&AOne, &ATwo, &AThree, &AFour, &AFive});
}

bool TdmHalvoran::GetNearestPZones(const QString &AName, const QString &ASport, TDateTime ADate,
                                   int &AOne, int &ATwo, int &AThree, int &AFour, int &AFive,
                                   int &ASix, int &ASeven)
{
    return NearestZoneRow(cdsPZones, AName, ASport, ADate,
                          {"One", "Two", "Three", "Four", "Five", "Six", "Seven"},
                          {&AOne, &ATwo, &AThree, &AFour, &AFive, &ASix, &ASeven});
}

double TdmHalvoran::GetNearestWeight(const QString &AName, TDateTime ADate)
{
    if (!cdsStatistics->Active())
        return 0;
    // A clone with reset settings: the master link and filter of the table do not apply.
    hv::DataSet clone;
    clone.CloneCursor(*cdsStatistics, true);
    // Reindexed by Date because WalkBackToDate needs date order. With 70 dated 1 Jan and 72 dated
    // 1 Mar, a query for 15 Feb returns 70.
    clone.SetIndexFieldNames(QStringLiteral("Date"));
    clone.SetFilter(ExactFilter(QStringLiteral("Name"), AName));
    clone.SetFiltered(true);
    if (clone.IsEmpty())
        return 0;
    WalkBackToDate(&clone, ADate);
    return clone.FieldByName(QStringLiteral("Weight"))->AsFloat();
}

double TdmHalvoran::GetPowerToWeightRatio(const QString &AName, TDateTime ADate, double APower)
{
    double weight = GetNearestWeight(AName, ADate);
    // A weight not in metric units is taken as pounds and converted: 165 lb / 2.2046 is about
    // 74.84 kg, and 250 W then gives 250 / 74.84 * 10 = 33.40, which rounds to 33 and returns 3.3.
    if (!IsUsingMetric(AName))
        weight = weight / 2.2046;
    // No weight found gives 0 instead of a division by zero.
    if (weight == 0)
        return 0;
    return double(RoundHalfUp(APower / weight * 10.0)) / 10.0;
}

bool TdmHalvoran::IsUsingMetric(const QString &AName)
{
    // An athlete table that is not open, or an unknown athlete, counts as metric; WeightUnit 0
    // means metric.
    if (!cdsUser->Active())
        return true;
    // Searched over all athletes, whatever filter the athletes page keeps, and
    // without moving the page's cursor.
    hv::DataSet clone;
    clone.CloneCursor(*cdsUser, true);
    if (!clone.Locate(QStringLiteral("Name"), AName))
        return true;
    return clone.FieldByName(QStringLiteral("WeightUnit"))->AsInteger() == 0;
}

void TdmHalvoran::GetUnitsOfMeasurement(const QString &ASport, QString &ADistance, QString &ASpeed, QString &APace)
{
    ADistance.clear();
    ASpeed.clear();
    APace.clear();
    if (!cdsSport->Active())
        return;
    // The filter is put on the shared sports table, so the keeper is held until return.
    TDataSetCursorKeeper keeper(cdsSport, true);
    cdsSport->SetFilter(ExactFilter(QStringLiteral("Sport"), ASport));
    cdsSport->SetFiltered(true);
    if (cdsSport->IsEmpty())
        return;
    cdsSport->First();
    const QString unit = cdsSport->FieldByName(QStringLiteral("Unit"))->AsString();
    const QString pace = cdsSport->FieldByName(QStringLiteral("Pace"))->AsString();
    ADistance = unit;
    ASpeed = cdsSport->FieldByName(QStringLiteral("Speed"))->AsString();
    // A Pace of "1" means per single unit: "miles" gives "/mile". Any other pace is a prefix: Pace
    // "100" with Unit "m" gives "/100m".
    if (pace != QLatin1String("1")) {
        APace = QStringLiteral("/") + pace + unit;
    } else {
        QString single = unit;
        // Only one trailing "s" is dropped, so "km" stays "/km".
        if (single.endsWith(QLatin1Char('s')))
            single.chop(1);
        APace = QStringLiteral("/") + single;
    }
}

void TdmHalvoran::EnsureValueExists(hv::DataSet *ADataSet, const QString &AFieldName, const QString &AValue)
{
    if (!ADataSet || !ADataSet->Active())
        return;
    ADataSet->DisableControls();
    const hv::Bookmark mark = ADataSet->GetBookmark();
    try {
        // When the value is missing, a row holding only that value is appended.
        if (!ADataSet->Locate(AFieldName, AValue)) {
            ADataSet->Append();
            ADataSet->FieldByName(AFieldName)->SetAsString(AValue);
            ADataSet->Post();
        }
    } catch (...) {
        // A failed append is cancelled before the error goes on; the cursor is not moved back in
        // that case.
        if (ADataSet->State() != hv::DataSetState::Browse)
            ADataSet->Cancel();
        ADataSet->EnableControls();
        throw;
    }
    // A failure to return to the bookmark is ignored, because the value exists by then.
    try {
        if (mark >= 0 && ADataSet->BookmarkValid(mark))
            ADataSet->GotoBookmark(mark);
    } catch (...) {
    }
    ADataSet->EnableControls();
}

// These keep sport, event and group names that are in use present in their lookup tables.
void TdmHalvoran::CheckSportExists(const QString &ASport) { EnsureValueExists(cdsSport, QStringLiteral("Sport"), ASport); }
void TdmHalvoran::CheckEventExists(const QString &AEvent) { EnsureValueExists(cdsEvents, QStringLiteral("Event"), AEvent); }
void TdmHalvoran::CheckGroupExists(const QString &AGroup) { EnsureValueExists(cdsTypes, QStringLiteral("Type"), AGroup); }

bool TdmHalvoran::DoMultiProgrammesExist()
{
    hv::Registry reg;
    // Only the key's existence is checked, not its contents.
    return reg.KeyExists(kMultiProgrammesKey);
}

bool TdmHalvoran::DoSingleProgrammesExist()
{
    hv::Registry reg;
    return reg.KeyExists(kOldProgrammesKey);
}

void TdmHalvoran::GetDurationAndDistance(const QString &AName, TDateTime &ADur, double &ADis)
{
    // Zeroed first, so a name that is no favourite gives zero duration and distance.
    ADur = 0;
    ADis = 0;
    // A key name never holds a backslash: such a name is no favourite (and must not
    // lead the read into another key).
    if (AName.contains(QLatin1Char('\\')))
        return;
    hv::Registry reg;
    if (!reg.OpenKeyReadOnly(kFavouriteEntryKey + AName))
        return;
    if (reg.ValueExists(QStringLiteral("dtDuration")))
        ADur = reg.ReadFloat(QStringLiteral("dtDuration"));
    if (reg.ValueExists(QStringLiteral("edtDistance")))
        ADis = reg.ReadFloat(QStringLiteral("edtDistance"));
}

void TdmHalvoran::GetPeriodAndTarget(const QString &AKey, double &ATarget, int &APeriod)
{
    // A missing period reads as -1 and a missing target as 0.
    APeriod = -1;
    ATarget = 0;
    hv::Registry reg;
    if (reg.OpenKeyReadOnly(AKey + QStringLiteral("\\Periods")) && reg.ValueExists(QStringLiteral("Period")))
        APeriod = reg.ReadInteger(QStringLiteral("Period"));
    // The first key is closed before the second is opened.
    reg.CloseKey();
    if (reg.OpenKeyReadOnly(AKey + QStringLiteral("\\Target")) && reg.ValueExists(QStringLiteral("Target")))
        ATarget = reg.ReadFloat(QStringLiteral("Target"));
}

// One programme exercise per line of each day value (named by the day number) of AKey.
void TdmHalvoran::ConvertDayValues(const QString &AKey, int AProgID, int AWeekID)
{
    hv::Registry reg;
    if (!reg.OpenKeyReadOnly(AKey))
        return;
    TExerciseObject *exercises = FProgrammeObject->Weeks()->Exercises();
    for (const QString &valueName : reg.GetValueNames()) {
        // The key's default value has an empty name and is skipped; the value name gives the day
        // number.
        if (valueName.isEmpty())
            continue;
        const int day = StrToInt(valueName);
        // Each line becomes one exercise, with the duration and distance of the favourite of the
        // same name, or zeros when there is none.
        for (const QString &line : TextLines(reg.ReadString(valueName))) {
            TDateTime duration = 0;
            double distance = 0;
            GetDurationAndDistance(line, duration, distance);
            exercises->SetProgID(AProgID);
            exercises->SetWeekID(AWeekID);
            exercises->SetDay(day);
            exercises->SetExercise(line);
            exercises->SetDuration(duration);
            exercises->SetDistance(distance);
            // The exercise values are all set again before every Insert, so nothing is kept from
            // the previous line.
            exercises->Insert();
        }
    }
}

void TdmHalvoran::ConvertSingleProgrammes()
{
    const QStringList names = SubkeyNames(kProgrammesKey);
    for (const QString &name : names) {
        // A programme whose name is already in the table is skipped, so running the conversion
        // again adds no copy.
        if (FProgrammeObject->Locate(QStringLiteral("Name"), name))
            continue;
        const int progID = InsertProgramme(FProgrammeObject, name, 1);
        // A single programme becomes one week, numbered 0, with period -1 and target 0.
        const int weekID = InsertWeek(FProgrammeObject, progID, 0, -1, 0);
        // Its day values lie directly under the programme's own key.
        ConvertDayValues(kProgrammesKey + QStringLiteral("\\") + name, progID, weekID);
    }
}

void TdmHalvoran::ConvertMultiProgrammes()
{
    const QStringList names = SubkeyNames(kMultiProgrammesKey);
    for (const QString &name : names) {
        const QString progKey = kMultiProgrammesKey + QStringLiteral("\\") + name;
        int weekCount = 0;
        QStringList weekNames;
        {
            hv::Registry reg;
            if (!reg.OpenKeyReadOnly(progKey))
                continue;
            weekCount = reg.ReadInteger(QStringLiteral("Weeks"));
            weekNames = reg.GetKeyNames();
        }
        const int progID = InsertProgramme(FProgrammeObject, name, weekCount);
        // Week subkeys are taken in the order GetKeyNames returns. When there are fewer than Weeks
        // says, EConvertError stops the conversion after the programme and its earlier weeks are
        // already inserted: Weeks 3 with two subkeys fails at i = 2.
        for (int i = 0; i < weekCount; ++i) {
            if (i >= weekNames.size())
                throw EConvertError(QStringLiteral("List index out of bounds (%1)").arg(i));
            const QString weekKey = progKey + QStringLiteral("\\") + weekNames[i];
            double target = 0;
            int period = -1;
            GetPeriodAndTarget(weekKey, target, period);
            // The week number comes from the subkey's name.
            const int weekID = InsertWeek(FProgrammeObject, progID, StrToInt(weekNames[i]), period, target);
            ConvertDayValues(weekKey, progID, weekID);
        }
    }
}

void TdmHalvoran::ArchiveProgrammes()
{
    // Nothing to archive: the converted programmes stay in the registry as they were.
}
