#pragma once
// Sending one athlete's exercises of a period: by e-mail as a pair of exchange files
// (".he1" the exercises, ".he2" their sets, both table files), or to the online service.
// One dialog serves both; its entry functions choose the mode.

#include "foundation/HVDialogForm.h"
#include "platform/core/HVCompat.h"

#include <QHash>

class QCheckBox;
class QComboBox;
namespace hv {
class DateTimeEdit;
}
class QLabel;
class THVDataSet;
namespace hv { class DataSet; }

// The mode of the last opened send dialog: 1 e-mail, 2 upload.
extern int SendToMode;

class TfrmSendTo : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmSendTo(QWidget *AOwner = nullptr);
    int ShowModal() override;

    QComboBox *cbxPerson = nullptr;        // "Exercises belonging to this athlete"
    QComboBox *cbxEmailAddress = nullptr;  // the recipients (contact or login addresses)
    QLabel *lblEmail = nullptr;
    hv::DateTimeEdit *dtFrom = nullptr;
    hv::DateTimeEdit *dtTo = nullptr;
    QCheckBox *chkShow = nullptr;          // upload: "Replace Data"

    QString FEmail;       // the address the dialog was opened with
    int FResult = 9;      // the upload's outcome

    // Fills the athlete list and the recipient list (contact or login addresses by mode).
    void FillLists();
    // Selects the recipient and the athlete whose address it is (none when none matches).
    void SelectRecipient(const QString &AEmail);
    void cbxEmailAddressChange();
    void dtFromChange();
    void dtToChange();
    void chkShowClick();
    void btnOKClick() override;
    void FormCloseQuery(bool &ACanClose) override;
    void FormClose(TCloseAction &AAction) override;

    TDateTime FromDate() const;
    TDateTime ToDate() const;
    void SetPeriod(TDateTime AFrom, TDateTime ATo);

    // Sends the exchange files of the chosen athlete and period to the recipient.
    void SendExercises();
    // The upload to the online service (Form_SendTo_Upload.cpp); sets FResult.
    void UploadExercisesOnline();

private:
    bool FKeepOpen = false;
    bool FSyncing = false;
};

// The entry functions. UploadExercises answers FResult after OK, -1 otherwise.
void SendExercisesByEmail(const QString &AEmail, bool AUseDates, TDateTime AFromDate, TDateTime AToDate);
int UploadExercises(const QString &ALoginEmail, bool AUseDates, TDateTime AFromDate, TDateTime AToDate);

// ---- the exchange files, without a window --------------------------------------------------------

// The filter of one athlete's exercises from the day of AFrom up to (not including) the day
// AToExclusive: dates in FilterDateSettings, the name compared whole.
QString ExchangePeriodFilter(TDateTime AFrom, TDateTime AToExclusive, const QString &AAthlete);
// "<temp folder>Halvoran Runvale Exercises dd mmm yy" (no extension).
QString ExchangeFileBase(TDateTime AToday);
// Writes the athlete's exercises from the day of AFrom to the end of the day of ATo into
// AExerciseFile (".he1") and their sets into the ".he2" beside it. The units of the sports
// the exercises name (the data module's sports table) go with the exercises, where readers
// that do not know them pass them by. The tables' filters, switches and current rows are as
// before afterwards.
void WriteExchangeFiles(THVDataSet *AMaster, THVDataSet *ADetail, const QString &AAthlete, TDateTime AFrom,
                        TDateTime ATo, const QString &AExerciseFile);
// A stored heart-file name that is a plain file name (no folder part, not "." or "..").
bool IsPlainFileName(const QString &AName);

// The units a sport's distances, speeds and paces are kept in: its row of the sports table.
struct TSportUnits {
    QString Unit;    // "miles", "km", "metres" or "yards"
    QString Speed;   // "mph", "kph", "m/s" or "y/s"
    QString Pace;    // the number of units a pace is for, as text
};
// The units of ASport in ASports (a clone cursor reads it; the table does not move); false
// when the sport is not there.
bool SportUnits(hv::DataSet *ASports, const QString &ASport, TSportUnits &AUnits);
// The sender's units of the sports of an exercise file, by sport, as WriteExchangeFiles
// puts them beside the rows; empty for a file that does not carry them (an older sender's).
QHash<QString, TSportUnits> ExchangeSportUnits(const hv::DataSet &AExercises);

// ---- the upload, without a window (Form_SendTo_Upload.cpp) ----------------------------------------

class webserviceSoap;
struct TImportProgress;
struct TUploadExerciseParams;

struct TUploadRequest {
    QString Email, Password, Athlete;
    TDateTime From = 0, To = 0;    // the days; the period ends with the last millisecond of To
    bool Replace = true;           // clear the period online before the first exercise
};

// Uploads the athlete's exercises of the period in table order; the outcome as FResult:
// 9 nothing to send, 0 all stored, 2 a call failed, 4 CheckExercise refused an exercise,
// else the service's answer for the exercise at which it stopped. The table's filter,
// switch and current row are as before afterwards.
int UploadExercisePeriod(webserviceSoap &AService, THVDataSet *AMaster, const TUploadRequest &ARequest,
                         const TImportProgress &AProgress);
// The recorded data of an exercise's heart file for the upload (nothing when the file is
// missing, not a plain name, or of a kind without a reader).
void ReadUploadTelemetry(const QString &AHeartFile, TUploadExerciseParams &AParams, double AHeartMinimum,
                         double AHeartAverage, double AHeartMaximum);
// The pause between two exercises of an upload (1500 ms).
int &UploadPauseMs();
