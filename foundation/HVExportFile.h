#pragma once
// The one way a document the user named in a save dialog is written: an export of a grid or
// the calendar, the Outlook file, a picture of a chart or the calendar, the weekly report.

#include "platform/export/TableExport.h"
#include <QString>
#include <functional>

// Writes AFileName by AWrite, which shows its own busy sign and progress: they end with it.
// The file is checked first: where it cannot be created or replaced, the plain error box says
// so at once and AWrite never runs. A write that fails even so (hv::EExportError: a full disk)
// is said in the same box. Either way the folder the save dialog remembered is not kept.
// True when the document was written.
bool WriteExportFile(const QString &AFileName, const std::function<void()> &AWrite);

// The error to throw where a picture could not be saved as AFileName: AWhy, the system's
// reason of the write that failed; else why, where the file can be told no longer to be
// writable; else that the picture could not be saved.
hv::EExportError PictureNotWritten(const QString &AFileName, const QString &AWhy = {});
