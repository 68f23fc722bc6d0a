/*
 * Implements the card grid. The first view's row visibility is read from and written to the
 * settings under RegistryPath (Loaded at setup, Store at destruction), or under FavouriteRegPath
 * plus a layout name. The athlete commands pass the first view to NewAthlete, OpenAthlete and
 * ShowUserManager. Export asks for a file, makes the first view active while it writes, and then
 * gives the shown view back. Backups copy the data fields, without LoginPassword, to a file. A
 * restore first reads the file into a separate table and checks its field layout against the
 * table's, then loads it and moves old passwords to the credentials store.
 */
#include "dialogs/HVUserGrid.h"

#include "dialogs/HVUserMaintenance.h"
#include "dialogs/HVUserManager.h"
#include "foundation/HVBusy.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVExportFile.h"
#include "foundation/HVFileDialogs.h"
#include "foundation/HVGrid.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QPointer>

namespace {

// The field that WriteUserBackup leaves out, compared case-insensitively there, and that
// RestoreUserBackup moves to the credentials store.
const QString kLoginPassword = QStringLiteral("LoginPassword");

// The size a layout check counts: a string field's own size, with size 0 counted as 20, and 0 for
// any other type. So a string of size 0 matches one of size 20, sizes 30 and 20 differ, and two
// integer fields always agree.
int EffectiveSize(const hv::FieldDef &ADef) {
    return ADef.type == hv::FieldType::String && ADef.size == 0 ? 20 : (ADef.type == hv::FieldType::String ? ADef.size : 0);
}

// The definitions of kind Data, in the table's order; fields of any other kind take no part in a
// backup or a layout check.
std::vector<hv::FieldDef> DataFields(const hv::DataSet &ATable) {
    std::vector<hv::FieldDef> defs;
    for (const hv::FieldDef &d : ATable.FieldDefs())
        if (d.kind == hv::FieldKind::Data)
            defs.push_back(d);
    return defs;
}

// True only when both have as many data fields and each pair at the same position agrees in name
// (ignoring case), type and EffectiveSize. Order counts, so the same fields in another order are
// refused.
bool SameLayout(const hv::DataSet &ATable, const hv::DataSet &AFile) {
    const std::vector<hv::FieldDef> mine = DataFields(ATable), theirs = DataFields(AFile);
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i].name.compare(theirs[i].name, Qt::CaseInsensitive) != 0 || mine[i].type != theirs[i].type ||
            EffectiveSize(mine[i]) != EffectiveSize(theirs[i]))
            return false;
    return true;
}

} // namespace

// The grid style is taken from the theme once, when the grid is made.
THVUserGrid::THVUserGrid(QWidget *AOwner) : hv::Grid(AOwner) { SetGridStyle(GridStyleFromTheme()); }

// Store is called qualified, so this class's own version runs. An exception leaving a destructor
// would end the program, so every one is caught.
THVUserGrid::~THVUserGrid() {
    // Settings errors cannot be reported from here.
    try {
        THVUserGrid::Store();
    } catch (...) {
    }
}

// Only a persisting grid writes, and SaveRows does nothing until a first view exists.
void THVUserGrid::Store() {
    if (Persists())
        SaveRows(FRegistryPath);
}

void THVUserGrid::Loaded() {
    if (Persists())
        LoadRows(FRegistryPath);
}

// Each column's current visibility is the default, so a column with no stored value keeps its
// state. For AKey "X" the values are read under "X\Rows", and the view is refreshed once, after
// all of them.
void THVUserGrid::LoadRows(const QString &AKey) {
    hv::GridView *view = FirstView();
    if (!view)
        return;
    const QString key = AKey + QStringLiteral("\\Rows");
    hv::GridViewData &data = view->Data();
    for (int i = 0; i < data.ColumnCount(); ++i)
        data.Column(i).visible = RegReadBool(key, data.Column(i).name, data.Column(i).visible);
    view->Refresh();
}

// One value is written per column, hidden ones included, under the column's name, so a later
// LoadRows restores every column.
void THVUserGrid::SaveRows(const QString &AKey) {
    hv::GridView *view = FirstView();
    if (!view)
        return;
    const QString key = AKey + QStringLiteral("\\Rows");
    const hv::GridViewData &data = view->Data();
    for (int i = 0; i < data.ColumnCount(); ++i)
        RegWriteBool(key, data.Column(i).name, data.Column(i).visible);
}

// An empty FavouriteRegPath or a blank name is refused without a message; only the backslash case
// is told to the user.
bool THVUserGrid::ValidLayoutName(const QString &AName) const {
    if (FavouriteRegPath.isEmpty() || AName.trimmed().isEmpty())
        return false;
    // A layout name is a key name: a backslash would reach other keys.
    if (AName.contains(QLatin1Char('\\'))) {
        MessageDlg(QStringLiteral("A layout name cannot contain a backslash (\\)."), mtWarning, mbOK);
        return false;
    }
    return true;
}

