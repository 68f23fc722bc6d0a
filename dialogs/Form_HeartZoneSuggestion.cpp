/*
 * Works out five suggested heart-rate zone limits and runs the dialog that picks the method and
 * its inputs. The constructor builds three radio groups, each with its labelled spins collected in
 * a widget list, and MethodClick enables only the checked method's list. Editing the resting or
 * the maximum spin runs KeepGap, which moves the other spin to keep a 30-beat gap; FKeeping stops
 * its own writes from coming back in. On OK, SuggestHeartZones reads Suggestion, which feeds the
 * checked method's spins into SuggestedHeartZones.
 */
#include "dialogs/Form_HeartZoneSuggestion.h"

#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "platform/ui/NumberEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

std::array<int, 5> SuggestedHeartZones(THeartZoneMethod AMethod, int ARest, int AMax, int AAge) {
    // These defaults are used only when AMethod matches no case; each named method overwrites
    // both.
    int max = 190;
    int reserve = 120;
    switch (AMethod) {
    case hzmRestingAndMaximum:
        max = AMax;
        reserve = max - ARest;
        break;
    case hzmMaximum:
        max = AMax;
        reserve = max;
        break;
    case hzmAge:
        max = 220 - AAge;
        reserve = max;
        break;
    }
    // Integer division cuts the tenth down. Resting 50 and maximum 200 give a reserve of 150 and a
    // step of 15, so the limits are 200, 185, 170, 155 and 140. By age 30 the maximum is 190 and
    // the step is 19, giving 190, 171, 152, 133 and 114.
    const int step = reserve / 10;
    return {max, max - step, max - 2 * step, max - 3 * step, max - 4 * step};
}

void KeepHeartRateGap(int &ARest, int &AMax, bool ARestChanged) {
    // Only a gap above 30 returns early; at exactly 30 the branch below writes back the same
    // values. With rest 180 and max 200, a changed rest makes the maximum 210.
    if (ARest < AMax - 30)
        return;
    if (ARestChanged)
        AMax = ARest + 30;
    else
        ARest = AMax - 30;
}

namespace {

// The whole-number spin is handed back as a QSpinBox, and the constructor connects to its
// valueChanged signal through that type.
QSpinBox *NewSpin(QWidget *AParent, const char *AName, int AMin, int AMax, int AValue) {
    auto *spin = new hv::WholeNumberEdit(AParent);
    spin->setObjectName(QString::fromLatin1(AName));
    spin->setRange(AMin, AMax);
    spin->setValue(AValue);
    return spin;
}

} // namespace

TfrmHeartZoneSuggestion::TfrmHeartZoneSuggestion() : TfrmHVDialog(nullptr, QStringLiteral("frmHeartZoneSuggestion")) {
    setWindowTitle(QStringLiteral("Suggest Heart Training Zones"));
    btnApply->hide();
    QWidget *area = ClientArea();
    rbRestingAndMaximum = new QRadioButton(QStringLiteral("Based on resting and maximum heart rate values"), area);
    rbRestingAndMaximum->setObjectName(QStringLiteral("rbRestingAndMaximum"));
    rbRestingAndMaximum->setChecked(true);
    rbMaximum = new QRadioButton(QStringLiteral("Based on maximum heart rate value"), area);
    rbMaximum->setObjectName(QStringLiteral("rbMaximum"));
    rbAge = new QRadioButton(QStringLiteral("Based on age"), area);
    rbAge->setObjectName(QStringLiteral("rbAge"));
    // The spin ranges clamp what KeepGap writes: a resting value of 235 asks for a maximum of 265,
    // which edtMax's top of 255 cuts down.
    edtRest = NewSpin(area, "edtRest", 0, 235, 50);
    edtMax = NewSpin(area, "edtMax", 20, 255, 200);
    edtMaxOnly = NewSpin(area, "edtMaxOnly", 0, 255, 200);
    edtAgeOnly = NewSpin(area, "edtAgeOnly", 0, 150, 30);

    auto *grid = new QGridLayout(area);
    int row = 0;
    // Puts the label in column 1 and the spin in column 2 of the current row, then moves to the
    // next row. Both widgets join AGroup so that MethodClick can enable them together.
    auto addSpin = [&](const QString &ALabel, QSpinBox *ASpin, QList<QWidget *> &AGroup) {
        auto *label = new QLabel(ALabel, area);
        label->setBuddy(ASpin);
        grid->addWidget(label, row, 1);
        grid->addWidget(ASpin, row++, 2);
        AGroup << label << ASpin;
    };
    // Radio buttons span all three columns, and column 0 stays empty under them (minimum width 16)
    // so the spins sit indented.
    grid->addWidget(rbRestingAndMaximum, row++, 0, 1, 3);
    addSpin(QStringLiteral("Resting"), edtRest, FRestAndMax);
    addSpin(QStringLiteral("Maximum"), edtMax, FRestAndMax);
    grid->addWidget(rbMaximum, row++, 0, 1, 3);
    addSpin(QStringLiteral("Maximum"), edtMaxOnly, FMaxOnly);
    grid->addWidget(rbAge, row++, 0, 1, 3);
    addSpin(QStringLiteral("Age"), edtAgeOnly, FAgeOnly);
    grid->setColumnMinimumWidth(0, 16);
    grid->setRowStretch(row, 1);

    // toggled fires both for the button turning off and for the one turning on, so MethodClick
    // runs twice per switch; each run reads only the checked state.
    for (QRadioButton *rb : {rbRestingAndMaximum, rbMaximum, rbAge})
        connect(rb, &QRadioButton::toggled, this, [this] { MethodClick(); });
    connect(edtRest, &QSpinBox::valueChanged, this, [this] { edtRestChange(); });
    connect(edtMax, &QSpinBox::valueChanged, this, [this] { edtMaxChange(); });
    // Sets the starting enabled state, because the setChecked call above ran before these
    // connections existed.
    MethodClick();
    resize(360, 300);
}

