#pragma once
// The program's embedded web browser: pages behave like part of the program (no context
// menu, no help on F1), and named web favourites and an address history are kept in the
// current user's settings.
//
// Favourites: one key per favourite, FavouriteRegPath + "\" + name, holding the string
// value "URL". The favourites tree lists and deletes the same keys.

#include "platform/browser/WebBrowser.h"

#include <QString>
#include <QStringList>
#include <memory>

class THVWebBrowser : public hv::WebBrowser {
    Q_OBJECT
    Q_PROPERTY(QString FavouriteRegPath READ FavouriteRegPath WRITE SetFavouriteRegPath)
public:
    explicit THVWebBrowser(QWidget *AOwner = nullptr);

    QString FavouriteRegPath() const { return FFavouriteRegPath; }
    void SetFavouriteRegPath(const QString &AValue) { FFavouriteRegPath = AValue; }

    // Stores the page shown under AName (an existing favourite of that name is replaced).
    // Nothing without a favourites path.
    void AddFavourite(const QString &AName);
    // Opens the address stored under AName (an empty page when it has none). An address
    // the browser does not open (not http, https or file) is not opened.
    void LoadFavourite(const QString &AName);
    // The stored addresses, in the order the settings list the favourites; null without
    // a favourites path, empty when the key is missing.
    std::unique_ptr<QStringList> GetFavourites() const;

    // An address history kept as the value names of a key. Null for an empty path.
    static std::unique_ptr<QStringList> LoadAddresses(const QString &ARegistryPath);
    // Replaces the key's values by one (empty) value per distinct line of AStrings.
    static void SaveAddresses(const QStringList *AStrings, const QString &ARegistryPath);

    // Settings errors of the operations above (a value of another kind) reach the caller.

private:
    QString favouriteKey(const QString &AName) const;

    QString FFavouriteRegPath;
};
