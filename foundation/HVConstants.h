#pragma once
// Texts and addresses shared by the program, the device readers and the agent.

#include <QString>

// The message every device reader shows for a file whose version or layout it cannot
// read. Set at start (InitializeHVConstants), cleared at the end.
extern QString UnsupportedFileMessage;

// The maker's support mail address: \Software\Halvoran\RV3\Maker value SupportAddress,
// default "support@halvoran.com".
QString MakerSupportAddress();
// The maker's web site: \Software\Halvoran\RV3\Maker value WebSite, default
// "https://www.halvoran.com".
QString MakerWebSite();
// The web site as a link shows it: without its scheme and a closing "/"
// ("www.halvoran.com").
QString MakerWebSiteCaption();

// UnsupportedFileMessage for a support address.
QString UnsupportedFileText(const QString &AAddress);

void InitializeHVConstants();
void FinalizeHVConstants();
