// THVDataSet: file in the data folder, load or create, filter kept in the registry,
// save at close only when changed or missing, unreadable files kept aside.
#include "foundation/HVDataSet.h"
#include "foundation/HVSessionEnd.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/FileTimes.h"
#include "support/OrdinaryUser.h"
#include "support/TableChunkRows.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kKey = "\\Software\\Halvoran\\RV3\\UserDataSet";

std::unique_ptr<THVDataSet> athletes(const QString &file = "athletes40.hvd") {
    auto t = std::make_unique<THVDataSet>();
    t->SetName("cdsUser");
    t->SetFileName(file);
    t->AddField("Name", hv::FieldType::String, 64);
    t->AddField("Weight", hv::FieldType::Float);
    return t;
}

QByteArray bytesOf(const QString &p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(HVDataSet, FirstRunWritesEveryTableFileAtCloseEvenWhenEmpty) {
    const QString folder = GetDataFolder();
    {
        auto a = athletes();
        auto goals = std::make_unique<THVDataSet>();
        goals->SetFileName(" goals30.hvd ");
        goals->AddField("Goal", hv::FieldType::String, 255);
        a->Loaded();
        goals->Loaded();
        EXPECT_EQ(a->FileName(), folder + "athletes40.hvd");
        EXPECT_EQ(goals->FileName(), folder + "goals30.hvd");
        EXPECT_TRUE(a->Active());
        EXPECT_TRUE(a->IsEmpty());
        EXPECT_FALSE(QFileInfo::exists(a->FileName()));
    }
    EXPECT_TRUE(QFileInfo::exists(folder + "athletes40.hvd"));
    EXPECT_TRUE(QFileInfo::exists(folder + "goals30.hvd"));
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST(HVDataSet, OpenAndCloseWithoutChangeLeavesTheFileUntouched) {
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 61.5});
    }
    const QString file = GetDataFolder() + "athletes40.hvd";
    const QByteArray before = bytesOf(file);
    ASSERT_TRUE(hvtest::backdate(file));
    const QDateTime stamp = QFileInfo(file).lastModified();
    {
        auto a = athletes();
        a->Loaded();
        ASSERT_EQ(a->RecordCount(), 1);
        a->Locate("Name", "Ann");
        EXPECT_DOUBLE_EQ(a->FieldByName("Weight")->AsFloat(), 61.5);
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), stamp);
    {
        auto a = athletes();
        a->Loaded();
        a->First();
        a->Edit();
        a->FieldByName("Weight")->SetAsFloat(60);
        a->Post();
    }
    EXPECT_NE(bytesOf(file), before) << "a change is written at close";
}

TEST(HVDataSet, TableWithoutDeclaredFieldsStaysClosed) {
    THVDataSet clone;
    clone.SetFileName("exercises41.hvd");
    clone.Loaded();
    EXPECT_FALSE(clone.Active());
    EXPECT_EQ(clone.FileName(), GetDataFolder() + "exercises41.hvd");
}

TEST(HVDataSet, StoredFilterTextAppliesAndFilterActiveOnlyWhenStored) {
    struct Case { bool storeActive; bool active; bool designed; bool expectFiltered; };
    const Case cases[] = {
        {false, false, false, false},   // no FilterActive: the designed switch stays
        {false, false, true, true},
        {true, true, false, true},
        {true, false, true, false},
    };
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 60});
        a->AppendRecord({"Bob", 80});
    }
    for (const Case &c : cases) {
        {
            hv::Registry reg;
            reg.DeleteKey(kKey);
            ASSERT_TRUE(reg.OpenKey(kKey, true));
            reg.WriteString("FilterText", "Weight > 70");
            if (c.storeActive) reg.WriteBool("FilterActive", c.active);
        }
        auto a = athletes();
        a->SetRegistryPath(kKey);
        a->SetStoreInRegistry(true);
        a->SetFiltered(c.designed);
        a->Loaded();
        EXPECT_EQ(a->Filter(), "Weight > 70");
        EXPECT_EQ(a->Filtered(), c.expectFiltered);
        EXPECT_EQ(a->RecordCount(), c.expectFiltered ? 1 : 2);
        a->SetFilter("Name = 'Ann'");
        a->SetFiltered(true);
        a.reset();
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        EXPECT_EQ(reg.ReadString("FilterText"), "Name = 'Ann'");
        EXPECT_TRUE(reg.ReadBool("FilterActive"));
    }
}

