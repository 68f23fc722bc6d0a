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

// Rows replaced under new keys are noted until the table's own file is saved: the copy a refused
// save keeps beside carries the notes (a chain of them, as a row replaced twice leaves), a save
// that goes through forgets them, and an undo of a replacement drops its note.
TEST(DataSetFileProperties, ReplacedKeysGoWithTheRowsKeptBesideUntilASaveGoesThrough) {
    const QString file = propertiesPath("replaced.hvd");
    {
        DataSet t;
        declareRows(t);
        t.CreateDataSet();
        t.AppendRecord({1, "Running", 11.0});
        t.AppendRecord({8, "Swimming", 1500.0});
        t.SaveToFile(file);
    }
    DataSet mine;
    mine.SetFileName(file);
    mine.LoadFromFile(file);
    // Row 1 as a save replaces it: its new form under a new key, then the old row deleted.
    auto replace = [&mine](qint64 AOld, qint64 ANew) {
        ASSERT_TRUE(mine.Locate("Key", AOld));
        const QString name = mine.FieldByName("Name")->AsString();
        mine.Delete();
        mine.AppendRecord({ANew, name, 12.0});
        mine.NoteReplacedKey(ANew, AOld);
    };
    replace(8, 9);
    mine.SaveToFile(file);
    EXPECT_TRUE(mine.ReplacedKeys().isEmpty()) << "the file holds the rows as they are";
    replace(1, 2);
    replace(2, 3);
    const int before = mine.SavePoint();
    replace(3, 4);
    mine.SetSavePoint(before);
    const QHash<int64_t, int64_t> chain{{2, 1}, {3, 2}};
    EXPECT_EQ(mine.ReplacedKeys(), chain) << "the undone replacement is not noted";
    {
        DataSet other;
        other.LoadFromFile(file);
        other.AppendRecord({20, "Cycling", 40.0});
        other.SaveToFile(file);
    }
    EXPECT_THROW(mine.SaveToFile(file), EDatabaseError);
    ASSERT_FALSE(mine.RowsKeptBeside().isEmpty());
    DataSet kept;
    kept.LoadFromFile(mine.RowsKeptBeside());
    EXPECT_EQ(kept.ReplacedKeys(), chain);
    EXPECT_TRUE(kept.Locate("Key", 3));
    mine.SetFileName(QString());   // not refused once more at its end
}
