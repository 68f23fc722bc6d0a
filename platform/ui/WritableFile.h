#pragma once
// Whether a file the user named can be written where it is named, asked before any work
// starts, and the box that says when it cannot.

#include <QString>

namespace hv {

// Whether AFileName can be created, or replaced, the way the program's saves write a file: a
// temporary file beside it, renamed over it. So its folder must exist and take a new file (one
// is made there and removed again), and an existing file must be a plain file this user may
// write. A link is followed to the file it names. AReason: why not, in the system's words.
// Nothing is left behind. Holds for the user the program runs as: made by trying, not by
// reading the permission bits.
bool CheckWritable(const QString &AFileName, QString &AReason);

// "The file /x/y.xlsx cannot be written: Permission denied"
QString CannotBeWrittenText(const QString &AFileName, const QString &AReason);

// The plain error box that says AFileName cannot be written and why; the folder the last save
// dialog remembered for it is not kept.
void SayCannotBeWritten(const QString &AFileName, const QString &AReason);

// CheckWritable, and SayCannotBeWritten when it fails. True when the file can be written.
bool EnsureWritable(const QString &AFileName);

} // namespace hv
