#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/dataset/DataSetImpl.h"
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hv {

using detail::Store;
using detail::StoreListener;

// ---- files

QString DataSet::FileName() const { return d->fileName; }
void DataSet::SetFileName(const QString &path) { d->fileName = path; }

static QString canonicalOrAbsolute(const QString &path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

// A path by its folder resolved, which stays the same whether a file lies there or not.
static QString inResolvedFolder(const QString &path) {
    const QFileInfo fi(path);
    const QString folder = fi.absoluteDir().canonicalPath();
    return (folder.isEmpty() ? fi.absolutePath() : folder) + QLatin1Char('/') + fi.fileName();
}

// The file whose mode a table written at path takes where no file lies there: the unreadable
// file that was moved aside from that place.
static QString modeSourceFor(const Store &s, const QString &path) {
    if (!QFileInfo::exists(path) && !s.movedAsideAs.isEmpty() && s.movedAsideFrom == inResolvedFolder(path))
        return s.movedAsideAs;
    return path;
}

void DataSet::LoadFromFile(const QString &pathIn) {
    const QString path = pathIn.isEmpty() ? d->fileName : pathIn;
    if (path.isEmpty()) throw EDatabaseError("No file name given");
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    // Rows read ahead while the program started, when the file is still as they were read.
    const std::unique_ptr<Store> ahead = detail::takeTableFileReadAhead(path);
    Store own;
    Store &loaded = ahead ? *ahead : own;
    try {
        if (!ahead) detail::readTableFile(path, loaded);
        if (d->persistent) {
            const std::vector<FieldDef> mine = d->dataDefs();
            bool same = mine.size() == loaded.defs.size();
            for (size_t i = 0; same && i < mine.size(); ++i)
                same = mine[i].name.compare(loaded.defs[i].name, Qt::CaseInsensitive) == 0 &&
                       mine[i].type == loaded.defs[i].type &&
                       detail::effectiveSize(mine[i]) == detail::effectiveSize(loaded.defs[i]);
            if (!same) throw EDatabaseError(QString("The table file '%1' holds another table layout").arg(path));
        }
    } catch (const ETableFileUnavailable &) {
        // Not the file's fault: it is left as it is. Where this store never read it, no save
        // may take its place.
        const QString file = canonicalOrAbsolute(path);
        if (QFileInfo::exists(path) && !d->store->filesSeen.contains(file)) d->store->notReadPath = file;
        throw;
    } catch (const EDatabaseError &) {
        if (QFileInfo::exists(path)) d->store->unreadablePath = canonicalOrAbsolute(path);
        throw;
    } catch (const std::exception &e) {
        if (QFileInfo::exists(path)) d->store->unreadablePath = canonicalOrAbsolute(path);
        throw EDatabaseError(QString("Table file '%1' could not be read: %2").arg(path, QString::fromUtf8(e.what())));
    }
    adoptLoaded(loaded, path);
    // In step with its own file: the log rolls the rows back to it from here on.
    if (!d->fileName.isEmpty() && canonicalOrAbsolute(d->fileName) == canonicalOrAbsolute(path)) d->store->savedAtLog = 0;
}

void DataSet::adoptLoaded(Store &loaded, const QString &path) {
    if (BeforeOpen && !d->active) BeforeOpen(*this);
    Store &s = *d->store;
    if (d->persistent) {
        // Keep the owner's field definitions (labels, formats, required flags).
        const std::vector<FieldDef> mine = d->dataDefs();
        for (size_t i = 0; i < mine.size() && i < loaded.defs.size(); ++i) loaded.defs[i] = mine[i];
    }
    s.defs = std::move(loaded.defs);
    s.cols = std::move(loaded.cols);
    s.seq = std::move(loaded.seq);
    s.alive = std::move(loaded.alive);
    s.order = std::move(loaded.order);
    s.slotCount = loaded.slotCount;
    s.takeFileSync(loaded);
    s.log.clear();
    s.created = true;
    s.changedSinceSave = false;
    s.indexes = loaded.indexes;
    s.storedIndexFieldNames = loaded.storedIndexFieldNames;
    s.fileProperties = loaded.fileProperties;
    s.replacedKeys.clear();
    if (s.unreadablePath == canonicalOrAbsolute(path)) s.unreadablePath.clear();
    if (s.notReadPath == canonicalOrAbsolute(path)) s.notReadPath.clear();
    d->active = true;
    d->state = DataSetState::Browse;
    s.notify(StoreListener::Layout, -1, nullptr);
    if (d->indexFieldNames.isEmpty() && d->indexName.isEmpty() && !s.storedIndexFieldNames.isEmpty()) {
        try {
            SetIndexFieldNames(s.storedIndexFieldNames);
        } catch (const EDatabaseError &) {
            // an index over fields this table no longer has: keep the stored order
        }
    } else {
        d->resolveSortKeys();
    }
    d->viewValid = false;
    d->gotoFirst = true;
    if (AfterOpen) AfterOpen(*this);
    d->emitState();
}

int DataSet::LoadReadableRows(const QString &path, qint64 *rowsStated) {
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    Store loaded;
    const detail::ReadBack back = detail::readReadableRows(path, loaded, d->persistent ? d->dataDefs() : std::vector<FieldDef>());
    if (rowsStated) *rowsStated = back.rowsStated;
    if (back.rowsRead == 0) return 0;
    // Not the rows of any file this table is in step with: the next save writes them whole.
    const QString unreadable = d->store->unreadablePath;
    adoptLoaded(loaded, path);
    d->store->forgetFile();
    d->store->unreadablePath = unreadable;
    d->store->changedSinceSave = true;
    return back.rowsRead;
}

std::function<void(DataSet &, const QString &, const QString &)> &DataSet::DefaultFileMovedAsideHandler() {
    static std::function<void(DataSet &, const QString &, const QString &)> handler;
    return handler;
}

void DataSet::tellMovedAside(const QString &path, const QString &keptAs) {
    if (OnFileMovedAside) OnFileMovedAside(*this, path, keptAs);
    else if (DefaultFileMovedAsideHandler()) DefaultFileMovedAsideHandler()(*this, path, keptAs);
    else qWarning("Unreadable table file %s kept as %s", qPrintable(path), qPrintable(keptAs));
}

QString DataSet::MoveUnreadableFileAside(bool tell) {
    Store &s = *d->store;
    const QString path = s.unreadablePath;
    if (path.isEmpty() || !QFileInfo::exists(path)) return QString();
    const QString keptAs = detail::damagedFileName(path);
    if (!QFile::rename(path, keptAs)) return QString();   // the first save tries again, and never writes over it
    s.movedAsideFrom = inResolvedFolder(path);
    s.movedAsideAs = keptAs;
    // Kept: the save that follows still knows the path was unreadable, and finds nothing to move.
    if (tell) tellMovedAside(path, keptAs);
    return keptAs;
}

// The table's own notes of rows replaced under new keys, as a file carries them ("" for none).
static QString replacedKeysText(const Store &s) {
    QStringList replaced;
    for (const auto &r : s.replacedKeys) replaced << QString::number(r.newKey) + '=' + QString::number(r.oldKey);
    return replaced.join(';');
}

// The rows of a save that was refused (another program's save, or a file in use or this
// user may not open) or failed, kept beside the file it was for: in the copy an earlier
// refusal made, else in a new one.
static QString keepRowsBeside(Store &s, const QString &path, const QString &because, const QString &why) {
    // The copy says why it was kept; the table keeps its own properties.
    struct TReason {
        Store &s;
        const QMap<QString, QString> own;
        ~TReason() { s.fileProperties = own; }
    } reason{s, s.fileProperties};
    s.fileProperties.insert(DataSet::kKeptBecause, because);
    s.fileProperties.insert(DataSet::kKeptWhy, why);
    // Which of its rows replaced which, so that they are known by the diary's rows.
    if (const QString replaced = replacedKeysText(s); !replaced.isEmpty())
        s.fileProperties.insert(DataSet::kReplacedKeys, replaced);
    const QString target = canonicalOrAbsolute(path);
    const QString earlier = s.keptBeside.value(target);
    if (!earlier.isEmpty()) {
        try {
            detail::writeTableFile(s, earlier);
            return earlier;
        } catch (const EDatabaseError &) {
            // changed or gone bad meanwhile: a copy of its own
        }
    }
    const QString copy = detail::unsavedFileName(path);
    detail::writeTableFile(s, copy, nullptr, modeSourceFor(s, path));
    s.keptBeside.insert(target, copy);
    return copy;
}

void DataSet::NoteReplacedKey(int64_t newKey, int64_t oldKey) {
    if (newKey == oldKey) return;
    Store &s = *d->store;
    s.replacedKeys.push_back({newKey, oldKey, s.log.size()});
}

QHash<int64_t, int64_t> DataSet::ReplacedKeys() const {
    QHash<int64_t, int64_t> out;
    const Store &s = *d->store;
    for (const QString &pair : s.fileProperties.value(kReplacedKeys).split(';', Qt::SkipEmptyParts)) {
        bool newOk = false, oldOk = false;
        const qlonglong newKey = pair.section('=', 0, 0).toLongLong(&newOk);
        const qlonglong oldKey = pair.section('=', 1, 1).toLongLong(&oldOk);
        if (newOk && oldOk) out.insert(newKey, oldKey);
    }
    for (const auto &r : s.replacedKeys) out.insert(r.newKey, r.oldKey);
    return out;
}

QString DataSet::FileProperty(const QString &name) const { return d->store->fileProperties.value(name); }

void DataSet::SetFileProperty(const QString &name, const QString &value) {
    if (name.isEmpty()) throw EDatabaseError("A file property needs a name");
    Store &s = *d->store;
    if (s.fileProperties.value(name) == value) return;
    if (value.isEmpty()) s.fileProperties.remove(name);
    else s.fileProperties.insert(name, value);
    s.changedSinceSave = true;
}

void DataSet::SaveToFile(const QString &pathIn) { SaveToFile(pathIn, QString()); }

void DataSet::SaveToFile(const QString &pathIn, const QString &modeOf) {
    const QString path = pathIn.isEmpty() ? d->fileName : pathIn;
    if (path.isEmpty()) throw EDatabaseError("No file name given");
    d->checkActive();
    d->checkBrowse();
    Store &s = *d->store;
    d->rowsKeptBeside.clear();
    s.storedIndexFieldNames = d->indexFieldNames;
    const QString target = canonicalOrAbsolute(path);
    // The file stays as it is; this table's rows go beside it, where the user finds them.
    auto keptBeside = [&](const EDatabaseError &e, const char *because) {
        QString message = e.message();
        if (!message.endsWith('.')) message += '.';
        QString copy;
        try {
            copy = keepRowsBeside(s, path, QString::fromLatin1(because), message);
        } catch (const EDatabaseError &kept) {
            return message + QString(" This program's rows could not be kept beside it either: %1").arg(kept.message());
        }
        d->rowsKeptBeside = copy;
        return message + QString(" This program's rows were saved beside it, in the table file \"%1\".").arg(copy);
    };
    // A save of the table's own file that fails for any other reason keeps its rows beside it
    // too: they are what would be lost. A copy written elsewhere loses nothing when it fails.
    const bool ownFile = !d->fileName.isEmpty() && canonicalOrAbsolute(d->fileName) == target;
    auto failed = [&](const QString &why) {
        return EDatabaseError(ownFile ? keptBeside(EDatabaseError(why), kKeptBecauseNotWritten) : why);
    };
    QString movedAs;
    if (!s.unreadablePath.isEmpty() && s.unreadablePath == target && QFileInfo::exists(path)) {
        // The file there could not be read: keep it beside, never write over it.
        movedAs = detail::damagedFileName(path);
        if (!QFile::rename(path, movedAs))
            throw failed(QString("The unreadable table file '%1' could not be moved aside; the table was not saved").arg(path));
        s.unreadablePath.clear();
        s.movedAsideFrom = inResolvedFolder(path);
        s.movedAsideAs = movedAs;
    }
    if (!s.notReadPath.isEmpty() && s.notReadPath == target && QFileInfo::exists(path))
        throw ETableFileUnavailable(keptBeside(EDatabaseError(QString("Table file '%1' could not be read when this table "
                                                                      "was opened, so the table was not saved over it.")
                                                                  .arg(path)),
                                               kKeptBecauseNotRead) +
                                    " Start the program again once the file can be read.");
    // The table's own file carries the notes the table holds, and only those: written with them,
    // it names which key stands for which until a later save of it goes through. The table
    // keeps the notes it read until then.
    struct TOwnNotes {
        Store &s;
        const QMap<QString, QString> read;
        bool written = false;
        ~TOwnNotes() {
            s.fileProperties = read;
            if (written) s.fileProperties.remove(DataSet::kReplacedKeys);
        }
    } ownNotes{s, s.fileProperties};
    if (ownFile) {
        s.fileProperties.remove(kReplacedKeys);
        if (const QString replaced = replacedKeysText(s); !replaced.isEmpty()) s.fileProperties.insert(kReplacedKeys, replaced);
    }
    QString damagedKeptAs;
    try {
        detail::writeTableFile(s, path, &damagedKeptAs,
                               !movedAs.isEmpty() ? movedAs : !modeOf.isEmpty() ? modeOf : modeSourceFor(s, path));
    } catch (const detail::ETableFileChangedByOther &e) {
        throw EDatabaseError(keptBeside(e, kKeptBecauseChanged));
    } catch (const ETableFileUnavailable &e) {
        // In use, or not this user's to open: never written over, never set aside. A table that
        // stays open may be saved again; one that closes is not.
        const QString again = d->closing ? QString() : QString(" Save again once the file can be read and written.");
        throw ETableFileUnavailable(keptBeside(e, kKeptBecauseUnavailable) + again);
    } catch (const EDatabaseError &e) {
        if (!ownFile && movedAs.isEmpty()) throw;
        // Not written: the handler's words would say it was; the error says where the file went.
        if (movedAs.isEmpty()) throw failed(e.message());
        throw failed(e.message() + QString(" The unreadable table file was kept as \"%1\".").arg(movedAs));
    } catch (const std::exception &e) {
        if (!ownFile) throw;
        throw failed(QString("Table file '%1' could not be written: %2").arg(path, QString::fromUtf8(e.what())));
    }
    // The file there now is this table's: a later save writes over it, never sets it aside.
    if (s.unreadablePath == canonicalOrAbsolute(path)) s.unreadablePath.clear();
    // Told once the table has taken the file's place.
    if (!movedAs.isEmpty()) tellMovedAside(path, movedAs);
    if (!damagedKeptAs.isEmpty()) tellMovedAside(path, damagedKeptAs);
    if (d->fileName.isEmpty() || canonicalOrAbsolute(d->fileName) == target) s.changedSinceSave = false;
    // The table's own file holds its rows as they are, and the notes go with it: the table
    // forgets them, and its rows are in step with that file from here.
    if (ownFile) {
        s.replacedKeys.clear();
        ownNotes.written = true;
        s.savedAtLog = ptrdiff_t(s.log.size());
    }
}

bool DataSet::RowsAsSaved(DataSet &into) const {
    const Store &s = *d->store;
    if (&into == this || into.d->store == d->store || s.savedAtLog < 0 || size_t(s.savedAtLog) > s.log.size())
        return false;
    Store saved;
    saved.defs = s.defs;
    saved.cols = s.cols;
    saved.seq = s.seq;
    saved.alive = s.alive;
    saved.order = s.order;
    saved.slotCount = s.slotCount;
    saved.indexes = s.indexes;
    saved.storedIndexFieldNames = s.storedIndexFieldNames;
    saved.fileProperties = s.fileProperties;
    saved.forgetFile();
    for (size_t i = s.log.size(); i > size_t(s.savedAtLog); --i) saved.undo(s.log[i - 1]);
    into.adoptLoaded(saved, QString());
    return true;
}

QString DataSet::RowsKeptBeside() const { return d->rowsKeptBeside; }

} // namespace hv
