// Whether a file the user named can be written, asked before any work: as an ordinary user,
// whose rights the file system holds to (the tests run as root, whose rights it does not).
#include "platform/ui/WritableFile.h"
#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace writablefile {

bool WriteFile(const QString &AFile, const QByteArray &ABytes, int AMode) {
    {
        QFile f(AFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size())
            return false;
    }
    return ::chmod(QFile::encodeName(AFile).constData(), mode_t(AMode)) == 0;
}

QByteArray ReadFile(const QString &AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Everything in a folder, hidden files too.
QStringList Listing(const QString &AFolder) {
    return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace writablefile

using namespace writablefile;

// A file is writable where a save can make its temporary file beside it and put it in the
// file's place: in a folder the user may write, over a plain file the user may write. The
// reason says why not in the system's words, and the question leaves nothing behind.
TEST(WritableFile, AFileIsWritableWhereASaveCanPutItAndTheReasonSaysWhyNot) {
    // A folder of root's that others may only read, with a file anyone may write.
    const QString roots = hvtest::homeDir() + "/roots";
    ASSERT_TRUE(QDir().mkpath(roots));
    ASSERT_EQ(::chmod(QFile::encodeName(roots).constData(), 0755), 0);
    ASSERT_TRUE(WriteFile(roots + "/open.txt", "open", 0666));
    const QStringList rootsBefore = Listing(roots);

    const QStringList wrong = hvtest::asOrdinaryUser([&](const QString &folder, QStringList &AWrong) {
        if (!WriteFile(folder + "/own.txt", "own", 0644) || !WriteFile(folder + "/locked.txt", "locked", 0444) ||
            !QDir().mkpath(folder + "/sub") ||
            !QFile::link(folder + "/own.txt", folder + "/link.txt") ||
            !QFile::link(roots + "/open.txt", folder + "/link-to-roots.txt")) {
            AWrong << "no files to try";
            return;
        }
        const QStringList before = Listing(folder);
        const QString denied = qt_error_string(EACCES);
        const struct {
            const char *what;
            QString file;
            QString reason;   // empty: writable
        } cases[] = {
            {"a new file in its own folder", folder + "/new.xlsx", {}},
            {"its own file, replaced", folder + "/own.txt", {}},
            {"a link to its own file", folder + "/link.txt", {}},
            {"its own file it made read-only", folder + "/locked.txt", denied},
            {"a new file in a folder of root's", roots + "/new.xlsx", denied},
            {"a file anyone may write, in a folder of root's", roots + "/open.txt", denied},
            {"a link to that file, from its own folder", folder + "/link-to-roots.txt", denied},
            {"a folder that is not there", folder + "/missing/new.xlsx", qt_error_string(ENOENT)},
            {"a path through a plain file", folder + "/own.txt/new.xlsx", qt_error_string(ENOTDIR)},
            {"a folder", folder + "/sub", qt_error_string(EISDIR)},
            {"a device", "/dev/null", "It is not a plain file"},
            {"no name", "", qt_error_string(ENOENT)},
        };
        for (const auto &c : cases) {
            QString reason = "(untouched)";
            const bool writable = hv::CheckWritable(c.file, reason);
            if (writable != c.reason.isEmpty() || reason != c.reason)
                AWrong << QStringLiteral("%1: %2, \"%3\"").arg(c.what, writable ? "writable" : "not writable", reason);
        }
        if (Listing(folder) != before)
            AWrong << "left in its folder: " + Listing(folder).join(", ");
        if (ReadFile(folder + "/own.txt") != "own" || ReadFile(folder + "/locked.txt") != "locked")
            AWrong << "a file it was asked about changed";
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
    EXPECT_EQ(Listing(roots), rootsBefore);
    EXPECT_EQ(ReadFile(roots + "/open.txt"), "open");
}
