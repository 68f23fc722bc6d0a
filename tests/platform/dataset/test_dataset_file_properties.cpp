// Named texts a table file carries beside its rows: saved and loaded with them, replaced and
// removed by later saves (whole or patched), and gone with a new layout.
#include "platform/dataset/DataSet.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>

using namespace hv;

namespace {

void declareRows(DataSet &t) {
    t.AddField("Key", FieldType::LargeInt);
    t.AddField("Name", FieldType::String, 32);
    t.AddField("Distance", FieldType::Float);
}

QString propertiesPath(const QString &name) { return hvtest::homeDir() + "/" + name; }

} // namespace

TEST(DataSetFileProperties, NamedTextsTravelWithTheRowsThroughEverySave) {
    const QString file = propertiesPath("units.hvd");
    {
        DataSet t;
        declareRows(t);
        t.CreateDataSet();
        t.AppendRecord({1, "Running", 11.0});
        t.AppendRecord({2, "Swimming", 1500.0});
        EXPECT_EQ(t.FileProperty("Units"), "");
        t.SetFileProperty("Units", QString::fromUtf8("{\"Running\":\"km\",\"Zoë\":\"m\"}"));
        t.SetFileProperty("Note", "line one\r\nline two");
        t.SaveToFile(file);
    }
    DataSet u;
    u.LoadFromFile(file);
    EXPECT_EQ(u.RecordCount(), 2);
    EXPECT_EQ(u.FileProperty("Units"), QString::fromUtf8("{\"Running\":\"km\",\"Zoë\":\"m\"}"));
    EXPECT_EQ(u.FileProperty("Note"), "line one\r\nline two");

    // A save over the file it read (a patch): one text removed, one replaced, a row changed.
    u.SetFileProperty("Note", "");
    u.SetFileProperty("Units", "{}");
    u.First();
    u.Edit();
    u.FieldByName("Distance")->SetAsFloat(12);
    u.Post();
    u.SaveToFile(file);
    {
        DataSet v;
        v.LoadFromFile(file);
        EXPECT_EQ(v.FileProperty("Note"), "");
        EXPECT_EQ(v.FileProperty("Units"), "{}");
        v.First();
        EXPECT_EQ(v.FieldByName("Distance")->AsFloat(), 12);
    }

    // Only a changed text is a change of its own; a table closed with one writes it.
    DataSet w;
    w.SetFileName(file);
    w.Open();
    EXPECT_FALSE(w.ChangedSinceSave());
    w.SetFileProperty("Units", "{}");
    EXPECT_FALSE(w.ChangedSinceSave());
    w.SetFileProperty("Units", "{\"Running\":\"miles\"}");
    EXPECT_TRUE(w.ChangedSinceSave());
    w.Close();
    {
        DataSet v;
        v.LoadFromFile(file);
        EXPECT_EQ(v.FileProperty("Units"), "{\"Running\":\"miles\"}");
        EXPECT_EQ(v.RecordCount(), 2);
    }

    // A new layout starts without them.
    DataSet fresh;
    fresh.LoadFromFile(file);
    fresh.CreateDataSet();
    EXPECT_EQ(fresh.FileProperty("Units"), "");
    EXPECT_THROW(fresh.SetFileProperty("", "x"), EDatabaseError);
}
