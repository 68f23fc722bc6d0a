#pragma once
// Writing a file through QSaveFile so that a write that fails (a disk that filled) is seen,
// with its reason, and the cut file is never put in place of the one it replaces.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace hv {

// Why writing AFile failed. A write cut short sets no reason of its own; writing out what is
// left, which then writes nothing, sets it.
inline QString SaveFileError(QSaveFile &AFile) {
    if (AFile.isOpen())
        AFile.flush();
    return AFile.errorString();
}

// Writes ABytes whole to AFile, going on after a write that was cut short, so that the one
// that fails says why. False when not all of it was written.
inline bool WriteAll(QSaveFile &AFile, const QByteArray &ABytes) {
    for (qint64 done = 0; done < ABytes.size();) {
        const qint64 written = AFile.write(ABytes.constData() + done, ABytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Commits AFile, written whole. Qt's commit does not see a failure of the write it makes
// itself from its buffer (a disk that filled at the file's end) and would put the cut file in
// place: the buffer is written out first, and where that fails nothing is committed, so the
// QSaveFile drops its file and the old one stays. False, with AFile's error, when the file is
// not in place.
inline bool CommitSaveFile(QSaveFile &AFile) {
    if (!AFile.flush()) {
        SaveFileError(AFile);
        return false;
    }
    return AFile.commit();
}

} // namespace hv
