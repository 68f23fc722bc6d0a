#pragma once
// THVDataSet: the program's one table class. Its file name is a bare name relative to
// the data folder; it loads its file when its owner has declared its fields (Loaded),
// keeps its filter in the registry when asked, and writes itself back when it closes
// with changes or when its file does not exist yet.

#include "platform/dataset/DataSet.h"
#include <QString>

class THVDataSet : public hv::DataSet {
    Q_OBJECT
public:
    explicit THVDataSet(QObject *parent = nullptr);
    ~THVDataSet() override;

    QString RegistryPath() const { return FRegistryPath; }
    void SetRegistryPath(const QString &path) { FRegistryPath = path; }
    bool StoreInRegistry() const { return FStoreInRegistry; }
    void SetStoreInRegistry(bool on) { FStoreInRegistry = on; }

    // Called by the owner once its fields, file name and design settings are set.
    void Loaded();
    // The work of the destructor, run once: keep the filter in the registry and close,
    // which saves a changed table or one whose file is missing.
    void CloseAndSave();

protected:
    QString FRegistryPath;
    bool FStoreInRegistry = false;

private:
    void readFilter();
    void openFromUnreadableFile();
    void openBesideUnavailableFile(const QString &reason);
    void writeFilter();
    bool m_loaded = false;
    bool m_destroyed = false;
};
