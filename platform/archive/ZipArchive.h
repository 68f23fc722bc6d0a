#pragma once
// Zip extraction through libzip. Entries are written below the destination folder only:
// an entry whose path is absolute, climbs out with "..", names a drive or is a
// symbolic link is refused, and the rest of the archive is still extracted. Folders
// already in the destination are resolved before any folder is made, so an entry whose
// way leads through a link out of the destination is refused with nothing made outside.

#include <QString>
#include <QStringList>

namespace hv {

struct ZipExtractResult {
    bool opened = false;     // the archive could be read
    QStringList written;     // files written, as paths relative to the destination
    QStringList refused;     // entry names refused as unsafe
    QStringList failed;      // entries that could not be read or written
    // The first entry that could not be written (a full disk), not one that could not be read,
    // as a path in the destination, and why, in the system's words ("No space left on device").
    QString unwritten, writeError;
};

// AFilter: wildcard patterns separated by ";" (for example "*.fit"), matched without
// regard to case against each top-level item of the archive (a file, or a folder with
// everything in it); empty extracts everything. Existing files are replaced.
ZipExtractResult ExtractZip(const QString &zipFile, const QString &destFolder, const QString &filter = {});

// Whether an entry name (as stored: "/" or "\" separators) stays below the destination;
// on success relative holds the cleaned relative path ("a/b.fit"; a folder entry keeps no slash).
bool SafeZipEntryPath(const QString &entryName, QString &relative);

} // namespace hv
