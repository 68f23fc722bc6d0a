#pragma once
// The settings store: hierarchical keys with backslash paths, case-insensitive and
// case-preserving, under two roots. Each root is one SQLite file; every write is its
// own transaction so the program and the agent can share it.
//
// Current user:  $XDG_CONFIG_HOME/Halvoran/user.db   (default ~/.config/Halvoran/)
// Local machine: /etc/xdg/Halvoran/machine.db (HV_MACHINE_REGISTRY overrides the path;
//                read-only for a user: writes there are skipped like an unopenable key)

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <stdexcept>
#include <memory>

namespace hv {

enum class RegRoot { CurrentUser, LocalMachine };
enum class RegDataType { None, String, DWord, Binary };

// A value stored under another kind than the one read, or a write the store refuses.
class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const QString &msg) : std::runtime_error(msg.toStdString()), m_message(msg) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// Mirrors the registry object the program was written against: open a key, then read
// or write its values. Key paths may start with a backslash; "a\\b" and "\\A\\B" are one key.
class Registry {
public:
    explicit Registry(RegRoot root = RegRoot::CurrentUser);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    RegRoot root() const { return m_root; }

    bool OpenKey(const QString &key, bool canCreate);   // false when missing (and not created) or the store cannot be opened
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool KeyExists(const QString &key);
    bool DeleteKey(const QString &key);                 // the key with all subkeys and values
    QString CurrentPath() const;

    // On the open key:
    bool ValueExists(const QString &name);
    RegDataType GetDataType(const QString &name);
    bool DeleteValue(const QString &name);
    QStringList GetValueNames();   // as stored (case preserved), in insertion order
    QStringList GetKeyNames();     // immediate subkeys, as stored

    QString ReadString(const QString &name);   // throws ERegistryException on another kind; "" when missing
    int ReadInteger(const QString &name);      // DWord; throws on another kind or missing
    bool ReadBool(const QString &name);        // DWord, non-zero is true
    double ReadFloat(const QString &name);     // 8-byte binary; throws on another kind or size
    QByteArray ReadBinaryData(const QString &name); // throws on another kind

    // Reads for restoring a window's state (placement, ribbon, grid layouts, remembered
    // control values): a value stored under another kind (an edited settings file) counts
    // as absent and gives the default, as a missing one does; the window's close then
    // writes a good value over it. Never throws.
    QString ReadStringOr(const QString &name, const QString &def);
    int ReadIntegerOr(const QString &name, int def);
    bool ReadBoolOr(const QString &name, bool def);
    double ReadFloatOr(const QString &name, double def);

    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);
    void WriteFloat(const QString &name, double value);
    void WriteBinaryData(const QString &name, const QByteArray &value);

    // Where a root's file lives (looked up from the environment at every open, so tests
    // that move HOME/XDG_CONFIG_HOME see a fresh store).
    static QString storePath(RegRoot root);

    // Holds every later write of this process to the current user's store: keys open for
    // writing only where they exist, values are neither written nor deleted (no error).
    // A restore uses it so that nothing written on the way out replaces restored settings.
    static void HoldWrites(bool hold);
    static bool WritesHeld();

private:
    struct Impl;
    RegRoot m_root;
    std::unique_ptr<Impl> d;
};

// The same reads on a key of the current user's store; a key that cannot be opened gives
// the default too.
QString ReadStateString(const QString &key, const QString &name, const QString &def);
int ReadStateInteger(const QString &key, const QString &name, int def);
bool ReadStateBool(const QString &key, const QString &name, bool def);
double ReadStateFloat(const QString &key, const QString &name, double def);

// One transaction of a root's store on this thread: every write this thread makes through
// registry objects until Commit belongs to it, and other processes see all of it or none.
// Destroyed (or killed) uncommitted, none of it was written. Not active when the store
// cannot be opened for writing or writes are held.
class RegistryTransaction {
public:
    explicit RegistryTransaction(RegRoot root = RegRoot::CurrentUser);
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction &) = delete;
    RegistryTransaction &operator=(const RegistryTransaction &) = delete;
    bool Active() const { return m_db != nullptr; }
    bool Commit();     // false (and rolled back) when the store refused it
    void Rollback();

private:
    void *Connection() const;   // the transaction's connection while it is still open
    RegRoot m_root;
    void *m_db = nullptr;
};

} // namespace hv
