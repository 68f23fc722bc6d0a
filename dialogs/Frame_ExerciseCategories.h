#pragma once
// The names of the six exercise categories, each beside its colour.

#include <QFrame>

class QLineEdit;

class TframeExerciseCategories : public QFrame {
    Q_OBJECT
public:
    explicit TframeExerciseCategories(QWidget *AOwner = nullptr);

    // Red, Orange, Yellow, Green, Blue, Purple.
    QLineEdit *edtRed = nullptr, *edtOrange = nullptr, *edtYellow = nullptr, *edtGreen = nullptr, *edtBlue = nullptr,
              *edtPurple = nullptr;

    void SetExerciseCategories(const QString &ARed, const QString &AOrange, const QString &AYellow,
                               const QString &AGreen, const QString &ABlue, const QString &APurple);
    void GetExerciseCategories(QString &ARed, QString &AOrange, QString &AYellow, QString &AGreen, QString &ABlue,
                               QString &APurple) const;
};
