#include "foundation/HVUtilities_Agent.h"

#include "platform/ipc/Programs.h"
#include "platform/ipc/WindowSocket.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"

#include <QFileInfo>

namespace {
const char *const kAgentCaption = "Halvoran Agent";
const char *const kAgentFile = "HalvoranAgent";
const char *const kMakerWebAddress = "www.halvoran.com";
} // namespace

bool IsAgentEnabled() {
    hv::Registry reg(hv::RegRoot::CurrentUser);
    if (!reg.OpenKey(QStringLiteral("\\Software\\Halvoran"), true))
        return true;
    // Read at every start: a value of another kind counts as missing.
    return reg.ReadBoolOr(QStringLiteral("Agent"), true);
}

bool IsAgentRunning() { return hv::windowExists(QString::fromLatin1(kAgentCaption)); }

void StartAgent(bool ASilent) {
    const QString path = hv::programFile(QString::fromLatin1(kAgentFile));
    const bool found = QFileInfo(path).isFile();
    if (found && hv::startProgram(path, {QStringLiteral("HRFile")}))
        return;
    // The user who asked for the agent hears why it does not run: missing, or there but not
    // startable (not executable, damaged).
    if (!ASilent)
        MessageDlg((found ? QStringLiteral("The Halvoran Agent could not be started.")
                          : QStringLiteral("The Halvoran Agent cannot be found."))
                       + QStringLiteral("\r\n\r\nPlease contact Halvoran support via ")
                       + QString::fromLatin1(kMakerWebAddress),
                   mtError, mbOK);
}
