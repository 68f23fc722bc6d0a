#pragma once
// Manual heart-rate entry: the user types heart rates, one a line, with the interval and the
// limits of the training zone; they are written as a raw heart-rate file (".raw") into the
// heart-files folder and imported into the open exercise like a device file.

#include "foundation/HVDialogForm.h"
#include "recordings/HeartDataFile.h"

class QLabel;
class QPlainTextEdit;
class QSpinBox;

class TfrmHeartManual : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmHeartManual(QWidget *AOwner = nullptr);

    QSpinBox *edtInterval = nullptr, *edtLower = nullptr, *edtUpper = nullptr;
    QPlainTextEdit *memHRData = nullptr;
    QLabel *lblInfo = nullptr;

    int ShowModal() override;
    void btnOKClick() override;
    void FormCloseQuery(bool &ACanClose) override;

    // The heart-rate lines as they are kept: trailing blank lines dropped.
    QStringList HeartRateLines() const;

private:
    bool FCanClose = true;   // the next close needs no check
};

// Runs the dialog and writes the file "h" + ADateText ("yymmdd") + "_" + ATimeText without
// its full stops (from "hh.mm.ss") + ".raw"; AFileName gets its full path, or "" when nothing
// was written. A name another exercise refers to (ATaken) gets a suffix instead of being
// overwritten. AAthlete is not used.
void ShowHeartManual(const QString &AAthlete, const QString &ADateText, const QString &ATimeText,
                     const QString &ADurationText, QString &AFileName, const THeartFileTaken &ATaken = {});
