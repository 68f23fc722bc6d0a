/*
 * Holds the zone-limit dialog shared by the zone dialogs, its heart-rate form, and the helpers
 * that bound the limits and build the sport and date controls. TfrmZoneLimits lays out one row per
 * design range, with a read-only lower spin and an editable upper spin. Editing an upper limit
 * moves the lower limit of the row above, and ApplyBounds then narrows every upper spin from its
 * neighbours through ZoneUpperRanges. SetSport and SetEffectiveDate record the given value in
 * FGiven, so Sport and EffectiveDate hand it back while the control still shows it. TfrmHeartZones
 * supplies the names, ranges and Suggest; AddHeartZones and EditHeartZones run it and copy the
 * results out.
 */
#include "dialogs/Form_HeartZones.h"

#include "dialogs/Form_HeartZoneSuggestion.h"
#include "dialogs/HVDialogRun.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "platform/dataset/DataSet.h"

#include <QCalendarWidget>
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/NumberEdit.h"
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kUnspecified = QStringLiteral("(Unspecified)");
} // namespace

std::vector<TZoneRange> ZoneUpperRanges(const std::vector<int> &AUpper, const std::vector<TZoneRange> &ADesign) {
    std::vector<TZoneRange> ranges = ADesign;
    // The result holds one range per upper limit; limits past ADesign's end get a default range of
    // {0, 0}.
    ranges.resize(AUpper.size());
    // Each pair of neighbours tightens both. With upper limits 200 and 180, zone 0's minimum rises
    // to at least 182 and zone 1's maximum drops to at most 198. An empty or one-entry list skips
    // the loop.
    for (size_t k = 0; k + 1 < AUpper.size(); ++k) {
        ranges[k].min = std::max(ranges[k].min, AUpper[k + 1] + 2);
        ranges[k + 1].max = std::min(ranges[k + 1].max, AUpper[k] - 2);
    }
    return ranges;
}

QStringList ZoneSportChoices() {
    QStringList sports{kUnspecified};
    // Without the data module or an open sports table, the list holds only the unspecified entry.
    hv::DataSet *table = dmHalvoran ? dmHalvoran->cdsSport : nullptr;
    if (!table || !table->Active())
        return sports;
    const int field = table->FieldByName(QStringLiteral("Sport"))->Index();
    for (int row = 0; row < table->RecordCount(); ++row) {
        const QString sport = table->ValueAt(row, field).toString();
        // Empty names and repeats are dropped, so each sport appears once after the unspecified
        // entry.
        if (!sport.isEmpty() && !sports.contains(sport))
            sports << sport;
    }
    return sports;
}

hv::DateTimeEdit *NewDatePicker(QWidget *AParent, const QString &AName) {
    auto *picker = new hv::DateTimeEdit(hv::DateTimeEdit::DateOnly, AParent);
    picker->setObjectName(AName);
    picker->setCalendarPopup(true);
    picker->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    picker->setDisplayFormat(hv::DateEditFormat(hv::formatSettings(), false));
    return picker;
}

TDateTime PickedDate(const hv::DateTimeEdit *APicker) {
    // The picker's day at midnight, passed through DateOf so that no time of day survives.
    return DateOf(QDateTimeToDateTime(QDateTime(APicker->date(), QTime(0, 0))));
}

void SetPickedDate(hv::DateTimeEdit *APicker, TDateTime ADate) {
    const QDate date = DateTimeToQDateTime(ADate).date();
    // An invalid date, or one before the picker's minimum, shows as today instead.
    APicker->setDate(date.isValid() && date >= APicker->minimumDate() ? date : QDate::currentDate());
}

// ---- the zone rows ------------------------------------------------------------------------------

