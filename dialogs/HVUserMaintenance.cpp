/*
 * Implements the athlete editor, a ribbon dialog over one row of the users table, and the two
 * entry functions that open it. The constructor builds the pages, ribbon and chart controls in
 * code, and LoadAthlete then fills them from the row. WriteRow copies the widgets back to the row;
 * PostRow posts it before the measurement or zone pages open, and SaveAthlete posts it on OK. The
 * online password never enters the row: it is read from and written to the data module's
 * credentials store under the athlete's posted name. While the zone pages are used, the zone
 * tables are filtered to this athlete, and their own filters come back when the editor is
 * destroyed.
 */
#include "dialogs/HVUserMaintenance.h"

#include "dialogs/Form_HeartZones.h"
#include "dialogs/HVColourCombo.h"
#include "dialogs/HVDialogRun.h"
#include "dialogs/HVLinkMemo.h"
#include "foundation/Form_Info.h"
#include "foundation/HVButtons.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGraph.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/image/Jpeg.h"
#include "platform/ui/LinkService.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QCalendarWidget>
#include <QComboBox>
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/NumberEdit.h"
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The users table's name field, which StoredName, NameTakenByAnother and the zone filter read.
const QString kName = QStringLiteral("Name");
// The date of birth's picker shows this lowest date as empty: no date of birth.
const QDate kNoBirthDate(1800, 1, 1);

// Today as a QDate, used to turn the birth date calendar's page.
QDate Today() { return DateTimeToQDateTime(Date()).date(); }

// True while the row is being edited or inserted. EditRow, the entry functions and TCancelPending
// all test this.
bool Editing(const hv::DataSet *ATable) {
    return ATable->State() == hv::DataSetState::Edit || ATable->State() == hv::DataSetState::Insert;
}

// Athlete editors open now: a second one would post or move the row the first is editing.
int OpenEditors = 0;

// A line edit with its object name and a limit on the characters it accepts, for example 32 for
// the name.
QLineEdit *NewEdit(QWidget *AParent, const char *AName, int AMaxLength) {
    auto *edit = new QLineEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setMaxLength(AMaxLength);
    return edit;
}

THVHyperLink *NewInfoLink(QWidget *AParent, const char *AName, const QString &ACaption) {
    auto *link = new THVHyperLink(AParent);
    link->setObjectName(QString::fromLatin1(AName));
    link->setText(ACaption);
    return link;
}

} // namespace

// The pages are built before the ribbon and LoadAthlete, since both use widgets the builders make.
// FRow holds the row's bookmark, or -1 for a row being inserted or an empty table. StoredName,
// NameTakenByAnother and EditRow rely on it, and WriteAndPost sets it once the row is posted.
TUserMaintenance::TUserMaintenance(hv::GridView *AView, hv::DataSet *AUsers)
    : TfrmHVRibbonDialog(nullptr, QStringLiteral("UserMaintenance")), FView(AView), FUsers(AUsers) {
    ++OpenEditors;
    setWindowTitle(QStringLiteral("Athlete"));
    FSizeWidget = true;
    // The application menu index that BuildRibbon sends to dxmNewAthleteClick.
    FNewItem = 3;
    // Without the data module these tables are null, and the destructor and FilterZoneTables skip
    // a null zone table.
    FStatistics = dmHalvoran ? dmHalvoran->cdsStatistics : nullptr;
    FZones = dmHalvoran ? dmHalvoran->cdsZones : nullptr;
    FPZones = dmHalvoran ? dmHalvoran->cdsPZones : nullptr;
    FRow = FUsers->State() == hv::DataSetState::Insert || FUsers->IsEmpty() ? -1 : FUsers->GetBookmark();

    BuildGeneralPage();
    BuildMeasurementsPage();
    BuildZonePages();
    BuildChartPage();
    BuildContactPage();
    BuildRibbon();
    LoadAthlete();
    resize(820, 600);
}

// Each editor lowers the count its constructor raised, so the entry functions accept a new editor
// again.
TUserMaintenance::~TUserMaintenance() {
    --OpenEditors;
    // The zone tables get their own filters back, also when the dialog never closed.
    for (auto [table, saved] : {std::pair{FZones, &FZoneFilter}, std::pair{FPZones, &FPZoneFilter}}) {
        // Only a table whose filter FilterZoneTables saved is restored, and the saved flag is
        // cleared so this happens once. Errors are swallowed, since a destructor cannot report
        // them.
        if (!table || !saved->saved)
            continue;
        try {
            table->SetFilter(saved->filter);
            table->SetFiltered(saved->filtered);
        } catch (const std::exception &) {
        }
        saved->saved = false;
    }
}

