// The athlete editor's rules that need no window, and the rename of an athlete.
#include "dialogs/HVUserMaintenance.h"

#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Keys.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/dataset/DataSet.h"

#include <vector>

// Holds the athlete editor's rules that need no window (fitting a picture, converting popup
// choices, the body mass index and the zone captions) and the all-or-nothing rename of an athlete.
// RenameAthlete gets the open tables that name an athlete from AthleteNameColumns and puts a
// TSavePoint on each, and on the athletes table. It then posts the row and renames matching rows
// through RenameIn and RenameRows. On any exception every save point is rolled back, newest first,
// and both stored passwords and the HRAthlete option are put back. Every save point is then
// released, and the planner is reloaded only after a rename that succeeded.
const TStatisticsSeries StatisticsSeries[12] = {
    {"Weight", "Weight", "Weight", true},
    {"Height", "Height", "Height", false},
    {"Rest HR", "Rest HR", "RestHR", false},
    {"Max HR", "Max HR", "MaxHR", false},
    {"VO2 Max", "VO2 Max", "VO2Max", false},
    {"Body Fat", "Body Fat", "BodyFat", false},
    {"BMI", "BMI", "BMI", false},
    {"Waist", "Waist", "Waist", false},
    {"Chest", "Chest", "Chest", false},
    {"Energy Intake", "Energy Consumption", "Food", false},
    {"Water Intake", "Water Consumption", "Water", false},
    {"Sleep", "Sleep", "Sleep", false},
};

QSize FitPictureSize(const QSize &ASize) {
    const int w = ASize.width(), h = ASize.height();
    int width = w, height = h;
    if (w > 1024) {
        width = 1024;
        // The 64-bit product keeps h * 1024 from overflowing. For example, 2048 x 4096 becomes
        // 1024 x 2048 here, and the next step makes it 512 x 1024.
        height = int(qint64(h) * 1024 / w);
    }
    if (height > 1024) {
        height = 1024;
        // The width is worked out from the original w and h, not the width set above, so the
        // original proportions hold: 4096 x 2048 becomes 1024 x 512 in the first step only.
        width = int(qint64(w) * 1024 / h);
    }
    return QSize(width, height);
}

double WeightOfChoice(int AKilograms, bool AMetric) {
    // For example, 70 kg for an imperial athlete gives 154.322, which is stored as 154.
    return double(RoundHalfUp(AMetric ? double(AKilograms) : AKilograms * 2.2046));
}

double HeightOfChoice(int AInches, bool AMetric) {
    const double value = AMetric ? AInches * 2.54 / 100 : double(AInches);
    // Rounding value * 100 keeps two decimals. For example, 70 inches for a metric athlete gives
    // 1.778 m, then 177.8, which rounds to 178, so 1.78 is stored.
    return double(RoundHalfUp(value * 100)) / 100;
}

int BodyMassIndex(double AWeight, double AHeight, bool AMetric) {
    if (AWeight == 0 || AHeight == 0)
        return 0;
    const double metres = AMetric ? AHeight : AHeight * 2.54 / 100;
    // Pounds are turned into kilograms by dividing by 2.205. For example, 154 lb and 70 in give
    // 69.84 kg and 1.778 m, so 69.84 / 3.161 = 22.09, which is returned as 22.
    const double kilograms = AMetric ? AWeight : AWeight / 2.205;
    return int(Round(kilograms / (metres * metres)));
}

QString ZoneRangeText(const QString &AUpper, const QString &ANextUpper, bool ALowest) {
    if (ALowest)
        return QStringLiteral("0 - ") + AUpper;
    int next = 0;
    // For example, an upper limit of "150" with a next upper limit of "130" gives "131 - 150".
    if (!TryStrToInt(ANextUpper, next))
        return AUpper;
    return QString::number(next + 1) + QStringLiteral(" - ") + AUpper;
}

QString TopZoneText(const QString &AOwn, const QString &ANextUpper) {
    int next = 0;
    if (!TryStrToInt(ANextUpper, next))
        return AOwn;
    // For example, a next upper limit of "250" gives "251+". Text that is not a whole number
    // leaves AOwn unchanged.
    return QString::number(next + 1) + QLatin1Char('+');
}

// ---- rename ---------------------------------------------------------------------------------------------

