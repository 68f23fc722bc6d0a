/*
 * Downloads one week of an athlete's exercises from the online service into a local table and
 * shows them in a grid with tick boxes. On Save and Close, the rows are handed back to the caller.
 * FormShow fills the athlete list, then a short timer selects the remembered athlete, and that
 * selection starts DownloadWeek. The week commands move FWeekStart and download again.
 * DownloadWeek fills cdsImport through ReadDownloadAnswer, using a context that compares each row
 * with the diary and writes heart-sample files. ShowRows rebuilds the grid from cdsImport, and the
 * FFilling flag stops the grid's own change signals from writing back while it does so.
 * DownloadOnlineExercises runs the dialog once and copies the saved rows out before the form goes
 * away.
 */
#include "dialogs/Form_Importer.h"

#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "dialogs/HVServices.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDataSet.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Ribbon.h"
#include "recordings/HeartDataFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// The athlete name is read from this options key in timAthleteTimer and written back in FormClose,
// so the dialog reopens on the same athlete.
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");


// The service keeps an exercise's date-time to the second (the upload sends it without its
// milliseconds), so a diary exercise is matched by the second it starts in.
qint64 WholeSecond(TDateTime ADate) {
    // Days times 86400 plus the seconds of the day, with milliseconds dropped. For example, day
    // 45000 at 10:15:30.750 gives 3888000000 + 36930 = 3888036930, the same key as 10:15:30.000.
    int h, m, s, ms;
    DecodeTime(ADate, h, m, s, ms);
    return qint64(std::floor(DateOf(ADate))) * 86400 + h * 3600 + m * 60 + s;
}

// The grid's columns: field, caption.
struct TColumn {
    const char *field;
    const char *caption;
};
// ShowRows and the header click pick the first three columns by position (0 tick box, 1 race icon,
// 2 heart-file icon), so their order must not change; the columns after them are chosen by field
// name.
constexpr TColumn kColumns[] = {{"Flag", ""},         {"Race", ""},       {"HRFile", ""},   {"Day", "Day"},
                                {"Date", "Date"},     {"Time", "Time"},   {"Sport", "Sport"}, {"Group", "Type"},
                                {"Event", "Event"},   {"Duration", "Duration"}, {"Distance", "Distance"},
                                {"Comment", "Comment"}};

// Asks only when no connection is seen; answering No stops the caller before any login or service
// call.
bool AskTryAnyway() {
    return IsInternetConnected() ||
           MessageDlg(QStringLiteral("You do not seem to be connected to the internet.  Try anyway?"), mtWarning,
                      mbYes | mbNo) == mrYes;
}

} // namespace

// Blank samples give an empty name and no file. Otherwise every line, the last included, ends in
// CRLF, and the file is named "h" plus the start as yymmdd_hhnnss plus ".raw" in the files folder.
// Only the bare file name is returned, and either failure throws std::runtime_error.
QString TfrmImporter::SaveHeartSamples(const QString &ASamples, TDateTime ADuration, TDateTime AStart,
                                       const std::function<bool(const QString &)> &ATaken) {
    if (ASamples.trimmed().isEmpty())
        return QString();
    const QStringList lines = HeartSampleLines(ASamples, ADuration, AStart);
    if (lines.isEmpty())
        throw std::runtime_error("The heart-rate samples are not whole numbers");
    QString file = GetFilesFolder() + QStringLiteral("h") + FormatDateTime(QStringLiteral("yymmdd_hhnnss"), AStart) +
                   QStringLiteral(".raw");
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (!SaveHeartDataFile(file, std::string_view(bytes.constData(), size_t(bytes.size())), ATaken))
        throw std::runtime_error("The heart-sample file could not be written");
    return ExtractFileName(file);
}

// ---- the dialog ---------------------------------------------------------------------------------------