// The base class's modal run goes through RunModal.
int TUserMaintenance::ShowModal() {
    return RunModal(this, [this] { return TfrmHVRibbonDialog::ShowModal(); });
}

// ---- pages ------------------------------------------------------------------------------------------------

void TUserMaintenance::BuildGeneralPage() {
    // The general page: the widgets are placed in a form with the picture to its right, and the
    // handlers that write straight to the row are connected. Each handler returns while FLoading
    // is set, so LoadAthlete filling the widgets changes no field.
    QWidget *page = tabGeneral;
    edtName = NewEdit(page, "edtName", 32);
    dtDOB = NewDatePicker(page, QStringLiteral("dtDOB"));
    // A date of birth may be unknown: the picker's lowest date stands for none and shows empty.
    dtDOB->setMinimumDate(kNoBirthDate);
    dtDOB->setSpecialValueText(QStringLiteral(" "));
    // A birth is never to come: "65" is 1965, and no date after today is taken.
    dtDOB->SetPastTwoDigitYears(true);
    dtDOB->SetNoDateAfterToday(QStringLiteral("A date of birth cannot be after today"));
    // The calendar's show events reach eventFilter, which turns an empty date's calendar to this
    // month.
    dtDOB->calendarWidget()->installEventFilter(this);
    cbxSex = new QComboBox(page);
    cbxSex->setObjectName(QStringLiteral("cbxSex"));
    cbxSex->addItems({QStringLiteral("Female"), QStringLiteral("Male")});
    auto *grpUnits = new QGroupBox(QStringLiteral("Units"), page);
    grpUnits->setObjectName(QStringLiteral("grpUnits"));
    rbMetric = new QRadioButton(QStringLiteral("Metric"), grpUnits);
    rbMetric->setObjectName(QStringLiteral("rbMetric"));
    rbImperial = new QRadioButton(QStringLiteral("Imperial"), grpUnits);
    rbImperial->setObjectName(QStringLiteral("rbImperial"));
    auto *units = new QHBoxLayout(grpUnits);
    units->addWidget(rbMetric);
    units->addWidget(rbImperial);
    units->addStretch(1);
    cbxColour = new THVColourComboBox(page);
    cbxColour->setObjectName(QStringLiteral("cbxColour"));
    edtLoginEmail = NewEdit(page, "edtLoginEmail", 64);
    // Typed hidden; the password is kept in the credentials store, never in the row.
    edtLoginPassword = NewEdit(page, "edtLoginPassword", 32);
    edtLoginPassword->setEchoMode(QLineEdit::Password);
    lblLoginEmail = NewInfoLink(page, "lblLoginEmail", QStringLiteral("Online Runvale Email Address"));
    lblLoginPassword = NewInfoLink(page, "lblLoginPassword", QStringLiteral("Online Runvale Password"));
    memComment = new THVLinkMemo(page);
    memComment->setObjectName(QStringLiteral("memComment"));
    lblTip = NewLinkTip(page);
    imgPicture = new QLabel(QStringLiteral("Double-click to add picture"), page);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setFrameShape(QFrame::StyledPanel);
    imgPicture->setFixedSize(180, 180);
    imgPicture->setScaledContents(false);
    // A double-click on the picture loads one, through eventFilter.
    imgPicture->installEventFilter(this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), edtName);
    form->addRow(QStringLiteral("Date of Birth"), dtDOB);
    form->addRow(QStringLiteral("Sex"), cbxSex);
    form->addRow(QString(), grpUnits);
    form->addRow(QStringLiteral("Highlight Colour (for display in Log and Chart)"), cbxColour);
    form->addRow(lblLoginEmail, edtLoginEmail);
    form->addRow(lblLoginPassword, edtLoginPassword);
    form->addRow(QStringLiteral("Comment"), memComment);
    form->addRow(QString(), lblTip);
    auto *right = new QVBoxLayout;
    right->addWidget(imgPicture);
    right->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(form, 1);
    layout->addLayout(right);

    // Choosing Imperial unchecks Metric, so toggled fires for either choice. WeightUnit becomes 0
    // for metric and 1 for imperial, the values LoadAthlete reads.
    connect(rbMetric, &QRadioButton::toggled, this, [this] {
        if (FLoading)
            return;
        EditRow();
        FUsers->FieldByName(QStringLiteral("WeightUnit"))->SetAsInteger(rbMetric->isChecked() ? 0 : 1);
    });
    // The colour is written to the Colour field as soon as it changes, after EditRow puts this
    // editor's row in Edit.
    connect(cbxColour, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        EditRow();
        cbxColour->SaveToField(*FUsers->FieldByName(QStringLiteral("Colour")));
    });
    // Only marks the date as changed by the user; WriteRow writes it later. Without the mark the
    // stored value is left alone, even one the picker shows as empty.
    connect(dtDOB, &QDateTimeEdit::dateChanged, this, [this] {
        if (!FLoading)
            FBirthDateSet = true;
    });
    connect(lblLoginEmail, &THVHyperLink::OnClick, this, [this] { lblLoginEmailClick(); });
    connect(lblLoginPassword, &THVHyperLink::OnClick, this, [this] { lblLoginPasswordClick(); });
}

