/*
 * Edits seven period names through TSevenNames, which creates seven labelled edits and reads or
 * writes them as a list. The frame adds a note below them and passes the list through unchanged.
 */
#include "dialogs/Frame_PlannerPeriods.h"

#include "foundation/HVUtilities_Skins.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void TSevenNames::Build(QWidget *AParent, QFormLayout *ALayout, const QString &ALabel) {
    for (int i = 1; i <= 7; ++i) {
        auto *edit = new QLineEdit(AParent);
        // Edits are numbered from 1: the third is "edt3", labelled ALabel.arg(3), such as "Period
        // 3".
        edit->setObjectName(QStringLiteral("edt%1").arg(i));
        ALayout->addRow(ALabel.arg(i), edit);
        Edits << edit;
    }
}

void TSevenNames::SetNames(const QStringList &ANames) {
    // value(i) gives "" past the end of the list, so a short list empties the remaining edits;
    // items beyond the edits are ignored.
    for (int i = 0; i < Edits.size(); ++i)
        Edits.at(i)->setText(ANames.value(i));
}

QStringList TSevenNames::Names() const {
    QStringList names;
    for (QLineEdit *e : Edits)
        names << e->text();
    return names;
}

TframePlannerPeriods::TframePlannerPeriods(QWidget *AOwner) : QFrame(AOwner) {
    setObjectName(QStringLiteral("framePlannerPeriods"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    FNames.Build(this, form, QStringLiteral("Period %1"));
    layout->addLayout(form);
    auto *note = new QLabel(QStringLiteral("Training Periods can span a number of months, eg Nov - Feb is \"Base "
                                           "Training\""),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    note->setMargin(8);
    // The fill must be on for the Window colour to paint behind the note.
    note->setAutoFillBackground(true);
    QPalette p = note->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));  // the information colour
    p.setColor(QPalette::WindowText, Qt::black);
    note->setPalette(p);
    layout->addWidget(note);
    layout->addStretch(1);
}

void TframePlannerPeriods::SetStylePeriods(const QStringList &AStylePeriods) { FNames.SetNames(AStylePeriods); }

QStringList TframePlannerPeriods::GetStylePeriods() const { return FNames.Names(); }
