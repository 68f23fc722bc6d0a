// Colouring the rows of a grid by a table repaints them; the rows stay laid out as they were
// (the colours are read as the rows paint), so colouring a long log costs no new layout.
#include "foundation/HVGrid.h"
#include "platform/grid/DiaryTable.h"
#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QTreeView>

using namespace hv;

TEST(GridColours, ColouringByATableRepaintsWithoutLayingTheRowsOutAgain) {
    QWidget form;
    form.setObjectName("frmMain");
    auto ds = gridtest::makeTable();
    auto sports = std::make_unique<DataSet>();
    sports->AddField("Sport", FieldType::String, 32);
    sports->AddField("Colour", FieldType::Integer);
    sports->CreateDataSet();
    sports->AppendRecord({"Run", 0x0000FF});   // red, as $00BBGGRR
    auto *g = new THVGrid(&form);
    g->setObjectName("Grid");
    g->SetStoreInRegistry(false);
    GridTableView *v = g->AddTableView("vwMaster");
    gridtest::defineLogView(v->Data());
    v->SetDataSet(ds.get());
    g->Loaded();
    QAbstractItemModel *model = qobject_cast<QTreeView *>(v->TreeWidget())->model();
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    GridViewData &d = v->Data();
    g->LoadColours(sports.get(), "Colour", "Sport", d.ColumnByName("vwMasterSport"));
    g->RefreshColour();
    EXPECT_EQ(resets, 0);
    // The first row of the table is a run: its cells paint red.
    const int position = d.PositionOfDataRow(0);
    ASSERT_GE(position, 0);
    EXPECT_EQ(model->index(position, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    g->LoadColours(nullptr, QString(), QString(), nullptr);
    EXPECT_EQ(resets, 0);
    EXPECT_NE(model->index(position, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
}