// The contact details page: address, web, email and phone numbers, all filled by LoadAthlete and
// written by WriteRow.
void TUserMaintenance::BuildContactPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabContact"));
    memAddress = new THVRichEdit(page);
    memAddress->setObjectName(QStringLiteral("memAddress"));
    edtWeb = NewEdit(page, "edtWeb", 128);
    lblWeb = NewInfoLink(page, "lblWeb", QStringLiteral("Web"));
    edtEmail = NewEdit(page, "edtEmail", 128);
    edtPhone = NewEdit(page, "edtPhone", 32);
    edtWork = NewEdit(page, "edtWork", 32);
    edtMobile = NewEdit(page, "edtMobile", 32);
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Address"), memAddress);
    form->addRow(lblWeb, edtWeb);
    form->addRow(QStringLiteral("Email"), edtEmail);
    form->addRow(QStringLiteral("Phone"), edtPhone);
    form->addRow(QStringLiteral("Work"), edtWork);
    form->addRow(QStringLiteral("Mobile"), edtMobile);
    // The web address opens through the link service, as the comment's links do.
    connect(lblWeb, &THVHyperLink::OnClick, this, [this] {
        // The first link found in the typed text is opened, or else the text as it stands. An
        // empty field opens nothing.
        const QString address = edtWeb->text().trimmed();
        const QList<THVLinkMemo::TLink> links = THVLinkMemo::FindLinks(address);
        if (!address.isEmpty())
            hv::openLink(links.isEmpty() ? address : links.first().address);
    });
    tabMaintenance->addTab(page, QStringLiteral("Contact Details"));
}

