/*
 * Builds a modal popup table of conversions in which a double-clicked row gives the popup's
 * result. TfrmConversionInfo puts the table in place of the info text. AddRow adds a row of texts
 * with its value, ChooseRow records that value and closes the popup, and Execute returns it.
 * TfrmWeightInfo fills the rows from WeightConversions, with kilograms as each row's value.
 */
#include "dialogs/Form_WeightInfo.h"

#include "foundation/HVModalRunner.h"
#include "platform/core/HVCompat.h"

#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmConversionInfo::TfrmConversionInfo(const QString &AName, const QString &ATitle, const QStringList &AHeaders)
    : TfrmHVInfo(nullptr, AName) {
    lblTitle->setText(ATitle);
    lblInfo->hide();
    // The columns come from the headers; the table starts with no rows, and AddRow adds them.
    grdConversions = new QTableWidget(0, int(AHeaders.size()), this);
    grdConversions->setObjectName(QStringLiteral("grdConversions"));
    grdConversions->setHorizontalHeaderLabels(AHeaders);
    grdConversions->verticalHeader()->hide();
    grdConversions->setAlternatingRowColors(true);
    grdConversions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdConversions->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdConversions->setSelectionMode(QAbstractItemView::SingleSelection);
    grdConversions->setSortingEnabled(false);
    grdConversions->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Placed where the hidden info label is, with stretch 1 so the table takes the spare height.
    FLayout->insertWidget(FLayout->indexOf(lblInfo), grdConversions, 1);
    // Only the row matters; the column is ignored.
    connect(grdConversions, &QTableWidget::cellDoubleClicked, this, [this](int ARow) { ChooseRow(ARow); });
    resize(320, 420);
}

void TfrmConversionInfo::AddRow(const QStringList &ATexts, int AValue) {
    const int row = grdConversions->rowCount();
    grdConversions->insertRow(row);
    for (int c = 0; c < ATexts.size(); ++c) {
        auto *item = new QTableWidgetItem(ATexts[c]);
        // The first column is left-aligned and the others are right-aligned, as numbers.
        item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        grdConversions->setItem(row, c, item);
    }
    // FValues runs parallel to the rows, so row n's value is FValues[n]; this holds because
    // sorting is off.
    FValues << AValue;
}

void TfrmConversionInfo::ChooseRow(int ARow) {
    // A row without a value is ignored, and the popup stays open.
    if (ARow < 0 || ARow >= FValues.size())
        return;
    FResult = FValues[ARow];
    CloseInfo();
}

int TfrmConversionInfo::Execute() {
    // After the modal run, FResult holds the chosen value, or 0 when nothing was chosen.
    RunModal(this, [this] {
        ShowInfo();
        return result();
    });
    return FResult;
}

QList<TWeightConversion> WeightConversions() {
    QList<TWeightConversion> rows;
    // 81 rows, from 40 to 120 kilograms inclusive.
    for (int k = 40; k <= 120; ++k) {
        TWeightConversion row;
        row.kilograms = k;
        // 40 kg is 88.184 pounds, rounded to 88, which is 88 / 14 = 6 stones and 88 % 14 = 4
        // pounds.
        row.pounds = int(Round(k * 2.2046));
        row.stones = QStringLiteral("%1st %2Ibs").arg(row.pounds / 14).arg(row.pounds % 14);
        rows << row;
    }
    return rows;
}

TfrmWeightInfo::TfrmWeightInfo()
    : TfrmConversionInfo(QStringLiteral("frmWeightInfo"), QStringLiteral("Weight Conversions"),
                         {QStringLiteral("Stones"), QStringLiteral("Pounds"), QStringLiteral("Kilograms")}) {
    for (const TWeightConversion &row : WeightConversions())
        AddRow({row.stones, QString::number(row.pounds), QString::number(row.kilograms)}, row.kilograms);
}

int ShowWeightInfo() {
    // The popup is deleted after Execute, so its result is read first.
    auto *form = new TfrmWeightInfo;
    const int result = form->Execute();
    delete form;
    return result;
}
