// Detail rows hang under the master rows whose key reads the same: whole-number keys, null
// keys, keys of another type and text keys.
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QTreeView>
#include <memory>

using namespace hv;

namespace {

struct Case {
    const char *name;
    FieldType masterType, detailType;
    QVariantList masterKeys;   // one master row each
    QVariantList detailKeys;   // one detail row each
    std::vector<int> expected; // detail rows under each master row
};

std::unique_ptr<DataSet> table(const char *field, FieldType type, const QVariantList &keys) {
    auto t = std::make_unique<DataSet>();
    t->AddField(field, type, type == FieldType::String ? 20 : 0);
    t->AddField("Label", FieldType::String, 20);
    t->CreateDataSet();
    int i = 0;
    for (const QVariant &k : keys) t->AppendRecord({k, QString("row %1").arg(i++)});
    return t;
}

} // namespace

TEST(GridDetailKeys, DetailRowsFollowTheKeysText) {
    const Case cases[] = {
        {"large numbers", FieldType::LargeInt, FieldType::LargeInt,
         {qlonglong(4200000000LL), qlonglong(7), qlonglong(8)},
         {qlonglong(7), qlonglong(4200000000LL), qlonglong(7), qlonglong(9)}, {1, 2, 0}},
        {"null keys meet null keys", FieldType::LargeInt, FieldType::Integer,
         {QVariant(), 3}, {QVariant(), QVariant(), 3}, {2, 1}},
        {"float master, whole-number detail", FieldType::Float, FieldType::Integer,
         {5.0, 5.5, 0.0}, {5, 0, 5}, {2, 0, 1}},
        {"text master, number detail", FieldType::String, FieldType::LargeInt,
         {"12", "012", "+12", ""}, {12, QVariant()}, {1, 0, 0, 1}},
        {"text keys", FieldType::String, FieldType::String,
         {"a", "B", "b"}, {"b", "a", "b"}, {1, 0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto master = table("Key", c.masterType, c.masterKeys);
        auto detail = table("MasterKey", c.detailType, c.detailKeys);
        Grid grid;
        GridTableView *v = grid.AddTableView("vwMaster");
        v->Data().AddColumn("vwLabel", "Label", "Label");
        v->SetDataSet(master.get());
        v->DetailData().AddColumn("vwDetailLabel", "Label", "Label");
        v->SetDetail(detail.get(), "Key", "MasterKey");
        v->SetDetailVisible(true);
        QAbstractItemModel *m = qobject_cast<QTreeView *>(v->TreeWidget())->model();
        ASSERT_EQ(m->rowCount(), int(c.expected.size()));
        for (int r = 0; r < m->rowCount(); ++r) {
            // A master row with details has one detail row below it.
            EXPECT_EQ(m->rowCount(m->index(r, 0)), c.expected[size_t(r)] ? 1 : 0) << "master row " << r;
        }
    }
}