// The layout goes to FavouriteRegPath\AName\Rows, the same key LoadFavourite reads for that name.
void THVUserGrid::AddFavourite(const QString &AName) {
    if (ValidLayoutName(AName))
        SaveRows(FavouriteRegPath + QStringLiteral("\\") + AName);
}

void THVUserGrid::LoadFavourite(const QString &AName) {
    if (ValidLayoutName(AName))
        LoadRows(FavouriteRegPath + QStringLiteral("\\") + AName);
}

// ---- the athlete editor ---------------------------------------------------------------------------------------

QString THVUserGrid::NewUser() { return FirstView() ? NewAthlete(FirstView()) : QString(); }

// Opens the editor on the general page for the table's current row, with today's date.
void THVUserGrid::OpenUser() {
    if (FirstView())
        OpenAthlete(FirstView(), TUserMaintenance::pgGeneral, Date());
}

// The measurements page, with ADate passed on to the editor.
void THVUserGrid::OpenUserStatistics(TDateTime ADate) {
    if (FirstView())
        OpenAthlete(FirstView(), TUserMaintenance::pgMeasurements, ADate);
}

void THVUserGrid::OpenUserPowerZones() {
    if (FirstView())
        OpenAthlete(FirstView(), TUserMaintenance::pgPowerZones, Date());
}

void THVUserGrid::OpenUserHeartZones() {
    if (FirstView())
        OpenAthlete(FirstView(), TUserMaintenance::pgHeartZones, Date());
}

// The first view, or null when there is none, goes to the user manager.
void THVUserGrid::UserManager() { ShowUserManager(FirstView()); }

// ---- exports, backup and restore ------------------------------------------------------------------------------

void THVUserGrid::Export(int AKind, bool AAll) {
    // AKind indexes both the kinds table and the switch below: 0 Excel, 1 HTML, 2 comma-separated
    // text, 3 XML.
    hv::GridView *view = FirstView();
    if (!view)
        return;
    static const struct {
        const char *ext;
        const char *filter;
    } kinds[] = {{"xlsx", "Excel (*.xlsx)|*.xlsx"}, {"html", "HTML (*.html)|*.html"},
                 {"txt", "Text (*.txt)|*.txt"}, {"xml", "XML (*.xml)|*.xml"}};
    // The dialog's filter and default extension follow the kind; kind 2, for example, offers *.txt
    // files with txt as the default extension.
    THVSaveDialog dialog;
    dialog.Filter = QString::fromLatin1(kinds[AKind].filter);
    dialog.DefaultExt = QString::fromLatin1(kinds[AKind].ext);
    // A cancelled dialog ends the export with no file and no message.
    if (!dialog.Execute())
        return;
    const QString fileName = dialog.FileName;
    // The writing runs in WriteExportFile's callback. When that reports false, LastExportFileName
    // stays as it was and no message shows.
    const bool written = WriteExportFile(fileName, [&] {
        // The busy indicator lives only while the file is written, and its progress object is
        // handed to whichever exporter runs.
        THVBusy busy(hv::ExportingText(fileName));
        const hv::ExportProgress progress = busy.ExportProgress();
        // The first view is written; the view shown (an athlete's measurements) stays.
        const QPointer<hv::GridView> shown = ActiveView();
        // Gives the shown view back when the callback ends, whether the exporter returns or
        // throws. The QPointer is null if that view was deleted in the meantime, and then no view
        // is set.
        struct TShown {
            THVUserGrid *grid;
            const QPointer<hv::GridView> &view;
            ~TShown() {
                if (view)
                    grid->SetActiveView(view);
            }
        } restore{this, shown};
        // The exporters write the active view, so the first view is made active for the writing.
        SetActiveView(view);
        const hv::ExportRows rows = AAll ? hv::ExportRows::All : hv::ExportRows::Selected;
        switch (AKind) {
        case 0: ExportToXlsx(fileName, rows, true, progress); break;
        case 1: ExportToHtml(fileName, rows, true, progress); break;
        case 2: {
            hv::TextExportOptions options;
            options.separator = QStringLiteral(",");
            // Qualified because THVUserGrid's own ExportToText(bool) hides the base class's
            // overloads of that name.
            hv::Grid::ExportToText(fileName, rows, true, options, progress);
            break;
        }
        default: ExportToXml(fileName, rows, true, progress); break;
        }
    });
    if (!written)
        return;
    // Set only after a write that succeeded.
    LastExportFileName = fileName;
    MessageDlg(hv::ExportFinishedText(fileName), mtInformation, mbOK);
}

