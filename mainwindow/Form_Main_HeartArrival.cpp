#include "mainwindow/Form_Main_HeartArrival.h"

#include "agent/Unit_Device.h"
#include "agent/Unit_Interceptor.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVUtilities.h"
#include "foundation/Unit_SingleInstance.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Log.h"
#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GridViewData.h"
#include "platform/ipc/WindowMessages.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"
#include "recordings/Form_Athlete.h"
#include "recordings/Form_PolarTimeout.h"
#include "recordings/HVGarminHistory.h"
#include "recordings/HeartDataFile.h"
#include "recordings/HVPolarLink.h"
#include "recordings/PolarDayFile.h"
#include "recordings/PolarFile.h"
#include "recordings/Unit_GarminFit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMenu>
#include <QMultiMap>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QPointer<THeartArrival> gArrival;

struct TDeviceMask {
    const char *mask;
    int index;
};
// By option HeartDevice: the mask and the import dialog's device number.
const TDeviceMask kDevices[10] = {{"*.hrm", 1}, {"*.csv", 2}, {"*.slg", 3}, {"*.csv", 4}, {"*.raw", 5},
                                  {"*.txt", 6}, {"*.sdf", 7}, {"*.xml", 8}, {"*.txt", 9}, {"*.rtf", 11}};

constexpr int kGarminIndex = 8;
constexpr int kPolarIndex = 1;
const QString kConvertedExt = QStringLiteral(".gf3");

struct TCursor {
    TCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursor() { QApplication::restoreOverrideCursor(); }
};

// Runs a step on an exercise editor that is never shown; the editor goes on every path.
void WithEditor(TfrmMain *AForm, const std::function<void(TfrmHVMaintenance &)> &AStep) {
    QPointer<TfrmHVMaintenance> editor(CreateMaintenanceForm(AForm));
    struct TRelease {
        QPointer<TfrmHVMaintenance> &e;
        ~TRelease() {
            if (e) {
                e->hide();
                delete e.data();
            }
        }
    } release{editor};
    AStep(*editor);
}

void ImportWithEditor(TfrmMain *AForm, const QStringList &AFiles, int AIndex, const QString &AAthlete, bool AAgent) {
    WithEditor(AForm, [&](TfrmHVMaintenance &AEditor) {
        AEditor.ImportHeartFiles(AFiles, AIndex, true, false, AAthlete, AAgent);
    });
}

// An exercise's start to the second, as the editor's date and time fields keep it (a
// fraction of a second the fields may or may not keep counts with its second).
qint64 StartSecond(TDateTime AValue) { return qint64(std::floor(AValue * SecsPerDay + 0.001)); }

// The starts of one athlete's exercises that have a recording of one kind (its extension). A
// ride handed over again is found by its start, whatever name its recording was stored under
// and wherever the file went since.
class TRecordedStarts {
public:
    TRecordedStarts(TfrmMain *AForm, const QString &AAthlete, const QString &AExtension) {
        TExerciseTables *t = AForm->Tables();
        if (!t || !t->cdsMaster || !t->cdsMaster->Active())
            return;
        hv::DataSet rows;
        rows.CloneCursor(*t->cdsMaster, true);
        hv::Field *person = rows.FindField(QStringLiteral("Person"));
        hv::Field *start = rows.FindField(QStringLiteral("DateTime"));
        if (!person || !start)
            return;
        QList<hv::Field *> files;
        for (const char *name : {"heartfile", "heartfile2"})
            if (hv::Field *f = rows.FindField(QString::fromLatin1(name)))
                files << f;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            if (person->AsString() != AAthlete)
                continue;
            QStringList recordings;
            for (hv::Field *f : std::as_const(files))
                if (ExtractFileExt(f->AsString()).compare(AExtension, Qt::CaseInsensitive) == 0)
                    recordings << f->AsString();
            if (!recordings.isEmpty())
                FStarts.insert(StartSecond(start->AsDateTime()), recordings);
        }
    }
    // Whether the athlete has the ride that starts at ALocal (the computer's local time now)
    // already. With its instant (AUtc), an earlier exercise whose recording names its own
    // instant is that ride only at that instant: the computer's zone may have changed between
    // the two imports, and another ride may start at the same local time in another zone. One
    // whose recording names none (written before it did, or gone since) is the ride when it
    // starts at ALocal.
    bool Contains(TDateTime ALocal, std::optional<TDateTime> AUtc = std::nullopt) const {
        const qint64 local = StartSecond(ALocal);
        if (!AUtc)
            return FStarts.contains(local);
        const qint64 utc = StartSecond(*AUtc);
        // Local times of one instant lie at most 26 hours apart (zones from UTC-12 to UTC+14).
        constexpr qint64 kZones = 27 * 3600;
        for (auto it = FStarts.lowerBound(local - kZones); it != FStarts.end() && it.key() <= local + kZones; ++it) {
            const std::optional<qint64> instant = RecordedInstant(it.value());
            if (instant ? *instant == utc : it.key() == local)
                return true;
        }
        return false;
    }

