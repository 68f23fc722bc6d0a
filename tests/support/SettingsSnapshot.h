#pragma once
// Every settings value under a key and its subkeys, for tests that check what a run left in
// the settings store.
#include "platform/registry/Registry.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace hvtest {

// "key\name" (in lower case, as the store finds them) -> the value's kind and contents.
inline void SettingsUnder(const QString &AKey, QMap<QString, QString> &AOut) {
    hv::Registry reg;
    if (!reg.OpenKeyReadOnly(AKey))
        return;
    for (const QString &name : reg.GetValueNames()) {
        QString value;
        switch (reg.GetDataType(name)) {
        case hv::RegDataType::String: value = "STR:" + reg.ReadString(name); break;
        case hv::RegDataType::DWord: value = "DWORD:" + QString::number(reg.ReadInteger(name)); break;
        case hv::RegDataType::Binary: value = "HEX:" + QString::fromLatin1(reg.ReadBinaryData(name).toHex()); break;
        default: break;
        }
        AOut.insert(AKey.toLower() + "\\" + name.toLower(), value);
    }
    const QStringList subkeys = reg.GetKeyNames();
    reg.CloseKey();
    for (const QString &sub : subkeys)
        SettingsUnder(AKey + "\\" + sub, AOut);
}

inline QMap<QString, QString> SettingsUnder(const QString &AKey) {
    QMap<QString, QString> out;
    SettingsUnder(AKey, out);
    return out;
}

} // namespace hvtest
