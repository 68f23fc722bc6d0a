/*
 * Lays out six colour swatches, each with a name edit, and reads or writes the six names in the
 * fixed order red, orange, yellow, green, blue, purple.
 */
#include "dialogs/Frame_ExerciseCategories.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

TframeExerciseCategories::TframeExerciseCategories(QWidget *AOwner) : QFrame(AOwner) {
    setObjectName(QStringLiteral("frameExerciseCategories"));
    // Each row pairs a member pointer with the edit's object name and the swatch colour, so one
    // loop creates and stores all six edits.
    struct TRow { QLineEdit *TframeExerciseCategories::*edit; const char *name; QColor colour; };
    const TRow rows[] = {{&TframeExerciseCategories::edtRed, "edtRed", QColor(230, 40, 40)},
                         {&TframeExerciseCategories::edtOrange, "edtOrange", QColor(245, 150, 30)},
                         {&TframeExerciseCategories::edtYellow, "edtYellow", QColor(245, 220, 40)},
                         {&TframeExerciseCategories::edtGreen, "edtGreen", QColor(60, 170, 60)},
                         {&TframeExerciseCategories::edtBlue, "edtBlue", QColor(50, 110, 220)},
                         {&TframeExerciseCategories::edtPurple, "edtPurple", QColor(140, 70, 180)}};
    auto *layout = new QGridLayout(this);
    int row = 0;
    for (const TRow &r : rows) {
        // A 16 by 16 square of the category's colour, shown beside the edit.
        QPixmap swatch(16, 16);
        swatch.fill(r.colour);
        auto *picture = new QLabel(this);
        picture->setPixmap(swatch);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(r.name));
        // Stores the edit in the member that the row names.
        this->*r.edit = edit;
        layout->addWidget(picture, row, 0);
        layout->addWidget(edit, row, 1);
        ++row;
    }
    // The stretch below the last row keeps the six rows at the top.
    layout->setRowStretch(row, 1);
}

// Needs the edits the constructor made; each argument goes to the edit of its matching colour.
void TframeExerciseCategories::SetExerciseCategories(const QString &ARed, const QString &AOrange,
                                                     const QString &AYellow, const QString &AGreen,
                                                     const QString &ABlue, const QString &APurple) {
    edtRed->setText(ARed);
    edtOrange->setText(AOrange);
    edtYellow->setText(AYellow);
    edtGreen->setText(AGreen);
    edtBlue->setText(ABlue);
    edtPurple->setText(APurple);
}

void TframeExerciseCategories::GetExerciseCategories(QString &ARed, QString &AOrange, QString &AYellow,
                                                     QString &AGreen, QString &ABlue, QString &APurple) const {
    ARed = edtRed->text();
    AOrange = edtOrange->text();
    AYellow = edtYellow->text();
    AGreen = edtGreen->text();
    ABlue = edtBlue->text();
    APurple = edtPurple->text();
}
