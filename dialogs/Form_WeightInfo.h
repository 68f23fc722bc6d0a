#pragma once
// The weight conversion popup, and the borderless table popup it shares with the height
// conversions: rows that cannot be edited, sorted or filtered, with alternating colours; a
// double-click on a row chooses it and closes the popup.

#include "foundation/HVInfoForm.h"

#include <QList>
#include <QStringList>

class QTableWidget;

// A popup of rows of texts; the chosen row's value is the result (0 without a choice).
class TfrmConversionInfo : public TfrmHVInfo {
    Q_OBJECT
public:
    TfrmConversionInfo(const QString &AName, const QString &ATitle, const QStringList &AHeaders);
    QTableWidget *grdConversions = nullptr;
    // A row and the value choosing it gives.
    void AddRow(const QStringList &ATexts, int AValue);
    // The double-click on a row.
    void ChooseRow(int ARow);
    int Result() const { return FResult; }
    // Shown modally; the chosen value, 0 when closed without a choice.
    int Execute();

private:
    QList<int> FValues;
    int FResult = 0;
};

// One row of the weight conversions: k kilograms are p pounds, p = k x 2.2046 rounded
// (halves to even), shown as stones and pounds ("6st 4Ibs").
struct TWeightConversion {
    QString stones;
    int pounds = 0;
    int kilograms = 0;
};
// The rows for 40 to 120 kilograms.
QList<TWeightConversion> WeightConversions();

class TfrmWeightInfo : public TfrmConversionInfo {
    Q_OBJECT
public:
    TfrmWeightInfo();
};

// "Weight Conversions": the chosen row's kilograms, 0 when closed without a choice.
int ShowWeightInfo();