namespace {

struct TNameColumn {
    hv::DataSet *table;
    QString field;
};

// Every table that names an athlete, with the field that holds the name.
QList<TNameColumn> AthleteNameColumns() {
    QList<TNameColumn> columns;
    if (dmHalvoran)
        columns << TNameColumn{dmHalvoran->cdsStatistics, QStringLiteral("Name")}
                << TNameColumn{dmHalvoran->cdsZones, QStringLiteral("Name")}
                << TNameColumn{dmHalvoran->cdsPZones, QStringLiteral("Name")}
                << TNameColumn{dmHalvoran->cdsGoals, QStringLiteral("Athlete")};
    if (frmMain && frmMain->Tables())
        columns << TNameColumn{frmMain->Tables()->cdsMaster, QStringLiteral("Person")};
    // Each hook entry is a function that returns (table, field) pairs. Null entries are skipped.
    for (const auto &list : TfrmMain::Hooks().AthleteNameFields)
        if (list)
            for (const auto &[table, field] : list())
                columns << TNameColumn{table, field};
    // Only active tables are kept, so a closed table is neither renamed nor given a save point.
    QList<TNameColumn> active;
    for (const TNameColumn &c : columns)
        if (c.table && c.table->Active())
            active << c;
    return active;
}

// A mark in a table's change log to roll back to; the table logs its changes meanwhile.
class TSavePoint {
public:
    // The old logging state is read before logging is forced on, and the mark is taken only once
    // logging is on.
    explicit TSavePoint(hv::DataSet *ATable) : FTable(ATable), FLogging(ATable->LogChanges()) {
        FTable->SetLogChanges(true);
        FMark = FTable->SavePoint();
    }
    void Rollback() { FTable->SetSavePoint(FMark); }
    // Logging as it was; a log that existed only for this is let go.
    void Release() {
        FTable->SetLogChanges(FLogging);
        if (!FLogging && FMark == 0)
            FTable->MergeChangeLog();
    }

private:
    hv::DataSet *FTable;
    bool FLogging;
    int FMark = 0;
};

void RenameRows(hv::DataSet &ARows, const QString &AField, const QString &AOld, const QString &ANew) {
    hv::Field *field = ARows.FieldByName(AField);
    QList<hv::Bookmark> rows;
    // Every matching row is bookmarked in one pass before any edit, so the scan is finished before
    // the field it matches on changes.
    for (ARows.First(); !ARows.Eof(); ARows.Next())
        if (field->AsString() == AOld)
            rows << ARows.GetBookmark();
    for (const hv::Bookmark row : rows) {
        ARows.GotoBookmark(row);
        ARows.Edit();
        field->SetAsString(ANew);
        ARows.Post();
    }
}

// Through the table itself, so its own checks run; a detail table, whose view follows its
// master, through a cursor of its own over all its rows.
void RenameIn(hv::DataSet *ATable, const QString &AField, const QString &AOld, const QString &ANew) {
    if (ATable->MasterSource()) {
        hv::DataSet rows;
        rows.CloneCursor(*ATable, true);
        RenameRows(rows, AField, AOld, ANew);
        return;
    }
    TDataSetCursorKeeper keeper(ATable, true);
    // Turning the filter off lets rows hidden by the table's filter be renamed too.
    ATable->SetFiltered(false);
    RenameRows(*ATable, AField, AOld, ANew);
}

void SetImportAthlete(const QString &AName) {
    Options.HRAthlete = AName;
    RegWriteString(OptionsRegistryKey, QStringLiteral("HRAthlete"), AName);
}

} // namespace

bool RenameAthlete(hv::DataSet *AUsers, const QString &AOldName, const QString &ANewName,
                   const std::function<void()> &AWriteRow, const std::function<void()> &AAfterPost, QString &AError) {
    AError.clear();
    if (!dmHalvoran || !AUsers || !AUsers->Active()) {
        AError = QStringLiteral("The athletes table is not open.");
        return false;
    }
    const QList<TNameColumn> columns = AthleteNameColumns();
    std::vector<TSavePoint> points;
    // The athletes table gets the first save point, so the reverse loop rolls it back last.
    points.emplace_back(AUsers);
    for (const TNameColumn &c : columns)
        points.emplace_back(c.table);
    // Both passwords are read before the post, because the post moves the stored password from the
    // old name to the new one.
    const QString oldPassword = dmHalvoran->GetLoginPassword(AOldName);
    const QString newPassword = dmHalvoran->GetLoginPassword(ANewName);
    const QString importAthlete = Options.HRAthlete;
    try {
        AWriteRow();
        AUsers->Post();
        for (const TNameColumn &c : columns)
            RenameIn(c.table, c.field, AOldName, ANewName);
        if (AAfterPost)
            AAfterPost();
        // The option changes only when it named the old athlete.
        if (importAthlete == AOldName)
            SetImportAthlete(ANewName);
    } catch (const std::exception &E) {
        AError = QString::fromUtf8(E.what());
    } catch (...) {
        AError = QStringLiteral("Unknown error.");
    }
    if (!AError.isEmpty()) {
        // Newest changes first, so each table's log unwinds in order.
        for (auto p = points.rbegin(); p != points.rend(); ++p) {
            try {
                p->Rollback();
            } catch (const std::exception &E) {
                AError += QStringLiteral("\r\n") + QString::fromUtf8(E.what());
            }
        }
        // The passwords of both names are written back, undoing the move that the post may have
        // made.
        if (!dmHalvoran->SetLoginPassword(AOldName, oldPassword) ||
            !dmHalvoran->SetLoginPassword(ANewName, newPassword))
            AError += QStringLiteral("\r\nThe stored password could not be put back.");
        if (Options.HRAthlete != importAthlete) {
            try {
                SetImportAthlete(importAthlete);
            } catch (const std::exception &E) {
                AError += QStringLiteral("\r\n") + QString::fromUtf8(E.what());
            }
        }
    }
    // Release runs after success and after failure alike, so each table's logging goes back to its
    // earlier state.
    for (TSavePoint &p : points)
        p.Release();
    if (!AError.isEmpty())
        return false;
    // This point is reached only when no error was recorded.
    RunHook(TfrmMain::Hooks().ReloadPlanner);
    return true;
}
