#pragma once
// The labels of the seven day styles of the calendar and the font they are drawn in.

#include "dialogs/Frame_PlannerPeriods.h"

#include <QFont>

class QCheckBox;
class QFontComboBox;
class QSpinBox;

class TframePlannerStyles : public QFrame {
    Q_OBJECT
public:
    explicit TframePlannerStyles(QWidget *AOwner = nullptr);

    QList<QLineEdit *> Edits() const { return FNames.Edits; }
    QFontComboBox *cbxFontName = nullptr;  // "Font Name"
    QSpinBox *spnFontSize = nullptr;       // "Font Size", 6 to 12
    QCheckBox *chkBold = nullptr, *chkItalic = nullptr, *chkUnderline = nullptr;  // hidden

    void SetStyleLabels(const QStringList &AStyleLabels);
    QStringList GetStyleLabels() const;
    // Keeps the font and shows its name, size and bold, italic and underline bits.
    void SetFontStyle(const QFont &AFont);
    // The kept font with the shown name, size and style bits.
    QFont GetFontStyle();

private:
    TSevenNames FNames;
    QFont FStyleFont;
    QString FShownFamily;
};
