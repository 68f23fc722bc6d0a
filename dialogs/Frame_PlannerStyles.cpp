/*
 * Builds a frame of style-name edits above a font name and size editor, and moves a QFont in and
 * out of it. SetFontStyle keeps the whole font and records the family the font box ends up
 * showing. GetFontStyle starts from that kept font and overwrites only what the controls hold, so
 * font properties with no control survive a round trip. The bold, italic and underline boxes are
 * never added to the layout and stay hidden, so they only carry back what SetFontStyle put in.
 */
#include "dialogs/Frame_PlannerStyles.h"

#include "platform/ui/NumberEdit.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QStyledItemDelegate>

TframePlannerStyles::TframePlannerStyles(QWidget *AOwner) : QFrame(AOwner) {
    setObjectName(QStringLiteral("framePlannerStyles"));
    auto *form = new QFormLayout(this);
    FNames.Build(this, form, QStringLiteral("Style %1"));
    cbxFontName = new QFontComboBox(this);
    cbxFontName->setObjectName(QStringLiteral("cbxFontName"));
    // Plain names: no preview in each font, no type icons.
    cbxFontName->setItemDelegate(new QStyledItemDelegate(cbxFontName));
    spnFontSize = new hv::WholeNumberEdit(this);
    spnFontSize->setObjectName(QStringLiteral("spnFontSize"));
    // The spin box clamps values outside 6 to 12, so a kept font of 14 pt comes back from
    // GetFontStyle as 12 pt.
    spnFontSize->setRange(6, 12);
    form->addRow(QStringLiteral("Font Name"), cbxFontName);
    form->addRow(QStringLiteral("Font Size"), spnFontSize);
    chkBold = new QCheckBox(QStringLiteral("Bold"), this);
    chkItalic = new QCheckBox(QStringLiteral("Italic"), this);
    chkUnderline = new QCheckBox(QStringLiteral("Underline"), this);
    // Parented to the frame but kept out of the form layout, so they hold state without being
    // shown.
    for (QCheckBox *c : {chkBold, chkItalic, chkUnderline})
        c->hide();
}

void TframePlannerStyles::SetStyleLabels(const QStringList &AStyleLabels) { FNames.SetNames(AStyleLabels); }

QStringList TframePlannerStyles::GetStyleLabels() const { return FNames.Names(); }

void TframePlannerStyles::SetFontStyle(const QFont &AFont) {
    FStyleFont = AFont;
    cbxFontName->setCurrentFont(AFont);
    // Read back after setCurrentFont because the box may settle on a different family than AFont
    // asks for; GetFontStyle compares against this, not against AFont.
    FShownFamily = cbxFontName->currentFont().family();
    spnFontSize->setValue(AFont.pointSize());
    chkBold->setChecked(AFont.bold());
    chkItalic->setChecked(AFont.italic());
    chkUnderline->setChecked(AFont.underline());
}

QFont TframePlannerStyles::GetFontStyle() {
    // A font this desktop lacks shows as a stand-in; unless the user chose another, it stays.
    if (cbxFontName->currentFont().family() != FShownFamily)
        FStyleFont.setFamily(cbxFontName->currentFont().family());
    // Size and style bits always come from the controls, so they replace whatever the kept font
    // had.
    FStyleFont.setPointSize(spnFontSize->value());
    FStyleFont.setBold(chkBold->isChecked());
    FStyleFont.setItalic(chkItalic->isChecked());
    FStyleFont.setUnderline(chkUnderline->isChecked());
    return FStyleFont;
}
