// A table file the program makes where there was none takes the mode of the diary's other table
// files, so that a diary only its owner may read stays so; a table set aside as damaged keeps
// its own mode, and so does the table written anew in its place.
#include "StartTablesRuns.h"
#include "support/TableChunkRows.h"

namespace start_tables_mode_test {

using namespace start_tables_test;

mode_t TableFileMode(const QString &APath) {
    struct stat st {};
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string ModeText(mode_t AMode) { return QString::number(AMode, 8).toStdString(); }

struct StartTablesMode : StartTables {
    mode_t savedMask = ::umask(022);
    ~StartTablesMode() override { ::umask(savedMask); }
};

} // namespace start_tables_mode_test

using namespace start_tables_mode_test;

// Every table of the diary at one mode, the goals table missing: the start makes it anew in
// that mode (one its owner may only read made writable while it is written), never in the
// user's usual one. Run as a user who is not root, whom permissions hold back.
TEST_F(StartTablesMode, AMissingTableIsMadeInTheModeOfTheDiarysTables) {
    MakeDiary();
    const TStartUser user = StartUsers().last();
    SCOPED_TRACE(user.what);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0400)}) {
        SCOPED_TRACE(ModeText(mode));
        for (const QString &table : kTables)
            if (QFile::exists(data + table))
                ASSERT_EQ(::chmod(QFile::encodeName(data + table).constData(), mode), 0) << table.toStdString();
        ASSERT_TRUE(QFile::remove(data + "goals30.hvd"));
        TProgramRun run("window=close", TRunAs{user.uid});
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.Finish(), "0");
        EXPECT_EQ(run.Boxes(), QStringList());
        ASSERT_TRUE(QFile::exists(data + "goals30.hvd"));
        EXPECT_EQ(ModeText(TableFileMode(data + "goals30.hvd")), ModeText(mode));
        for (const QString &table : kTables)
            EXPECT_EQ(ModeText(TableFileMode(data + table)), ModeText(mode)) << table.toStdString();
    }
}

// Tables of different modes: a table made anew takes the mode none of them is more open than;
// a damaged table of its own mode is kept aside in that mode and written anew in it.
TEST_F(StartTablesMode, TablesOfDifferentModesGiveTheModeTheyAllShare) {
    MakeDiary();
    const TStartUser user = StartUsers().last();
    SCOPED_TRACE(user.what);
    QByteArray cut;
    {
        // Rows enough, in chunks small enough, that three quarters of the file hold some of them.
        hvtest::TableChunkRows small(32);
        hv::DataSet t;
        t.LoadFromFile(data + "athletes40.hvd");
        for (int i = 0; i < 600; ++i) {
            t.Append();
            t.FieldByName("Name")->SetAsString(QString("Row %1").arg(i));
            t.Post();
        }
        t.SaveToFile(data + "athletes40.hvd");
        const QByteArray whole = BytesOf(data + "athletes40.hvd");
        cut = whole.left(whole.size() * 3 / 4);
    }
    Write(data + "athletes40.hvd", cut);
    for (const QString &table : kTables)
        ASSERT_EQ(::chmod(QFile::encodeName(data + table).constData(), 0640), 0) << table.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(data + "sets30.hvd").constData(), 0604), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + "athletes40.hvd").constData(), 0644), 0);
    ASSERT_TRUE(QFile::remove(data + "goals30.hvd"));
    TProgramRun run("boxes=ok;window=close", TRunAs{user.uid});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Finish(), "0");
    EXPECT_EQ(run.Boxes().size(), 1) << run.Boxes().join("\n").toStdString();
    EXPECT_EQ(ModeText(TableFileMode(data + "goals30.hvd")), ModeText(0600));
    const QStringList kept = QDir(data).entryList({"athletes40.hvd.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(BytesOf(data + kept[0]), cut);
    EXPECT_EQ(ModeText(TableFileMode(data + kept[0])), ModeText(0644)) << "the damaged table as it was";
    EXPECT_EQ(ModeText(TableFileMode(data + "athletes40.hvd")), ModeText(0644)) << "written anew in its mode";
    EXPECT_EQ(ModeText(TableFileMode(data + "sets30.hvd")), ModeText(0604));
}
