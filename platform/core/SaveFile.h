#pragma once
// Writing a file through QSaveFile so that a write that fails (a disk that filled) is seen,
// with its reason, and the cut file is never put in place of the one it replaces.

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <stdexcept>

namespace hv {

// A file, or a folder, that could not be written: which, and why in the system's words
// ("No space left on device"). Its text names both.
class EFileNotWritten : public std::runtime_error {
public:
    EFileNotWritten(const QString &APath, const QString &AReason)
        : EFileNotWritten(QStringLiteral("The file %1 cannot be written: %2"), APath, AReason) {}
    static EFileNotWritten Folder(const QString &APath, const QString &AReason) {
        return EFileNotWritten(QStringLiteral("The folder %1 cannot be written: %2"), APath, AReason);
    }
    QString path() const { return FPath; }
    QString reason() const { return FReason; }
    QString text() const { return FText; }

private:
    EFileNotWritten(const QString &AForm, const QString &APath, const QString &AReason)
        : std::runtime_error(AForm.arg(QDir::toNativeSeparators(APath), AReason).toStdString()), FPath(APath),
          FReason(AReason), FText(AForm.arg(QDir::toNativeSeparators(APath), AReason)) {}
    QString FPath, FReason, FText;
};

// Why writing AFile failed. A write cut short sets no reason of its own; writing out what is
// left, which then writes nothing, sets it.
inline QString SaveFileError(QFileDevice &AFile) {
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

// Writes AFileName whole by AWrite and puts it in place: true when it is. Otherwise the file
// there before stays, and AWhy (where given) gets the system's reason, empty when the failure
// was not the file's (AWrite gave up).
inline bool SaveFileWhole(const QString &AFileName, const std::function<bool(QSaveFile &)> &AWrite,
                          QString *AWhy = nullptr) {
    QSaveFile file(AFileName);
    if (file.open(QIODevice::WriteOnly) && AWrite(file) && CommitSaveFile(file))
        return true;
    if (AWhy) {
        // A write cut short may hold no reason yet: what is left is written out for it.
        const QString why = SaveFileError(file);
        *AWhy = file.error() == QFileDevice::NoError ? QString() : why;
    }
    return false;
}

} // namespace hv