// The ribbon: Home's disabled commands, New rerouted, one checkable button per page, and a Chart
// Options tab with series, year and export.
void TUserMaintenance::BuildRibbon() {
    tabHome->setCaption(QStringLiteral("Athlete"));
    // This dialog edits one athlete: no saving without closing, no deleting, printing or stepping.
    for (QAction *a : {dxmSave, dxmDelete, dxmPrintSets, dxmPrintPreview, dxmPrevious, dxmNext})
        a->setEnabled(false);
    // New, and the application menu's "Athlete", first close this editor: a second editor
    // would post or move the athlete row this one is editing.
    disconnect(dxmNew, &QAction::triggered, this, nullptr);
    connect(dxmNew, &QAction::triggered, this, [this] { dxmNewAthleteClick(); });
    disconnect(barApplicationMenu, &hv::ApplicationMenu::extraPaneItemClick, this,
               &TfrmHVRibbonDialog::barApplicationMenuExtraPaneItemClick);
    // Only the item at FNewItem is taken here; every other index goes on to the base class's
    // handler.
    connect(barApplicationMenu, &hv::ApplicationMenu::extraPaneItemClick, this, [this](int AIndex) {
        if (AIndex == FNewItem)
            dxmNewAthleteClick();
        else
            barApplicationMenuExtraPaneItemClick(AIndex);
    });

    barExercisesBar3->show();
    auto *pages = new QActionGroup(this);
    const struct {
        const char *caption;
        int page;
    } shows[] = {{"&General", pgGeneral},         {"&Measurements", pgMeasurements}, {"&Chart", pgChart},
                 {"C&ontact Details", pgContact}, {"&Heart Zones", pgHeartZones},     {"&Power Zones", pgPowerZones}};
    // Each page button carries its page in data, which SetPage uses to check the button of the
    // page actually shown. Object names are the caption without accelerator or spaces: "C&ontact
    // Details" gives actShowContactDetails.
    for (const auto &show : shows) {
        auto *a = new QAction(QString::fromLatin1(show.caption), pages);
        a->setObjectName(QStringLiteral("actShow") + hv::stripAccelerators(a->text()).remove(QLatin1Char(' ')));
        a->setCheckable(true);
        a->setData(show.page);
        barExercisesBar3->addLargeButton(a);
        actPages << a;
        connect(a, &QAction::triggered, this, [this, page = show.page] { SetPage(page); });
    }
    // The General button starts checked.
    actPages.first()->setChecked(true);

    hv::RibbonTab *chart = barRibbon->addTab(QStringLiteral("Chart Options"));
    hv::RibbonGroup *series = chart->addGroup(QStringLiteral("Series"));
    // One checkable action per statistics series, in the chart's series order; toggling one sets
    // that series' Active flag and redraws the chart.
    for (int i = 0; i < 12; ++i) {
        auto *a = new QAction(QString::fromLatin1(StatisticsSeries[i].check), this);
        a->setObjectName(QStringLiteral("chk") + a->text().remove(QLatin1Char(' ')));
        a->setCheckable(true);
        series->addSmallButton(a);
        actSeries << a;
        connect(a, &QAction::toggled, this, [this, i](bool AOn) {
            chtStatistics->SeriesAt(i).Active = AOn;
            RefreshChart();
        });
    }
    hv::RibbonGroup *year = chart->addGroup(QStringLiteral("Year"));
    spnYear = new hv::WholeNumberEdit(year);
    spnYear->setObjectName(QStringLiteral("spnYear"));
    // The year runs from 1900 to 2100, and each change shows that year through ShowYear.
    spnYear->setRange(1900, 2100);
    // Chosen with the arrows only.
    if (auto *text = spnYear->findChild<QLineEdit *>())
        text->setReadOnly(true);
    year->addWidget(spnYear, QStringLiteral("Year"));
    connect(spnYear, &QSpinBox::valueChanged, this, [this](int AYear) { ShowYear(AYear); });
    hv::RibbonGroup *exports = chart->addGroup(QStringLiteral("Export"));
    actExportJPEG = new QAction(QStringLiteral("Export to JPEG"), this);
    actExportJPEG->setObjectName(QStringLiteral("actExportJPEG"));
    exports->addLargeButton(actExportJPEG);
    // A failed JPEG export shows its error, and the dialog stays open.
    connect(actExportJPEG, &QAction::triggered, this, [this] {
        try {
            chtStatistics->ExportToJPEG();
        } catch (const std::exception &E) {
            MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        }
    });
}

// The current tab's index. The pg constants are compared with it, so they are tab positions.
int TUserMaintenance::Page() const { return tabMaintenance->currentIndex(); }

// An index outside the tabs is refused. The measurements page needs the row posted first. The zone
// pages need a typed name and a posted row, and then filter the zone tables. The chart is redrawn.
// Changed or not, every page button is checked again against the page actually shown, so a refused
// click leaves the current page's button checked.
bool TUserMaintenance::SetPage(int APage) {
    bool allowed = APage >= 0 && APage < tabMaintenance->count();
    if (allowed) {
        switch (APage) {
        case pgMeasurements:
            allowed = PostRow();
            break;
        case pgHeartZones:
        case pgPowerZones:
            if (edtName->text().trimmed().isEmpty()) {
                MessageDlg(QStringLiteral("You must enter an athlete name before proceeding."), mtWarning, mbOK);
                allowed = false;
                break;
            }
            // Stored first, so no zone set names an athlete that is not there.
            allowed = PostRow();
            if (allowed)
                FilterZoneTables();
            break;
        case pgChart:
            RefreshChart();
            break;
        default:
            break;
        }
    }
    if (allowed)
        tabMaintenance->setCurrentIndex(APage);
    for (QAction *a : actPages)
        a->setChecked(a->data().toInt() == Page());
    return allowed;
}

// ---- the athlete row ------------------------------------------------------------------------------------------

QString TUserMaintenance::StoredName() const {
    // The name as posted, not as typed. It is empty for a row never posted (FRow -1) or for a
    // bookmark no longer valid. A cloned cursor looks it up, so the table's cursor stays on the
    // row being edited.
    if (FRow < 0)
        return QString();
    hv::DataSet rows;
    rows.CloneCursor(*FUsers, true);
    if (!rows.BookmarkValid(FRow))
        return QString();
    rows.GotoBookmark(FRow);
    return rows.FieldByName(kName)->AsString();
}

