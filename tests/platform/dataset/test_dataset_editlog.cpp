// Rolling back edits restores exactly the fields they changed, across many edits of one row,
// value to null and null to value, and leaves the fields they did not touch alone.
#include "platform/dataset/DataSet.h"
#include <gtest/gtest.h>

using namespace hv;

namespace {

void declare(DataSet &t) {
    t.AddField("Key", FieldType::LargeInt);
    t.AddField("Name", FieldType::String, 20);
    t.AddField("Points", FieldType::Integer);
    t.AddField("Weight", FieldType::Float);
    t.AddField("Note", FieldType::Memo);
}

QVariantList row(DataSet &t) {
    QVariantList out;
    for (int i = 0; i < t.FieldCount(); ++i) out << t.Fields(i)->Value();
    return out;
}

} // namespace

TEST(DataSetEditLog, RollbackRestoresTheChangedFieldsOfEveryEdit) {
    DataSet t;
    declare(t);
    t.CreateDataSet();
    for (int k = 1; k <= 3; ++k) {
        t.Append();
        t.FieldByName("Key")->SetAsLargeInt(k);
        t.FieldByName("Name")->SetAsString(QString("Row %1").arg(k));
        t.FieldByName("Points")->SetAsInteger(10 * k);
        t.FieldByName("Note")->SetAsString("kept");
        t.Post();
    }
    t.First();
    const QVariantList before = row(t);
    const int mark = t.SavePoint();

    // Several edits of the same row: a value, a null, a field set where it was null.
    t.Edit();
    t.FieldByName("Points")->SetAsInteger(99);
    t.Post();
    t.Edit();
    t.FieldByName("Name")->SetValue(QVariant());
    t.FieldByName("Weight")->SetAsFloat(72.5);
    t.Post();
    t.Edit();   // an edit that changes nothing
    t.Post();
    ASSERT_EQ(t.FieldByName("Points")->AsInteger(), 99);
    ASSERT_TRUE(t.FieldByName("Name")->IsNull());

    // Another row edited after the mark rolls back too; one edited before stays.
    t.Last();
    t.Edit();
    t.FieldByName("Note")->SetAsString("changed");
    t.Post();

    t.SetSavePoint(mark);
    t.First();
    EXPECT_EQ(row(t), before);
    EXPECT_TRUE(t.FieldByName("Weight")->IsNull());
    t.Last();
    EXPECT_EQ(t.FieldByName("Note")->AsString(), "kept");
    EXPECT_EQ(t.FieldByName("Points")->AsInteger(), 30);
}
