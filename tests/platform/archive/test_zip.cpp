/*
 * Tests hv::ExtractZip and hv::SafeZipEntryPath using archives built on the spot with libzip in
 * the test home folder. The archives mix ordinary members with names that climb out through "..",
 * absolute paths, backslashes, drive letters and symlink entries, and the destinations hold links
 * placed there beforehand. Each test then checks the written, refused and failed lists, which
 * follow archive order, and looks at the file system to confirm nothing landed outside the
 * destination.
 */
#include "platform/archive/ZipArchive.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <zip.h>
#include <unistd.h>

namespace {

// One archive member; when symlink is set, data becomes the link target rather than file contents.
struct Entry {
    QString name;
    QByteArray data;
    bool symlink = false;
};

// Creates or truncates the archive at path and adds each entry from its buffer (free flag 0, so
// libzip never frees it). It returns path so a call can sit inline where an archive name is
// needed; failures are only recorded through EXPECT, so a test still goes on.
QString makeZip(const QString &path, const QList<Entry> &entries) {
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(za, nullptr);
    for (const Entry &e : entries) {
        // libzip reads the data when the archive is closed; the entries outlive that.
        zip_source_t *src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        // Names are stored flagged as UTF-8, so non-ASCII names reach the extractor unchanged.
        const zip_int64_t idx = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(idx, 0) << e.name.toStdString();
        // The upper 16 bits of the external attributes carry the Unix mode, so S_IFLNK|0777 marks
        // the entry as a symbolic link.
        if (e.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    EXPECT_EQ(zip_close(za), 0);
    return path;
}

} // namespace

TEST(Zip, EntriesLeavingTheFolderAreRefusedAndTheRestExtracted) {
    // The process id keeps parallel runs apart, and the file is removed first so the later exists
    // check reflects this run only.
    const QString abs = QString("/tmp/hv-abs-%1.txt").arg(getpid());
    QFile::remove(abs);
    const QString home = hvtest::homeDir();
    // Eight entries: two plain ones and six that each try a different way out (parent, absolute,
    // backslash parent, nested parent, drive letter, symlink).
    const QString zip = makeZip(home + "/in.zip", {
        {"a.fit", "FIT"}, {"../evil.txt", "x"}, {abs, "x"}, {"..\\evil2.txt", "x"},
        {"sub/../../evil3.txt", "x"}, {"C:/evil4.txt", "x"}, {"link.fit", "/etc/passwd", true},
        {"sub/c.fit", "C"}});
    const QString dest = home + "/out/dest";
    const hv::ZipExtractResult r = hv::ExtractZip(zip, dest);
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.written, QStringList({"a.fit", "sub/c.fit"}));
    EXPECT_EQ(r.refused.size(), 6);
    // QDir::System makes entryList include broken symlinks too, so an extracted link.fit would
    // show here.
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList({"a.fit", "sub"}));
    EXPECT_FALSE(QFileInfo::exists(home + "/out/evil.txt"));
    EXPECT_FALSE(QFileInfo::exists(home + "/out/evil2.txt"));
    EXPECT_FALSE(QFileInfo::exists(home + "/evil3.txt"));
    EXPECT_FALSE(QFileInfo::exists(abs));
    QFile f(dest + "/a.fit");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "FIT");
}

// Patterns are matched against the top-level item, ignoring case, so "A.FIT" matches "*.fit".
// Several patterns are separated by ";", and naming a folder selects everything inside it.
TEST(Zip, FilterSelectsTopLevelItemsIgnoringCase) {
    const QString home = hvtest::homeDir();
    const QString zip = makeZip(home + "/in.zip", {{"A.FIT", "1"}, {"b.txt", "2"}, {"acts/c.txt", "3"}, {"d.tcx", "4"}});
    EXPECT_EQ(hv::ExtractZip(zip, home + "/o1", "*.fit").written, QStringList({"A.FIT"}));
    EXPECT_EQ(hv::ExtractZip(zip, home + "/o2", "*.fit; *.tcx").written, QStringList({"A.FIT", "d.tcx"}));
    EXPECT_EQ(hv::ExtractZip(zip, home + "/o3", "acts").written, QStringList({"acts/c.txt"}));
}

