#pragma once
// Downloading exercises entered in the online diary, one week at a time: the dialog that
// shows a week's exercises of an athlete for the user to tick, the reader of the service's
// answer, and the writer of downloaded heart samples.

#include "foundation/HVRibbonDialogForm.h"
#include "foundation/HVDataSet.h"
#include "foundation/OnlineDownload.h"
#include "platform/core/HVCompat.h"

#include <QSet>
#include <functional>
#include <memory>

class QComboBox;
class QTableWidget;
class QTimer;
class THVDataSet;
namespace hv { class DataSet; }

enum TPeriodType { ptDaily, ptWeekly };

class TfrmImporter : public TfrmHVRibbonDialog {
    Q_OBJECT
public:
    explicit TfrmImporter(QWidget *AOwner = nullptr, TPeriodType APeriod = ptWeekly);
    ~TfrmImporter() override;
    int ShowModal() override;

    TPeriodType FPeriod = ptWeekly;
    bool FSave = false;
    bool FClose = true;
    TDateTime FWeekStart = 0;           // the Monday of the week shown, midnight

    std::unique_ptr<THVDataSet> cdsImport;
    QComboBox *cbxAthlete = nullptr;    // "&Athlete"
    QTableWidget *grdImport = nullptr;
    QTimer *timAthlete = nullptr;
    QAction *dxmPrevious7 = nullptr, *dxmNext7 = nullptr, *dxmThisWeek = nullptr;

    void FormShow() override;
    void FormCloseQuery(bool &ACanClose) override;
    void FormClose(TCloseAction &AAction) override;
    void timAthleteTimer();
    void dxmPrevious7Click();
    void dxmNext7Click();
    void dxmThisWeekClick();
    void cbxAthleteChange();
    void SaveAndCloseClick();
    void CloseDownloadClick();
    // Clears Flag in every row (a click on the Flag column's header).
    void ClearFlags();
    // Sets a row's Flag (the grid's check box).
    void SetFlag(int ARow, bool AFlag);

    void DownloadWeek();
    // The combo's athlete's login address and stored password; false (with the warning) when
    // either is blank.
    bool GetAthleteLogin(QString &AEmail, QString &APassword);
    // Writes the samples as a heart-sample file in the heart-files folder, "h" + the start as
    // "yymmdd_hhnnss" + ".raw" (a name another recording holds gets a suffix); the file name
    // without folder, or "" when ASamples is empty.
    static QString SaveHeartSamples(const QString &ASamples, TDateTime ADuration, TDateTime AStart,
                                    const std::function<bool(const QString &)> &ATaken = {});

    // Refills the grid from the table.
    void ShowRows();

private:
    bool FFilling = false;
};

// The download dialog in the given mode; the chosen week's rows (with their flags) when the
// user saved, else null. Failures show their message and give null.
std::unique_ptr<THVDataSet> DownloadOnlineExercises(TPeriodType APeriod);