TfrmImporter::TfrmImporter(QWidget *AOwner, TPeriodType APeriod)
    : TfrmHVRibbonDialog(AOwner, QStringLiteral("frmImporter")), FPeriod(APeriod) {
    setWindowTitle(QStringLiteral("Download Exercises"));
    resize(860, 520);
    // The dialog opens on the current week; cdsImport gets the download table's structure here but
    // stays closed until DownloadWeek opens it.
    FWeekStart = StartOfTheWeek(Date());
    cdsImport = std::make_unique<THVDataSet>();
    CreateDownloadTable(*cdsImport);

    dxmSaveAndClose->setText(QStringLiteral("Save and Close"));
    dxmClose->setText(QStringLiteral("&Close Download Exercises"));
    // The inherited handlers are removed first, so the two ribbon commands run only this dialog's
    // close logic.
    disconnect(dxmSaveAndClose, &QAction::triggered, nullptr, nullptr);
    disconnect(dxmClose, &QAction::triggered, nullptr, nullptr);
    connect(dxmSaveAndClose, &QAction::triggered, this, [this] { SaveAndCloseClick(); });
    connect(dxmClose, &QAction::triggered, this, [this] { CloseDownloadClick(); });
    // Each command is owned by the dialog and calls the given member handler through a pointer
    // when triggered.
    auto command = [this](const char *AName, const QString &ACaption, void (TfrmImporter::*AHandler)()) {
        auto *a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        connect(a, &QAction::triggered, this, [this, AHandler] { (this->*AHandler)(); });
        return a;
    };
    dxmPrevious7 = command("dxmPrevious7", QStringLiteral("&Previous 7 Days"), &TfrmImporter::dxmPrevious7Click);
    dxmNext7 = command("dxmNext7", QStringLiteral("&Next 7 Days"), &TfrmImporter::dxmNext7Click);
    dxmThisWeek = command("dxmThisWeek", QStringLiteral("This &Week"), &TfrmImporter::dxmThisWeekClick);
    // The quick-access Previous and Next step through the weeks, as the Go To buttons do:
    // the window has no records of its own to page through.
    disconnect(dxmPrevious, &QAction::triggered, nullptr, nullptr);
    disconnect(dxmNext, &QAction::triggered, nullptr, nullptr);
    connect(dxmPrevious, &QAction::triggered, this, [this] { dxmPrevious7Click(); });
    connect(dxmNext, &QAction::triggered, this, [this] { dxmNext7Click(); });
    dxmPrevious->setToolTip(QStringLiteral("Previous 7 Days"));
    dxmNext->setToolTip(QStringLiteral("Next 7 Days"));
    hv::RibbonGroup *goTo = tabHome->addGroup(QStringLiteral("Go To"));
    goTo->addLargeButton(dxmPrevious7);
    goTo->addLargeButton(dxmThisWeek);
    goTo->addLargeButton(dxmNext7);

    cbxAthlete = new QComboBox(tabGeneral);
    cbxAthlete->setObjectName(QStringLiteral("cbxAthlete"));
    cbxAthlete->setMinimumWidth(220);
    grdImport = new QTableWidget(tabGeneral);
    grdImport->setObjectName(QStringLiteral("grdImport"));
    grdImport->setColumnCount(int(std::size(kColumns)));
    QStringList captions;
    for (const TColumn &c : kColumns)
        captions << QString::fromLatin1(c.caption);
    grdImport->setHorizontalHeaderLabels(captions);
    grdImport->verticalHeader()->hide();
    grdImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdImport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdImport->horizontalHeader()->setStretchLastSection(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Athlete"), cbxAthlete);
    auto *layout = new QVBoxLayout(tabGeneral);
    layout->addLayout(form);
    layout->addWidget(grdImport, 1);

    // The single-shot timer, started at the end of FormShow, selects the remembered athlete 250 ms
    // later, so the first download begins after the window is up.
    timAthlete = new QTimer(this);
    timAthlete->setSingleShot(true);
    timAthlete->setInterval(250);
    connect(timAthlete, &QTimer::timeout, this, [this] { timAthleteTimer(); });
    connect(cbxAthlete, &QComboBox::currentIndexChanged, this, [this] { cbxAthleteChange(); });
    // Clicking the header of the tick-box column clears every tick at once.
    connect(grdImport->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int AColumn) {
        if (AColumn == 0)
            ClearFlags();
    });
    // ShowRows also sets check states; FFilling keeps those changes from being written back as
    // user ticks.
    connect(grdImport, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *AItem) {
        if (!FFilling && AItem->column() == 0)
            SetFlag(AItem->row(), AItem->checkState() == Qt::Checked);
    });
}

TfrmImporter::~TfrmImporter() = default;