// A directory link at dest/sub makes sub/x.fit refused. The file link at dest/a.fit is replaced by
// a regular file instead of being written through, so victim.txt never appears.
TEST(Zip, LinksAlreadyInTheFolderAreNotFollowed) {
    const QString home = hvtest::homeDir();
    QDir().mkpath(home + "/dest");
    QDir().mkpath(home + "/elsewhere");
    QFile::link(home + "/elsewhere", home + "/dest/sub");
    QFile::link(home + "/elsewhere/victim.txt", home + "/dest/a.fit");
    const QString zip = makeZip(home + "/in.zip", {{"sub/x.fit", "1"}, {"a.fit", "2"}});
    const hv::ZipExtractResult r = hv::ExtractZip(zip, home + "/dest");
    EXPECT_EQ(r.written, QStringList({"a.fit"}));
    EXPECT_EQ(r.refused, QStringList({"sub/x.fit"}));
    EXPECT_FALSE(QFileInfo::exists(home + "/elsewhere/x.fit"));
    EXPECT_FALSE(QFileInfo::exists(home + "/elsewhere/victim.txt"));
    EXPECT_FALSE(QFileInfo(home + "/dest/a.fit").isSymLink());
}

TEST(Zip, FoldersThroughALinkOutOfTheFolderAreNeverMade) {
    const QString home = hvtest::homeDir();
    const QString dest = home + "/dest";
    QDir().mkpath(dest + "/real");
    QDir().mkpath(home + "/elsewhere");
    QFile::link(home + "/elsewhere", dest + "/sub");       // leads out
    QFile::link(home + "/gone", dest + "/dangling");       // leads nowhere, outside
    QFile::link(dest + "/real", dest + "/inner");          // stays inside
    QFile plain(dest + "/plain.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString zip = makeZip(home + "/in.zip", {
        {"sub/deep/x.fit", "1"}, {"sub/new/", ""}, {"sub/a/b/c/", ""}, {"dangling/x.fit", "2"},
        {"dangling/", ""}, {"inner/deep/y.fit", "3"}, {"plain.txt/z.fit", "4"}, {"fresh/one/two.fit", "5"}});
    const hv::ZipExtractResult r = hv::ExtractZip(zip, dest);
    // inner points inside dest, so y.fit lands in real/deep; fresh/one is created from nothing.
    EXPECT_EQ(r.written, QStringList({"inner/deep/y.fit", "fresh/one/two.fit"}));
    // Both sub and dangling lead outside dest, and dangling points at a path that does not exist,
    // yet both are refused the same way.
    EXPECT_EQ(r.refused, QStringList({"sub/deep/x.fit", "sub/new/", "sub/a/b/c/", "dangling/x.fit", "dangling/"}));
    // Creating a folder under the regular file plain.txt fails, and this counts as failed rather
    // than refused.
    EXPECT_EQ(r.failed, QStringList({"plain.txt/z.fit"}));
    EXPECT_TRUE(QDir(home + "/elsewhere").isEmpty()) << "nothing made outside";
    EXPECT_FALSE(QFileInfo::exists(home + "/gone"));
    EXPECT_TRUE(QFileInfo::exists(dest + "/real/deep/y.fit"));
    EXPECT_TRUE(QFileInfo(dest + "/dangling").isSymLink());
}

// Both a file that is not a real archive and a missing file report opened as false.
TEST(Zip, NotAnArchive) {
    const QString home = hvtest::homeDir();
    QFile f(home + "/bad.zip");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK but not really");
    f.close();
    EXPECT_FALSE(hv::ExtractZip(home + "/bad.zip", home + "/o").opened);
    EXPECT_FALSE(hv::ExtractZip(home + "/missing.zip", home + "/o").opened);
}

// Accepted names drop "." parts, merge repeated slashes, turn backslashes into slashes and lose a
// trailing slash. Any "..", a leading slash or backslash, a drive colon, or nothing left after
// cleanup is rejected. rel is compared only for accepted names.
TEST(Zip, SafeEntryPaths) {
    const struct { const char *name; bool ok; const char *rel; } cases[] = {
        {"a.fit", true, "a.fit"}, {"./x//y/z.fit", true, "x/y/z.fit"}, {"dir/", true, "dir"},
        {"win\\sub\\f.fit", true, "win/sub/f.fit"}, {"..", false, ""}, {"a/../b", false, ""},
        {"/etc/x", false, ""}, {"\\x", false, ""}, {"D:x", false, ""}, {"", false, ""}, {"./", false, ""}};
    for (const auto &c : cases) {
        QString rel;
        EXPECT_EQ(hv::SafeZipEntryPath(c.name, rel), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(rel, c.rel) << c.name;
        }
    }
}