TEST(HVDataSet, StoreInRegistryOffNeitherReadsNorWritesTheKey) {
    {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString("FilterText", "Weight > 70");
    }
    {
        auto a = athletes();
        a->SetRegistryPath(kKey);
        a->Loaded();
        EXPECT_EQ(a->Filter(), "");
        a->SetFilter("Name = 'Bob'");
    }
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadString("FilterText"), "Weight > 70");
    EXPECT_FALSE(reg.ValueExists("FilterActive"));
}

TEST(HVDataSet, BadStoredFilterIsSwallowed) {
    {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString("FilterText", "Weight >");
        reg.WriteBool("FilterActive", true);
    }
    auto a = athletes();
    a->SetRegistryPath(kKey);
    a->SetStoreInRegistry(true);
    EXPECT_NO_THROW(a->Loaded());
    EXPECT_TRUE(a->Active());
    EXPECT_FALSE(a->Filtered());
}

TEST(HVDataSet, UnreadableFileOpensEmptyAndIsKeptAsideWithOneMessage) {
    const QString folder = GetDataFolder();
    {
        QFile f(folder + "athletes40.hvd");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, '\x5a'));
    }
    {
        hv::DataSet other; // a table file of another layout under the name of this table
        other.AddField("Sport", hv::FieldType::String, 32);
        other.CreateDataSet();
        other.AppendRecord({"Run"});
        other.SaveToFile(folder + "measurements40.hvd");
    }
    for (const QString name : {"athletes40.hvd", "measurements40.hvd"}) {
        hvtest::dialogs().shown.clear();
        const QString file = folder + name;
        const QByteArray original = bytesOf(file);
        {
            auto a = athletes(name);
            a->Loaded();
            EXPECT_TRUE(a->Active());
            EXPECT_TRUE(a->IsEmpty());
            // Told at load, before anything is entered, naming where the file was kept.
            ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
            a->AppendRecord({"Ann", 60});
        }
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1) << "told once";
        const QStringList kept = QDir(folder).entryList({name + ".damaged-*"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(bytesOf(folder + kept[0]), original);
        EXPECT_TRUE(hvtest::dialogs().lastText().contains(folder + kept[0]));
        EXPECT_TRUE(hvtest::dialogs().lastText().contains(file));
        auto again = athletes(name);
        again->Loaded();
        EXPECT_EQ(again->RecordCount(), 1);
    }
}

