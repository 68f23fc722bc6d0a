#pragma once
// The height conversion popup: 60 to 80 inches in feet and inches and in metres.

#include "dialogs/Form_WeightInfo.h"

struct THeightConversion {
    QString feet;    // "5' 0\""
    int inches = 0;
    double metres = 0;  // two decimals
};
// The rows for 60 to 80 inches.
QList<THeightConversion> HeightConversions();

class TfrmHeightInfo : public TfrmConversionInfo {
    Q_OBJECT
public:
    TfrmHeightInfo();
};

// "Height Conversions": the chosen row's inches, 0 when closed without a choice.
int ShowHeightInfo();
