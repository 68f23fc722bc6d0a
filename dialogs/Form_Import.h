#pragma once
// Receiving exercises sent by e-mail: the receive dialog, and taking an exchange file pair
// (".he1" exercises, ".he2" sets beside it) into the diary. A receive is all or nothing:
// both files are read and checked whole first, and the tables change under save points
// that an error rolls back.

#include "foundation/HVDialogForm.h"
#include "platform/core/HVCompat.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class THVDataSet;
namespace hv { class DataSet; }

// Save points of the exercise and sets tables, and of the sport, event and type lists that
// taking exercises in adds to: what was changed after the transaction began is rolled back
// unless Commit was called.
class TExerciseTablesTransaction {
public:
    TExerciseTablesTransaction(hv::DataSet *AMaster, hv::DataSet *ADetail);
    ~TExerciseTablesTransaction();
    TExerciseTablesTransaction(const TExerciseTablesTransaction &) = delete;
    TExerciseTablesTransaction &operator=(const TExerciseTablesTransaction &) = delete;
    void Commit() { FCommitted = true; }
private:
    struct TPoint {
        hv::DataSet *table;
        bool logged;
        int point;
    };
    QList<TPoint> FPoints;
    bool FCommitted = false;
};

// What an import shows while it runs: a new phase (status text, rows) and one row done.
struct TImportProgress {
    std::function<void(const QString &AText, int ACount)> Begin;
    std::function<void()> Step;
};

// Gives a received exercise a key no kept exercise holds: AHeld are the keys in use; a
// taken key is replaced by a new unique one (recorded in ARemap and AHeld).
qint64 ReceivedExerciseKey(hv::DataSet *AMaster, qint64 AKey, TDateTime ADate, QSet<qint64> &AHeld,
                           QHash<qint64, qint64> &ARemap);
// Every key of the table, whatever its filter.
QSet<qint64> HeldExerciseKeys(hv::DataSet *AMaster);

// Throws hv::EDatabaseError when AFile has a field that ATable does not store.
void CheckExchangeFields(const hv::DataSet &AFile, const hv::DataSet &ATable);

// Takes the exercises (and the sets, when ASets is not null) into the tables, after
// removing the athlete's exercises of every day from the first to the last day of the file
// when AReplace. Only sets of the file's own exercises are taken; answers how many others
// were skipped. The caller holds a transaction.
// A sport's distances, speeds and paces come over into this diary's units of the sport
// where the file names the sender's units and this diary has a distance unit for it; where
// either is missing they are kept as sent, and AKeptAsSent (when given) gets one line per
// sport with a unit on one side only, for the message after the import.
int ImportExchangeRows(THVDataSet *AMaster, THVDataSet *ADetail, hv::DataSet &AExercises, hv::DataSet *ASets,
                        const QString &AAthlete, bool AReplace, const TImportProgress &AProgress = {},
                        QStringList *AKeptAsSent = nullptr);
// The message that names the sports whose received distances were kept as sent.
QString KeptAsSentMessage(const QStringList &AKeptAsSent);

class TfrmImport : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmImport(QWidget *AOwner = nullptr);
    ~TfrmImport() override;
    int ShowModal() override;

    QLabel *lblFile = nullptr;         // "Runvale exercises to receive"
    QLineEdit *edtFile = nullptr;      // read only
    QPushButton *btnBrowse = nullptr;
    QCheckBox *chkClear = nullptr;     // "Replace data "

    std::unique_ptr<hv::DataSet> cdsImportMaster, cdsImportDetail;

    void btnBrowseClick();
    void chkClearClick();
    void btnOKClick() override;
    void FormClose(TCloseAction &AAction) override;

    // The receive steps: the file checked, the import, the calendar rebuilt; errors shown.
    void ImportFile(const QString &AFile);
    void ImportExchangeFiles(const QString &AFile);
};

void ShowImport();