// The table file is damaged while the program has it open: the close writes the program's
// rows in its place, keeps the damaged file as it is, and says where, in words that say the
// table has been written.
TEST(HVDataSet, AFileDamagedWhileOpenIsKeptAsideAndTheRowsSavedAtClose) {
    const QString folder = GetDataFolder();
    const QString file = folder + "athletes40.hvd";
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 60});
    }
    hvtest::dialogs().shown.clear();
    QByteArray damaged;
    {
        auto a = athletes();
        a->Loaded();
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(3000, '\x33'));
        }
        damaged = bytesOf(file);
        a->AppendRecord({"Bob", 70});
    }
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    const QStringList kept = QDir(folder).entryList({"athletes40.hvd.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytesOf(folder + kept[0]), damaged) << "kept as it was";
    const QString told = hvtest::dialogs().lastText();
    EXPECT_TRUE(told.contains("has been kept as \"" + folder + kept[0] + "\"")) << told.toStdString();
    EXPECT_TRUE(told.contains("the table has been written anew in its place")) << told.toStdString();
    auto again = athletes();
    again->Loaded();
    EXPECT_EQ(again->RecordCount(), 2) << "the rows of the program are in the file";
}

namespace hvdataset_test {

// A journal left in the file's folder by a write killed in a child, as a save cut short
// leaves it: the file's pages as they were before, ready to be rolled back.
void leaveJournalOf(const QString &file) {
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_exec(db, "BEGIN; UPDATE records SET data = zeroblob(length(data));", nullptr, nullptr, nullptr);
        sqlite3_db_cacheflush(db);   // the journal synced, the changed pages in the file
        ::raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace hvdataset_test

TEST(HVDataSet, AJournalThatIsNotTheFilesIsKeptAsideWithAMessage) {
    const QString folder = GetDataFolder();
    const QString file = folder + "athletes40.hvd";
    {
        auto a = athletes();
        a->Loaded();
        for (int i = 0; i < 300; ++i)
            a->AppendRecord({QStringLiteral("Athlete %1").arg(i), 50 + i % 40});
    }
    const QByteArray older = bytesOf(file);
    {
        auto a = athletes();
        a->Loaded();
        for (a->First(); !a->Eof(); a->Next()) {
            a->Edit();
            a->FieldByName("Weight")->SetAsFloat(99);
            a->Post();
        }
    }
    hvdataset_test::leaveJournalOf(file);
    ASSERT_TRUE(QFileInfo::exists(file + "-journal"));
    const QByteArray journal = bytesOf(file + "-journal");
    // The user puts the older copy back in the file's place.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(older);
    }
    hvtest::dialogs().shown.clear();
    auto a = athletes();
    a->Loaded();
    EXPECT_EQ(a->RecordCount(), 300);
    a->First();
    EXPECT_EQ(a->FieldByName("Weight")->AsFloat(), 50) << "the older copy as it was";
    EXPECT_EQ(bytesOf(file), older) << "untouched";
    const QStringList kept = QDir(folder).entryList({"athletes40.hvd-journal.stale-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytesOf(folder + kept[0]), journal);
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_TRUE(hvtest::dialogs().lastText().contains(file));
    EXPECT_TRUE(hvtest::dialogs().lastText().contains(folder + kept[0]));
}

// Another program (a second process) saved the table after this one read it: the Save and
// the close are refused, the other program's save stays, and this program's rows are kept in
// one table file beside the diary's, which every refusal brings up to date and names.
TEST(HVDataSet, RowsOfASaveAnotherProgramRefusedAreKeptBesideAndNamed) {
    const QString file = GetDataFolder() + "athletes40.hvd";
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 60});
        a->AppendRecord({"Bob", 70});
    }
    hvtest::dialogs().shown.clear();
    auto a = athletes();
    a->Loaded();
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        try {
            hv::DataSet other;
            other.LoadFromFile(file);
            other.Locate("Name", "Ann");
            other.Edit();
            other.FieldByName("Weight")->SetAsFloat(61);
            other.Post();
            other.SaveToFile(file);
            code = 0;
        } catch (...) {
        }
        _exit(code);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program saved";
    a->AppendRecord({"Cleo", 55});
    auto keptCopies = [] { return QDir(GetDataFolder()).entryList({"athletes40.hvd.unsaved-*"}, QDir::Files); };
    QString refusal;
    try {
        a->SaveToFile(a->FileName());   // what the Save command does
    } catch (const hv::EDatabaseError &e) {
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(refusal.contains("changed by another program")) << refusal.toStdString();
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_TRUE(refusal.contains(GetDataFolder() + keptCopies()[0])) << refusal.toStdString();
    a->Locate("Name", "Bob");
    a->Edit();
    a->FieldByName("Weight")->SetAsFloat(71);
    a->Post();
    a->CloseAndSave();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    const QString told = hvtest::dialogs().lastText();
    EXPECT_TRUE(told.contains("could not be saved"));
    EXPECT_TRUE(told.contains("changed by another program"));
    ASSERT_EQ(keptCopies().size(), 1) << "one copy, brought up to date";
    const QString copy = GetDataFolder() + keptCopies()[0];
    EXPECT_TRUE(told.contains(copy)) << told.toStdString();

    auto weightsIn = [](const QString &path) {
        hv::DataSet t;
        t.LoadFromFile(path);
        QMap<QString, double> w;
        for (t.First(); !t.Eof(); t.Next()) w.insert(t.FieldByName("Name")->AsString(), t.FieldByName("Weight")->AsFloat());
        return w;
    };
    EXPECT_EQ(weightsIn(file), (QMap<QString, double>{{"Ann", 61}, {"Bob", 70}})) << "the other program's save stays";
    EXPECT_EQ(weightsIn(copy), (QMap<QString, double>{{"Ann", 60}, {"Bob", 71}, {"Cleo", 55}})) << "nothing entered here is lost";
}

// A table file damaged in its middle, or cut short: the table opens with every row that still
// reads (each as it was saved), the damaged file is kept as it is, the table file is written
// anew with those rows at once, marked as written from such a file, and the one message says
// how many rows came back out of how many, where the file was kept, and that the table file
// has been written anew in its place.
TEST(HVDataSet, ADamagedTableOpensWithTheRowsThatStillReadAndSaysSo) {
    hvtest::TableChunkRows small(32);
    const QString folder = GetDataFolder();
    const QString file = folder + "athletes40.hvd";
    constexpr int kRows = 2000;
    {
        auto a = athletes();
        a->Loaded();
        for (int i = 0; i < kRows; ++i) a->AppendRecord({QString("Athlete %1").arg(i), double(i)});
    }
    const QByteArray original = bytesOf(file);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    QByteArray middle = original;
    QRandomGenerator random(7);
    for (qsizetype i = middle.size() * 45 / 100; i < middle.size() / 2; ++i) middle[i] = char(random.bounded(256));
    const Case cases[] = {{"garbage in its middle", middle}, {"cut short", original.left(original.size() * 6 / 10)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(folder).entryList({"athletes40.hvd*"}, QDir::Files)) QFile::remove(folder + name);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        hvtest::dialogs().shown.clear();
        int rows = 0;
        {
            auto a = athletes();
            a->Loaded();
            rows = a->RecordCount();
            EXPECT_GT(rows, 0);
            EXPECT_LT(rows, kRows);
            int previous = -1;
            for (a->First(); !a->Eof(); a->Next()) {
                const int i = a->FieldByName("Name")->AsString().mid(8).toInt();
                EXPECT_GT(i, previous) << "in stored order";
                EXPECT_EQ(a->FieldByName("Weight")->AsFloat(), double(i)) << "each row as it was saved";
                previous = i;
            }
            const QStringList kept = QDir(folder).entryList({"athletes40.hvd.damaged-*"}, QDir::Files);
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(bytesOf(folder + kept[0]), c.bytes) << "kept as it is";
            {
                hv::DataSet written;
                written.LoadFromFile(file);
                EXPECT_EQ(written.RecordCount(), rows) << "written anew at once, not at the close";
                EXPECT_EQ(written.FileProperty("FromDamagedFile"), "1");
            }
            ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
            const QString told = hvtest::dialogs().lastText();
            EXPECT_TRUE(told.contains(file)) << told.toStdString();
            EXPECT_TRUE(told.contains(QString("%1 of its %2 rows were read back, the others could not be read").arg(rows).arg(kRows)))
                << told.toStdString();
            EXPECT_TRUE(told.contains("has been kept as \"" + folder + kept[0] + "\"")) << told.toStdString();
            EXPECT_TRUE(told.contains("and the table file has been written anew in its place")) << told.toStdString();
        }
        EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
        auto again = athletes();
        again->Loaded();
        EXPECT_EQ(again->RecordCount(), rows) << "the close wrote the rows read back";
    }
}

namespace hvdataset_test {

// Another program holding the table file's write lock, in a child, until it is told to let
// go (its transaction rolled back).
class LockingProgram {
public:
    LockingProgram(const QString &file, const char *begin) {
        if (::pipe(m_ready) != 0 || ::pipe(m_go) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            sqlite3 *db = nullptr;
            const bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
                            sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
            char c = ok ? 'y' : 'n';
            if (::write(m_ready[1], &c, 1) != 1 || ::read(m_go[0], &c, 1) != 1) _exit(2);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(ok ? 0 : 1);
        }
        char c = 'n';
        m_holding = m_pid > 0 && ::read(m_ready[0], &c, 1) == 1 && c == 'y';
    }
    ~LockingProgram() { letGo(); }
    bool holding() const { return m_holding; }
    void letGo() {
        if (m_pid <= 0) return;
        const char c = 'g';
        if (::write(m_go[1], &c, 1) == 1) waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        for (int fd : {m_ready[0], m_ready[1], m_go[0], m_go[1]}) ::close(fd);
    }

private:
    int m_ready[2] = {-1, -1}, m_go[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_holding = false;
};

QStringList unsavedCopies() { return QDir(GetDataFolder()).entryList({"athletes40.hvd.unsaved-*"}, QDir::Files); }

// How a close's box ends when it kept the rows beside the file in `copy`, rows entered that the
// diary lacks among them: the table is not saved again, so it says where they are and that the
// next start names them.
QString namedAtTheNextStart(const QString &copy) {
    return "\r\nThe Halvoran Runvale names \"" + copy + "\" again when it next starts; the rows in it that the diary lacks "
           "are not in the diary until they are entered again.";
}

QStringList namesIn(const QString &path) {
    hv::DataSet t;
    t.LoadFromFile(path);
    QStringList names;
    for (t.First(); !t.Eof(); t.Next()) names << t.FieldByName("Name")->AsString();
    return names;
}

} // namespace hvdataset_test

// A table file another program holds locked while the table loads is in use, not damaged:
// after a wait the table opens empty with one message that says so, the file is left as it
// is and never set aside, and what is entered is saved beside the file at the close, which
// says where. The file read later is the other program's, whole.
TEST(HVDataSet, AFileInUseAtLoadIsLeftAsItIsAndWhatIsEnteredIsKeptBeside) {
    const QString folder = GetDataFolder();
    const QString file = folder + "athletes40.hvd";
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 60});
    }
    const QByteArray before = bytesOf(file);
    hvtest::dialogs().shown.clear();
    {
        hvdataset_test::LockingProgram other(file, "BEGIN EXCLUSIVE");
        ASSERT_TRUE(other.holding());
        auto a = athletes();
        a->Loaded();
        EXPECT_TRUE(a->Active());
        EXPECT_TRUE(a->IsEmpty());
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
        const QString told = hvtest::dialogs().lastText();
        EXPECT_EQ(told, "The table file \"" + file + "\" could not be read now, and it has been left as it is.\r\n"
                        "Table file '" + file + "' is in use: another program is writing it.\r\n"
                        "The table opens empty. Anything entered in it is saved beside the file, never over it. Start "
                        "the Runvale again once the file can be read.");
        EXPECT_EQ(QDir(folder).entryList({"athletes40.hvd*"}), QStringList({"athletes40.hvd"})) << "nothing set aside";
        other.letGo();
        a->AppendRecord({"Bob", 70});
        a->CloseAndSave();
        ASSERT_EQ(hvtest::dialogs().shown.size(), 2);
        const QStringList copies = hvdataset_test::unsavedCopies();
        ASSERT_EQ(copies.size(), 1);
        const QString closing = hvtest::dialogs().lastText();
        EXPECT_TRUE(closing.startsWith("The table file \"" + file + "\" could not be saved.\r\nTable file '" + file +
                                       "' could not be read when this table was opened, so the table was not saved over it."))
            << closing.toStdString();
        EXPECT_TRUE(closing.contains("in the table file \"" + folder + copies[0] + "\".")) << closing.toStdString();
        EXPECT_TRUE(closing.endsWith(hvdataset_test::namedAtTheNextStart(folder + copies[0]))) << closing.toStdString();
        EXPECT_EQ(hvdataset_test::namesIn(folder + copies[0]), QStringList({"Bob"}));
    }
    EXPECT_EQ(bytesOf(file), before) << "left as it is";
    auto again = athletes();
    again->Loaded();
    EXPECT_EQ(again->RecordCount(), 1);
}

