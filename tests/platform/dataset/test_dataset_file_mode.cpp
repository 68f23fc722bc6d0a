// A table file keeps its mode when a save writes it whole, and the rows a refused save keeps
// beside it take the mode of the table they stand for: a table only its owner may read is
// never written where others can read it, and one its owner may not write is saved all the
// same and stays so. The first table of a folder gets the usual mode; one made beside others
// takes theirs.
#include "platform/dataset/DataSet.h"
#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

namespace dataset_file_mode_test {

using namespace hv;

mode_t modeOf(const QString &p) {
    struct stat st {};
    return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

ino_t inodeOf(const QString &p) {
    struct stat st {};
    return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_ino : 0;
}

void declare(DataSet &t) {
    t.AddField("Key", FieldType::Integer);
    t.AddField("Name", FieldType::String, 40);
}

void fill(DataSet &t, int rows, const QString &name) {
    declare(t);
    t.CreateDataSet();
    for (int k = 0; k < rows; ++k) t.AppendRecord({k, name});
}

// A table of 20 rows named after its file, saved at APath in the mode of AModeOf's table.
void save(const QString &APath, const QString &AModeOf) {
    DataSet t;
    fill(t, 20, QFileInfo(APath).fileName());
    t.SaveToFile(APath, AModeOf);
}

void renameFirst(DataSet &t, const QString &name) {
    t.First();
    t.Edit();
    t.Fields(1)->SetAsString(name);
    t.Post();
}

} // namespace dataset_file_mode_test

TEST(DataSetFileMode, AWholeSaveAndTheRowsKeptBesideKeepTheTablesMode) {
    using namespace dataset_file_mode_test;
    const mode_t savedMask = ::umask(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        // Each the first table of its folder.
        const QString folder = hvtest::homeDir() + QStringLiteral("/table-%1").arg(mode, 0, 8);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/table.hvd";
        {
            DataSet t;
            fill(t, 50, "new");
            t.SaveToFile(file);
        }
        EXPECT_EQ(modeOf(file), mode_t(0644)) << "a new table";
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);

        // Written whole: another table saved over it.
        const ino_t before = inodeOf(file);
        {
            DataSet t;
            fill(t, 60, "whole");
            t.SaveToFile(file);
        }
        EXPECT_NE(inodeOf(file), before) << "written whole";
        EXPECT_EQ(modeOf(file), mode);

        // Another program saves first: this table's rows are kept beside the file.
        DataSet mine;
        mine.LoadFromFile(file);
        {
            DataSet theirs;
            theirs.LoadFromFile(file);
            renameFirst(theirs, "theirs");
            theirs.SaveToFile(file);
        }
        renameFirst(mine, "mine");
        EXPECT_THROW(mine.SaveToFile(file), EDatabaseError);
        const QStringList kept = QDir(folder).entryList({QFileInfo(file).fileName() + ".unsaved-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
        EXPECT_EQ(modeOf(folder + "/" + kept[0]), mode) << "the rows kept beside it";
        EXPECT_EQ(modeOf(file), mode);
    }
    ::umask(savedMask);
}

namespace dataset_file_mode_test {

QStringList namesIn(const QString &file) {
    DataSet t;
    t.LoadFromFile(file);
    QStringList names;
    for (t.First(); !t.Eof(); t.Next()) names << t.Fields(1)->AsString();
    return names;
}

QStringList besideOf(const QString &file) {
    const QFileInfo info(file);
    QStringList out = QDir(info.absolutePath()).entryList({info.fileName() + "*"}, QDir::Files | QDir::Hidden);
    out.removeAll(info.fileName());
    return out;
}

} // namespace dataset_file_mode_test

// A table its owner may not write (as files copied back from a disc are, 0444) is saved by
// its owner all the same, written whole, and has its mode again afterwards: the file that
// replaces it is made writable and takes the mode once written. The rows of a save another
// program's save refused are kept beside it, in a copy of the table's mode, which the next
// refusal brings up to date. Run as an ordinary user, whom permissions hold back.
TEST(DataSetFileMode, ATableItsOwnerMayNotWriteIsSavedAndKeepsItsMode) {
    using namespace dataset_file_mode_test;
    const QStringList wrong = hvtest::asOrdinaryUser([](const QString &folder, QStringList &wrong) {
        auto expect = [&wrong](bool ok, const QString &what) {
            if (!ok) wrong << what;
        };
        for (const mode_t mode : {mode_t(0444), mode_t(0400), mode_t(0440)}) {
            const QString at = QString::number(mode, 8) + ": ";
            const QString file = folder + QStringLiteral("/table-%1.hvd").arg(mode, 0, 8);
            {
                DataSet t;
                fill(t, 50, "first");
                t.SaveToFile(file);
            }
            ::chmod(QFile::encodeName(file).constData(), mode);
            DataSet mine;
            mine.SetFileName(file);
            mine.LoadFromFile(file);
            for (const char *name : {"edited", "edited again"}) {
                renameFirst(mine, name);
                QString error;
                try {
                    mine.SaveToFile(file);
                } catch (const std::exception &e) {
                    error = e.what();
                }
                expect(error.isEmpty(), at + "saved: " + error);
                expect(!mine.ChangedSinceSave(), at + "saved, so unchanged since");
                expect(namesIn(file).value(0) == name, at + "the row in the table: " + namesIn(file).value(0));
                expect(modeOf(file) == mode, at + "the table's mode again: " + QString::number(modeOf(file), 8));
                expect(besideOf(file).isEmpty(), at + "nothing beside: " + besideOf(file).join(", "));
            }

            // Another program saves first: this table's rows are kept beside, twice in one copy.
            {
                DataSet theirs;
                theirs.LoadFromFile(file);
                renameFirst(theirs, "theirs");
                theirs.SaveToFile(file);
            }
            expect(modeOf(file) == mode, at + "their save keeps the mode too");
            for (const char *name : {"mine", "mine again"}) {
                renameFirst(mine, name);
                QString error;
                try {
                    mine.SaveToFile(file);
                } catch (const EDatabaseError &e) {
                    error = e.message();
                }
                const QStringList kept = besideOf(file);
                expect(kept.size() == 1, at + "one copy beside: " + kept.join(", "));
                if (kept.size() != 1) continue;
                const QString copy = folder + "/" + kept[0];
                expect(error.contains("This program's rows were saved beside it, in the table file \"" + copy + "\"."),
                       at + "the refusal names the copy: " + error);
                expect(mine.RowsKeptBeside() == copy, at + "kept in " + mine.RowsKeptBeside());
                expect(namesIn(copy).value(0) == name, at + "the row in the copy: " + namesIn(copy).value(0));
                expect(modeOf(copy) == mode, at + "the copy's mode: " + QString::number(modeOf(copy), 8));
            }
            expect(namesIn(file).value(0) == "theirs", at + "their save stays");
            mine.SetFileName(QString());   // not refused once more at its end
        }
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
}

// A table written where a file that could not be read lay, once that file was moved aside (as
// the table opened, or by the save itself), takes that file's mode, and so does the copy of its
// rows a save that then fails keeps beside it: a table only its owner may read is never written
// anew where others can read it.
TEST(DataSetFileMode, ATableWrittenAnewWhereADamagedFileLayTakesItsMode) {
    const mode_t savedMask = ::umask(022);
    enum class How { MovedAtOpen, MovedBySave, SaveFails };
    const struct {
        const char *what;
        How how;
    } cases[] = {
        {"moved aside as it opened, then saved", How::MovedAtOpen},
        {"moved aside by the save", How::MovedBySave},
        {"moved aside, then a save that fails", How::SaveFails},
    };
    int n = 0;
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(QString::number(mode, 8).toStdString() + ", " + c.what);
            const QString file = hvtest::homeDir() + QStringLiteral("/anew-%1.hvd").arg(++n);
            {
                QFile damaged(file);
                ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
                damaged.write(QByteArray(3000, '\x5a'));
            }
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
            DataSet t;
            dataset_file_mode_test::declare(t);
            t.SetFileName(file);
            EXPECT_THROW(t.LoadFromFile(file), EDatabaseError);
            if (c.how != How::MovedBySave) ASSERT_FALSE(t.MoveUnreadableFileAside(false).isEmpty());
            t.CreateDataSet();
            t.AppendRecord({1, "anew"});
            const QString obstacle = file + ".saving/in the way";
            if (c.how == How::SaveFails) ASSERT_TRUE(QDir().mkpath(obstacle));
            QString error;
            try {
                t.SaveToFile(file);
            } catch (const EDatabaseError &e) {
                error = e.message();
            }
            const QStringList damaged = QDir(hvtest::homeDir()).entryList({QFileInfo(file).fileName() + ".damaged-*"}, QDir::Files);
            ASSERT_EQ(damaged.size(), 1);
            EXPECT_EQ(dataset_file_mode_test::modeOf(hvtest::homeDir() + "/" + damaged[0]), mode) << "the damaged file as it was";
            if (c.how == How::SaveFails) {
                EXPECT_FALSE(error.isEmpty());
                ASSERT_FALSE(t.RowsKeptBeside().isEmpty()) << error.toStdString();
                EXPECT_EQ(dataset_file_mode_test::modeOf(t.RowsKeptBeside()), mode) << "the rows kept beside";
                ASSERT_TRUE(QDir(file + ".saving").removeRecursively());
            } else {
                EXPECT_EQ(error, "");
                EXPECT_EQ(dataset_file_mode_test::modeOf(file), mode) << "the table written anew";
            }
            t.SetFileName(QString());
        }
    }
    ::umask(savedMask);
}

// A table written where there was none takes the mode the table files beside it all share, so
// that a diary only its owner may read stays so; the first table of a folder gets the usual
// mode, and files that are no tables do not count. The rows a refused save keeps beside a table
// take that table's own mode, whatever the tables beside it are.
TEST(DataSetFileMode, ATableMadeAnewTakesTheModeOfTheTablesBesideIt) {
    using namespace dataset_file_mode_test;
    const mode_t savedMask = ::umask(022);
    const QString folder = hvtest::homeDir() + "/diary/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto make = [&](const QString &AName) {
        DataSet t;
        fill(t, 20, AName);
        t.SaveToFile(folder + AName);
        return QString::number(modeOf(folder + AName), 8).toStdString();
    };
    EXPECT_EQ(make("first.hvd"), "644") << "the first table of the folder";
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "first.hvd").constData(), 0600), 0);
    {
        QFile other(folder + "notes.txt");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "notes.txt").constData(), 0666), 0);
    EXPECT_EQ(make("second.hvd"), "600");
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "first.hvd").constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "second.hvd").constData(), 0604), 0);
    EXPECT_EQ(make("third.hvd"), "600") << "the bits 0640 and 0604 share";

    // A table of its own mode among them: the rows its refused save keeps beside it.
    make("own.hvd");
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "own.hvd").constData(), 0644), 0);
    DataSet mine;
    mine.LoadFromFile(folder + "own.hvd");
    {
        DataSet theirs;
        theirs.LoadFromFile(folder + "own.hvd");
        renameFirst(theirs, "theirs");
        theirs.SaveToFile(folder + "own.hvd");
    }
    renameFirst(mine, "mine");
    EXPECT_THROW(mine.SaveToFile(folder + "own.hvd"), EDatabaseError);
    const QStringList kept = QDir(folder).entryList({"own.hvd.unsaved-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(modeOf(folder + kept[0]), mode_t(0644));
    EXPECT_EQ(modeOf(folder + "own.hvd"), mode_t(0644));
    ::umask(savedMask);
}

// A copy of a table written in another folder (a backup, a restore building the diary anew)
// takes the mode of the table it stands for; where that table has no file, the mode the table
// files beside it share, not that of the files beside the copy. As a user who is not root.
TEST(DataSetFileMode, ACopyElsewhereTakesTheModeOfTheTableItStandsFor) {
    using namespace dataset_file_mode_test;
    const mode_t savedMask = ::umask(022);
    const QStringList wrong = hvtest::asOrdinaryUser([](const QString &folder, QStringList &wrong) {
        const QString diary = folder + "/diary/", elsewhere = folder + "/elsewhere/";
        if (!QDir().mkpath(diary) || !QDir().mkpath(elsewhere)) {
            wrong << "no folders";
            return;
        }
        const auto expect = [&wrong](const QString &APath, mode_t AMode) {
            if (modeOf(APath) != AMode)
                wrong << QFileInfo(APath).fileName() + ": " + QString::number(modeOf(APath), 8) + ", not " +
                             QString::number(AMode, 8);
        };
        save(diary + "a.hvd", {});
        save(diary + "b.hvd", {});
        ::chmod(QFile::encodeName(diary + "a.hvd").constData(), 0640);
        ::chmod(QFile::encodeName(diary + "b.hvd").constData(), 0604);
        save(elsewhere + "a.hvd", diary + "a.hvd");
        expect(elsewhere + "a.hvd", 0640);
        save(elsewhere + "c.hvd", diary + "c.hvd");
        expect(elsewhere + "c.hvd", 0600);   // the bits 0640 and 0604 share, not the copy a's 0640
        expect(diary + "a.hvd", 0640);
        if (QFileInfo::exists(diary + "c.hvd"))
            wrong << "the table it stands for was written";
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
    ::umask(savedMask);
}

// A table written in a folder its owner may not write in (its mode taken from read-only
// tables, 0500) is refused for that reason, in the system's words: never for a file that "is
// not there", which is what the database says once it has fallen back to reading the file it
// could not make. The first table of such a folder, one beside another, and a copy standing
// for a table elsewhere. As a user who is not root.
TEST(DataSetFileMode, ATableAFolderRefusesIsRefusedForTheRealReason) {
    using namespace dataset_file_mode_test;
    const QStringList wrong = hvtest::asOrdinaryUser([](const QString &folder, QStringList &wrong) {
        const QString empty = folder + "/empty/", beside = folder + "/beside/", diary = folder + "/diary/";
        if (!QDir().mkpath(empty) || !QDir().mkpath(beside) || !QDir().mkpath(diary)) {
            wrong << "no folders";
            return;
        }
        save(beside + "other.hvd", {});
        save(diary + "table.hvd", {});
        ::chmod(QFile::encodeName(diary + "table.hvd").constData(), 0400);
        for (const QString &f : {empty, beside})
            ::chmod(QFile::encodeName(f).constData(), 0500);
        const QString denied = QString::fromLocal8Bit(strerror(EACCES));
        const struct {
            const char *what;
            QString path, modeOf;
        } cases[] = {
            {"the first table of the folder", empty + "table.hvd", {}},
            {"a table beside another", beside + "table.hvd", {}},
            {"a copy of a read-only table", empty + "copy.hvd", diary + "table.hvd"},
        };
        for (const auto &c : cases) {
            QString message = "saved", reason;
            try {
                save(c.path, c.modeOf);
            } catch (const EDatabaseError &e) {
                message = e.message();
                reason = e.reason();
            }
            if (reason != denied || !message.contains(denied))
                wrong << QString("%1: \"%2\" (%3)").arg(c.what, message, reason);
            const QStringList left = QDir(QFileInfo(c.path).absolutePath())
                                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            if (left != (c.path.startsWith(beside) ? QStringList{"other.hvd"} : QStringList()))
                wrong << QString("%1: the folder holds %2").arg(c.what, left.join(", "));
        }
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
}
