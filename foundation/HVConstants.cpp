/*
 * Gives the maker's support address and web site, read from the maker key in the registry with
 * built-in defaults, and builds the unsupported-file message from the address.
 */
#include "foundation/HVConstants.h"
#include "foundation/HVUtilities.h"

namespace {
const QString kMakerKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Maker");
const QString kDefaultSupportAddress = QStringLiteral("support@halvoran.com");
const QString kDefaultWebSite = QStringLiteral("https://www.halvoran.com");

QString readSetting(const QString &AName, const QString &ADefault) {
    try {
        // A missing or blank value gives the default, and any error reading the registry gives the
        // default too.
        return RegReadStringNotBlank(kMakerKey, AName, ADefault, ADefault);
    } catch (...) {
        return ADefault;
    }
}
} // namespace

// Readers used before start-up finished (tests, the agent) still get the full text.
QString UnsupportedFileMessage = UnsupportedFileText(kDefaultSupportAddress);

QString MakerSupportAddress() { return readSetting(QStringLiteral("SupportAddress"), kDefaultSupportAddress); }

QString MakerWebSite() { return readSetting(QStringLiteral("WebSite"), kDefaultWebSite); }

QString MakerWebSiteCaption() {
    QString caption = MakerWebSite().trimmed();
    const int scheme = caption.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        caption.remove(0, scheme + 3);
    // The loop removes every trailing slash: "x.y//" becomes "x.y".
    while (caption.endsWith(QLatin1Char('/')))
        caption.chop(1);
    return caption;
}

QString UnsupportedFileText(const QString &AAddress) {
    return QStringLiteral("The version or format of the heart rate file is not currently supported.\r\n\r\n"
                          "This may happen when the manufacturer updates their hardware or software.\r\n\r\n"
                          "Please send the file to ") +
           AAddress + QStringLiteral(" so that we can provide an update.");
}

// The address is rebuilt from the registry, replacing the default used before start-up.
void InitializeHVConstants() { UnsupportedFileMessage = UnsupportedFileText(MakerSupportAddress()); }

void FinalizeHVConstants() { UnsupportedFileMessage.clear(); }
