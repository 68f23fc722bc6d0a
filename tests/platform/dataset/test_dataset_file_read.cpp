// Reading table files: every value reads back as it was saved, whatever its kind of text or
// number, across chunks, in tables large enough to be read into one block of storage, and
// the rows read stay sound when they are edited, added to and saved again.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetFile.h"
#include "support/TableChunkRows.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QFile>
#include <cmath>
#include <cstring>
#include <memory>

using namespace hv;

namespace {

QString readFilePath(const QString &name) { return hvtest::homeDir() + "/" + name; }


bool sameDoubleBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(DataSetFileRead, TextsAndBytesOfEveryKindReadBackEqual) {
    const hvtest::TableChunkRows chunks(3);
    const QString longText = QString::fromUtf8("Zoë 🏃 ").repeated(20000);
    const QVariant texts[] = {QVariant(), QString(""), QString("Run"), QString::fromUtf8("Zoë"),
                              QString::fromUtf8("🏃‍♀️ Läufer"), longText, QString("Run"), QString(""),
                              QVariant(), QString::fromUtf8("Zoë"), QString("Run"), QString(QChar(0)) + "x"};
    const QVariant blobs[] = {QVariant(), QByteArray(""), QByteArray("\x00\xff", 2), QByteArray(70000, '\x7f')};
    DataSet t;
    t.AddField("Key", FieldType::Integer);
    t.AddField("Name", FieldType::Memo);
    t.AddField("Picture", FieldType::Blob);
    t.CreateDataSet();
    const int n = int(std::size(texts));
    for (int i = 0; i < n; ++i) t.AppendRecord({i, texts[i], blobs[size_t(i) % std::size(blobs)]});
    const QString file = readFilePath("texts.hvd");
    t.SaveToFile(file);

    DataSet u;
    u.LoadFromFile(file);
    ASSERT_EQ(u.RecordCount(), n);
    int i = 0;
    for (u.First(); !u.Eof(); u.Next(), ++i) {
        SCOPED_TRACE(i);
        Field *name = u.FieldByName("Name");
        ASSERT_EQ(name->IsNull(), texts[i].isNull());
        if (!texts[i].isNull()) { EXPECT_EQ(name->AsString(), texts[i].toString()); }
        const QVariant &blob = blobs[size_t(i) % std::size(blobs)];
        ASSERT_EQ(u.FieldByName("Picture")->IsNull(), blob.isNull());
        if (!blob.isNull()) { EXPECT_EQ(u.FieldByName("Picture")->AsBytes(), blob.toByteArray()); }
    }
    // A text read in many rows is one value per row: changing one row changes no other.
    u.Locate("Key", 2);
    u.Edit();
    u.FieldByName("Name")->SetAsString("Ride");
    u.Post();
    QStringList names;
    for (u.First(); !u.Eof(); u.Next())
        if (!u.FieldByName("Name")->IsNull() && u.FieldByName("Name")->AsString().size() < 20)
            names << u.FieldByName("Name")->AsString();
    EXPECT_EQ(names, QStringList({"", "Ride", QString::fromUtf8("Zoë"), QString::fromUtf8("🏃‍♀️ Läufer"), "Run", "",
                                  QString::fromUtf8("Zoë"), "Run", QString(QChar(0)) + "x"}));
}

TEST(DataSetFileRead, NumbersKeepNullZeroAndSignAcrossChunks) {
    const hvtest::TableChunkRows chunks(4);
    struct Row {
        QVariant count, large, value;
    };
    const Row rows[] = {
        {QVariant(), QVariant(), QVariant()},
        {0, qlonglong(0), 0.0},
        {-1, qlonglong(-1), -0.0},
        {INT32_MIN, qlonglong(INT64_MIN), std::nan("")},
        {INT32_MAX, qlonglong(INT64_MAX), 1e-310},
        {QVariant(), qlonglong(1) << 40, -2.5},
        {7, QVariant(), QVariant()},
        {QVariant(), QVariant(), 4.25},
        {0, qlonglong(0), QVariant()},
    };
    DataSet t;
    t.AddField("Count", FieldType::Integer);
    t.AddField("Large", FieldType::LargeInt);
    t.AddField("Value", FieldType::Float);
    t.AddField("Race", FieldType::Boolean);
    t.CreateDataSet();
    int i = 0;
    for (const Row &r : rows) t.AppendRecord({r.count, r.large, r.value, r.count.isNull() ? QVariant() : QVariant(i++ % 2 == 0)});
    const QString file = readFilePath("numbers.hvd");
    t.SaveToFile(file);

    DataSet u;
    u.LoadFromFile(file);
    ASSERT_EQ(u.RecordCount(), int(std::size(rows)));
    i = 0;
    int b = 0;
    for (u.First(); !u.Eof(); u.Next()) {
        const Row &r = rows[size_t(i)];
        SCOPED_TRACE(i++);
        ASSERT_EQ(u.FieldByName("Count")->IsNull(), r.count.isNull());
        ASSERT_EQ(u.FieldByName("Large")->IsNull(), r.large.isNull());
        ASSERT_EQ(u.FieldByName("Value")->IsNull(), r.value.isNull());
        ASSERT_EQ(u.FieldByName("Race")->IsNull(), r.count.isNull());
        if (!r.count.isNull()) {
            EXPECT_EQ(u.FieldByName("Count")->AsInteger(), r.count.toInt());
            EXPECT_EQ(u.FieldByName("Race")->AsBoolean(), b++ % 2 == 0);
        }
        if (!r.large.isNull()) { EXPECT_EQ(u.FieldByName("Large")->AsLargeInt(), r.large.toLongLong()); }
        if (!r.value.isNull()) {
            EXPECT_TRUE(sameDoubleBits(u.FieldByName("Value")->AsFloat(), r.value.toDouble()));
        }
    }
}

// Enough rows that the columns are read into one block of storage: the rows read, edited,
// grown past the room kept for new rows, saved and read again keep every value.
TEST(DataSetFileRead, ALargeTableReadEditedGrownAndSavedKeepsEveryValue) {
    const int rows = 90000;
    auto declare = [](DataSet &t) {
        t.AddField("Key", FieldType::LargeInt);
        t.AddField("Athlete", FieldType::String, 32);
        t.AddField("Note", FieldType::Memo);
        t.AddField("Distance", FieldType::Float);
        t.AddField("Zone", FieldType::Float);
        t.AddField("Points", FieldType::Integer);
        t.AddField("Late", FieldType::Integer);   // empty in the first chunk, not after it
    };
    auto athlete = [](int k) { return k % 3 ? QString("Athlete %1").arg(k % 20) : QString::fromUtf8("Zoë %1").arg(k); };
    auto distance = [](int k) { return k % 5 ? QVariant(k * 0.5) : QVariant(); };
    auto late = [](int k) { return k >= 5000 ? QVariant(k) : QVariant(); };
    DataSet t;
    declare(t);
    t.CreateDataSet();
    t.DisableControls();
    for (int k = 0; k < rows; ++k)
        t.AppendRecord({qlonglong(k), athlete(k), k % 1000 == 0 ? QVariant(QString("note %1").arg(k)) : QVariant(),
                        distance(k), QVariant(), k % 50, late(k)});
    t.EnableControls();
    const QString file = readFilePath("large.hvd");
    t.SaveToFile(file);

    auto check = [&](DataSet &u, int expected) {
        ASSERT_EQ(u.RecordCount(), expected);
        int k = 0;
        for (u.First(); !u.Eof(); u.Next(), ++k) {
            ASSERT_EQ(u.FieldByName("Key")->AsLargeInt(), k);
            const int edited = k == 12345 ? 1 : 0;
            ASSERT_EQ(u.FieldByName("Athlete")->AsString(), edited ? QString("Edited") : athlete(k)) << k;
            ASSERT_EQ(u.FieldByName("Note")->IsNull(), k % 1000 != 0) << k;
            const QVariant d = distance(k);
            ASSERT_EQ(u.FieldByName("Distance")->IsNull(), d.isNull()) << k;
            if (!d.isNull()) { ASSERT_EQ(u.FieldByName("Distance")->AsFloat(), d.toDouble()) << k; }
            ASSERT_EQ(u.FieldByName("Zone")->IsNull(), !edited) << k;
            ASSERT_EQ(u.FieldByName("Points")->AsInteger(), k % 50) << k;
            ASSERT_EQ(u.FieldByName("Late")->IsNull(), late(k).isNull()) << k;
            if (!late(k).isNull()) { ASSERT_EQ(u.FieldByName("Late")->AsInteger(), k) << k; }
        }
    };
    {
        // Two reads alive at once, the first freed before the second is used.
        auto first = std::make_unique<DataSet>();
        declare(*first);
        first->LoadFromFile(file);
        DataSet u;
        declare(u);
        u.LoadFromFile(file);
        first.reset();
        u.Locate("Key", qlonglong(12345));
        u.Edit();
        u.FieldByName("Athlete")->SetAsString("Edited");
        u.FieldByName("Zone")->SetAsFloat(3.0);
        u.Post();
        // Past the room kept for new rows: the columns move to new storage.
        u.DisableControls();
        for (int k = rows; k < rows + rows / 4; ++k)
            u.AppendRecord({qlonglong(k), athlete(k), k % 1000 == 0 ? QVariant(QString("note %1").arg(k)) : QVariant(),
                            distance(k), QVariant(), k % 50, late(k)});
        u.EnableControls();
        check(u, rows + rows / 4);
        u.SaveToFile(file);
    }
    DataSet v;
    declare(v);
    v.LoadFromFile(file);
    check(v, rows + rows / 4);
}

// Column storage leaves fresh zero bytes alone only while a read sizes it: values made later
// in room a vector already had (after a shrink or an erase) are made anew, not taken from
// what the earlier values left there.
TEST(DataSetFileRead, ValuesMadeInReusedRoomAreDefaults) {
    detail::ColumnVector<int32_t> numbers(4, 7);
    numbers.resize(2);
    numbers.resize(4);
    EXPECT_EQ(numbers[3], 0);
    numbers.pop_back();
    numbers.emplace_back();
    EXPECT_EQ(numbers.back(), 0);

    detail::ColumnVector<QString> texts(3, QStringLiteral("kept"));
    texts.pop_back();
    texts.emplace_back();
    EXPECT_TRUE(texts.back().isNull());
    texts.resize(1);
    texts.resize(3);
    EXPECT_TRUE(texts[1].isNull() && texts[2].isNull());
}

// A file read ahead on another thread loads as read when it is unchanged; a file saved, put
// in its place or damaged after the read ahead loads as it is now, never as it was read.
TEST(DataSetFileRead, AReadAheadIsTakenOnlyWhileTheFileIsAsItWasRead) {
    enum class Then { Nothing, SavedAgain, Replaced, Damaged };
    struct Case {
        const char *name;
        Then then;
    } cases[] = {{"unchanged", Then::Nothing},
                 {"saved again", Then::SavedAgain},
                 {"another file in its place", Then::Replaced},
                 {"damaged", Then::Damaged}};
    auto make = [](int AFirst, int ARows) {
        auto t = std::make_unique<DataSet>();
        t->AddField("Key", FieldType::Integer);
        t->AddField("Name", FieldType::String, 20);
        t->CreateDataSet();
        for (int i = 0; i < ARows; ++i) t->AppendRecord({AFirst + i, QString("Row %1").arg(AFirst + i)});
        return t;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = readFilePath(QString("ahead-%1.hvd").arg(int(c.then)));
        auto original = make(0, 500);
        original->SaveToFile(file);
        ReadTableFileAhead(file);
        // The change comes after the read ahead is done.
        detail::finishTableFileReadAhead(file);
        switch (c.then) {
        case Then::Nothing: break;
        case Then::SavedAgain:
            original->Locate("Key", 7);
            original->Edit();
            original->FieldByName("Name")->SetAsString("Changed");
            original->Post();
            original->SaveToFile(file);
            break;
        case Then::Replaced: {
            make(1000, 3)->SaveToFile(file + ".new");
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QFile::rename(file + ".new", file));
            break;
        }
        case Then::Damaged: {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.resize(f.size() / 2);
            break;
        }
        }
        DataSet u;
        if (c.then == Then::Damaged) {
            EXPECT_THROW(u.LoadFromFile(file), EDatabaseError);
            continue;
        }
        u.LoadFromFile(file);
        const int rows = c.then == Then::Replaced ? 3 : 500;
        EXPECT_EQ(u.RecordCount(), rows);
        ASSERT_TRUE(u.Locate("Key", c.then == Then::Replaced ? 1001 : 7));
        EXPECT_EQ(u.FieldByName("Name")->AsString(),
                  c.then == Then::SavedAgain ? "Changed" : (c.then == Then::Replaced ? "Row 1001" : "Row 7"));
    }
    ForgetTableFilesReadAhead();
}
