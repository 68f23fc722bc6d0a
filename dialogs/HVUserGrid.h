#pragma once
// The card grid of the athletes page (and of the programmes and goals pages): its first
// view is a card view over a table. The grid keeps which card rows are shown in the
// settings, stores named layouts of them, exports the view, backs up and restores the
// bound table, and opens the athlete editor on the focused card.

#include "foundation/HVPersistent.h"
#include "platform/core/HVCompat.h"
#include "platform/grid/GridView.h"

namespace hv { class DataSet; }

class THVUserGrid : public hv::Grid, public THVPersistent {
    Q_OBJECT
public:
    explicit THVUserGrid(QWidget *AOwner = nullptr);
    // Writes the rows' visibility under RegistryPath when it is stored.
    ~THVUserGrid() override;

    QString FavouriteRegPath;     // where named layouts go; empty: none
    QString LastExportFileName;   // the last file exported

    // Reads the rows' visibility from RegistryPath when it is stored; the owner calls it
    // once the first view is set up.
    void Loaded() override;
    // Writes the rows' visibility now, as the grid's end does.
    void Store() override;

    hv::GridView *FirstView() const { return m_views.isEmpty() ? nullptr : m_views.first(); }

    // The athlete editor on the first view (each does nothing without one).
    QString NewUser();
    void OpenUser();
    void OpenUserStatistics(TDateTime ADate);
    void OpenUserPowerZones();
    void OpenUserHeartZones();
    // "User Options": the rows the cards show.
    void UserManager();
    // Named layouts of the rows' visibility under FavouriteRegPath; a name holding a
    // backslash is refused with the grid's message.
    void AddFavourite(const QString &AName);
    void LoadFavourite(const QString &AName);

    // Exports of the first view to a file chosen in a save dialog: every row when AAll,
    // else the selected ones. The password row is never written.
    void ExportToExcel(bool AAll);
    void ExportToHTML(bool AAll);
    void ExportToText(bool AAll);
    void ExportToXML(bool AAll);
    // The first view's table into a backup file chosen in a save dialog, without passwords.
    void Backup();
    // After a confirmation, the first view's table from a backup file chosen in an open
    // dialog, then written to its own file. A file of another table is refused.
    void Import();

    // Each row's visibility from or to AKey + "\Rows" (one Boolean value per row name).
    void LoadRows(const QString &AKey);
    void SaveRows(const QString &AKey);

private:
    hv::DataSet *Table() const;  // the first view's open table, or null
    void Export(int AKind, bool AAll);
    bool ValidLayoutName(const QString &AName) const;
};

// The athletes' card view of the grid over the athletes table: the name as each card's
// title ("Person"), the latest statistics shown, contact details, online details, comment,
// picture and last exercise date hidden. The online password row shows "********" when
// one is stored, and is never exported.
hv::GridCardView *AddAthleteCards(THVUserGrid &AGrid, hv::DataSet *AUsers);

// The table a user backup file holds, written whole with every LoginPassword empty.
void WriteUserBackup(hv::DataSet &ATable, const QString &AFileName);
// Replaces the table's rows with a backup file's and writes the table to its own file.
// A file whose fields (names, types, sizes) differ from the table's is refused and nothing
// changes. Passwords found in an older backup go to the credentials store only for an
// athlete with none stored, and never into the table. False with AError on a failure.
bool RestoreUserBackup(hv::DataSet &ATable, const QString &AFileName, QString &AError);
