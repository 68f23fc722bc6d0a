// A table file keeps its mode when a save writes it whole, and the rows a refused save keeps
// beside it take the mode of the table they stand for: a table only its owner may read is
// never written where others can read it. A new table gets the usual mode.
#include "platform/dataset/DataSet.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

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
        const QString file = hvtest::homeDir() + QStringLiteral("/table-%1.hvd").arg(mode, 0, 8);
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
        const QStringList kept = QDir(hvtest::homeDir()).entryList({QFileInfo(file).fileName() + ".unsaved-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
        EXPECT_EQ(modeOf(hvtest::homeDir() + "/" + kept[0]), mode) << "the rows kept beside it";
        EXPECT_EQ(modeOf(file), mode);
    }
    ::umask(savedMask);
}