void TfrmImporter::FormShow() {
    TfrmHVRibbonDialog::FormShow();
    for (QAction *a : {dxmNew, dxmSave, dxmDelete, dxmPrintPreview, dxmPrintSets})
        a->setEnabled(false);
    // While FFilling is set, clearing and refilling the list does not start a download; index -1
    // leaves no athlete chosen until the timer picks one.
    FFilling = true;
    cbxAthlete->clear();
    if (dmHalvoran && dmHalvoran->cdsUser && dmHalvoran->cdsUser->Active()) {
        TDataSetCursorKeeper keep(dmHalvoran->cdsUser, true);
        for (dmHalvoran->cdsUser->First(); !dmHalvoran->cdsUser->Eof(); dmHalvoran->cdsUser->Next())
            cbxAthlete->addItem(dmHalvoran->cdsUser->FieldByName(QStringLiteral("Name"))->AsString());
    }
    cbxAthlete->setCurrentIndex(-1);
    FFilling = false;
    timAthlete->start();
}

void TfrmImporter::timAthleteTimer() {
    timAthlete->stop();
    const QString athlete = RegReadString(kOptionsKey, QStringLiteral("Athlete"), QString());
    // The match is exact and case-sensitive. An empty stored name or a name no longer listed
    // leaves the list unselected, so nothing is downloaded.
    const int index = athlete.isEmpty() ? -1 : cbxAthlete->findText(athlete, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        cbxAthlete->setCurrentIndex(index);  // downloads the week
}

void TfrmImporter::dxmPrevious7Click() {
    // Moving by seven days discards the current rows, because DownloadWeek closes cdsImport before
    // fetching.
    FWeekStart = IncDay(FWeekStart, -7);
    DownloadWeek();
}

void TfrmImporter::dxmNext7Click() {
    FWeekStart = IncDay(FWeekStart, 7);
    DownloadWeek();
}

void TfrmImporter::dxmThisWeekClick() {
    FWeekStart = StartOfTheWeek(Date());
    DownloadWeek();
}

void TfrmImporter::cbxAthleteChange() {
    if (!FFilling && cbxAthlete->currentIndex() >= 0)
        DownloadWeek();
}

void TfrmImporter::SaveAndCloseClick() {
    if (cdsImport->Active())
        cdsImport->CheckBrowseMode();
    // FormCloseQuery reads FSave and FClose; both commands close through a dialog button so the
    // usual close path runs.
    FSave = true;
    FClose = true;
    ClickButton(btnOK);
}

void TfrmImporter::CloseDownloadClick() {
    FSave = false;
    FClose = true;
    ClickButton(btnCancel);
}

void TfrmImporter::FormCloseQuery(bool &ACanClose) {
    TfrmHVRibbonDialog::FormCloseQuery(ACanClose);
    if (!FClose)
        ACanClose = false;
    // Only in the daily period is Save limited to one ticked row. The count runs over a cloned
    // cursor across every row; with two ticks, the message is shown and the dialog stays open.
    if (ACanClose && FSave && FPeriod == ptDaily && cdsImport->Active()) {
        int flagged = 0;
        hv::DataSet all;
        all.CloneCursor(*cdsImport, true);
        for (all.First(); !all.Eof(); all.Next())
            flagged += all.FieldByName(QStringLiteral("Flag"))->AsBoolean() ? 1 : 0;
        if (flagged > 1) {
            MessageDlg(QStringLiteral("You can only select one workout"), mtInformation, mbOK);
            ACanClose = false;
            FSave = false;  // a later close without Save hands nothing back
        }
    }
    FClose = true;
}

void TfrmImporter::FormClose(TCloseAction &AAction) {
    TfrmHVRibbonDialog::FormClose(AAction);
    // A blank choice does not overwrite the remembered athlete.
    if (!cbxAthlete->currentText().isEmpty())
        RegWriteString(kOptionsKey, QStringLiteral("Athlete"), cbxAthlete->currentText());
}

void TfrmImporter::ClearFlags() {
    if (!cdsImport->Active())
        return;
    // Each record is edited and posted one by one, then the grid is rebuilt to match.
    for (cdsImport->First(); !cdsImport->Eof(); cdsImport->Next()) {
        cdsImport->Edit();
        cdsImport->FieldByName(QStringLiteral("Flag"))->SetAsBoolean(false);
        cdsImport->Post();
    }
    ShowRows();
}

void TfrmImporter::SetFlag(int ARow, bool AFlag) {
    if (!cdsImport->Active() || ARow < 0 || ARow >= cdsImport->RecordCount())
        return;
    // Grid row 0 is record 1, since ShowRows adds rows in cdsImport's order from First to Eof.
    cdsImport->SetRecNo(ARow + 1);
    cdsImport->Edit();
    cdsImport->FieldByName(QStringLiteral("Flag"))->SetAsBoolean(AFlag);
    cdsImport->Post();
    ShowRows();
}

// The grid is cleared and rebuilt in full each time. Unticked rows get the button background so
// ticked rows stand out.
void TfrmImporter::ShowRows() {
    FFilling = true;
    grdImport->setRowCount(0);
    if (cdsImport->Active()) {
        grdImport->setRowCount(cdsImport->RecordCount());
        const QBrush unflagged = palette().button();
        const QIcon race = style()->standardIcon(QStyle::SP_DialogApplyButton);
        const QIcon heart = style()->standardIcon(QStyle::SP_FileIcon);
        int row = 0;
        for (cdsImport->First(); !cdsImport->Eof(); cdsImport->Next(), ++row) {
            const bool flag = cdsImport->FieldByName(QStringLiteral("Flag"))->AsBoolean();
            for (int c = 0; c < int(std::size(kColumns)); ++c) {
                hv::Field *field = cdsImport->FieldByName(QString::fromLatin1(kColumns[c].field));
                auto *item = new QTableWidgetItem;
                if (c == 0) {
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
                    item->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
                } else if (c == 1) {
                    if (field->AsBoolean())
                        item->setIcon(race);
                } else if (c == 2) {
                    if (!field->AsString().isEmpty())
                        item->setIcon(heart);
                } else if (kColumns[c].field == std::string_view("Date")) {
                    item->setText(DateToStr(field->AsDateTime()));
                } else if (kColumns[c].field == std::string_view("Time") || kColumns[c].field == std::string_view("Duration")) {
                    item->setText(FormatDateTime(QStringLiteral("hh:nn:ss"), field->AsDateTime()));
                } else {
                    item->setText(field->DisplayText());
                }
                if (!flag)
                    item->setBackground(unflagged);
                grdImport->setItem(row, c, item);
            }
        }
    }
    FFilling = false;
}

bool TfrmImporter::GetAthleteLogin(QString &AEmail, QString &APassword) {
    // The outputs are cleared first, so a failed lookup leaves both empty and the check below
    // warns.
    AEmail.clear();
    APassword.clear();
    const QString name = cbxAthlete->currentText();
    if (dmHalvoran && dmHalvoran->cdsUser && dmHalvoran->cdsUser->Active() && !name.isEmpty()) {
        TDataSetCursorKeeper keep(dmHalvoran->cdsUser, true);
        // The filter is switched off so any athlete in the table can be found by name.
        dmHalvoran->cdsUser->SetFiltered(false);
        if (dmHalvoran->cdsUser->Locate(QStringLiteral("Name"), name)) {
            AEmail = dmHalvoran->cdsUser->FieldByName(QStringLiteral("LoginEmail"))->AsString();
            // The password lives in the credentials store, never in the table.
            APassword = dmHalvoran->GetLoginPassword(name);
        }
    }
    if (AEmail.trimmed().isEmpty() || APassword.trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Login details do not exist for this athlete.  Please enter them in the Athletes area."),
                   mtWarning, mbOK);
        return false;
    }
    return true;
}

