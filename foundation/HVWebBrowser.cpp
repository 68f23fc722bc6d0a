/*
 * Keeps the browser's favourites and an address history in the current user's settings through the
 * registry helpers. Each favourite is a key under FFavouriteRegPath holding a "URL" value, built
 * by favouriteKey. All three favourite methods do nothing, or return null, while that path is
 * blank.
 */
#include "foundation/HVWebBrowser.h"

#include "foundation/HVUtilities.h"

THVWebBrowser::THVWebBrowser(QWidget *AOwner) : hv::WebBrowser(AOwner) {}

QString THVWebBrowser::favouriteKey(const QString &AName) const { return FFavouriteRegPath + "\\" + AName; }

void THVWebBrowser::AddFavourite(const QString &AName) {
    if (FFavouriteRegPath.trimmed().isEmpty())
        return;
    RegWriteString(favouriteKey(AName), QStringLiteral("URL"), locationUrl());
}

void THVWebBrowser::LoadFavourite(const QString &AName) {
    if (FFavouriteRegPath.trimmed().isEmpty())
        return;
    navigate(RegReadString(favouriteKey(AName), QStringLiteral("URL"), QString()));
}

std::unique_ptr<QStringList> THVWebBrowser::GetFavourites() const {
    if (FFavouriteRegPath.trimmed().isEmpty())
        return nullptr;
    auto result = std::make_unique<QStringList>();
    for (const QString &name : RegGetKeyNames(FFavouriteRegPath))
        result->append(RegReadString(favouriteKey(name), QStringLiteral("URL"), QString()));
    return result;
}

std::unique_ptr<QStringList> THVWebBrowser::LoadAddresses(const QString &ARegistryPath) {
    if (ARegistryPath.isEmpty())
        return nullptr;
    auto result = std::make_unique<QStringList>();
    hv::Registry reg(hv::RegRoot::CurrentUser);
    // A key that cannot be opened gives an empty list rather than null.
    if (reg.OpenKeyReadOnly(ARegistryPath))
        *result = reg.GetValueNames();
    return result;
}

void THVWebBrowser::SaveAddresses(const QStringList *AStrings, const QString &ARegistryPath) {
    if (!AStrings || ARegistryPath.isEmpty())
        return;
    hv::Registry reg(hv::RegRoot::CurrentUser);
    // Deleting the key first drops addresses that are no longer in AStrings. If the key cannot be
    // reopened, the stored history stays empty.
    reg.DeleteKey(ARegistryPath);
    if (!reg.OpenKey(ARegistryPath, true))
        return;
    // A line met twice names the same value, so each distinct address is kept once.
    for (const QString &line : *AStrings)
        reg.WriteString(line, QString());
}
