/*
 * Builds the send dialog and the exchange-file writer, which needs no window. The entry functions
 * set the global SendToMode, build the form, fill the athlete and recipient lists from the users
 * table and preselect a recipient. OK checks the choices, then either writes and mails the
 * ".he1"/".he2" pair or hands over to the online upload. The date pickers keep From no later than
 * To, and FSyncing stops their handlers from reacting to their own adjustments. Closing stores the
 * period and the check box for the next opening.
 */
#include "dialogs/Form_SendTo.h"

#include "dialogs/Form_HeartZones.h"
#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "foundation/Form_Email.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Online.h"
#include "platform/dataset/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include "platform/ui/DateTimeEdit.h"
#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// This value is read by FillLists, cbxEmailAddressChange, chkShowClick and btnOKClick. It must
// therefore be set before FillLists runs, which NewSendTo does.
int SendToMode = 1;

namespace {

// The registry key that holds FromDate, ToDate and ShowSend between openings.
const QString kSendToKey = QStringLiteral("\\Software\\Halvoran\\RV3\\SendTo");
// The property of an exercise file that names its sports' units as the sender keeps them.
const QString kSportUnitsProperty = QStringLiteral("SportUnits");

// Empty copies of a table's stored fields (calculated ones left out).
void DeclareStoredFields(const hv::DataSet &ASource, hv::DataSet &ADest) {
    // CreateDataSet must come after every AddField, so the whole structure is declared before the
    // table is opened.
    for (const hv::FieldDef &def : ASource.FieldDefs())
        if (def.kind != hv::FieldKind::Calculated)
            ADest.AddField(def);
    ADest.CreateDataSet();
}

// Appends the current row of ASource to ADest, field by field of the same name.
void CopyRow(hv::DataSet &ASource, hv::DataSet &ADest) {
    // Destination fields with no field of the same name in the source stay empty in the new row.
    ADest.Append();
    for (int i = 0; i < ADest.FieldCount(); ++i) {
        hv::Field *to = ADest.Fields(i);
        if (hv::Field *from = ASource.FindField(to->FieldName()))
            to->SetValue(from->Value());
    }
    ADest.Post();
}

} // namespace

// ---- the exchange files ------------------------------------------------------------------------

QString ExchangePeriodFilter(TDateTime AFrom, TDateTime AToExclusive, const QString &AAthlete) {
    // DateOf drops the time of day, so the filter compares from the start of each day.
    auto date = [](TDateTime ADate) {
        return QuotedStr(FormatDateTime(FilterDateSettings.shortDatePattern, DateOf(ADate), FilterDateSettings));
    };
    // For example, AFrom on day 3 and AToExclusive on day 8 select the exercises of days 3 to 7.
    return QStringLiteral("((DateTime >= %1) AND (DateTime < %2)) AND (%3)")
        .arg(date(AFrom), date(AToExclusive), ExactFilter(QStringLiteral("Person"), AAthlete));
}

QString ExchangeFileBase(TDateTime AToday) {
    // The name carries only the day, so two sends on the same day use the same file names.
    return GetTempFolder() + QStringLiteral("Halvoran Runvale Exercises ") + FormatDateTime(QStringLiteral("dd mmm yy"), AToday);
}

// Both kinds of separator are rejected, so the name, appended to a folder, names a file directly
// in that folder.
bool IsPlainFileName(const QString &AName) {
    return !AName.contains(QLatin1Char('/')) && !AName.contains(QLatin1Char('\\')) && AName != QLatin1String(".") &&
           AName != QLatin1String("..");
}

bool SportUnits(hv::DataSet *ASports, const QString &ASport, TSportUnits &AUnits) {
    // The units are reset first, so a false result always leaves them empty.
    AUnits = {};
    if (!ASports || !ASports->Active())
        return false;
    hv::DataSet sports;
    // Locate works on the clone, so the caller's sports table keeps its current row.
    sports.CloneCursor(*ASports, true);
    if (!sports.Locate(QStringLiteral("Sport"), ASport))
        return false;
    AUnits.Unit = sports.FieldByName(QStringLiteral("Unit"))->AsString();
    AUnits.Speed = sports.FieldByName(QStringLiteral("Speed"))->AsString();
    AUnits.Pace = sports.FieldByName(QStringLiteral("Pace"))->AsString();
    return true;
}

QHash<QString, TSportUnits> ExchangeSportUnits(const hv::DataSet &AExercises) {
    QHash<QString, TSportUnits> units;
    // A missing or unparsable property gives an empty JSON object and so an empty hash. A sport
    // entry that is not an object yields empty strings.
    const QJsonObject sports = QJsonDocument::fromJson(AExercises.FileProperty(kSportUnitsProperty).toUtf8()).object();
    for (auto it = sports.begin(); it != sports.end(); ++it) {
        const QJsonObject sport = it.value().toObject();
        units.insert(it.key(), {sport.value(QStringLiteral("Unit")).toString(), sport.value(QStringLiteral("Speed")).toString(),
                                sport.value(QStringLiteral("Pace")).toString()});
    }
    return units;
}