int TfrmHeartZoneSuggestion::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

THeartZoneMethod TfrmHeartZoneSuggestion::Method() const {
    if (rbMaximum->isChecked())
        return hzmMaximum;
    if (rbAge->isChecked())
        return hzmAge;
    return hzmRestingAndMaximum;
}

std::array<int, 5> TfrmHeartZoneSuggestion::Suggestion() const {
    const THeartZoneMethod method = Method();
    // Rest and age are passed whatever the method, and SuggestedHeartZones ignores what its method
    // does not use; the maximum comes from edtMaxOnly only for the maximum-only method.
    return SuggestedHeartZones(method, edtRest->value(), method == hzmMaximum ? edtMaxOnly->value() : edtMax->value(),
                               edtAgeOnly->value());
}

void TfrmHeartZoneSuggestion::MethodClick() {
    const THeartZoneMethod method = Method();
    for (QWidget *w : FRestAndMax)
        w->setEnabled(method == hzmRestingAndMaximum);
    for (QWidget *w : FMaxOnly)
        w->setEnabled(method == hzmMaximum);
    for (QWidget *w : FAgeOnly)
        w->setEnabled(method == hzmAge);
}

void TfrmHeartZoneSuggestion::edtRestChange() { KeepGap(true); }

void TfrmHeartZoneSuggestion::edtMaxChange() { KeepGap(false); }

void TfrmHeartZoneSuggestion::KeepGap(bool ARestChanged) {
    // The valueChanged signals raised by the two setValue calls below return at once while
    // FKeeping is set; the gap is kept only while resting-and-maximum is the method.
    if (FKeeping || Method() != hzmRestingAndMaximum)
        return;
    int rest = edtRest->value(), max = edtMax->value();
    KeepHeartRateGap(rest, max, ARestChanged);
    FKeeping = true;
    edtRest->setValue(rest);
    edtMax->setValue(max);
    FKeeping = false;
}

bool SuggestHeartZones(int &AMax, int &AZone2, int &AZone3, int &AZone4, int &AZone5) {
    // The caller keeps these zeros when the dialog is cancelled; the callback fills the outputs
    // only on OK.
    AMax = AZone2 = AZone3 = AZone4 = AZone5 = 0;
    return RunDialogOnce<TfrmHeartZoneSuggestion>(new TfrmHeartZoneSuggestion, [&](TfrmHeartZoneSuggestion &AForm) {
        const std::array<int, 5> zones = AForm.Suggestion();
        AMax = zones[0];
        AZone2 = zones[1];
        AZone3 = zones[2];
        AZone4 = zones[3];
        AZone5 = zones[4];
    });
}
