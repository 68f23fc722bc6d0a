/*
 * Builds the height conversion rows and shows them in the shared conversion popup, which returns
 * the inches of the chosen row.
 */
#include "dialogs/Form_HeightInfo.h"

#include "platform/core/HVCompat.h"

QList<THeightConversion> HeightConversions() {
    QList<THeightConversion> rows;
    for (int i = 60; i <= 80; ++i) {
        THeightConversion row;
        row.inches = i;
        // 72 inches shows as 6' 0" and 67 inches as 5' 7".
        row.feet = QStringLiteral("%1' %2\"").arg(i / 12).arg(i % 12);
        // Rounded to two decimals: 70 inches is 1.778 m, kept as 1.78.
        row.metres = RoundTo(i * 2.54 / 100, -2);
        rows << row;
    }
    return rows;
}

TfrmHeightInfo::TfrmHeightInfo()
    : TfrmConversionInfo(QStringLiteral("frmHeightInfo"), QStringLiteral("Height Conversions"),
                         {QStringLiteral("Feet"), QStringLiteral("Inches"), QStringLiteral("Metres")}) {
    for (const THeightConversion &row : HeightConversions())
        AddRow({row.feet, QString::number(row.inches), FormatFloat(QStringLiteral("0.00"), row.metres)}, row.inches);
}

int ShowHeightInfo() {
    auto *form = new TfrmHeightInfo;
    const int result = form->Execute();
    delete form;
    return result;
}
