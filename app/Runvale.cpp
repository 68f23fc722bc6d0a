// Halvoran Runvale: one instance per user, the splash while the tables load, then the
// main window and the message loop.
#include "app/Program.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVStartup.h"

#include <unistd.h>

int main(int argc, char **argv) {
    // Before Qt starts: as root the embedded browser needs its sandbox switched off.
    PrepareBrowserSandbox(unsigned(geteuid()), stderr);
    // The embedded browsers share the window's graphics context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    THVApplication app(argc, argv);
    return RunProgram(QCoreApplication::arguments().mid(1));
}
