#pragma once
// What every control that keeps its value in the current user's settings shares:
// the key (RegistryPath), the switch (StoreInRegistry) and the one read after the
// owner has built and set it up (Loaded). Writing happens when the control goes away,
// or earlier through Store.

#include <QAbstractButton>
#include <QPointer>
#include <QString>

class QObject;

// Whatever writes its settings when it goes (a persisted control, a page). Store writes
// them now, as its end would: a backup takes the settings as the window shows them.
class THVSettingsWriter {
public:
    virtual ~THVSettingsWriter() = default;
    virtual void Store() = 0;
};

class THVPersistent : public THVSettingsWriter {
public:

    // Applies the remembered state once the owner has created and configured the
    // control (the owner calls it, or LoadedControls for a whole form).
    virtual void Loaded() = 0;
    // Controls that write nothing when they go keep this.
    void Store() override {}

    QString RegistryPath() const { return FRegistryPath; }
    void SetRegistryPath(const QString &APath) { FRegistryPath = APath; }
    bool StoreInRegistry() const { return FStoreInRegistry; }
    void SetStoreInRegistry(bool AValue) { FStoreInRegistry = AValue; }

protected:
    // The control reads and writes only with the switch on and a key given.
    bool Persists() const { return FStoreInRegistry && !FRegistryPath.isEmpty(); }

    QString FRegistryPath;
    bool FStoreInRegistry = false;
};

// Calls Loaded on the control. A remembered value of another kind (an edited settings
// file) stops that control's reading there: it keeps what it had so far, its form still
// opens, and the control writes a good value when it goes.
void LoadPersisted(THVPersistent *AControl);
// LoadPersisted on every persisted control inside ARoot (ARoot included), parents first.
void LoadedControls(QObject *ARoot);
// Store on every settings writer inside ARoot (ARoot included). A store that refuses a
// write leaves that one's stored values as they were; the others still write.
void StoreControls(QObject *ARoot);

// A "default" check box that a control consults when it is destroyed. Siblings may be
// destroyed first, so its last state is followed while it lives.
class TDefaultCheck {
public:
    TDefaultCheck() = default;
    TDefaultCheck(const TDefaultCheck &) = delete;
    TDefaultCheck &operator=(const TDefaultCheck &) = delete;
    ~TDefaultCheck() { QObject::disconnect(FConnection); }
    void Set(QAbstractButton *ACheck);
    QAbstractButton *Get() const { return FCheck; }
    bool Assigned() const { return FAssigned; }
    bool Checked() const;

private:
    QPointer<QAbstractButton> FCheck;
    QMetaObject::Connection FConnection;
    bool FAssigned = false;
    bool FLastChecked = false;
};