// Walks every row on a cloned cursor and compares names exactly, case included, so "Ann" and "ann"
// do not clash. The editor's own row (FRow) is skipped; for a new row FRow is -1, so every match
// counts.
bool TUserMaintenance::NameTakenByAnother(const QString &AName) const {
    hv::DataSet rows;
    rows.CloneCursor(*FUsers, true);
    hv::Field *name = rows.FieldByName(kName);
    for (rows.First(); !rows.Eof(); rows.Next())
        if (name->AsString() == AName && rows.GetBookmark() != FRow)
            return true;
    return false;
}

void TUserMaintenance::LoadAthlete() {
    // While set, the widgets' change handlers write nothing back.
    FLoading = true;
    auto text = [this](const char *AField) { return FUsers->FieldByName(QString::fromLatin1(AField))->AsString(); };
    edtName->setText(text("Name"));
    hv::Field *birth = FUsers->FieldByName(QStringLiteral("BirthDate"));
    // The stored date is written back only once the user changed the picker.
    FBirthDateSet = false;
    SetBirthDate(birth->IsNull() ? std::nullopt : std::optional<TDateTime>(birth->AsDateTime()));
    // findText ignores case, and a stored text that matches neither item leaves the box at -1.
    // FStored is given the stored text with the index it matched, and WriteRow asks it for the Sex
    // text to write from the index chosen by then.
    cbxSex->setCurrentIndex(cbxSex->findText(text("Sex"), Qt::MatchFixedString));
    FStored.Remember(QStringLiteral("Sex"), text("Sex"), cbxSex->currentIndex());
    const bool metric = FUsers->FieldByName(QStringLiteral("WeightUnit"))->AsInteger() == 0;
    rbMetric->setChecked(metric);
    rbImperial->setChecked(!metric);
    cbxColour->LoadFromField(*FUsers->FieldByName(QStringLiteral("Colour")));
    edtLoginEmail->setText(text("LoginEmail"));
    // The password comes from the store under the posted name, so a new row shows none.
    edtLoginPassword->setText(dmHalvoran ? dmHalvoran->GetLoginPassword(StoredName()) : QString());
    memComment->SetText(text("Comment"));
    memAddress->SetText(text("Address"));
    edtWeb->setText(text("Web"));
    edtEmail->setText(text("Email"));
    edtPhone->setText(text("Phone"));
    edtWork->setText(text("Work"));
    edtMobile->setText(text("Mobile"));
    ShowPicture();
    FLoading = false;
}

// Puts the users table in Edit on this editor's row. Nothing happens while the table is already
// editing or inserting. Otherwise the cursor is moved back to FRow first, if it has left that row
// and the bookmark is still valid.
void TUserMaintenance::EditRow() {
    if (Editing(FUsers))
        return;
    if (FRow >= 0 && FUsers->GetBookmark() != FRow && FUsers->BookmarkValid(FRow))
        FUsers->GotoBookmark(FRow);
    FUsers->Edit();
}

// Copies the widgets into the row. The name is written only when AName is set: on a new row's
// first post and on OK. An existing athlete's rename goes through SaveAthlete. The password is
// never written here.
void TUserMaintenance::WriteRow(bool AName) {
    EditRow();
    auto set = [this](const char *AField, const QString &AValue) {
        FUsers->FieldByName(QString::fromLatin1(AField))->SetAsString(AValue);
    };
    if (AName)
        set("Name", edtName->text());
    if (FBirthDateSet) {
        hv::Field *birth = FUsers->FieldByName(QStringLiteral("BirthDate"));
        // An empty picker clears the field; otherwise the picked date is stored.
        if (BirthDateEmpty())
            birth->Clear();
        else
            birth->SetAsDateTime(PickedDate(dtDOB));
    }
    set("Sex", FStored.Kept(QStringLiteral("Sex"), cbxSex->currentIndex(), cbxSex->currentText()).toString());
    set("LoginEmail", edtLoginEmail->text());
    set("Comment", memComment->Text());
    set("Address", memAddress->Text());
    set("Web", edtWeb->text());
    set("Email", edtEmail->text());
    set("Phone", edtPhone->text());
    set("Work", edtWork->text());
    set("Mobile", edtMobile->text());
}

// Writes and posts the row before the measurement or zone pages open. A new row's name must be
// non-blank and not another athlete's. An existing row is posted without its name field.
bool TUserMaintenance::PostRow() {
    const bool inserting = FUsers->State() == hv::DataSetState::Insert;
    if (inserting) {
        // Rows of other tables are about to name the athlete: the name must be there, and
        // be this athlete's alone.
        const QString name = edtName->text();
        if (name.trimmed().isEmpty()) {
            MessageDlg(QStringLiteral("You must enter an athlete name before proceeding."), mtWarning, mbOK);
            return false;
        }
        if (NameRefused(name))
            return false;
    }
    return WriteAndPost(inserting);
}