// The close finds the file locked by another program: the rows are not lost with the
// program but saved beside the file, and the message says where.
TEST(HVDataSet, ACloseThatFindsTheFileInUseKeepsTheRowsBeside) {
    const QString folder = GetDataFolder();
    const QString file = folder + "athletes40.hvd";
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 60});
    }
    const QByteArray before = bytesOf(file);
    hvtest::dialogs().shown.clear();
    auto a = athletes();
    a->Loaded();
    a->AppendRecord({"Bob", 70});
    hvdataset_test::LockingProgram other(file, "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.holding());
    a->CloseAndSave();
    other.letGo();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    const QString told = hvtest::dialogs().lastText();
    const QStringList copies = hvdataset_test::unsavedCopies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(told.startsWith("The table file \"" + file + "\" could not be saved.\r\nTable file '" + file + "' "))
        << told.toStdString();
    EXPECT_TRUE(told.contains("another program is writing it.")) << told.toStdString();
    EXPECT_TRUE(told.contains("This program's rows were saved beside it, in the table file \"" + folder + copies[0] + "\"."))
        << told.toStdString();
    // The program ends on OK: it names the rows kept beside and their next showing, never a
    // save to come.
    EXPECT_TRUE(told.endsWith(hvdataset_test::namedAtTheNextStart(folder + copies[0]))) << told.toStdString();
    EXPECT_FALSE(told.contains("Save again")) << told.toStdString();
    EXPECT_EQ(hvdataset_test::namesIn(folder + copies[0]), QStringList({"Ann", "Bob"}));
    EXPECT_EQ(bytesOf(file), before) << "left as it is";
    EXPECT_TRUE(QDir(folder).entryList({"athletes40.hvd.damaged-*"}).isEmpty());
}