TfrmZoneLimits::TfrmZoneLimits(const QString &AName, const QString &ACaption, int AFirstZone, const QStringList &ANames,
                               const std::vector<TZoneRange> &ADesign, const std::vector<int> &ADesignUpper)
    : TfrmHVDialog(nullptr, AName), FDesign(ADesign) {
    setWindowTitle(ACaption);
    btnApply->hide();

    cbxSport = new THVComboBox(ClientArea());
    cbxSport->setObjectName(QStringLiteral("cbxSport"));
    cbxSport->setEditable(false);
    cbxSport->DontLoadItems = true;
    cbxSport->addItems(ZoneSportChoices());
    cbxSport->setCurrentIndex(0);
    dtEffectiveDate = NewDatePicker(ClientArea(), QStringLiteral("dtEffectiveDate"));
    // Today to start with; SetEffectiveDate replaces it when an existing set is edited.
    SetPickedDate(dtEffectiveDate, Date());

    auto *layout = new QVBoxLayout(ClientArea());
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Sport"), cbxSport);
    top->addRow(QStringLiteral("Effective Date"), dtEffectiveDate);
    layout->addLayout(top);
    FZoneGrid = new QGridLayout;
    layout->addLayout(FZoneGrid);
    layout->addStretch(1);

    const int first = 1; // row 0: a top zone without an upper limit of its own
    for (int i = 0; i < int(ADesign.size()); ++i) {
        const QString zone = QString::number(AFirstZone + i);
        auto *label = new QLabel(ANames.value(i), ClientArea());
        label->setObjectName(QStringLiteral("lblZone") + zone);
        auto *low = new hv::WholeNumberEdit(ClientArea());
        low->setObjectName(QStringLiteral("edtZone%1Low").arg(zone));
        low->setRange(0, ADesign[size_t(i)].max);
        low->setReadOnly(true);
        low->setButtonSymbols(QAbstractSpinBox::NoButtons);
        low->setFocusPolicy(Qt::NoFocus);
        auto *high = new hv::WholeNumberEdit(ClientArea());
        high->setObjectName(QStringLiteral("edtZone%1High").arg(zone));
        high->setRange(ADesign[size_t(i)].min, ADesign[size_t(i)].max);
        FZoneGrid->addWidget(label, first + i, 0);
        FZoneGrid->addWidget(low, first + i, 1);
        FZoneGrid->addWidget(new QLabel(QStringLiteral("-"), ClientArea()), first + i, 2);
        FZoneGrid->addWidget(high, first + i, 3);
        lblZones << label;
        edtLow << low;
        edtHigh << high;
        // Each upper spin reports its own row index, so UpperLimitChanged knows which lower limit
        // to move.
        connect(high, &QSpinBox::valueChanged, this, [this, i] { UpperLimitChanged(i); });
    }
    // The rows are filled with the design values only after every spin exists, because
    // SetUpperLimits reads all of edtHigh.
    SetUpperLimits(ADesignUpper);

    btnSuggest = new QPushButton(QStringLiteral("Suggest..."), this);
    btnSuggest->setObjectName(QStringLiteral("btnSuggest"));
    // The suggest button goes first in the dialog's button row.
    ButtonRow()->insertWidget(0, btnSuggest);
    connect(btnSuggest, &QPushButton::clicked, this, [this] { btnSuggestClick(); });
    resize(330, 360);
}

int TfrmZoneLimits::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

QString TfrmZoneLimits::Sport() const {
    // Returns the sport given to SetSport while the combo still sits at the index recorded then,
    // even when that text is not in the list; otherwise it returns the combo's current text.
    return FGiven.Kept(QStringLiteral("Sport"), cbxSport->currentIndex(), cbxSport->currentText()).toString();
}