private:
    // The instant the first of the recordings that names one starts at, in seconds.
    std::optional<qint64> RecordedInstant(const QStringList &ARecordings) const {
        for (const QString &name : ARecordings) {
            auto known = FInstants.constFind(name);
            if (known == FInstants.constEnd()) {
                TDateTime utc = 0;
                const bool named = !name.contains(QLatin1Char('/')) && HeartDataStartUtc(GetFilesFolder() + name, utc);
                known = FInstants.insert(name, named ? std::optional<qint64>(StartSecond(utc)) : std::nullopt);
            }
            if (*known)
                return *known;
        }
        return std::nullopt;
    }

    QMultiMap<qint64, QStringList> FStarts;   // local start second -> the exercise's recordings
    mutable QHash<QString, std::optional<qint64>> FInstants;
};

// The start a FIT file gives its exercise, in local time and as its instant (UTC); false when
// it does not decode.
bool FitFileStart(const QString &AFile, TDateTime &AStart, TDateTime &AUtc) {
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes;
    QByteArrayView view;
    if (const uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        view = QByteArrayView(mapped, file.size());
    } else {
        bytes = file.readAll();
        view = bytes;
    }
    TFitActivity activity;
    if (!DecodeFitData(view, activity))
        return false;
    const qint64 start = activity.StartTime();
    if (start == FitAbsent)
        return false;
    // FIT times count seconds from 1989-12-31 in UTC; the diary places exercises in local time.
    const QDateTime utc = QDateTime(QDate(1989, 12, 31), QTime(0, 0), Qt::UTC).addSecs(start);
    AStart = QDateTimeToDateTime(utc.toLocalTime());
    AUtc = FitTimeToDateTime(start);
    return true;
}

// Whether the sessions of a history file that look new (no recording named by their start)
// are all in the diary already, their recordings since moved or renamed. False when none
// looks new or the file does not split: the import decides then, as it always did.
bool HistoryInDiary(const QString &AFile, const TRecordedStarts &AStarts) {
    TGarminHistory history;
    history.FilesFolder = GetFilesFolder();
    if (!history.SplitHistoryFile(AFile))
        return false;
    bool known = false;
    for (const TGarminSession &session : history.Sessions) {
        if (!session.ExerciseNew)
            continue;
        if (!AStarts.Contains(session.ExerciseDateTime, session.ExerciseDateTime - session.Offset / MinsPerDay))
            return false;
        known = true;
    }
    return known;
}

// The start a Polar heart-rate file gives its exercise, read as the editor reads its header;
// false when the header lacks the date or the time.
bool HrmFileStart(const QString &AFile, TDateTime &AStart) {
    QStringList lines;
    if (!ReadTextLines(AFile, lines))
        return false;
    const QStringList params = GetHrmSection(lines, QStringLiteral("[Params]"));
    const QString date = GetHrmKey(params, QStringLiteral("Date"));
    TDateTime day = 0, time = 0;
    if (date.size() != 8 ||
        !TryEncodeDate(ParseIntOrZero(date.left(4)), ParseIntOrZero(date.mid(4, 2)), ParseIntOrZero(date.mid(6, 2)),
                       day) ||
        !ParseHrmTime(GetHrmKey(params, QStringLiteral("StartTime")), false, time))
        return false;
    AStart = day + TimeOf(time);
    return true;
}

// Whether an exercise's heart file (or its second one) is this name.
bool HeartFileReferred(TfrmMain *AForm, const QString &AName) {
    TExerciseTables *t = AForm->Tables();
    // Without the diary to ask, every file counts as one an exercise needs.
    if (!t || !t->cdsMaster || !t->cdsMaster->Active())
        return true;
    hv::DataSet rows;
    rows.CloneCursor(*t->cdsMaster, true);
    for (const char *field : {"heartfile", "heartfile2"})
        if (rows.FindField(QString::fromLatin1(field)) && rows.Locate(QString::fromLatin1(field), AName))
            return true;
    return false;
}

} // namespace