bool TUserMaintenance::NameRefused(const QString &AName) const {
    if (!NameTakenByAnother(AName))
        return false;
    MessageDlg(QStringLiteral("An athlete with this name already exists."), mtWarning, mbOK);
    return true;
}

// On success FRow takes the posted row's bookmark, so StoredName returns the name and
// FilterZoneTables can filter by it. Any error is shown, and false is returned.
bool TUserMaintenance::WriteAndPost(bool AName) {
    try {
        WriteRow(AName);
        FUsers->Post();
        FRow = FUsers->GetBookmark();
    } catch (const std::exception &E) {
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        return false;
    }
    return true;
}

// An unchanged password is not written again and counts as stored; otherwise the store's own
// result decides. Without the data module nothing is stored.
bool TUserMaintenance::StorePassword(const QString &AName) {
    if (!dmHalvoran)
        return false;
    const QString typed = edtLoginPassword->text();
    return typed == dmHalvoran->GetLoginPassword(AName) || dmHalvoran->SetLoginPassword(AName, typed);
}

// True lets OK close the dialog. A blank name warns and still returns true, so the editor closes,
// and the entry function then cancels any row left unposted. A name held by another athlete keeps
// the dialog open.
bool TUserMaintenance::SaveAthlete() {
    const QString name = edtName->text();
    if (name.trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("You must at least enter an athlete name."), mtWarning, mbOK);
        return true;
    }
    if (NameRefused(name))
        return false;
    const QString passwordError = QStringLiteral("The password could not be stored safely.");
    const QString stored = StoredName();
    // A posted athlete whose name changed goes through RenameAthlete. It gets WriteRow(true) to
    // write the row and a step that stores the password under the new name; that step reports a
    // failed store by throwing hv::EDatabaseError. On any failure the error text RenameAthlete
    // returns is shown.
    if (!stored.isEmpty() && stored != name) {
        QString error;
        const bool renamed = RenameAthlete(
            FUsers, stored, name, [this] { WriteRow(true); },
            [this, name, passwordError] {
                if (!StorePassword(name))
                    throw hv::EDatabaseError(passwordError);
            },
            error);
        if (!renamed)
            MessageDlg(error, mtError, mbOK);
        return renamed;
    }
    // A new athlete, or one whose name is unchanged, is written and posted, and only then is the
    // password stored under the name.
    if (!WriteAndPost(true))
        return false;
    if (!StorePassword(name)) {
        MessageDlg(passwordError, mtError, mbOK);
        return false;
    }
    return true;
}

// The ribbon's New closes this editor through OK and asks for a new athlete once it is closed.
// When OK did not close the dialog, for example on a name clash, the request is dropped, so no
// second editor opens over this one.
void TUserMaintenance::dxmNewAthleteClick() {
    if (!dxmNew->isEnabled())
        return;
    FNewRequested = true;
    ClickButton(btnOK);
    if (ModalResult() != mrOk)
        FNewRequested = false;
}

void TUserMaintenance::btnOKClick() {
    // A measurement cell still open (a save from the ribbon takes no keyboard from it) is
    // written before the athlete, whose posting shows the measurements anew.
    grdStatistics->PostEditor();
    // The base class's OK runs first; when SaveAthlete fails, mrNone keeps the dialog open.
    TfrmHVRibbonDialog::btnOKClick();
    if (!SaveAthlete())
        SetModalResult(mrNone);
}

// ---- show and close ---------------------------------------------------------------------------------------

void TUserMaintenance::FormShow() {
    TfrmHVRibbonDialog::FormShow();
    // The chart's saved series settings are loaded before the series buttons copy them. Blocking
    // each button's signals keeps its toggled handler from redrawing once per series.
    chtStatistics->LoadSeriesSettings();
    chtStatistics->BackColor = clThemeChartBackground.isValid() ? clThemeChartBackground : QColor(Qt::white);
    for (int i = 0; i < actSeries.size(); ++i) {
        QSignalBlocker block(actSeries[i]);
        actSeries[i]->setChecked(chtStatistics->SeriesAt(i).Active);
    }
    {
        // Set to this year without its handler running; ShowYear runs once below, after the zone
        // captions.
        QSignalBlocker block(spnYear);
        spnYear->setValue(YearOf(Date()));
    }
    const QString name = edtName->text();
    // A new athlete with no name yet leaves the chart title and the document name unchanged.
    if (!name.isEmpty()) {
        chtStatistics->Title.Text = QStringList{name};
        barRibbon->setDocumentName(name);
    }
    CaptionZoneColumns();
    ShowYear(spnYear->value());
    // The grid's first row: the newest measurement.
    if (grdStatistics->Data().RowCount() > 0)
        grdStatistics->FocusDataRow(grdStatistics->Data().DataRowAt(0));
}

