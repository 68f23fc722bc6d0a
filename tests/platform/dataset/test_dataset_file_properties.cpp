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

// A table file of the rows (key, name, distance) in the home, by its name: its path.
QString savedRows(const QString &name, const QList<QVariantList> &rows) {
    const QString file = propertiesPath(name);
    DataSet t;
    declareRows(t);
    t.CreateDataSet();
    for (const QVariantList &row : rows)
        t.AppendRecord(row);
    t.SaveToFile(file);
    return file;
}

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
    const QString file = savedRows("replaced.hvd", {{1, "Running", 11.0}, {8, "Swimming", 1500.0}});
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

// The table's own file carries the notes the table holds when it is written, so that a start
// after a program that saved only this table knows which key stands for which; the table
// forgets them once written, and its next save drops them from the file. A table read from a
// file carrying notes holds them until its own save goes through.
TEST(DataSetFileProperties, TheOwnFileCarriesTheNotesUntilItIsWrittenWithoutThem) {
    const QString file = savedRows("own.hvd", {{1, "Running", 11.0}});
    DataSet mine;
    mine.SetFileName(file);
    mine.LoadFromFile(file);
    ASSERT_TRUE(mine.Locate("Key", 1));
    mine.Delete();
    mine.AppendRecord({2, "Running", 12.0});
    mine.NoteReplacedKey(2, 1);
    mine.SaveToFile(file);
    EXPECT_TRUE(mine.ReplacedKeys().isEmpty());
    const QHash<int64_t, int64_t> noted{{2, 1}};
    {
        DataSet read;
        read.SetFileName(file);
        read.LoadFromFile(file);
        EXPECT_EQ(read.ReplacedKeys(), noted) << "the file names which key stands for which";
        read.SaveToFile(file);
        EXPECT_TRUE(read.ReplacedKeys().isEmpty()) << "forgotten once its own save went through";
    }
    DataSet again;
    again.LoadFromFile(file);
    EXPECT_TRUE(again.ReplacedKeys().isEmpty()) << "a save with no notes of its own writes none";
    EXPECT_TRUE(again.Locate("Key", 2));
    mine.SetFileName(QString());   // the file is another's now: not refused at its end
}

// The rows as the table's own file holds them: the change log rolled back to the last read or
// save of that file, in a table of its own, the table itself untouched; none where the log does
// not reach back that far.
TEST(DataSetFileProperties, TheRowsAsSavedAreTheOwnFilesRows) {
    const QString file = savedRows("saved.hvd", {{1, "Running", 11.0}, {2, "Swimming", 1500.0}});
    auto rowsOf = [](DataSet &ATable) {
        QStringList rows;
        for (ATable.First(); !ATable.Eof(); ATable.Next())
            rows << ATable.FieldByName("Key")->AsString() + " " + ATable.FieldByName("Name")->AsString() + " " +
                        ATable.FieldByName("Distance")->AsString();
        return rows;
    };
    DataSet mine;
    mine.SetFileName(file);
    DataSet none;
    EXPECT_FALSE(mine.RowsAsSaved(none)) << "never read";
    mine.LoadFromFile(file);
    // Row 1 a kilometre longer, the other row deleted, a row AKey added.
    auto change = [&mine](int AKey) {
        ASSERT_TRUE(mine.Locate("Key", 1));
        mine.Edit();
        mine.FieldByName("Distance")->SetAsFloat(mine.FieldByName("Distance")->AsFloat() + 1);
        mine.Post();
        mine.First();
        if (mine.FieldByName("Key")->AsInteger() == 1)
            mine.Next();
        mine.Delete();
        mine.AppendRecord({AKey, "Cycling", 40.0});
    };
    change(3);
    {
        DataSet saved;
        ASSERT_TRUE(mine.RowsAsSaved(saved));
        EXPECT_EQ(rowsOf(saved), QStringList({"1 Running 11", "2 Swimming 1500"})) << "as read";
    }
    mine.SaveToFile(file);
    const int afterSave = mine.SavePoint();
    change(4);
    {
        DataSet saved;
        ASSERT_TRUE(mine.RowsAsSaved(saved));
        EXPECT_EQ(rowsOf(saved), QStringList({"1 Running 12", "3 Cycling 40"})) << "as saved";
    }
    EXPECT_EQ(rowsOf(mine), QStringList({"1 Running 13", "4 Cycling 40"})) << "the table itself stays as it is";
    mine.SetSavePoint(afterSave - 1);
    {
        DataSet saved;
        EXPECT_FALSE(mine.RowsAsSaved(saved)) << "rolled back past the save";
    }
    mine.SaveToFile(file);
    mine.SetLogChanges(false);
    change(5);
    {
        DataSet saved;
        EXPECT_FALSE(mine.RowsAsSaved(saved)) << "a change the log did not keep";
        EXPECT_FALSE(saved.Active());
    }
    mine.SetFileName(QString());
}