// A table file its owner may not write (0444, as files copied back from a disc are) is saved
// at the close by its owner, as an ordinary user, with no box: the row is in the table and
// the file is 0444 again.
TEST(HVDataSet, ATableItsOwnerMayNotWriteIsSavedAtTheCloseAndStaysSo) {
    const QStringList wrong = hvtest::asOrdinaryUser([](const QString &folder, QStringList &wrong) {
        qputenv("XDG_DATA_HOME", (folder + "/share").toUtf8());
        const QString file = GetDataFolder() + "athletes40.hvd";
        {
            auto a = athletes();
            a->Loaded();
            a->AppendRecord({"Ann", 60});
        }
        ::chmod(QFile::encodeName(file).constData(), 0444);
        {
            auto a = athletes();
            a->Loaded();
            a->Locate("Name", "Ann");
            a->Edit();
            a->FieldByName("Weight")->SetAsFloat(61);
            a->Post();
            a->AppendRecord({"Bob", 70});
            a->CloseAndSave();
        }
        if (!hvtest::dialogs().shown.isEmpty()) wrong << "a box: " + hvtest::dialogs().lastText();
        QStringList rows;
        hv::DataSet saved;
        saved.LoadFromFile(file);
        for (saved.First(); !saved.Eof(); saved.Next())
            rows << saved.FieldByName("Name")->AsString() + " " + saved.FieldByName("Weight")->AsString();
        if (rows != QStringList({"Ann 61", "Bob 70"})) wrong << "in the table: " + rows.join(", ");
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0 || (st.st_mode & 07777) != 0444)
            wrong << "mode " + QString::number(st.st_mode & 07777, 8);
        const QStringList beside = QDir(GetDataFolder()).entryList({"athletes40.hvd?*"}, QDir::Files | QDir::Hidden);
        if (!beside.isEmpty()) wrong << "beside: " + beside.join(", ");
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
}

// At the end of the session nobody answers a box: a close that cannot save (the file in use)
// shows none, keeps the rows beside the file, and standard error says where and that the next
// start names them.
TEST(HVDataSet, ACloseAtTheSessionEndKeepsTheRowsBesideAndSaysWhereOnStandardError) {
    const QString folder = GetDataFolder();
    const QString file = folder + "athletes40.hvd";
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 60});
    }
    const QString errors = hvtest::homeDir() + "/stderr";
    const QString report = hvtest::homeDir() + "/report";
    hvdataset_test::LockingProgram other(file, "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.holding());
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 2) < 0) _exit(3);
        EndSession();
        // Left to the ending process, as the program leaves its tables.
        auto *a = athletes().release();
        a->Loaded();
        a->AppendRecord({"Bob", 70});
        a->CloseAndSave();
        std::fflush(stderr);
        QFile out(report);
        if (!out.open(QIODevice::WriteOnly)) _exit(4);
        out.write(QString("%1\n%2").arg(hvtest::dialogs().shown.size()).arg(a->RowsKeptBeside()).toUtf8());
        out.close();
        _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    other.letGo();
    const QStringList said = QString::fromUtf8(bytesOf(report)).split('\n');
    ASSERT_EQ(said.size(), 2);
    EXPECT_EQ(said[0], "0") << "no box";
    const QStringList copies = hvdataset_test::unsavedCopies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(said[1], folder + copies[0]);
    EXPECT_EQ(hvdataset_test::namesIn(folder + copies[0]), QStringList({"Ann", "Bob"}));
    const QString written = QString::fromLocal8Bit(bytesOf(errors));
    EXPECT_TRUE(written.contains("Halvoran Runvale: The table file \"" + file + "\" could not be saved. ")) << written.toStdString();
    EXPECT_TRUE(written.contains("This program's rows were saved beside it, in the table file \"" + folder + copies[0] + "\"."))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QString(hvdataset_test::namedAtTheNextStart(folder + copies[0])).replace("\r\n", " ")))
        << written.toStdString();
}