void THVUserGrid::ExportToExcel(bool AAll) { Export(0, AAll); }
void THVUserGrid::ExportToHTML(bool AAll) { Export(1, AAll); }
void THVUserGrid::ExportToText(bool AAll) { Export(2, AAll); }
void THVUserGrid::ExportToXML(bool AAll) { Export(3, AAll); }

// Builds a table of the data fields only, with its change log off, and copies every row from a
// cloned cursor. LoginPassword is skipped, so that field is left unset in every copied row. Any
// failure leaves by exception, which Backup shows.
void WriteUserBackup(hv::DataSet &ATable, const QString &AFileName) {
    hv::DataSet copy;
    const std::vector<hv::FieldDef> defs = DataFields(ATable);
    for (const hv::FieldDef &d : defs)
        copy.AddField(d);
    copy.CreateDataSet();
    copy.SetLogChanges(false);
    hv::DataSet rows;
    rows.CloneCursor(ATable, true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        copy.Append();
        for (const hv::FieldDef &d : defs)
            if (d.name.compare(kLoginPassword, Qt::CaseInsensitive) != 0)
                copy.FieldByName(d.name)->SetValue(rows.FieldByName(d.name)->Value());
        copy.Post();
    }
    copy.SaveToFile(AFileName);
}

bool RestoreUserBackup(hv::DataSet &ATable, const QString &AFileName, QString &AError) {
    AError.clear();
    hv::DataSet backup;
    try {
        // The file is read into a separate table first, so an unreadable file or one from another
        // table leaves ATable untouched.
        backup.LoadFromFile(AFileName);
    } catch (const std::exception &E) {
        AError = QStringLiteral("The backup file could not be read.\r\n") + QString::fromUtf8(E.what());
        return false;
    }
    if (!SameLayout(ATable, backup)) {
        AError = QStringLiteral("This file is not a backup of this table: its fields differ from the table's, so "
                                "nothing was restored.");
        return false;
    }
    try {
        // Only now is the table replaced. Each row whose LoginPassword holds text is visited: the
        // password is stored for that Name when the store has none, and it is cleared in the row
        // either way. The loop does not run without a LoginPassword or Name field.
        ATable.LoadFromFile(AFileName);
        // A password from an older backup goes to the store, and only where none is stored.
        hv::DataSet rows;
        rows.CloneCursor(ATable, true);
        hv::Field *password = rows.FindField(kLoginPassword);
        hv::Field *name = rows.FindField(QStringLiteral("Name"));
        for (rows.First(); password && name && !rows.Eof(); rows.Next()) {
            if (password->AsString().isEmpty())
                continue;
            if (dmHalvoran && dmHalvoran->GetLoginPassword(name->AsString()).isEmpty())
                dmHalvoran->SetLoginPassword(name->AsString(), password->AsString());
            rows.Edit();
            password->Clear();
            rows.Post();
        }
        // The table, its passwords cleared, is written back to its own file.
        ATable.SaveToFile();
    } catch (const std::exception &E) {
        // A failure while loading, moving passwords or saving is returned as its message.
        AError = QString::fromUtf8(E.what());
        return false;
    }
    return true;
}

namespace {
// The backup file dialogs' settings.
void BackupDialog(THVFileDialog &ADialog, const QString &ATitle) {
    // Both backup dialogs share the .hvu filter and default extension; only the title differs.
    ADialog.Title = ATitle;
    ADialog.Filter = QStringLiteral("User Backup (*.hvu)|*.hvu");
    ADialog.DefaultExt = QStringLiteral("hvu");
}
} // namespace

// Null when there is no first view, the view has no table, or the table is not open; Backup and
// Import then do nothing.
hv::DataSet *THVUserGrid::Table() const {
    hv::DataSet *table = FirstView() ? FirstView()->dataSet() : nullptr;
    return table && table->Active() ? table : nullptr;
}