void TfrmZoneLimits::SetSport(const QString &ASport) {
    // findText gives -1 for a sport not in the list, and that index leaves the combo with no
    // selection.
    cbxSport->setCurrentIndex(cbxSport->findText(ASport, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    FGiven.Remember(QStringLiteral("Sport"), ASport, cbxSport->currentIndex());
}

TDateTime TfrmZoneLimits::EffectiveDate() const {
    return FGiven.Kept(QStringLiteral("Date"), PickedDate(dtEffectiveDate)).toDouble();
}

void TfrmZoneLimits::SetEffectiveDate(TDateTime ADate) {
    SetPickedDate(dtEffectiveDate, ADate);
    // Recorded against the day the picker shows, so the given time of day survives until another
    // day is picked.
    FGiven.Remember(QStringLiteral("Date"), ADate, PickedDate(dtEffectiveDate));
}

std::vector<int> TfrmZoneLimits::UpperLimits() const {
    std::vector<int> upper;
    for (const QSpinBox *s : edtHigh)
        upper.push_back(s->value());
    return upper;
}

void TfrmZoneLimits::SetUpperLimits(const std::vector<int> &AUpper) {
    const bool loading = FLoading;
    FLoading = true;
    // Stops at the shorter of the spins and AUpper, so a short vector leaves the remaining rows as
    // they were.
    for (int i = 0; i < edtHigh.size() && i < int(AUpper.size()); ++i) {
        // Blocked signals keep UpperLimitChanged from running on each write; the lower limits and
        // the bounds are redone together below.
        QSignalBlocker block(edtHigh[i]);
        // The design range only while the set is written; the bounds follow.
        edtHigh[i]->setRange(FDesign[size_t(i)].min, FDesign[size_t(i)].max);
        edtHigh[i]->setValue(AUpper[size_t(i)]);
    }
    for (int i = 0; i < edtLow.size(); ++i)
        edtLow[i]->setValue(i + 1 < edtHigh.size() ? edtHigh[i + 1]->value() + 1 : 0);
    // FLoading is restored rather than cleared, so a fill nested inside another one leaves it set.
    FLoading = loading;
    ApplyBounds();
}

void TfrmZoneLimits::ApplyBounds() {
    const std::vector<TZoneRange> ranges = ZoneUpperRanges(UpperLimits(), FDesign);
    for (int i = 0; i < edtHigh.size(); ++i)
        edtHigh[i]->setRange(ranges[size_t(i)].min, std::max(ranges[size_t(i)].min, ranges[size_t(i)].max));
}

void TfrmZoneLimits::SetZoneNames(const QStringList &ANames) {
    for (int i = 0; i < lblZones.size() && i < ANames.size(); ++i)
        lblZones[i]->setText(ANames[i]);
}

void TfrmZoneLimits::UpperLimitChanged(int AIndex) {
    // The top row has no row above it, so a change there only re-applies the bounds.
    if (AIndex > 0)
        edtLow[AIndex - 1]->setValue(edtHigh[AIndex]->value() + 1);
    ApplyBounds();
}

void TfrmZoneLimits::btnSuggestClick() {
    std::vector<int> upper;
    // A cancelled suggestion leaves the rows as they were.
    if (Suggest(upper))
        SetUpperLimits(upper);
}

// ---- heart-rate zones ----------------------------------------------------------------------------------

TfrmHeartZones::TfrmHeartZones()
    : TfrmZoneLimits(QStringLiteral("frmHeartZones"), QStringLiteral("Heart Training Zones"), 1,
                     {"Red Line", "Anaerobic", "Aerobic", "Recovery", "Lower"},
                     {{0, 255}, {0, 255}, {0, 255}, {0, 255}, {1, 255}}, {200, 180, 160, 140, 120}) {}

void TfrmHeartZones::FormShow() {
    TfrmZoneLimits::FormShow();
    // The zone names come from the options each time the form shows, replacing the names given in
    // the constructor.
    SetZoneNames({Options.HRZone1Name, Options.HRZone2Name, Options.HRZone3Name, Options.HRZone4Name,
                  Options.HRZone5Name});
    ApplyBounds();
}

bool TfrmHeartZones::Suggest(std::vector<int> &AUpper) {
    // The suggestion also lands in FZone1 to FZone5; on cancel, SuggestHeartZones has already
    // zeroed them.
    if (!SuggestHeartZones(FZone1, FZone2, FZone3, FZone4, FZone5))
        return false;
    AUpper = {FZone1, FZone2, FZone3, FZone4, FZone5};
    return true;
}

namespace {

// Shows the dialog; on OK the date, the sport and the upper limits go to the arguments.
bool RunHeartZones(TfrmHeartZones *AForm, TDateTime &ADate, QString &ASport, const QList<int *> &AZones) {
    // The output arguments are written only inside the OK callback, so a cancel leaves them as
    // they were on entry.
    return RunDialogOnce<TfrmHeartZones>(AForm, [&](TfrmHeartZones &AShown) {
        ADate = AShown.EffectiveDate();
        ASport = AShown.Sport();
        const std::vector<int> upper = AShown.UpperLimits();
        // Copies as many limits as pointers were given; both callers pass five, matching the five
        // rows.
        for (int i = 0; i < AZones.size(); ++i)
            *AZones[i] = upper[size_t(i)];
    });
}

} // namespace

bool AddHeartZones(TDateTime &ADate, QString &ASport, int &AZone1, int &AZone2, int &AZone3, int &AZone4,
                   int &AZone5) {
    // A cancelled dialog leaves today, a cleared sport and zero limits in the arguments.
    ADate = Date();
    ASport.clear();
    AZone1 = AZone2 = AZone3 = AZone4 = AZone5 = 0;
    return RunHeartZones(new TfrmHeartZones, ADate, ASport, {&AZone1, &AZone2, &AZone3, &AZone4, &AZone5});
}

bool EditHeartZones(TDateTime &ADate, QString &ASport, int &AZone1, int &AZone2, int &AZone3, int &AZone4,
                    int &AZone5) {
    auto *form = new TfrmHeartZones;
    // The sport and the date go in before the limits; SetEffectiveDate records the given date
    // together with its time of day.
    form->SetSport(ASport);
    form->SetEffectiveDate(ADate);
    form->SetUpperLimits({AZone1, AZone2, AZone3, AZone4, AZone5});
    return RunHeartZones(form, ADate, ASport, {&AZone1, &AZone2, &AZone3, &AZone4, &AZone5});
}
