// A table file in use by another program, or one this user may not read, is not damaged: a
// load waits a while for the other program's commit and then says the file is in use; a save
// is refused and keeps this program's rows beside the file; neither sets the file aside or
// writes over it. A save of a table's own file that fails otherwise keeps its rows beside too.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetFile.h"
#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dataset_file_in_use_test {

using namespace hv;

namespace {

QString path(const QString &name) { return hvtest::homeDir() + "/" + name; }

QByteArray bytesOf(const QString &p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString &p, const QByteArray &text) {
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

void makeTable(const QString &file, int rows, int version) {
    DataSet t;
    t.AddField("Key", FieldType::Integer);
    t.AddField("Name", FieldType::String, 40);
    t.CreateDataSet();
    for (int k = 0; k < rows; ++k) t.AppendRecord({k, QString("Athlete %1.%2").arg(k).arg(version)});
    t.SaveToFile(file);
}

QStringList namesOf(const QString &file) {
    DataSet t;
    t.LoadFromFile(file);
    QStringList names;
    for (t.First(); !t.Eof(); t.Next()) names << t.FieldByName("Name")->AsString();
    return names;
}

// Everything beside the file whose name starts with the file's.
QStringList besideOf(const QString &file) {
    const QFileInfo info(file);
    QStringList out = QDir(info.absolutePath()).entryList({info.fileName() + "*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    out.removeAll(info.fileName());
    return out;
}

// Another program in a child: it opens the file, runs `statements` (which begin a
// transaction and take the file's lock), and then holds the lock until it is told to commit
// or roll back, or for holdMs when that is not negative, after which it commits by itself.
class OtherProgram {
public:
    OtherProgram(const QString &file, const QByteArray &statements, int holdMs = -1) {
        if (::pipe(m_ready) != 0 || ::pipe(m_go) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            sqlite3 *db = nullptr;
            const bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
                            sqlite3_exec(db, statements.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            const char said = ok ? 'y' : 'n';
            if (::write(m_ready[1], &said, 1) != 1) _exit(3);
            char told = 'c';
            if (holdMs >= 0) ::usleep(useconds_t(holdMs) * 1000);
            else if (::read(m_go[0], &told, 1) != 1) told = 'r';
            const bool ended = sqlite3_exec(db, told == 'c' ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            _exit(ok && ended ? 0 : 1);
        }
        char said = 'n';
        m_holding = m_pid > 0 && ::read(m_ready[0], &said, 1) == 1 && said == 'y';
    }
    ~OtherProgram() { end(false); }
    bool holding() const { return m_holding; }
    // Commits or rolls back (unless it did by itself); true when the child ended well.
    bool end(bool commit) {
        if (m_pid <= 0) return false;
        const char told = commit ? 'c' : 'r';
        if (::write(m_go[1], &told, 1) != 1) {
        }
        int status = 0;
        const bool ended = waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        for (int fd : {m_ready[0], m_ready[1], m_go[0], m_go[1]}) ::close(fd);
        return ended;
    }

private:
    int m_ready[2] = {-1, -1}, m_go[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_holding = false;
};

// What the other program writes: the rows of another table file of the same layout, in
// one transaction that holds the exclusive lock from its start.
QByteArray replaceWith(const QString &other) {
    return "ATTACH '" + QFile::encodeName(other) + "' AS other; BEGIN EXCLUSIVE;"
           " DELETE FROM main.records; INSERT INTO main.records SELECT * FROM other.records;"
           " DELETE FROM main.meta; INSERT INTO main.meta SELECT * FROM other.meta;";
}

} // namespace

// Another program commits into the table file while it is loaded. A commit that ends within
// the wait is waited for and its rows are loaded; one that does not is answered with "in use"
// (ETableFileUnavailable), with the file left as it is and nothing set aside, and once the
// other program has committed the next load reads its rows.
TEST(DataSetFileInUse, ALoadWaitsForAnotherProgramsCommitOrSaysTheFileIsInUse) {
    const QString file = path("athletes.hvd");
    const QString theirs = path("theirs.hvd");
    makeTable(theirs, 300, 2);
    const QStringList theirRows = namesOf(theirs);
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "a commit within the wait" : "a commit after it");
        makeTable(file, 300, 1);
        const QByteArray before = bytesOf(file);
        OtherProgram other(file, replaceWith(theirs), quick ? 300 : -1);
        ASSERT_TRUE(other.holding());
        DataSet t;
        QString refusal;
        try {
            t.LoadFromFile(file);
        } catch (const ETableFileUnavailable &e) {
            refusal = e.message();
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << "taken for damaged: " << e.what();
        }
        if (quick) {
            EXPECT_EQ(refusal, "");
            EXPECT_TRUE(other.end(true));
        } else {
            EXPECT_EQ(refusal, QString("Table file '%1' is in use: another program is writing it").arg(file));
            EXPECT_FALSE(t.Active());
            EXPECT_EQ(bytesOf(file), before) << "left as it is";
            EXPECT_TRUE(other.end(true));
            t.LoadFromFile(file);
        }
        QStringList loaded;
        for (t.First(); !t.Eof(); t.Next()) loaded << t.FieldByName("Name")->AsString();
        EXPECT_EQ(loaded, theirRows) << "the other program's commit";
        EXPECT_EQ(besideOf(file), QStringList()) << "nothing set aside";
    }
}

// A save over a table file another program holds locked for writing (a transaction begun,
// or its exclusive lock), or one another program left unreadable to this user (mode 0600 of
// another user), is refused: the file stays as it was, nothing is set aside as damaged, and
// this program's rows are saved beside it in a table file of their own that the refusal
// names. Once the file is free again, the save goes through.
TEST(DataSetFileInUse, ASaveOverAFileInUseOrNotThisUsersToReadKeepsTheRowsBeside) {
    const QString file = path("sports.hvd");
    auto refusalOf = [&](DataSet &t) {
        try {
            t.SaveToFile(file);
        } catch (const ETableFileUnavailable &e) {
            return e.message();
        } catch (const EDatabaseError &e) {
            return "not refused as unavailable: " + e.message();
        }
        return QString("saved");
    };
    auto checkKeptBeside = [&](const QString &refusal, const QStringList &rows) {
        const QStringList beside = besideOf(file);
        ASSERT_EQ(beside.size(), 1) << beside.join(", ").toStdString();
        EXPECT_TRUE(beside[0].contains(QRegularExpression("^sports\\.hvd\\.unsaved-[^-]+-\\d{8}_\\d{6}$"))) << beside[0].toStdString();
        EXPECT_TRUE(refusal.contains(QString("This program's rows were saved beside it, in the table file \"%1\".").arg(path(beside[0]))))
            << refusal.toStdString();
        EXPECT_EQ(namesOf(path(beside[0])), rows) << "this program's rows are kept";
    };

    for (const char *lock : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(lock);
        QFile::remove(file);
        for (const QString &name : besideOf(file)) QFile::remove(path(name));
        makeTable(file, 50, 1);
        DataSet t;
        t.LoadFromFile(file);
        t.AppendRecord({50, "Entered here"});
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next()) rows << t.FieldByName("Name")->AsString();
        const QByteArray before = bytesOf(file);
        OtherProgram other(file, lock);
        ASSERT_TRUE(other.holding());
        const QString refusal = refusalOf(t);
        EXPECT_TRUE(refusal.startsWith(QString("Table file '%1' ").arg(file)) && refusal.contains("another program is writing it"))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.endsWith("Save again once the file can be read and written.")) << refusal.toStdString();
        checkKeptBeside(refusal, rows);
        EXPECT_EQ(bytesOf(file), before) << "the file stays as it was";
        EXPECT_TRUE(t.ChangedSinceSave());
        ASSERT_TRUE(other.end(false));
        EXPECT_EQ(refusalOf(t), "saved") << "free again";
        EXPECT_EQ(namesOf(file), rows);
    }

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave the file to another user (uid 65534)";
    // This program runs as uid 65534 in a child; the file and its folder are its own until
    // another program (root, here) takes the file and makes it unreadable to it.
    const QString folder = path("nobody");
    const QString own = folder + "/sports.hvd";
    const QString report = folder + "/report";   // where the child may write
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(hvtest::homeDir()).constData(), 0755), 0);
    makeTable(own, 50, 1);
    const QByteArray before = bytesOf(own);
    for (const QString &p : {folder, own}) ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
    int loaded[2], taken[2];
    ASSERT_EQ(::pipe(loaded), 0);
    ASSERT_EQ(::pipe(taken), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        QStringList said;
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        DataSet t;
        try {
            t.LoadFromFile(own);
            t.AppendRecord({50, "Entered here"});
        } catch (const std::exception &) {
            _exit(4);
        }
        char c = 'l';
        if (::write(loaded[1], &c, 1) != 1 || ::read(taken[0], &c, 1) != 1) _exit(5);
        try {
            t.SaveToFile(own);
            said << "saved";
        } catch (const ETableFileUnavailable &e) {
            said << e.message();
        } catch (const EDatabaseError &e) {
            said << "not refused as unavailable: " + e.message();
        }
        for (t.First(); !t.Eof(); t.Next()) said << t.FieldByName("Name")->AsString();
        writeText(report, said.join('\n').toUtf8());
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(loaded[0], &c, 1), 1) << "the child loaded the table";
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0600), 0);
    ASSERT_EQ(::write(taken[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child exit " << WEXITSTATUS(status);
    for (int fd : {loaded[0], loaded[1], taken[0], taken[1]}) ::close(fd);
    QStringList said = QString::fromUtf8(bytesOf(report)).split('\n');
    ASSERT_GT(said.size(), 1);
    const QString refusal = said.takeFirst();
    EXPECT_TRUE(refusal.startsWith(QString("Table file '%1' could not be opened: this user may not read it (%2).")
                                       .arg(own, QString::fromLocal8Bit(std::strerror(EACCES)))))
        << refusal.toStdString();
    const QStringList beside = besideOf(own);
    ASSERT_EQ(beside.size(), 1) << beside.join(", ").toStdString();
    EXPECT_TRUE(beside[0].contains(QRegularExpression("^sports\\.hvd\\.unsaved-[^-]+-\\d{8}_\\d{6}$"))) << beside[0].toStdString();
    EXPECT_TRUE(refusal.contains(folder + "/" + beside[0])) << refusal.toStdString();
    EXPECT_EQ(namesOf(folder + "/" + beside[0]), said) << "this program's rows are kept";
    EXPECT_EQ(bytesOf(own), before) << "the other user's file stays as it was";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
}

// A save of a table's own file that fails in any other way (here the file the save writes
// first is in the way) keeps the table's rows beside the file as well, and says where; the
// table stays changed and is saved once the way is clear. A copy written to another file loses
// nothing when it fails: nothing is kept beside it. Where nothing can be written at all (a
// folder this user may not write), the error says the rows could not be kept either.
TEST(DataSetFileInUse, ASaveOfTheTablesOwnFileThatFailsKeepsTheRowsBeside) {
    const QString file = path("goals.hvd");
    const QString obstacle = file + ".saving";
    struct Case {
        const char *what;
        QString fileName;   // the table's own file
        bool keptBeside;
    };
    const Case cases[] = {{"the table's own file", file, true}, {"a copy of a table of another file", path("other.hvd"), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : besideOf(file)) QDir(path(name)).removeRecursively(), QFile::remove(path(name));
        QFile::remove(file);
        ASSERT_TRUE(QDir().mkpath(obstacle + "/in the way"));
        DataSet t;
        t.SetFileName(c.fileName);
        t.AddField("Key", FieldType::Integer);
        t.AddField("Name", FieldType::String, 40);
        t.CreateDataSet();
        t.AppendRecord({1, "Entered here"});
        QString error;
        try {
            t.SaveToFile(file);
        } catch (const ETableFileUnavailable &e) {
            error = "taken for unavailable: " + e.message();
        } catch (const EDatabaseError &e) {
            error = e.message();
        }
        EXPECT_TRUE(error.startsWith(QString("Table file '%1'").arg(file))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(t.ChangedSinceSave());
        QStringList beside = besideOf(file);
        beside.removeAll(QFileInfo(obstacle).fileName());
        if (c.keptBeside) {
            ASSERT_EQ(beside.size(), 1) << beside.join(", ").toStdString();
            EXPECT_TRUE(beside[0].contains(QRegularExpression("^goals\\.hvd\\.unsaved-[^-]+-\\d{8}_\\d{6}$"))) << beside[0].toStdString();
            EXPECT_TRUE(error.endsWith(QString(" This program's rows were saved beside it, in the table file \"%1\".").arg(path(beside[0]))))
                << error.toStdString();
            EXPECT_EQ(t.RowsKeptBeside(), path(beside[0]));
            EXPECT_EQ(namesOf(path(beside[0])), QStringList({"Entered here"}));
        } else {
            EXPECT_EQ(beside, QStringList());
            EXPECT_EQ(t.RowsKeptBeside(), "");
            EXPECT_FALSE(error.contains("beside")) << error.toStdString();
        }
        ASSERT_TRUE(QDir(obstacle).removeRecursively());
        t.SaveToFile(file);
        EXPECT_EQ(namesOf(file), QStringList({"Entered here"})) << "saved once the way is clear";
        EXPECT_EQ(t.RowsKeptBeside(), "");
    }

    const QStringList wrong = hvtest::asOrdinaryUser([](const QString &folder, QStringList &wrong) {
        const QString diary = folder + "/diary";
        const QString own = diary + "/goals.hvd";
        QDir().mkpath(diary);
        makeTable(own, 20, 1);
        const QByteArray before = bytesOf(own);
        DataSet t;
        t.SetFileName(own);
        t.LoadFromFile(own);
        t.AppendRecord({20, "Entered here"});
        ::chmod(QFile::encodeName(diary).constData(), 0555);
        QString error;
        try {
            t.SaveToFile(own);
        } catch (const EDatabaseError &e) {
            error = e.message();
        }
        ::chmod(QFile::encodeName(diary).constData(), 0755);
        if (!error.contains(" This program's rows could not be kept beside it either: ")) wrong << "refusal: " + error;
        if (!t.RowsKeptBeside().isEmpty()) wrong << "kept in " + t.RowsKeptBeside();
        if (bytesOf(own) != before) wrong << "the file changed";
        if (!besideOf(own).isEmpty()) wrong << "beside: " + besideOf(own).join(", ");
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
}

} // namespace dataset_file_in_use_test