void THVUserGrid::Backup() {
    hv::DataSet *table = Table();
    if (!table)
        return;
    THVSaveDialog dialog;
    BackupDialog(dialog, QStringLiteral("Backup User Data"));
    if (!dialog.Execute())
        return;
    try {
        // Errors while writing the file are shown to the user.
        WriteUserBackup(*table, dialog.FileName);
    } catch (const std::exception &E) {
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

void THVUserGrid::Import() {
    hv::DataSet *table = Table();
    if (!table)
        return;
    // Anything but Yes ends the restore before a file is chosen. The message names the folder
    // heart rate files belong in.
    if (MessageDlg(QStringLiteral("This will remove your existing data and settings, and replace it with the backup "
                                  "data.\n\r\n\rHeart rate files should be copied to\r\n%1\r\n\r\nDo you wish to proceed?")
                       .arg(GetFilesFolder()),
                   mtWarning, mbYes | mbNo) != mrYes)
        return;
    THVOpenDialog dialog;
    BackupDialog(dialog, QStringLiteral("Restore Data from User Backup"));
    if (!dialog.Execute())
        return;
    QString error;
    {
        // The wait cursor is set before the restore, and TRestore's destructor removes it when the
        // block ends, even if RestoreUserBackup throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TRestore {
            ~TRestore() { QApplication::restoreOverrideCursor(); }
        } restore;
        RestoreUserBackup(*table, dialog.FileName, error);
    }
    // Success is judged by the error text, which RestoreUserBackup sets on every failure.
    if (!error.isEmpty())
        MessageDlg(error, mtError, mbOK);
}

// ---- the athletes' cards ----------------------------------------------------------------------------------------

hv::GridCardView *AddAthleteCards(THVUserGrid &AGrid, hv::DataSet *AUsers) {
    // The view and its data are both named vwUser. The column names below are the value names
    // under which SaveRows and LoadRows keep each row's visibility.
    hv::GridCardView *view = AGrid.AddCardView(QStringLiteral("vwUser"));
    hv::GridViewData &data = view->Data();
    data.name = QStringLiteral("vwUser");
    const struct {
        const char *name;
        const char *caption;
        const char *field;
        bool visible;
    } rows[] = {{"vwUserName", "Person", "Name", true},
                {"vwUserColour", "Colour", "Colour", true},
                {"vwUserBirthDate", "Date of Birth", "BirthDate", true},
                {"vwUserSex", "Sex", "Sex", true},
                {"vwUserHeight", "Height", "Height", true},
                {"vwUserWeight", "Weight", "Weight", true},
                {"vwUserRestHR", "Resting HR", "RestHR", true},
                {"vwUserMaxHR", "Max HR", "MaxHR", true},
                {"vwUserBloodPressure", "Blood Pressure", "BloodPressure", true},
                {"vwUserVO2Max", "VO2 Max", "VO2Max", true},
                {"vwUserBMI", "BMI", "BMI", true},
                {"vwUserBodyFat", "Body Fat %", "BodyFat", true},
                {"vwUserAddress", "Address", "Address", false},
                {"vwUserPhone", "Phone", "Phone", false},
                {"vwUserWork", "Work", "Work", false},
                {"vwUserMobile", "Mobile", "Mobile", false},
                {"vwUserEmail", "Email", "Email", false},
                {"vwUserWeb", "Web", "Web", false},
                {"vwUserLoginEmail", "Online Email", "LoginEmail", false},
                {"vwUserPassword", "Online Password", "", false},
                {"vwUserComment", "Comment", "Comment", false},
                {"vwUserPicture", "Picture", "Picture", false},
                {"vwUserLastExerciseDate", "Last Exercise Date", "", false}};
    // Columns are added in the order listed, each bound to its field. The password and last
    // exercise date rows have an empty field name.
    for (const auto &r : rows)
        data.AddColumn(QString::fromLatin1(r.name), QString::fromLatin1(r.caption), QString::fromLatin1(r.field)).visible =
            r.visible;
    // The date as its field shows it, the year with four digits.
    data.ColumnByName(QStringLiteral("vwUserBirthDate"))->displayFormat = hv::DateEditFormat(hv::formatSettings(), false);
    // A colour is shown by its value, as a colour picker names it.
    data.ColumnByName(QStringLiteral("vwUserColour"))->OnGetDisplayText = [](const hv::GridColumn &, int, QString &AText) {
        // The text is read as an unsigned number whose low byte is red, the next green and the
        // third blue. So 255 (0x0000FF) shows as #FF0000 and 16711680 (0xFF0000) as #0000FF. Text
        // that is not a number is shown unchanged.
        bool ok = false;
        const uint bgr = AText.toUInt(&ok);
        if (ok)
            AText = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)).name(QColor::HexRgb).toUpper();
    };
    // The password lives in the credentials store: only whether one is stored shows.
    hv::GridColumn *password = data.ColumnByName(QStringLiteral("vwUserPassword"));
    password->password = true;
    // The row's Name is read from AUsers at ARow, and the credentials store is asked for that
    // athlete's password. With no table, no Name field or no data module, the cell shows nothing.
    password->OnGetDisplayText = [AUsers](const hv::GridColumn &, int ARow, QString &AText) {
        hv::Field *name = AUsers ? AUsers->FindField(QStringLiteral("Name")) : nullptr;
        const bool stored = name && dmHalvoran &&
                            !dmHalvoran->GetLoginPassword(AUsers->ValueAt(ARow, name->Index()).toString()).isEmpty();
        AText = stored ? QStringLiteral("********") : QString();
    };
    // Each card's title is the athlete's name row.
    view->captionColumn = QStringLiteral("vwUserName");
    view->SetDataSet(AUsers);
    return view;
}
