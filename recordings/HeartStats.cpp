/*
 * A floating "Zoom Info" window built entirely in code. It holds a grid of right-aligned labels: a
 * heading row, then one caption row per quantity, each row preceded by a grey separator line. The
 * constructor creates the labels and stores each one in the public pointer that the chart later
 * writes figures into. Only one instance is meant to exist; it is reached through frmHeartStats,
 * and closing it hides it rather than destroying it. ShowFloating is shared with other TfrmHVInfo
 * windows, so they open the same non-modal way and fade in when the option is set.
 */
#include "recordings/HeartStats.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Cleared by the destructor only while it still points at the instance being destroyed.
TfrmHeartStats *frmHeartStats = nullptr;

namespace {

// Every label in the grid is right-aligned, so figures line up under their column headings.
QLabel *NewLabel(QWidget *AParent, const QString &AName, const QString &AText, const QFont &AFont) {
    auto *label = new QLabel(AText, AParent);
    label->setObjectName(AName);
    label->setFont(AFont);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A one-pixel plain separator; its grey colour comes from the style sheet, not the palette.
QFrame *Line(QWidget *AParent, bool AHorizontal) {
    auto *line = new QFrame(AParent);
    line->setFrameShape(AHorizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setStyleSheet(QStringLiteral("color: #C0C0C0"));
    return line;
}

} // namespace

TfrmHeartStats::TfrmHeartStats(QWidget *AOwner) : TfrmHVInfo(AOwner, QStringLiteral("frmHeartStats")) {
    setWindowTitle(QStringLiteral("Visible Selection Stats"));
    lblTitle->setText(QStringLiteral("Zoom Info"));
    lblInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblInfo->setWordWrap(false);
    FLayout->setStretchFactor(lblInfo, 0);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Columns: caption, then Minimum, Average, Maximum, Climbed, with a line between each.
    HVLabel22 = NewLabel(this, QStringLiteral("HVLabel22"), QStringLiteral("Minimum"), font);
    HVLabel23 = NewLabel(this, QStringLiteral("HVLabel23"), QStringLiteral("Average"), font);
    HVLabel24 = NewLabel(this, QStringLiteral("HVLabel24"), QStringLiteral("Maximum"), font);
    HVLabel25 = NewLabel(this, QStringLiteral("HVLabel25"), QStringLiteral("Climbed"), font);
    // The headings fill row 0 and columns 1 to 4; column 0 is left for the row captions.
    const QList<QLabel *> heads{HVLabel22, HVLabel23, HVLabel24, HVLabel25};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(heads[c], 0, 1 + c);
    // Each field is the address of a member pointer, so the table below can both create the label
    // and store it in the member the chart uses; a null entry leaves that grid cell empty.
    struct TRow {
        QLabel **caption;
        const char *captionName, *text;
        QLabel **values[4];
        const char *names[4];
    };
    const TRow rows[5] = {
        {&HVLabel1, "HVLabel1", "Heart", {&lblHeartMin, &lblHeartAvg, &lblHeartMax, nullptr},
         {"lblHeartMin", "lblHeartAvg", "lblHeartMax", nullptr}},
        {&HVLabel2, "HVLabel2", "Speed", {&lblSpeedMin, &lblSpeedAvg, &lblSpeedMax, nullptr},
         {"lblSpeedMin", "lblSpeedAvg", "lblSpeedMax", nullptr}},
        {&HVLabel3, "HVLabel3", "Cadence", {&lblCadenceMin, &lblCadenceAvg, &lblCadenceMax, nullptr},
         {"lblCadenceMin", "lblCadenceAvg", "lblCadenceMax", nullptr}},
        {&HVLabel4, "HVLabel4", "Altitude",
         {&lblAltitudeMin, &lblAltitudeAvg, &lblAltitudeMax, &lblAltitudeClimbed},
         {"lblAltitudeMin", "lblAltitudeAvg", "lblAltitudeMax", "lblAltitudeClimbed"}},
        {&HVLabel5, "HVLabel5", "Power", {&lblPowerMin, &lblPowerAvg, &lblPowerMax, nullptr},
         {"lblPowerMin", "lblPowerAvg", "lblPowerMax", nullptr}},
    };
    // Each quantity takes two grid rows, a separator and then its values, so the five quantities
    // use rows 1 to 10.
    int gridRow = 1;
    for (const TRow &r : rows) {
        grid->addWidget(Line(this, true), gridRow++, 0, 1, 5);
        *r.caption = NewLabel(this, QLatin1String(r.captionName), QLatin1String(r.text), font);
        grid->addWidget(*r.caption, gridRow, 0);
        for (int c = 0; c < 4; ++c)
            if (r.values[c]) {
                *r.values[c] = NewLabel(this, QLatin1String(r.names[c]), QStringLiteral("0"), font);
                grid->addWidget(*r.values[c], gridRow, 1 + c);
            }
        ++gridRow;
    }
    for (int c = 0; c < 5; ++c)
        grid->setColumnStretch(c, 1);
    // Placed directly below lblInfo and given stretch 1, so the grid takes the room lblInfo gives
    // up with its stretch of 0.
    FLayout->insertLayout(FLayout->indexOf(lblInfo) + 1, grid, 1);
    setFixedSize(378, 241);
    // The qualified call runs this class's FormCreate, which also runs the base version, once the
    // labels exist.
    TfrmHeartStats::FormCreate();
}

TfrmHeartStats::~TfrmHeartStats() {
    if (frmHeartStats == this)
        frmHeartStats = nullptr;
}

void TfrmHeartStats::FormCreate() {
    TfrmHVInfo::FormCreate();
    SetFlatBackground(true);
    // The fade button belongs to a system that can fade windows; Qt can on every one here.
    btnFade->show();
    btnFade->setEnabled(true);
}

// Starting fully transparent only works because timFade is started straight after; without the
// Fade option the window appears at once at full opacity.
void ShowFloating(TfrmHVInfo &AWindow) {
    if (AWindow.isVisible())
        return;
    if (FadeOptionEnabled()) {
        AWindow.SetAlphaBlendValue(0);
        AWindow.timFade->start();
    } else {
        AWindow.SetAlphaBlendValue(255);
    }
    AWindow.show();
}

void TfrmHeartStats::ShowStats() { ShowFloating(*this); }

// caHide is set after the base handler, so it overrides whatever the base chose; the single
// instance survives and can be shown again.
void TfrmHeartStats::FormClose(TCloseAction &AAction) {
    TfrmHVInfo::FormClose(AAction);
    AAction = caHide;
}