void TUserMaintenance::FormClose(TCloseAction &AAction) {
    // SettleNewMeasurement runs first, then the chart's series settings are saved for the next
    // editor, then the base class closes.
    SettleNewMeasurement();
    chtStatistics->SaveSeriesSettings();
    TfrmHVRibbonDialog::FormClose(AAction);
}

void TUserMaintenance::FilterZoneTables() {
    // The filter uses the posted name from StoredName, which is why SetPage posts before calling
    // this. Each zone table's own filter is saved the first time only, so repeated calls never
    // save this editor's filter in its place. Null or inactive tables are skipped.
    const QString filter = ExactFilter(kName, StoredName());
    for (auto [table, saved] : {std::pair{FZones, &FZoneFilter}, std::pair{FPZones, &FPZoneFilter}}) {
        if (!table || !table->Active())
            continue;
        if (!saved->saved) {
            saved->filter = table->Filter();
            saved->filtered = table->Filtered();
            saved->saved = true;
        }
        table->SetFilter(filter);
        table->SetFiltered(true);
    }
    UpdateZoneCommands();
}

// ---- picture and texts ----------------------------------------------------------------------------------------

bool TUserMaintenance::BirthDateEmpty() const { return dtDOB->date() <= dtDOB->minimumDate(); }

// No date shows as the picker's minimum, 1800-01-01, which reads as empty, and so does a stored
// date on or before it: a stored 1750-06-01 shows empty. The maximum is raised before setDate.
void TUserMaintenance::SetBirthDate(std::optional<TDateTime> ADate) {
    const QDate date = ADate ? DateTimeToQDateTime(*ADate).date() : QDate();
    // A birth stored after today (a clock once set wrong) is shown as it is stored.
    if (date.isValid() && date > dtDOB->maximumDate())
        dtDOB->setMaximumDate(date);
    dtDOB->setDate(date.isValid() && date > dtDOB->minimumDate() ? date : dtDOB->minimumDate());
}

bool TUserMaintenance::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // A double-click on the picture opens the file prompt and is consumed.
    if (AWatched == imgPicture && AEvent->type() == QEvent::MouseButtonDblClick) {
        LoadAthletePicture();
        return true;
    }
    // The calendar of an unknown date opens on this month, not on the picker's lowest date.
    if (AWatched == dtDOB->calendarWidget() && AEvent->type() == QEvent::Show && BirthDateEmpty()) {
        const QDate today = Today();
        // The page change waits for the event loop, so it runs after the calendar has handled
        // being shown.
        QTimer::singleShot(0, dtDOB->calendarWidget(), [calendar = dtDOB->calendarWidget(), today] {
            calendar->setCurrentPage(today.year(), today.month());
        });
    }
    return TfrmHVRibbonDialog::eventFilter(AWatched, AEvent);
}

void TUserMaintenance::LoadAthletePicture() {
    // A cancelled prompt loads nothing.
    QString file;
    if (PromptForOpenFile(file, QStringLiteral("Picture Files|*.bmp;*.jpg|Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg")))
        LoadPictureFile(file);
}