void TfrmImporter::DownloadWeek() {
    // The grid is emptied before anything else, so a cancelled or failed download leaves no rows
    // from the previous week.
    cdsImport->Close();
    ShowRows();
    setWindowTitle(QStringLiteral("Download Exercises for week commencing ") + DateToStr(FWeekStart));
    if (!AskTryAnyway())
        return;
    QString email, password;
    if (!GetAthleteLogin(email, password))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    barStatus->showMessage(QStringLiteral("Contacting web server.  Please wait..."));
    // Restores the status bar and cursor on every return below, errors included.
    struct TRestore {
        QStatusBar *status;
        ~TRestore() {
            status->clearMessage();
            QApplication::restoreOverrideCursor();
        }
    } restore{barStatus};

    QString answer;
    try {
        // The range is seven whole days: the week's start through the end of its sixth following
        // day.
        answer = GetwebserviceSoap()->DownloadExercises(email, password, FWeekStart, EndOfTheDay(IncDay(FWeekStart, 6)));
    } catch (const std::exception &) {
        MessageDlg(ServiceUnreachableText, mtError, mbOK);
        return;
    }
    if (answer.trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("No data was found for the specified week.  You may need to check your email, password or dates."),
                   mtWarning, mbOK);
        return;
    }

    cdsImport->Open();
    cdsImport->EmptyDataSet();
    // Exercises of the diary at the same moment make a row unticked; a sample file never
    // replaces another recording, neither one in the diary nor one of this download.
    QSet<qint64> taken;
    QSet<QString> heldFiles, written;
    if (frmMain && frmMain->Tables()) {
        hv::DataSet all;
        all.CloneCursor(*frmMain->Tables()->cdsMaster, true);
        for (all.First(); !all.Eof(); all.Next()) {
            // Diary exercises are keyed by whole second, and their heart-file names are
            // lowercased, so later checks ignore case.
            taken.insert(WholeSecond(all.FieldByName(QStringLiteral("DateTime"))->AsDateTime()));
            for (const char *f : {"heartfile", "heartfile2"})
                heldFiles.insert(all.FieldByName(QString::fromLatin1(f))->AsString().toLower());
        }
    }
    TDownloadRowContext context;
    context.Athlete = cbxAthlete->currentText();
    // IsNew and SaveSamples capture these local sets by reference; they are used only while
    // ReadDownloadAnswer runs.
    context.IsNew = [&taken](TDateTime ADate) { return !taken.contains(WholeSecond(ADate)); };
    // Returns true with an empty AFile when there are no samples, and false when writing throws. A
    // name counts as taken if the diary or this download already holds it; each file written is
    // added to that list.
    context.SaveSamples = [&](const QString &ASamples, TDateTime ADuration, TDateTime AStart, QString &AFile) {
        try {
            AFile = SaveHeartSamples(ASamples, ADuration, AStart, [&](const QString &AName) {
                return heldFiles.contains(AName.toLower()) || written.contains(AName.toLower());
            });
            if (!AFile.isEmpty())
                written.insert(AFile.toLower());
            return true;
        } catch (const std::exception &) {
            return false;
        }
    };
    // The rows read so far are shown even when the answer was not read whole, and the error
    // follows.
    const bool whole = ReadDownloadAnswer(answer, *cdsImport, context);
    ShowRows();
    if (!whole)
        MessageDlg(QStringLiteral("An unexpected error ocurred while transferring data.  Please contact Halvoran support."),
                   mtError, mbOK);
}

