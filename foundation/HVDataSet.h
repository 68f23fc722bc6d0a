#pragma once
// THVDataSet: the program's one table class. Its file name is a bare name relative to
// the data folder; it loads its file when its owner has declared its fields (Loaded),
// keeps its filter in the registry when asked, and writes itself back when it closes
// with changes or when its file does not exist yet.

#include "platform/dataset/DataSet.h"
#include <QList>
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

    // Its file was there but could not be read when the table was opened (in use by another
    // program, not readable by this user, or a save cut short that could not be checked): the
    // table opened empty, and it is not the diary's. Why, in the user's words.
    bool NotRead() const { return m_notRead; }
    QString NotReadWhy() const { return m_notReadWhy; }
    // Its file was there but did not read whole (damaged, or not a table at all): the rows that
    // still read were opened, and the file was kept aside. Not known to be the diary's whole table.
    // The table is written anew with those rows as soon as that file has been set aside, marked
    // (the file property kWrittenFromDamaged), rather than at the next save or the close: a
    // program that ends without its close (killed) leaves the table in place beside the file set
    // aside, and no later start takes it for a table that was never used. A start that ends with
    // nothing written puts that file back over it (ForgetFiles).
    bool ReadDamaged() const { return m_damaged; }
    static constexpr const char *kWrittenFromDamaged = "FromDamagedFile";
    // The table was written anew from a file that did not read whole, at this start or an earlier one.
    bool WrittenFromDamaged() const { return !FileProperty(QLatin1String(kWrittenFromDamaged)).isEmpty(); }
    struct TNotRead {
        QString FileName;
        QString Why;
    };
    // The tables of this process that were not read, in the order they were opened.
    static QList<TNotRead> TablesNotRead();
    // Whether a table that was not read says so itself, in a box of its own (on by default).
    // The start turns it off while it opens the diary: it names them all at once.
    static void SetTellNotRead(bool on);
    // Every table of this process forgets its file and its filter's key, so that none writes
    // either at its close, and a damaged file kept aside as it was opened goes back to its
    // place: a start that ends before its window leaves the diary as it found it.
    static void ForgetFiles();
    // Journals beside table files that are kept aside rather than played are told in a box
    // (also before any table exists, when the start checks the table files).
    static void TellJournalsKept();

protected:
    QString FRegistryPath;
    bool FStoreInRegistry = false;

private:
    void readFilter();
    void openFromUnreadableFile();
    void openBesideUnavailableFile(const QString &reason);
    void writeFilter();
    // What the close says of the rows it kept beside in AKept (AInUse: the table file is in
    // use by another program, or not this user's), in the words of the next start's box.
    QString keptRowsWords(const QString &AKept, bool AInUse) const;
    bool m_loaded = false;
    bool m_destroyed = false;
    bool m_notRead = false;
    QString m_notReadWhy;
    bool m_damaged = false;
    QString m_damagedKeptAs;
    // The file the table was written anew to at its open, as it was then; empty when it was not.
    QByteArray m_writtenAnew;
};