void WriteExchangeFiles(THVDataSet *AMaster, THVDataSet *ADetail, const QString &AAthlete, TDateTime AFrom,
                        TDateTime ATo, const QString &AExerciseFile) {
    hv::DataSet exercises, sets;
    DeclareStoredFields(*AMaster, exercises);
    DeclareStoredFields(*ADetail, sets);
    // The distances, speeds and paces are in the units of their sports here; another diary
    // may keep a sport in other units.
    QJsonObject units;
    {
        // The keepers restore the filters and current rows when this block ends. That happens
        // before the files are saved.
        TDataSetCursorKeeper keepMaster(AMaster, true);
        TDataSetCursorKeeper keepDetail(ADetail, true);
        // Adding a day to the start of ATo makes the whole of ATo's day part of the period.
        AMaster->SetFilter(ExchangePeriodFilter(AFrom, IncDay(DateOf(ATo)), AAthlete));
        AMaster->SetFiltered(true);
        hv::Field *key = AMaster->FieldByName(QStringLiteral("Key"));
        hv::Field *sport = AMaster->FieldByName(QStringLiteral("Sport"));
        hv::DataSet *sports = dmHalvoran ? dmHalvoran->cdsSport : nullptr;
        for (AMaster->First(); !AMaster->Eof(); AMaster->Next()) {
            CopyRow(*AMaster, exercises);
            TSportUnits known;
            // Each sport is looked up only the first time it appears. Sports missing from the
            // sports table carry no units.
            if (!units.contains(sport->AsString()) && SportUnits(sports, sport->AsString(), known))
                units.insert(sport->AsString(), QJsonObject{{QStringLiteral("Unit"), known.Unit},
                                                            {QStringLiteral("Speed"), known.Speed},
                                                            {QStringLiteral("Pace"), known.Pace}});
            // The detail filter is replaced for every exercise, so only that exercise's sets are
            // copied.
            ADetail->SetFilter(QStringLiteral("detailkey = ") + QString::number(key->AsLargeInt()));
            ADetail->SetFiltered(true);
            for (ADetail->First(); !ADetail->Eof(); ADetail->Next())
                CopyRow(*ADetail, sets);
        }
    }
    // The units travel as compact JSON in a file property, which ExchangeSportUnits reads back.
    exercises.SetFileProperty(kSportUnitsProperty, QString::fromUtf8(QJsonDocument(units).toJson(QJsonDocument::Compact)));
    exercises.SaveToFile(AExerciseFile);
    sets.SaveToFile(ChangeFileExt(AExerciseFile, QStringLiteral(".he2")));
}

// ---- the dialog --------------------------------------------------------------------------------

TfrmSendTo::TfrmSendTo(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmSendTo")) {
    setWindowTitle(QStringLiteral("Upload Exercises"));
    // The Apply button is not used by this dialog.
    if (btnApply)
        btnApply->hide();
    cbxPerson = new QComboBox(ClientArea());
    cbxPerson->setObjectName(QStringLiteral("cbxPerson"));
    cbxEmailAddress = new QComboBox(ClientArea());
    cbxEmailAddress->setObjectName(QStringLiteral("cbxEmailAddress"));
    cbxEmailAddress->setMinimumWidth(260);
    lblEmail = new QLabel(QStringLiteral("Send To"), ClientArea());
    lblEmail->setObjectName(QStringLiteral("lblEmail"));
    dtFrom = NewDatePicker(ClientArea(), QStringLiteral("dtFrom"));
    dtTo = NewDatePicker(ClientArea(), QStringLiteral("dtTo"));
    chkShow = new QCheckBox(QStringLiteral("Show before sending"), ClientArea());
    chkShow->setObjectName(QStringLiteral("chkShow"));
    chkShow->setChecked(true);

    auto *form = new QFormLayout;
    form->addRow(lblEmail, cbxEmailAddress);
    form->addRow(QStringLiteral("Exercises belonging to this athlete"), cbxPerson);
    form->addRow(QStringLiteral("From Date"), dtFrom);
    form->addRow(QStringLiteral("To Date"), dtTo);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addLayout(form);
    layout->addWidget(chkShow);
    layout->addStretch(1);

    // Now is the default when nothing is stored. SetPeriod does not correct a stored From that
    // falls after To.
    SetPeriod(RegReadFloat(kSendToKey, QStringLiteral("FromDate"), Now()),
              RegReadFloat(kSendToKey, QStringLiteral("ToDate"), Now()));

    // The handlers are connected only after the initial period is set, so setting it up triggers
    // none of them.
    connect(cbxEmailAddress, &QComboBox::currentIndexChanged, this, [this] { cbxEmailAddressChange(); });
    connect(dtFrom, &QDateTimeEdit::dateChanged, this, [this] { dtFromChange(); });
    connect(dtTo, &QDateTimeEdit::dateChanged, this, [this] { dtToChange(); });
    connect(chkShow, &QCheckBox::clicked, this, [this] { chkShowClick(); });
}