// ---- the entry function -----------------------------------------------------------------------------

std::unique_ptr<THVDataSet> DownloadOnlineExercises(TPeriodType APeriod) {
    // Returns null when the user stops at the connection question, closes without Save, or the
    // table was never opened; any exception thrown here is reported as the service being
    // unreachable.
    try {
        if (!AskTryAnyway())
            return nullptr;
        auto rows = std::make_unique<THVDataSet>();
        bool saved = false;
        RunDialogOnce<TfrmImporter>(new TfrmImporter(frmMain, APeriod), [&](TfrmImporter &AForm) {
            if (!AForm.FSave || !AForm.cdsImport->Active())
                return;
            // Only data fields are copied into the new table, and the copy happens inside the
            // callback, while the form and cdsImport still exist.
            for (const hv::FieldDef &def : AForm.cdsImport->FieldDefs())
                if (def.kind == hv::FieldKind::Data)
                    rows->AddField(def);
            rows->CreateDataSet();
            CopyDataSet(AForm.cdsImport.get(), rows.get());
            saved = true;
        });
        if (!saved)
            return nullptr;
        return rows;
    } catch (const std::exception &) {
        MessageDlg(QStringLiteral("The Halvoran online service could not be reached.  Try again later."), mtError, mbOK);
        return nullptr;
    }
}

int TfrmImporter::ShowModal() {
    // The base dialog's ShowModal runs through RunModal.
    return RunModal(this, [this] { return TfrmHVRibbonDialog::ShowModal(); });
}
