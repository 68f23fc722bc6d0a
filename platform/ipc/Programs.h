#pragma once
// Programs are started by absolute path from the running program's own folder (or
// from a path the user set), with an argument list and never through a shell.

#include <QString>
#include <QStringList>
#include <functional>

namespace hv {

// The folder of the running program's file, without a trailing separator.
QString programFolder();
// Puts another folder in its place (tests); an empty folder restores the real one.
void setProgramFolder(const QString &folder);
// programFolder() + "/" + fileName.
QString programFile(const QString &fileName);
// A file shipped with the program (a path such as "resources/splash/splash.jpg"): beside the
// program or one or two folders above it (the build folder, a test program inside it);
// where it would lie beside the program when it is nowhere.
QString shippedFile(const QString &relativePath);

// Starts the program at an absolute path with these arguments, detached from this
// one. False when the path is relative or the program could not be started.
bool startProgram(const QString &path, const QStringList &arguments);

// The detached start itself: a program in its own session that inherits none of this one's
// open files or sockets (a long-lived child holding the embedded browser's sockets would keep
// its helper processes alive after this program ends), with standard input from /dev/null.
bool spawnDetached(const QString &path, const QStringList &arguments);

// The starter behind startProgram (a detached process unless a test installs another, which
// then records instead of starting); an empty function restores the real one.
using ProgramStarter = std::function<bool(const QString &path, const QStringList &arguments)>;
void setProgramStarter(ProgramStarter starter);

} // namespace hv
