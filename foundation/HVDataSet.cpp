#include "foundation/HVDataSet.h"
#include "foundation/HVKeptBeside.h"
#include "foundation/HVSessionEnd.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"
#include <cstdio>

#include <QFile>
#include <sys/stat.h>

namespace {
// Tells the user where an unreadable table file was kept, once a save has written the table
// in its place.
void reportMovedAside(hv::DataSet &, const QString &original, const QString &keptAs) {
    MessageDlg("The table file \"" + original + "\" could not be read. It has been kept as \"" + keptAs +
                   "\", and the table has been written anew in its place.",
               mtWarning, mbOK);
}

// Tells the user that a save cut short left a journal the table file there now is not the
// one of, and where the journal was kept; the file is read as it is.
void reportJournalKept(const QString &table, const QString &keptAs) {
    MessageDlg("The table file \"" + table + "\" is not the file an interrupted save was writing, so that save's "
                   "journal was not applied to it. The file is read as it is, and the journal has been kept as \"" +
                   keptAs + "\".",
               mtWarning, mbOK);
}

// The tables of this process, in the order they were made. Never destroyed: a table may
// outlive the statics.
QList<THVDataSet *> &liveTables() {
    static auto *tables = new QList<THVDataSet *>;
    return *tables;
}

bool g_tellNotRead = true;

// A file as it lies now (device, inode, size, time); empty when there is none.
QByteArray stampOf(const QString &APath) {
    struct stat st {};
    if (::stat(QFile::encodeName(APath).constData(), &st) != 0) return QByteArray();
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':' +
           QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec));
}
} // namespace

THVDataSet::THVDataSet(QObject *parent) : hv::DataSet(parent) {
    OnFileMovedAside = reportMovedAside;
    TellJournalsKept();
    liveTables().append(this);
}

THVDataSet::~THVDataSet() {
    CloseAndSave();
    liveTables().removeOne(this);
}

void THVDataSet::TellJournalsKept() {
    if (!hv::HasTableJournalKeptHandler()) hv::SetTableJournalKeptHandler(reportJournalKept);
}

QList<THVDataSet::TNotRead> THVDataSet::TablesNotRead() {
    QList<TNotRead> out;
    for (const THVDataSet *t : liveTables())
        if (t->m_notRead) out.append({t->FileName(), t->m_notReadWhy});
    return out;
}

void THVDataSet::SetTellNotRead(bool on) { g_tellNotRead = on; }

void THVDataSet::ForgetFiles() {
    for (THVDataSet *t : liveTables()) {
        // Back in its place where nothing is there, or over the table written anew at the open,
        // in one step: a kill on the way leaves the one or the other.
        if (!t->m_damagedKeptAs.isEmpty() && !t->FileName().isEmpty()) {
            const QByteArray now = stampOf(t->FileName());
            if (now.isEmpty() ? !FileExists(t->FileName()) : now == t->m_writtenAnew)
                ::rename(QFile::encodeName(t->m_damagedKeptAs).constData(), QFile::encodeName(t->FileName()).constData());
        }
        t->m_damagedKeptAs.clear();
        t->m_writtenAnew.clear();
        t->SetFileName(QString());
        t->FRegistryPath.clear();
    }
}

void THVDataSet::Loaded() {
    if (m_loaded) return;
    m_loaded = true;
    if (Trim(FileName()).isEmpty()) return;
    SetFileName(GetDataFolder() + Trim(FileName()));
    // A table without declared fields (a clone or a scratch table) stays closed.
    if (!HasPersistentFields()) return;
    try {
        if (FileExists(FileName())) LoadFromFile(FileName());
        else CreateDataSet();
    } catch (const hv::ETableFileUnavailable &e) {
        // In use by another program, not this user's to read, or a save cut short that could
        // not be checked: the file is whole as far as anyone knows, and stays as it is.
        openBesideUnavailableFile(e.message());
    } catch (const std::exception &) {
        // Damaged, of another layout, or the folder is missing: the unreadable file is kept
        // aside now, the rows that still read are taken from it, and the user is told, before
        // any row is entered.
        openFromUnreadableFile();
    }
    readFilter();
}

void THVDataSet::openFromUnreadableFile() {
    const QString file = FileName();
    const bool there = FileExists(file);
    const QString keptAs = MoveUnreadableFileAside(false);
    m_damaged = there;
    m_damagedKeptAs = keptAs;
    try {
        CreateDataSet();
    } catch (const std::exception &) {
        return;
    }
    if (!there) return;   // the data folder could not be made: its routine has said so
    int rows = 0;
    qint64 stated = -1;
    try {
        rows = LoadReadableRows(keptAs.isEmpty() ? file : keptAs, &stated);
    } catch (const std::exception &) {
        rows = 0;
    }
    // Marked, whatever becomes of it: what it lost makes no table of a new diary of it.
    SetFileProperty(QLatin1String(kWrittenFromDamaged), QStringLiteral("1"));
    // Written now, in the file's place: a program killed before its close leaves it.
    bool written = false;
    QString notWritten;
    if (!keptAs.isEmpty()) {
        // Saved as a copy is: one that fails keeps nothing beside, for the rows are in memory and
        // in the file set aside; the close writes them.
        SetFileName(QString());
        try {
            SaveToFile(file);
            m_writtenAnew = stampOf(file);
            written = true;
        } catch (const std::exception &e) {
            notWritten = QString::fromUtf8(e.what());
        }
        SetFileName(file);
    }
    QString what;
    if (rows == 0) what = "could not be read, and none of its rows could be taken from it.";
    else if (stated > rows) what = QString("could not be read whole: %1 of its %2 rows were read back, the others could not be read.").arg(rows).arg(stated);
    else if (stated == rows) what = QString("could not be read whole, but all of its %1 rows were read back.").arg(rows);
    else what = QString("could not be read whole: %1 rows were read back, any others could not be read.").arg(rows);
    QString where;
    if (keptAs.isEmpty())
        where = "The file could not be moved aside now and stays as it is; a save of this table keeps it beside under "
                "another name before it writes the table file anew.";
    else if (written)
        where = "The file has been kept as \"" + keptAs + "\", and the table file has been written anew in its place.";
    else if (!notWritten.isEmpty())
        where = "The file has been kept as \"" + keptAs + "\". The table file could not be written anew now, and is "
                "written at the next save or when the program closes: " + notWritten;
    else
        where = "The file has been kept as \"" + keptAs + "\". The table file is written anew at the next save or when "
                "the program closes.";
    MessageDlg("The table file \"" + file + "\" " + what + " " + where, mtWarning, mbOK);
}