bool TUserMaintenance::LoadPictureFile(const QString &AFileName) {
    // Only a .jpg extension, in any case, goes through hv::LoadJpeg; every other file is read by
    // QImage. An unreadable file shows an error and changes nothing.
    const bool jpeg = ExtractFileExt(AFileName).compare(QStringLiteral(".jpg"), Qt::CaseInsensitive) == 0;
    const QImage picture = jpeg ? hv::LoadJpeg(AFileName) : QImage(AFileName);
    if (picture.isNull()) {
        MessageDlg(QStringLiteral("The picture could not be read:\r\n%1").arg(AFileName), mtError, mbOK);
        return false;
    }
    // Scaled to FitPictureSize's result, converted to 24-bit RGB and encoded as BMP bytes; the row
    // is put in Edit only once this has succeeded.
    const QImage bitmap = picture.scaled(FitPictureSize(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!bitmap.save(&buffer, "BMP")) {
        MessageDlg(QStringLiteral("The picture could not be read:\r\n%1").arg(AFileName), mtError, mbOK);
        return false;
    }
    EditRow();
    FUsers->FieldByName(QStringLiteral("Picture"))->SetAsBytes(bytes);
    ShowPicture();
    return true;
}

// Reads the Picture field's bytes: empty or unreadable bytes give the placeholder text, and a
// picture is scaled to the label's size, keeping its aspect ratio.
void TUserMaintenance::ShowPicture() {
    QImage picture;
    picture.loadFromData(FUsers->FieldByName(QStringLiteral("Picture"))->AsBytes());
    if (picture.isNull()) {
        imgPicture->setPixmap(QPixmap());
        imgPicture->setText(QStringLiteral("Double-click to add picture"));
        return;
    }
    imgPicture->setPixmap(QPixmap::fromImage(picture.scaled(imgPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TUserMaintenance::lblLoginEmailClick() {
    ShowInfoPopup(QStringLiteral("Online Email Address"),
                  QStringLiteral("This is the email address you use to login to the Halvoran Online or Mobile Runvale."));
}

void TUserMaintenance::lblLoginPasswordClick() {
    ShowInfoPopup(QStringLiteral("Online Password"),
                  QStringLiteral("This is the password you use to login to the Halvoran Online or Mobile Runvale."));
}

// ---- entry operations ------------------------------------------------------------------------------------------

namespace {

// The view's table, else the data module's users table, else null.
hv::DataSet *UsersOf(hv::GridView *AView) {
    if (AView && AView->dataSet())
        return AView->dataSet();
    return dmHalvoran ? dmHalvoran->cdsUser : nullptr;
}

// Whatever way the editor closed, a row it left unposted is cancelled.
struct TCancelPending {
    hv::DataSet *table;
    ~TCancelPending() {
        if (Editing(table))
            table->Cancel();
    }
};

// The ribbon's New of an editor that has closed: the main window's new athlete, now that no
// editor holds the row.
void NewAthleteAfterClose(bool ARequested) {
    // Runs only when the closed editor asked for it, after the editor's scope has ended.
    if (ARequested && ApplicationMainForm)
        ApplicationMainForm->InvokeNewItem(3);
}

} // namespace

// Returns the new athlete's posted name. It is empty when nothing was stored, or when the editor
// could not open: no open users table, a row already in edit, or another editor open.
QString NewAthlete(hv::GridView *AView) {
    hv::DataSet *users = UsersOf(AView);
    if (!users || !users->Active() || Editing(users) || OpenEditors > 0)
        return QString();
    // The name the athlete is stored under once OK closed the editor.
    QString name;
    bool newAfter = false;
    {
        // The row is appended before the guard exists, then set to metric (WeightUnit 0) before
        // the editor loads it.
        users->Append();
        TCancelPending cancel{users};
        users->FieldByName(QStringLiteral("WeightUnit"))->SetAsInteger(0);
        // The callback copies the posted name and the New request out of the form, for use after
        // the dialog.
        RunDialogOnce<TUserMaintenance>(new TUserMaintenance(AView, users), [&](TUserMaintenance &AForm) {
            name = AForm.StoredName();
            newAfter = AForm.NewRequested();
        });
    }
    NewAthleteAfterClose(newAfter);
    return name;
}

// Opens the editor on the users table's current row. An empty table, a row in edit or another open
// editor refuses it.
void OpenAthlete(hv::GridView *AView, int APage, TDateTime ADate) {
    Q_UNUSED(ADate);
    hv::DataSet *users = UsersOf(AView);
    if (!users || !users->Active() || users->IsEmpty() || Editing(users) || OpenEditors > 0)
        return;
    bool newAfter = false;
    {
        TCancelPending cancel{users};
        auto *form = new TUserMaintenance(AView, users);
        // The name box is disabled, so the name cannot be changed in this editor.
        form->edtName->setEnabled(false);
        // The page is chosen through SetPage before the dialog runs, so that page's checks apply;
        // the zone pages, for example, filter the zone tables.
        if (APage > 0 && APage <= TUserMaintenance::pgHeartZones)
            form->SetPage(APage);
        RunDialogOnce<TUserMaintenance>(form, [&newAfter](TUserMaintenance &AForm) { newAfter = AForm.NewRequested(); });
    }
    NewAthleteAfterClose(newAfter);
}