bool HeartDeviceMask(int ADevice, QString &AMask, int &AIndex) {
    if (ADevice < 0 || ADevice >= 10)
        return false;
    AMask = QString::fromLatin1(kDevices[ADevice].mask);
    AIndex = kDevices[ADevice].index;
    return true;
}

THeartArrival *HeartArrival() { return gArrival.data(); }

QStringList &THeartArrival::PendingFiles() {
    static QStringList files;
    return files;
}

THeartArrival::THeartArrival(TfrmMain *AForm) : QObject(AForm), FForm(AForm) {
    setObjectName(QStringLiteral("HeartArrival"));
    gArrival = this;
    HVPolar = new THVPolar(this);
    HVPolar->setObjectName(QStringLiteral("HVPolar"));
    HVPolar->OnSavedFile = [this](QObject *ASender, const QString &AFile, const QString &AAthlete) {
        HVPolarSavedFile(ASender, AFile, AAthlete);
    };

    dxmStatusHeart = new QToolButton(AForm);
    dxmStatusHeart->setObjectName(QStringLiteral("dxmStatusHeart"));
    dxmStatusHeart->setAutoRaise(true);
    dxmStatusHeart->setText(QStringLiteral("\u2665"));
    dxmStatusHeart->setAccessibleName(QStringLiteral("&Auto Heart File Detection"));
    connect(dxmStatusHeart, &QToolButton::clicked, this, &THeartArrival::dxmStatusHeartClick);
    if (AForm->stbMain)
        AForm->stbMain->addPermanentWidget(dxmStatusHeart);
    SetAutoHeartImport(false);

    auto action = [AForm](const char *AName, const QString &ACaption, const QString &AHint) {
        auto *a = new QAction(ACaption, AForm);
        a->setObjectName(QString::fromLatin1(AName));
        a->setStatusTip(AHint.section('|', 1));
        a->setToolTip(AHint.section('|', 0, 0));
        AForm->addAction(a);
        return a;
    };
    actImportHeart = action("actImportHeart", QStringLiteral("Import Hea&rt Rate Monitor file..."),
                            QStringLiteral("Import data from a heart rate monitor|Import data from a heart rate monitor"));
    actNewHeart = action("actNewHeart", QStringLiteral("&Heart Exercise"),
                         QStringLiteral("Add a new heart rate workout|Add a new heart rate workout"));
    actPolarImport = action("actPolarImport", QStringLiteral("Import direct from &Polar Heart Rate Monitor..."),
                            QStringLiteral("Import from Polar Heart Rate Monitor|Import from Polar Heart Rate Monitor"));
    connect(actImportHeart, &QAction::triggered, this, [this] { actImportHeartExecute(); });
    connect(actNewHeart, &QAction::triggered, this, [this] { actNewHeartExecute(); });
    connect(actPolarImport, &QAction::triggered, this, [this] { actPolarImportExecute(); });

    dxmImportHeartPolar = action("dxmImportHeartPolar", QStringLiteral("&Polar Heart Rate Monitor"), QString());
    dxmImportHeartFile = action("dxmImportHeartFile", QStringLiteral("&Heart Rate Monitor File"), QString());
    auto *group = new QActionGroup(this);   // radio group 720
    for (QAction *a : {dxmImportHeartPolar, dxmImportHeartFile}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    dxmImportHeartFile->setChecked(true);
    connect(dxmImportHeartPolar, &QAction::triggered, this, [this] { SetDefaultImportPolar(true); });
    connect(dxmImportHeartFile, &QAction::triggered, this, [this] { SetDefaultImportPolar(false); });

    popImportHeart = new QMenu(AForm);
    popImportHeart->setObjectName(QStringLiteral("popImportHeart"));
    popImportHeart->addAction(actPolarImport);
    popImportHeart->addAction(actImportHeart);
    dxmImportHeartDefault = popImportHeart->addMenu(QStringLiteral("&Default"));
    dxmImportHeartDefault->setObjectName(QStringLiteral("dxmImportHeartDefault"));
    dxmImportHeartDefault->addAction(dxmImportHeartPolar);
    dxmImportHeartDefault->addAction(dxmImportHeartFile);
    connect(popImportHeart, &QMenu::aboutToShow, this, [this] {
        (Options.DefaultHeartImportIsPolar ? dxmImportHeartPolar : dxmImportHeartFile)->setChecked(true);
    });

    dxmImportHeartData = action("dxmImportHeartData", QStringLiteral("&Import"), QString());
    dxmHeartImport = action("dxmHeartImport", QStringLiteral("Import Heart Rate Data"), QString());
    for (QAction *a : {dxmImportHeartData, dxmHeartImport})
        connect(a, &QAction::triggered, this, [this] { ImportButtonClick(); });
    auto *importButton = new QAction(QStringLiteral("&Import"), AForm);
    importButton->setObjectName(QStringLiteral("dxlImportHeartDataAction"));
    importButton->setMenu(popImportHeart);
    connect(importButton, &QAction::triggered, this, [this] { ImportButtonClick(); });
    if (AForm->tabContextHeart) {
        hv::RibbonGroup *imports = AForm->tabContextHeart->group(QStringLiteral("Import"));
        if (!imports)
            imports = AForm->tabContextHeart->addGroup(QStringLiteral("Import"));
        dxlImportHeartData = imports->addLargeButton(importButton);
        dxlImportHeartData->setObjectName(QStringLiteral("dxlImportHeartData"));
        dxlImportHeartData->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (AForm->barStandard)
        AForm->barStandard->addAction(dxmHeartImport);

    timHeartScan = new QTimer(this);
    timHeartScan->setObjectName(QStringLiteral("timHeartScan"));
    timHeartScan->setInterval(60000);
    connect(timHeartScan, &QTimer::timeout, this, &THeartArrival::ScanOptionsFolder);
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { ScanOptionsFolder(); });

    FAgentFiles = std::make_unique<hv::DataSet>();
    CreateFilesTable(*FAgentFiles);
    // What later starts hand over waits until this window's own hand-off has run.
    SetHandedOverTaker(nullptr);
}

THeartArrival::~THeartArrival() {
    CloseHandedOver();
    WaitForPolarDetection();
    CloseLog();
}

// ---- status-bar heart and the folder scan ---------------------------------------------------------

void THeartArrival::SetAutoHeartImport(bool AValue) {
    FAutoHeartImport = AValue;
    dxmStatusHeart->setProperty("ImageIndex", AValue ? 100 : 162);
    const QString hint =
        AValue ? QStringLiteral("Click here to view new heart rate monitor files ready to import|There are new heart "
                                "rate monitor files ready to import")
               : QStringLiteral("Click here to detect new heart rate monitor files|Detect new heart rate monitor files");
    dxmStatusHeart->setToolTip(hint.section('|', 0, 0));
    dxmStatusHeart->setStatusTip(hint.section('|', 1));
    dxmStatusHeart->setStyleSheet(AValue ? QStringLiteral("color:#d01010; font-weight:bold")
                                         : QStringLiteral("color:#808080"));
}

void THeartArrival::FilesImported(const QStringList &AFiles) {
    QStringList &pending = PendingFiles();
    for (const QString &file : AFiles)
        pending.removeAll(file);
    SetAutoHeartImport(!pending.isEmpty());
}

QString THeartArrival::FolderPart(const QString &APath) const {
    // A folder typed without its trailing separator is still that folder.
    if (!APath.endsWith('/') && QFileInfo(APath).isDir())
        return APath + '/';
    return APath.left(APath.lastIndexOf('/') + 1);
}

void THeartArrival::ScanHeartFolder(const QString &APath, const QString &AAthlete, int ADevice) {
    QString mask;
    int index = 0;
    if (APath.isEmpty() || AAthlete.isEmpty() || !HeartDeviceMask(ADevice, mask, index))
        return;
    const QString folder = FolderPart(APath);
    if (folder.isEmpty())
        return;
    // A value stored under another kind (an edited settings file) reads as none.
    const TDateTime lastScan = hv::ReadStateFloat(OptionsRegistryKey, QStringLiteral("LastScanTime"), Date());
    const QString files = GetFilesFolder();
    QStringList &pending = PendingFiles();
    // A waiting file that is gone, or whose name the heart-files folder now holds, was
    // imported or removed meanwhile.
    const bool pruned = pending.removeIf([&](const QString &AFile) {
        return !QFileInfo::exists(AFile) || QFileInfo::exists(files + QFileInfo(AFile).fileName());
    }) > 0;
    // Name filters of QDir ignore letter case.
    QDirIterator it(folder, {mask}, QDir::Files | QDir::Hidden | QDir::System);
    int count = 0, asked = 1000;
    while (it.hasNext()) {
        it.next();
        if (++count > 1000) {
            if (MessageDlg(QStringLiteral("Scanned over %1 files, do you want to continue?").arg(asked), mtConfirmation,
                           mbYes | mbNo) != mrYes)
                break;
            count = 0;
            asked += 1000;
        }
        const QFileInfo info = it.fileInfo();
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.metadataChangeTime();
        const TDateTime t = QDateTimeToDateTime(created.toLocalTime());
        if (t <= lastScan || QFileInfo::exists(files + info.fileName()))
            continue;
        const QString path = folder + info.fileName();
        if (!pending.contains(path))
            pending << path;
    }
    if (!pending.isEmpty())
        SetAutoHeartImport(true);
    else if (pruned)
        SetAutoHeartImport(false);
}

QString THeartArrival::WatchedFolder() const { return FolderPart(Options.HRAutoPath); }

void THeartArrival::ScanOptionsFolder() {
    ScanHeartFolder(Options.HRAutoPath, Options.HRAthlete, Options.HRDevice);
    UpdateWatch();
}

void THeartArrival::UpdateWatch() {
    const QString folder = Options.HRAutoDetect ? WatchedFolder() : QString();
    const QString watched = folder.endsWith('/') ? folder.chopped(1) : folder;
    const QStringList now = FWatcher->directories();
    if (now != QStringList{watched}) {
        if (!now.isEmpty())
            FWatcher->removePaths(now);
        if (!watched.isEmpty() && QFileInfo(watched).isDir())
            FWatcher->addPath(watched);
    }
    if (watched.isEmpty())
        timHeartScan->stop();
    else if (!timHeartScan->isActive())
        timHeartScan->start();
}

void THeartArrival::ApplyOptions() {
    if (Options.HRAutoDetect)
        ScanOptionsFolder();
    else
        UpdateWatch();
}

void THeartArrival::dxmStatusHeartClick() {
    ScanHeartFolder(Options.HRAutoPath, Options.HRAthlete, Options.HRDevice);
    QStringList &pending = PendingFiles();
    if (pending.isEmpty()) {
        if (MessageDlg(QStringLiteral("There are no new heart files ready to import.  Would you like to check the settings?"),
                       mtConfirmation, mbYes | mbNo) == mrYes)
            FForm->ShowOptionsPage(11);
        return;
    }
    if (MessageDlg(QStringLiteral("The following heart rate monitor files are ready for import:") + QStringLiteral("\r\n") +
                       pending.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                       QStringLiteral("Would you like to import them now?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // A stored default who is no longer in the diary is asked for, like no default.
    QString athlete = ImportAthlete(Options.HRAthlete);
    if (athlete.isEmpty())
        return;
    QString mask;
    int index = kPolarIndex;
    HeartDeviceMask(Options.HRDevice, mask, index);
    const QStringList files = pending;
    RunImport([&] { ImportWithEditor(FForm, files, index, athlete, false); });
    SetAutoHeartImport(false);
    pending.clear();
}

// ---- import commands ---------------------------------------------------------------------------

void THeartArrival::ShowCurrentRecording() {
    TExerciseTables *t = FForm->Tables();
    if (!t || !t->cdsMaster || t->cdsMaster->RecordCount() == 0)
        return;
    const QString file = t->cdsMasterheartfile->AsString();
    if (file.isEmpty() || !TfrmMain::Hooks().ShowHeartFile)
        return;
    const QString person = t->cdsMaster->FieldByName(QStringLiteral("Person"))->AsString();
    const QString sport = t->cdsMaster->FieldByName(QStringLiteral("Sport"))->AsString();
    if (TfrmMain::Hooks().ShowHeartFile(person, file, sport))
        RunHook(TfrmMain::Hooks().SelectFocusedHeartRow);
}

void THeartArrival::actNewHeartExecute() {
    RunImport([this] { WithEditor(FForm, [](TfrmHVMaintenance &AEditor) { AEditor.NewHeartEntry(); }); });
    ShowCurrentRecording();
}

void THeartArrival::SetDefaultImportPolar(bool APolar) {
    Options.DefaultHeartImportIsPolar = APolar;
    (APolar ? dxmImportHeartPolar : dxmImportHeartFile)->setChecked(true);
    if (FForm->actPolarImportDefault)
        FForm->actPolarImportDefault->setChecked(APolar);
}

void THeartArrival::ImportButtonClick() {
    if (Options.DefaultHeartImportIsPolar)
        actPolarImportExecute();
    else
        actImportHeartExecute();
}

void THeartArrival::actPolarImportExecute() {
    if (!actPolarImport->isEnabled())
        return;
    TCursor cursor;
    FForm->StatusText(QStringLiteral("Importing Polar exercises.  Please wait..."));
    actPolarImport->setEnabled(false);
    struct TFinally {
        THeartArrival *a;
        ~TFinally() {
            a->CloseLog();
            a->FForm->StatusText(QString());
            a->actPolarImport->setEnabled(true);
        }
    } finally{this};
    OpenLog();
    WriteLog(QStringLiteral("Polar IR Import started"));
    // A stored default who is no longer in the diary is asked for, like no default.
    QString athlete = ImportAthlete(Options.HRAthlete);
    if (athlete.isEmpty())
        return;
    WriteLog(QStringLiteral("Athlete is ") + athlete);
    const QString path = GetFilesFolder();
    WriteLog(QStringLiteral("File path for athlete is ") + path);
    if (Options.PolarConnection <= 0) {
        if (MessageDlg(QStringLiteral("You must select a Polar connection mode.  Would you like to do this now?"),
                       mtConfirmation, mbYes | mbNo) == mrYes)
            FForm->ShowOptionsPage(13);
        return;
    }
    WriteLog(QStringLiteral("Polar Connection Mode is ") + QString::number(Options.PolarConnection));
    bool ready = false;
    if (Options.PolarConnection == 1 && Options.PolarTimeout > 0) {
        if (!DetectPolarMonitor(Options.PolarTimeout, HVPolar))
            return;
        ready = true;
    }
    WriteLog(QStringLiteral("About to extract exercises"));
    // What the heart-files folder held before: the transfer never takes those files away.
    FPolarFilesBefore.emplace();
    for (QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System); it.hasNext();) {
        it.next();
        FPolarFilesBefore->insert(it.fileName());
    }
    struct TTransferEnd {
        std::optional<QSet<QString>> &before;
        ~TTransferEnd() { before.reset(); }
    } transferEnd{FPolarFilesBefore};
    bool extracted = false;
    RunImport([&] {
        extracted = HVPolar->ExtractPolarFiles(quint32(FForm->winId()), path, athlete, Options.PolarConnection,
                                               Options.PolarSonicLink, ready);
    });
    if (!extracted)
        return;
    WriteLog(QStringLiteral("Extracted exercises"));
    WriteLog(QStringLiteral("Do we switch to log view?"));
    if (Options.PolarLogView) {
        WriteLog(QStringLiteral("Do we switch to log view? YES"));
        if (TLogPage *log = LogPage(); log && log->vwMaster) {
            hv::GridFilter filter;
            if (!athlete.isEmpty())
                filter.conditions.push_back({QStringLiteral("vwMasterPerson"), hv::FilterOp::Equal, athlete, {}, {}});
            filter.conditions.push_back({QStringLiteral("vwMasterSport"), hv::FilterOp::Equal, QString(), {}, {}});
            filter.active = true;
            log->vwMaster->Data().SetFilter(filter, false);
        }
        FForm->SetActivePage(apLog);
    }
    WriteLog(QStringLiteral("Load last file in"));
    TExerciseTables *t = FForm->Tables();
    if (t && t->cdsHeart && t->cdsHeart->RecordCount() > 0) {
        RunHook(TfrmMain::Hooks().HeartFileChanged, 1, GetFilesFolder(),
                t->cdsHeart->FieldByName(QStringLiteral("Person"))->AsString(),
                t->cdsHeart->FieldByName(QStringLiteral("heartfile"))->AsString(),
                t->cdsHeart->FieldByName(QStringLiteral("Sport"))->AsString());
        RunHook(TfrmMain::Hooks().SelectFocusedHeartRow);
    }
}

void THeartArrival::HVPolarSavedFile(QObject *, const QString &FileName, const QString &Athlete) {
    WriteLog(QStringLiteral("Recieved Save event from Polar for ") + FileName + ' ' + Athlete);
    TExerciseTables *t = FForm->Tables();
    // A file saved under a free name beside an earlier one of the same start (its bytes
    // differ) is the same exercise too: the athlete's exercise at that start says so.
    TDateTime start = 0;
    if (Options.PolarOnlyNew && t && t->cdsHeart &&
        (t->cdsHeart->Locate(QStringLiteral("heartfile"), ExtractFileName(FileName)) ||
         (HrmFileStart(FileName, start) && TRecordedStarts(FForm, Athlete, QStringLiteral(".hrm")).Contains(start)))) {
        RemoveUntakenPolarFile(FileName);
        return;
    }
    const QStringList list{FileName};
    QThread::msleep(250);
    QCoreApplication::processEvents();
    WriteLog(QStringLiteral("About to import Polar file ") + list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
             QStringLiteral(" for ") + Athlete);
    struct TAfterImport {
        THeartArrival *a;
        QString file;
        ~TAfterImport() { a->RemoveUntakenPolarFile(file); }
    } afterImport{this, FileName};
    ImportWithEditor(FForm, list, kPolarIndex, Athlete, false);
}

void THeartArrival::RemoveUntakenPolarFile(const QString &AFile) {
    // Outside a transfer nothing is known of where a file came from.
    if (!FPolarFilesBefore)
        return;
    const QString name = ExtractFileName(AFile);
    if (ExtractFilePath(AFile) != GetFilesFolder() || FPolarFilesBefore->contains(name) || !QFileInfo::exists(AFile) ||
        HeartFileReferred(FForm, name))
        return;
    QFile::remove(AFile);
}

// ---- halvoran.log -----------------------------------------------------------------------------

QString THeartArrival::LogFileName() { return GetAppDataFolder() + QStringLiteral("halvoran.log"); }

void THeartArrival::OpenLog() {
    if (!Options.Logging)
        return;
    FLogging = true;
    QDir().mkpath(QFileInfo(LogFileName()).absolutePath());
    FLoggingFile = std::make_unique<QFile>(LogFileName());
    if (!FLoggingFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
        FLoggingFile.reset();
}

void THeartArrival::WriteLog(const QString &AText) {
    if (!Options.Logging || !FLogging || !FLoggingFile)
        return;
    const TDateTime now = Now();
    FLoggingFile->write((DateToStr(now) + ' ' + TimeToStr(now) + ' ' + AText + QStringLiteral("\r\n")).toUtf8());
    FLoggingFile->flush();
}

void THeartArrival::CloseLog() {
    FLogging = false;
    FLoggingFile.reset();
}

// ---- hand-off from the agent and the command line ----------------------------------------------

void THeartArrival::RunImport(const std::function<void()> &AImport) {
    ++FImporting;
    actPolarImport->setEnabled(false);
    struct TEnd {
        THeartArrival *a;
        ~TEnd() {
            if (--a->FImporting == 0) {
                a->actPolarImport->setEnabled(true);
                // Hand-offs that arrived meanwhile, in their order, once this import is over.
                if (!a->FWaiting.isEmpty())
                    QTimer::singleShot(0, a, [a = a] {
                        while (!a->FWaiting.isEmpty() && a->FImporting == 0)
                            a->FWaiting.takeFirst()();
                    });
            }
        }
    } end{this};
    AImport();
}

void THeartArrival::HandOff(const std::function<void()> &AImport, const std::function<void()> &AAnswer) {
    auto run = [this, AImport, AAnswer] {
        if (FForm->isMinimized())
            FForm->showNormal();
        else {
            FForm->raise();
            FForm->activateWindow();
        }
        RunImport(AImport);
        AAnswer();
    };
    if (Importing())
        FWaiting << run;
    else
        run();
}

bool THeartArrival::ListenForHandOff() {
    if (!FListener) {
        FListener = new hv::WindowMessageListener(RunvaleCaption, this);
        FListener->setDeferredHandler(HRFileMessage, [this](const QString &, const std::function<void()> &AAnswer) {
            HandOff([this] { ImportAgentTcxFiles(); }, AAnswer);
        });
        FListener->setDeferredHandler(FITFileMessage,
                                      [this](const QString &AParameter, const std::function<void()> &AAnswer) {
                                          HandOff([this, AParameter] { ImportAgentFitFiles(AParameter); }, AAnswer);
                                      });
    }
    return FListener->isListening() || FListener->listen();
}

std::function<void()> THeartArrival::HandOffImport(const QString &AFirstParameter) {
    if (AFirstParameter == QLatin1String("HRFile"))
        return [this] { ImportAgentTcxFiles(); };
    const qsizetype at = AFirstParameter.indexOf(QLatin1String("FIT:"));
    if (at >= 0) {
        // The agent passes the drive's mount path after "FIT:".
        const QString drive = AFirstParameter.mid(at + 4);
        return [this, drive] { ImportAgentFitFiles(drive); };
    }
    return {};
}

void THeartArrival::CommandLineHandOff(const QString &AFirstParameter) {
    if (const std::function<void()> import = HandOffImport(AFirstParameter))
        RunImport(import);
}

void THeartArrival::HandedOverArguments(const QStringList &AArguments) {
    if (AArguments.isEmpty())
        return;
    if (const std::function<void()> import = HandOffImport(AArguments.first()))
        HandOff(import, [] {});
}

QString THeartArrival::ChooseAthlete(const QString &AWarning) {
    // A stored default who is no longer in the diary is asked for, like no default.
    QString athlete = ImportAthlete(Options.HRAthlete);
    if (athlete.isEmpty())
        MessageDlg(AWarning, mtWarning, mbOK);
    return athlete;
}

void THeartArrival::ImportAgentTcxFiles() {
    const QString athlete = ChooseAthlete(
        QStringLiteral("As an athlete has not been selected, you will need to manually import the new heart rate file."));
    if (athlete.isEmpty())
        return;
    hv::DataSet &files = *FAgentFiles;
    files.EmptyDataSet();
    ScanDeviceFolders(files);
    ScanTcxFiles(files, true);
    struct TRow {
        QString location, filename;
    };
    QList<TRow> rows;
    for (files.First(); !files.Eof(); files.Next())
        rows.append({files.FieldByName(QStringLiteral("location"))->AsString(),
                     files.FieldByName(QStringLiteral("filename"))->AsString()});
    for (const TRow &row : rows) {
        // A History folder without a file has nothing to import.
        if (row.filename.isEmpty())
            continue;
        // Sessions imported before whose recordings were moved or renamed since are no new ones.
        if (HistoryInDiary(row.location + row.filename, TRecordedStarts(FForm, athlete, kConvertedExt)))
            continue;
        ImportWithEditor(FForm, {row.location + row.filename}, kGarminIndex, athlete, true);
        TExerciseTables *t = FForm->Tables();
        if (t && t->cdsMasterheartfile && t->cdsMaster->RecordCount() > 0 &&
            ExtractFileExt(t->cdsMasterheartfile->AsString()).compare(QLatin1String(".gf3"), Qt::CaseInsensitive) == 0)
            ShowCurrentRecording();
    }
}

void THeartArrival::ImportAgentFitFiles(const QString &ADrive) {
    if (ADrive.isEmpty())
        return;
    const QString athlete = ChooseAthlete(
        QStringLiteral("An athlete has not been selected, you will need to manually import the new heart rate file."));
    if (athlete.isEmpty())
        return;
    const QString heartFiles = GetFilesFolder();
    // A long name is stored under the time of its import, and any recording may have been
    // moved or renamed since: a ride the athlete has at its start already is no new one.
    const TRecordedStarts starts(FForm, athlete, kConvertedExt);
    QStringList list;
    for (const QString &file : GarminFitFiles(ADrive)) {
        if (QFileInfo::exists(heartFiles + ChangeFileExt(ExtractFileName(file), QStringLiteral(".gf3"))))
            continue;
        TDateTime start = 0, utc = 0;
        if (FitFileStart(file, start, utc) && starts.Contains(start, utc))
            continue;
        list << file;
    }
    if (list.isEmpty())
        return;
    ImportWithEditor(FForm, list, kGarminIndex, athlete, true);
    ShowCurrentRecording();
}

// ---- installation --------------------------------------------------------------------------------

void InstallHeartArrival() {
    TMainPageHooks &h = TfrmMain::Hooks();
    h.PageBuilders.append([](TfrmMain *AForm) {
        auto *arrival = new THeartArrival(AForm);
        arrival->ListenForHandOff();
    });
    h.ScanHeartFolder = [] {
        if (THeartArrival *a = HeartArrival())
            a->ScanOptionsFolder();
    };
    h.ApplyHeartArrivalOptions = [] {
        if (THeartArrival *a = HeartArrival())
            a->ApplyOptions();
    };
    h.RegisterTimer = [] {
        const QStringList arguments = QCoreApplication::arguments();
        if (THeartArrival *a = HeartArrival(); a && arguments.size() > 1)
            a->CommandLineHandOff(arguments.at(1));
        // Then what later starts handed over meanwhile, and from now on as it comes.
        if (HeartArrival())
            SetHandedOverTaker([](const QStringList &AArguments) {
                if (THeartArrival *a = HeartArrival())
                    a->HandedOverArguments(AArguments);
            });
    };
}
