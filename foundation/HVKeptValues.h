#pragma once
// What a form loaded, value by value, beside what its controls showed for it. A value whose
// controls still show the same when the form saves is saved as it was stored: a number shown
// rounded, a time without its parts of a second, a date without its time of day. One the user
// changed is saved as the controls hold it.

#include <QHash>
#include <QString>
#include <QVariant>

class THVKeptValues {
public:
    struct TValue {
        QVariant Stored;
        QVariant Shown;
    };

    void Remember(const QString &AName, const QVariant &AStored, const QVariant &AShown) {
        FValues.insert(AName, {AStored, AShown});
    }
    // The value to save for AName: the stored one where the controls show AShown as they did
    // for it, else ANow.
    QVariant Kept(const QString &AName, const QVariant &AShown, const QVariant &ANow) const {
        const auto value = FValues.constFind(AName);
        return value != FValues.constEnd() && value->Shown == AShown ? value->Stored : ANow;
    }
    // Where the controls show their value itself.
    QVariant Kept(const QString &AName, const QVariant &ANow) const { return Kept(AName, ANow, ANow); }
    void Forget(const QString &AName) { FValues.remove(AName); }
    void Clear() { FValues.clear(); }
    const QHash<QString, TValue> &Values() const { return FValues; }

private:
    QHash<QString, TValue> FValues;
};