void THVDataSet::openBesideUnavailableFile(const QString &reason) {
    m_notRead = true;
    // In the words the start's box uses; the file may read by now, which is no matter here.
    m_notReadWhy = hv::TableFileUnreadableNow(FileName(), QDeadlineTimer(0));
    if (m_notReadWhy.isEmpty()) m_notReadWhy = "could not be read when it was opened";
    try {
        CreateDataSet();
    } catch (const std::exception &) {
        return;
    }
    if (!g_tellNotRead) return;
    QString why = reason;
    if (!why.endsWith('.')) why += '.';
    MessageDlg("The table file \"" + FileName() + "\" could not be read now, and it has been left as it is.\r\n" + why +
                   "\r\nThe table opens empty. Anything entered in it is saved beside the file, never over it. Start "
                   "the Runvale again once the file can be read.",
               mtWarning, mbOK);
}

void THVDataSet::readFilter() {
    if (FRegistryPath.isEmpty() || !FStoreInRegistry) return;
    try {
        hv::Registry reg(hv::RegRoot::CurrentUser);
        if (!reg.OpenKey(FRegistryPath, false)) return;
        if (reg.ValueExists("FilterText")) SetFilter(reg.ReadString("FilterText"));
        if (reg.ValueExists("FilterActive")) SetFiltered(reg.ReadBool("FilterActive"));
    } catch (...) {
        // registry and filter errors leave the filter as it was
    }
}

void THVDataSet::writeFilter() {
    if (FRegistryPath.isEmpty() || !FStoreInRegistry) return;
    try {
        hv::Registry reg(hv::RegRoot::CurrentUser);
        if (!reg.OpenKey(FRegistryPath, true)) return;
        reg.WriteString("FilterText", Filter());
        reg.WriteBool("FilterActive", Filtered());
    } catch (...) {
    }
}

QString THVDataSet::keptRowsWords(const QString &AKept, bool AInUse) const {
    // Compared as the next start compares them: with the table file, or, while another
    // program keeps it from being read, with the rows this table last read from it or saved.
    hv::DataSet saved;
    const TKeptBesideRows rows = AInUse && RowsAsSaved(saved) ? ::RowsKeptBeside(AKept, &saved) : ::RowsKeptBeside(AKept);
    if (!rows.Read || !rows.Compared)
        return "the rows in it are not in the diary until they are entered again.";
    const QString lacked = "the rows in it that the diary lacks are not in the diary until they are entered again";
    const QString otherwise = "as it holds them, not as they were kept, until they are changed again";
    if (rows.MissingCount == 0 && rows.ChangedCount == 0)
        return "every row in it is in the diary.";
    if (rows.ChangedCount == 0)
        return lacked + ".";
    if (rows.MissingCount == 0)
        return "the rows in it that the diary holds otherwise are in the diary " + otherwise + ".";
    return lacked + ", and those it holds otherwise are in it " + otherwise + ".";
}

void THVDataSet::CloseAndSave() {
    if (m_destroyed) return;
    m_destroyed = true;
    writeFilter();
    try {
        Close();
    } catch (const std::exception &e) {
        // The old file is whole and the rows are kept beside it where they could be; the table
        // is not saved again, so the words say where they are rather than to save again.
        QString told = "The table file \"" + FileName() + "\" could not be saved.\r\n" + QString::fromUtf8(e.what());
        if (const QString kept = RowsKeptBeside(); !kept.isEmpty()) {
            told += "\r\nThe Halvoran Runvale names \"" + kept + "\" again when it next starts; " +
                    keptRowsWords(kept, dynamic_cast<const hv::ETableFileUnavailable *>(&e) != nullptr);
        } else {
            // Neither saved nor kept: nothing is left of them once the program has ended.
            told += "\r\nThe Halvoran Runvale is closing, and the rows entered or changed in this table since it was "
                    "last saved are lost";
            told += SessionEnding() ? "." : " when you choose OK.";
        }
        // At the end of the session nobody answers a box.
        std::fprintf(stderr, "Halvoran Runvale: %s\n", QString(told).replace("\r\n", " ").toLocal8Bit().constData());
        if (!SessionEnding()) MessageDlg(told, mtError, mbOK);
    }
}
