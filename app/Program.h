#pragma once
// The program once its application object is made: the instance check, the modules, the
// session-end handlers, the main block with the main window, and the end. Tests run it as
// the program runs it, in a process of their own.
#include <QStringList>

// AArguments: the program's, without its own name. The program's exit code.
int RunProgram(const QStringList &AArguments);