TDateTime TfrmSendTo::FromDate() const { return PickedDate(dtFrom); }
TDateTime TfrmSendTo::ToDate() const { return PickedDate(dtTo); }

// With FSyncing set, the pickers' handlers return at once, so the pair is taken exactly as given.
void TfrmSendTo::SetPeriod(TDateTime AFrom, TDateTime ATo) {
    FSyncing = true;
    SetPickedDate(dtFrom, AFrom);
    SetPickedDate(dtTo, ATo);
    FSyncing = false;
}

// Both lists are cleared first and stay empty when there is no active users table. Every user adds
// a name. Addresses are added only when they are not blank and are not already listed with the
// same case.
void TfrmSendTo::FillLists() {
    cbxPerson->clear();
    cbxEmailAddress->clear();
    if (!dmHalvoran || !dmHalvoran->cdsUser || !dmHalvoran->cdsUser->Active())
        return;
    hv::DataSet *users = dmHalvoran->cdsUser;
    TDataSetCursorKeeper keep(users, true);
    const QString addressField = SendToMode == 2 ? QStringLiteral("LoginEmail") : QStringLiteral("Email");
    for (users->First(); !users->Eof(); users->Next()) {
        cbxPerson->addItem(users->FieldByName(QStringLiteral("Name"))->AsString());
        const QString address = users->FieldByName(addressField)->AsString();
        if (!address.trimmed().isEmpty() && cbxEmailAddress->findText(address, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            cbxEmailAddress->addItem(address);
    }
    // Nothing is preselected, so an athlete and an address must be chosen.
    cbxPerson->setCurrentIndex(-1);
    cbxEmailAddress->setCurrentIndex(-1);
}

void TfrmSendTo::SelectRecipient(const QString &AEmail) {
    // An address that is not listed gives index -1, which clears the selection. The athlete is
    // then matched to whatever is selected.
    cbxEmailAddress->setCurrentIndex(cbxEmailAddress->findText(AEmail, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    cbxEmailAddressChange();
}

// The athlete is found through the lookup for the current mode. An empty or unknown name leaves no
// athlete selected.
void TfrmSendTo::cbxEmailAddressChange() {
    const QString address = cbxEmailAddress->currentText();
    const QString name = SendToMode == 2 ? GetNameFromLoginAddress(address) : GetNameFromEmailAddress(address);
    cbxPerson->setCurrentIndex(name.isEmpty() ? -1 : cbxPerson->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// Example: with To on day 5, moving From to day 7 also moves To to day 7.
void TfrmSendTo::dtFromChange() {
    if (FSyncing)
        return;
    if (dtFrom->date() > dtTo->date()) {
        FSyncing = true;
        dtTo->setDate(dtFrom->date());
        FSyncing = false;
    }
}

// Example: with From on day 7, moving To to day 5 also moves From to day 5.
void TfrmSendTo::dtToChange() {
    if (FSyncing)
        return;
    if (dtTo->date() < dtFrom->date()) {
        FSyncing = true;
        dtFrom->setDate(dtTo->date());
        FSyncing = false;
    }
}

// Only the upload mode warns, and only when the box is being switched off.
void TfrmSendTo::chkShowClick() {
    if (SendToMode == 2 && !chkShow->isChecked())
        MessageDlg(QStringLiteral("Switching this option off may allow duplicate exercises to be created.\r\n\r\n"
                                  "You are recommended to leave this on to clear the selected dates before uploading exercises."),
                   mtWarning, mbOK);
}

// FKeepOpen stays true during the checks, so FormCloseQuery keeps the window open when one of them
// fails. It is cleared before the send starts, so the dialog closes even if the send itself then
// fails.
void TfrmSendTo::btnOKClick() {
    FKeepOpen = true;
    if (cbxEmailAddress->currentText().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("You must enter an email address."), mtWarning, mbOK);
        return;
    }
    if (cbxPerson->currentIndex() < 0 || cbxPerson->currentText().isEmpty()) {
        MessageDlg(QStringLiteral("You must select an athlete."), mtWarning, mbOK);
        return;
    }
    // DaysBetween counts the gap between the days. From day 1 to day 31 gives 30 and is allowed;
    // to day 32 gives 31 and is refused.
    if (SendToMode == 2 && DaysBetween(DateOf(ToDate()), DateOf(FromDate())) > 30) {
        MessageDlg(QStringLiteral("You can only send up to 31 days worth of exercises at a time."), mtWarning, mbOK);
        return;
    }
    FKeepOpen = false;
    if (SendToMode == 2)
        UploadExercisesOnline();
    else
        SendExercises();
}

// FKeepOpen is consumed here, so it blocks at most one close request.
void TfrmSendTo::FormCloseQuery(bool &ACanClose) {
    TfrmHVDialog::FormCloseQuery(ACanClose);
    if (ModalResult() == mrOk && FKeepOpen)
        ACanClose = false;
    FKeepOpen = false;
}

// The period and the check box are stored whether the dialog ended with OK or Cancel. caFree makes
// the form delete itself on close.
void TfrmSendTo::FormClose(TCloseAction &AAction) {
    TfrmHVDialog::FormClose(AAction);
    RegWriteFloat(kSendToKey, QStringLiteral("FromDate"), FromDate());
    RegWriteFloat(kSendToKey, QStringLiteral("ToDate"), ToDate());
    RegWriteBool(kSendToKey, QStringLiteral("ShowSend"), chkShow->isChecked());
    AAction = caFree;
}

void TfrmSendTo::SendExercises() {
    if (!frmMain)
        return;
    const QString exerciseFile = ExchangeFileBase(Now()) + QStringLiteral(".he1");
    const QString setsFile = ChangeFileExt(exerciseFile, QStringLiteral(".he2"));
    // The pair exists only while the mail is sent.
    struct TRemove {
        QString a, b;
        ~TRemove() {
            DeleteFile(a);
            DeleteFile(b);
        }
    } remove{exerciseFile, setsFile};
    try {
        // Only std::exception is caught. Other exception types pass on to the caller.
        WriteExchangeFiles(frmMain->Tables()->cdsMaster, frmMain->Tables()->cdsDetail, cbxPerson->currentText(),
                           FromDate(), ToDate(), exerciseFile);
    } catch (const std::exception &) {
        MessageDlg(QStringLiteral("The exercise files could not be written."), mtError, mbOK);
        return;
    }
    // The mail is sent while the files still exist; TRemove deletes them once SendExercises
    // returns.
    SendEmail(MailServerHost(), cbxEmailAddress->currentText(), QStringLiteral("Halvoran Runvale Exercises"),
              QStringLiteral("Please find attached two exercise files.\r\n\r\nSave both of these files to your desktop, "
                             "and press the \"Receive\" button on the \"Home\" tab to import the exercises.\r\n\r\n"
                             "(You only need to select one file the other one will be automatically imported.)"),
              {exerciseFile, setsFile});
}

// ---- entry functions ---------------------------------------------------------------------------

namespace {

// SendToMode is set before the form is built, so FillLists picks the matching address field. A
// recipient is preselected only when an address was given.
TfrmSendTo *NewSendTo(int AMode, const QString &AEmail, bool AUseDates, TDateTime AFromDate, TDateTime AToDate) {
    SendToMode = AMode;
    auto *form = new TfrmSendTo(frmMain);
    if (AUseDates)
        form->SetPeriod(AFromDate, AToDate);
    form->FillLists();
    form->FEmail = AEmail;
    if (!AEmail.isEmpty())
        form->SelectRecipient(AEmail);
    return form;
}

} // namespace

// The check box is hidden in e-mail mode, but its state is still stored on close.
void SendExercisesByEmail(const QString &AEmail, bool AUseDates, TDateTime AFromDate, TDateTime AToDate) {
    TfrmSendTo *form = NewSendTo(1, AEmail, AUseDates, AFromDate, AToDate);
    form->setWindowTitle(QStringLiteral("Send Exercises by Email"));
    form->lblEmail->setText(QStringLiteral("Send To"));
    form->btnOK->setText(QStringLiteral("Send"));
    form->chkShow->hide();
    RunDialogOnce<TfrmSendTo>(form);
}

// The result stays -1 unless the callback runs, which copies FResult after OK.
int UploadExercises(const QString &ALoginEmail, bool AUseDates, TDateTime AFromDate, TDateTime AToDate) {
    TfrmSendTo *form = NewSendTo(2, ALoginEmail, AUseDates, AFromDate, AToDate);
    form->lblEmail->setText(QStringLiteral("Upload exercises to this online user"));
    form->btnOK->setText(QStringLiteral("&Upload"));
    form->chkShow->setText(QStringLiteral("Replace Data"));
    // "Replace Data" is switched on at every opening, whatever was stored last time.
    form->chkShow->setChecked(true);
    form->chkShow->setEnabled(true);
    int result = -1;
    RunDialogOnce<TfrmSendTo>(form, [&result](TfrmSendTo &AForm) { result = AForm.FResult; });
    return result;
}

// The base ShowModal runs inside RunModal.
int TfrmSendTo::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}
