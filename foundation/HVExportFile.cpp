/*
 * Runs a caller's writer only after the file is checked, turns an hv::EExportError into the
 * cannot-be-written box, and builds that error for a failed picture save.
 */
#include "foundation/HVExportFile.h"
#include "platform/ui/WritableFile.h"

bool WriteExportFile(const QString &AFileName, const std::function<void()> &AWrite) {
    if (!hv::EnsureWritable(AFileName))
        return false;
    try {
        AWrite();
    } catch (const hv::EExportError &E) {
        // Whatever AWrite showed while it worked has gone by now.
        hv::SayCannotBeWritten(AFileName, E.reason().isEmpty() ? E.message() : E.reason());
        return false;
    }
    return true;
}

hv::EExportError PictureNotWritten(const QString &AFileName, const QString &AWhy) {
    QString reason = AWhy;
    // CheckWritable fills reason for a file that is not writable; the generic sentence is used
    // only while the file still looks writable.
    if (reason.isEmpty() && hv::CheckWritable(AFileName, reason))
        reason = QStringLiteral("The picture could not be saved");
    return hv::EExportError::CannotWrite(AFileName, reason);
}
