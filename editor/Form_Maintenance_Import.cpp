// The heart-file import: the "Import..." command with its open dialog, the dispatcher that
// stores each device file in the heart-files folder, lets the editor's device chart of its
// kind read it and copies the chart's summary into the editor (saving it as a new exercise
// when the editor works unseen), the import log, the editor's device charts and the link to
// the main window's heart page.
#include "editor/Form_Maintenance.h"
#include "editor/Form_Maintenance_Polar.h"
#include "editor/HeartImport.h"
#include "editor/HeartImportKinds.h"
#include "editor/Summary_GarminConnect.h"
#include "editor/Summary_PoolMate.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVFileDialogs.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "platform/core/RemoveOwnFolder.h"
#include "platform/core/SaveFile.h"
#include "platform/ui/MessageService.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/Form_Athlete.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHeartDataObject.h"
#include "recordings/HVSLGChart.h"
#include "recordings/HVTimexChart.h"
#include "recordings/HeartDataFile.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/Unit_GarminFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextEdit>
#include "platform/ui/DateTimeEdit.h"
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
const QString kDefaultsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Defaults\\Log");

const QString kPermissionsMessage = QStringLiteral(
    "The file could not be imported due to permissions or a missing folder.\r\nPlease contact Halvoran Support.");

QString OneFileMessage(const QString &AMaker) {
    return QStringLiteral("You can only select one %1 file at a time, only the first file will be processed, is this "
                          "ok?\r\n\r\nClick YES to process the first file, or click NO to select a different file."
                          "\r\n\r\n(Selecting only one file in the future will not show this message.)")
        .arg(AMaker);
}

void ShowUnsupported() { MessageDlg(UnsupportedFileMessage, mtError, mbOK); }

// While one lives, the unsupported-file message that any reader shows names the file the
// import is at, on a line of its own above it (with the decode log kept of it), as the
// converters name theirs, so that a box among many files tells which one failed.
class TNamedRefusal {
public:
    explicit TNamedRefusal(const QString &AFile) : FPlain(UnsupportedFileMessage), FFile(AFile) { Show(); }
    ~TNamedRefusal() { UnsupportedFileMessage = FPlain; }
    TNamedRefusal(const TNamedRefusal &) = delete;
    TNamedRefusal &operator=(const TNamedRefusal &) = delete;
    void SetLog(const QString &ALog) {
        FLog = ALog;
        Show();
    }
    // While one lives, the message is the plain one: a converter names the file itself.
    class TPlain {
    public:
        explicit TPlain(TNamedRefusal &ANamed) : FNamed(ANamed) { UnsupportedFileMessage = FNamed.FPlain; }
        ~TPlain() { FNamed.Show(); }
        TPlain(const TPlain &) = delete;
        TPlain &operator=(const TPlain &) = delete;

    private:
        TNamedRefusal &FNamed;
    };

private:
    void Show() {
        QString names = ExtractFileName(FFile);
        if (!FLog.isEmpty())
            names += QStringLiteral("\r\n") + QDir::toNativeSeparators(FLog);
        UnsupportedFileMessage = names + QStringLiteral("\r\n\r\n") + FPlain;
    }
    const QString FPlain, FFile;
    QString FLog;
};

// The decode log of a FIT file the import refuses, kept beside the recordings so that the file
// can be sent in with it: "ride.gf3.err", or "ride.gf3.2.err"... when that name is taken, never
// over a file that is there. The name is found before the decoding, so that the message can
// name it; nothing is written unless the log is kept.
class TKeptFitLog {
public:
    explicit TKeptFitLog(const QString &APath) : FStem(APath.chopped(4)) {   // without ".err"
        while (FNumber < 1000 && QFileInfo::exists(Name()))
            ++FNumber;
        if (FNumber < 1000)
            FPath = Name();
    }
    const QString &Path() const { return FPath; }
    // Writes the decoder's log ALog under the name; false when there is none to keep.
    bool Keep(const QString &ALog) {
        QFile from(ALog);
        if (FPath.isEmpty() || !from.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = from.readAll();
        for (; FNumber < 1000; ++FNumber) {
            QFile to(Name());
            // Opened only when no file of the name is there at that moment.
            if (!to.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                if (to.exists())
                    continue;
                return false;
            }
            if (to.write(bytes) != bytes.size() || !to.flush()) {
                to.close();
                to.remove();
                return false;
            }
            FPath = to.fileName();
            return true;
        }
        return false;
    }

private:
    QString Name() const {
        return FNumber == 1 ? FStem + QStringLiteral(".err") : FStem + QStringLiteral(".%1.err").arg(FNumber);
    }
    const QString FStem;
    int FNumber = 1;
    QString FPath;
};

// Whether an exercise of the diary refers to a stored heart-file name.
bool HeartFileTaken(const QString &AName) {
    if (!frmMain || !frmMain->Tables() || !frmMain->Tables()->cdsMaster)
        return false;
    hv::DataSet *master = frmMain->Tables()->cdsMaster;
    if (!master->Active())
        return false;
    hv::DataSet rows;
    rows.CloneCursor(*master, true);
    for (const char *field : {"heartfile", "heartfile2"})
        if (rows.FindField(QString::fromLatin1(field)) && rows.Locate(QString::fromLatin1(field), AName))
            return true;
    return false;
}

// Every file of the heart-files folder counts as taken: an import never writes over one.
bool AnyFileTaken(const QString &) { return true; }

bool SameFile(const QString &A, const QString &B) {
    const QFileInfo a(A), b(B);
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

// What the import of one file put into the heart-files folder. The folder's names are noted
// before anything is written; a file of the recording's names that was not there then is the
// import's own, and goes again unless the recording is kept. A file that was there stays as
// it is, whatever becomes of the recording.
class TMadeFiles {
public:
    TMadeFiles() : FFolder(GetFilesFolder()) {
        QDirIterator it(FFolder, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            it.next();
            FBefore.insert(it.fileName());
        }
    }
    TMadeFiles(const TMadeFiles &) = delete;
    TMadeFiles &operator=(const TMadeFiles &) = delete;
    ~TMadeFiles() {
        if (!FKept)
            RemoveMade();
    }

    // Whether APath lay in the heart-files folder before the import began.
    bool Existed(const QString &APath) const {
        return ExtractFilePath(APath) == FFolder && FBefore.contains(ExtractFileName(APath));
    }
    // The recording may be written under APath's name, with a suffix, or with a log beside it
    // ("ride.gf3", "ride_2.gf3", "ride.gf3.err").
    void Names(const QString &APath) {
        const QString base = ChangeFileExt(ExtractFileName(APath), QString());
        if (!base.isEmpty() && !FBases.contains(base))
            FBases << base;
    }
    void Keep() { FKept = true; }
    // APath stays even when the recording goes (the decode log kept of a refused file).
    void Spare(const QString &APath) { FSpared.insert(ExtractFileName(APath)); }

private:
    bool OfTheRecording(const QString &AName) const {
        for (const QString &base : FBases)
            if (AName.startsWith(base) &&
                (AName.size() == base.size() || AName[base.size()] == u'.' || AName[base.size()] == u'_'))
                return true;
        return false;
    }
    void RemoveMade() const {
        if (FBases.isEmpty())
            return;
        QDirIterator it(FFolder, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            // An exercise that refers to it by now keeps it.
            if (!FBefore.contains(name) && !FSpared.contains(name) && OfTheRecording(name) && !HeartFileTaken(name))
                QFile::remove(it.filePath());
        }
    }

    const QString FFolder;
    QSet<QString> FBefore, FSpared;
    QStringList FBases;
    bool FKept = false;
};

// Line breaks made CR LF, as a Polar file is kept.
QByteArray WithCrLf(QByteArray ABytes) {
    ABytes.replace("\r\n", "\n");
    ABytes.replace('\r', '\n');
    ABytes.replace("\n", "\r\n");
    return ABytes;
}

enum class TStored { Stored, Refused, Failed };

// ABytes written as AStored, or under a suffixed name when another file holds that name; a
// file there with the same bytes is used as it stands. AWhy: the system's reason of a failure.
TStored StoreBytes(const QByteArray &ABytes, QString &AStored, QString *AWhy = nullptr) {
    return SaveHeartDataFile(AStored, std::string_view(ABytes.constData(), size_t(ABytes.size())), AnyFileTaken, AWhy)
               ? TStored::Stored
               : TStored::Failed;
}

// A converter's output, written first into the temporary folder and then stored by the
// rules above. Refused when the converter wrote nothing usable (it has told the user).
TStored StoreConverted(const TDeviceReaders::TConverter &AConverter, const QString &AChosen, QString &AStored,
                       TNamedRefusal &ANamed, QString *AWhy = nullptr) {
    const QString temporary = GetTempFolder() + QStringLiteral("import_%1_%2")
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(ExtractFileName(AStored));
    QFile::remove(temporary);
    struct TRemove {
        QString path;
        ~TRemove() { QFile::remove(path); }
    } remove{temporary};
    const auto convert = [&] {
        const TNamedRefusal::TPlain plain(ANamed);
        return AConverter && AConverter(AChosen, temporary);
    };
    if (!convert() || !FileExists(temporary))
        return TStored::Refused;
    return MoveHeartFile(temporary, AStored, AnyFileTaken, AWhy) ? TStored::Stored : TStored::Failed;
}

// The chosen file stored as a copy. A file that already lies where it is to be stored (the
// Polar link saves into the heart-files folder) is read where it is and left as it stands.
TStored StoreCopy(const QString &AChosen, QString &AStored, bool ACrLf, QString *AWhy = nullptr) {
    if (SameFile(AChosen, AStored))
        return TStored::Stored;
    QFile file(AChosen);
    if (!file.open(QIODevice::ReadOnly))
        return TStored::Failed;
    const QByteArray bytes = file.readAll();
    return StoreBytes(ACrLf ? WithCrLf(bytes) : bytes, AStored, AWhy);
}

// A Polar recording kept where it lay gets the CR LF line breaks of a stored one.
bool WithCrLfInPlace(const QString &AFile) {
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll(), fixed = WithCrLf(bytes);
    file.close();
    return fixed == bytes || WriteTextFileAtomic(AFile, fixed);
}

// A stored name longer than the exercise's heart-file field holds would be cut there and lose
// its recording: the kept recording goes under a name made of the import time. A file the
// import made moves there; one that lay in the folder before stays as it is and is copied
// (with ACrLf, as a Polar file is kept).
bool FitHeartFileName(TfrmMaintenance &AEditor, TMadeFiles &AMade, bool ACrLf) {
    const QString name = AEditor.HeartFileName();
    const QString stored = GetFilesFolder() + name;
    if (name.size() <= HeartFileNameLength || !FileExists(stored))
        return true;
    QString shorter = GetFilesFolder() + FileTimeName() + ExtractFileExt(name);
    AMade.Names(shorter);
    if (AMade.Existed(stored)) {
        QFile file(stored);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        if (StoreBytes(ACrLf ? WithCrLf(bytes) : bytes, shorter) != TStored::Stored)
            return false;
    } else if (!MoveHeartFile(stored, shorter, AnyFileTaken)) {
        return false;
    }
    AEditor.SetHeartFileName(ExtractFileName(shorter));
    return true;
}

// Every value the inputs under APages show, one a line, with the rows of ASets.
QString InputValues(const QWidget *APages, hv::DataSet *ASets) {
    QStringList values;
    for (const QWidget *w : APages->findChildren<QWidget *>()) {
        const QString name = w->objectName() + '=';
        if (auto *combo = qobject_cast<const QComboBox *>(w))
            values << name + combo->currentText();
        else if (auto *date = qobject_cast<const QDateTimeEdit *>(w))
            values << name + date->dateTime().toString(Qt::ISODateWithMs);
        else if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            values << name + spin->text();
        else if (auto *line = qobject_cast<const QLineEdit *>(w)) {
            // The edit line of a combo or spin box counts with its owner.
            if (!qobject_cast<const QComboBox *>(w->parentWidget()) && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget()))
                values << name + line->text();
        } else if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
            values << name + plain->toPlainText();
        else if (auto *text = qobject_cast<const QTextEdit *>(w))
            values << name + text->toPlainText();
        else if (auto *button = qobject_cast<const QAbstractButton *>(w); button && button->isCheckable())
            values << name + (button->isChecked() ? '1' : '0');
    }
    if (ASets && ASets->Active()) {
        hv::DataSet rows;
        rows.CloneCursor(*ASets, true);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            QStringList row;
            for (int i = 0; i < rows.FieldCount(); ++i)
                row << rows.Fields(i)->AsString();
            values << row.join('\t');
        }
    }
    return values.join('\n');
}

// ---- the work folders of imports in the temporary folder -----------------------------------------

// FBE archives are extracted into folders of the first kind, FIT files converted in the second.
const QString kFBEFolderPrefix = QStringLiteral("fbe_");
const QString kFitFolderPrefix = QStringLiteral("fit_");

// The names of the work folders of the imports running in this program (an import can start
// while another waits at its question). Any other such folder in the temporary folder was left
// by an import that was ended before it could remove it.
QSet<QString> &ImportFoldersInUse() {
    static QSet<QString> names;
    return names;
}

// What imports ended unfinished left in the temporary folder: the work folders no running
// import uses, and a "data.xml" extracted loose into the folder itself.
void RemoveLeftImportFiles(const QString &ATemp) {
    const QDir temp(ATemp);
    const QFileInfoList left = temp.entryInfoList({kFBEFolderPrefix + QLatin1Char('*'), kFitFolderPrefix + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : left) {
        if (ImportFoldersInUse().contains(folder.fileName()))
            continue;
        if (folder.isSymLink())
            QFile::remove(folder.absoluteFilePath());   // never what a link leads to
        else
            hv::RemoveOwnFolder(folder.absoluteFilePath());   // another user's folder stays
    }
    QFile::remove(temp.filePath(QStringLiteral("data.xml")));
}

// The work folder of one import in the temporary folder, made after what earlier imports left
// there is removed; marked in use while the import runs and removed with all it holds when the
// import ends.
class TImportFolder {
public:
    explicit TImportFolder(const QString &APrefix) : FTemp(GetTempFolder()), FDir(Template(FTemp, APrefix)) {
        if (FDir.isValid())
            ImportFoldersInUse().insert(QFileInfo(FDir.path()).fileName());
    }
    ~TImportFolder() {
        if (FDir.isValid())
            ImportFoldersInUse().remove(QFileInfo(FDir.path()).fileName());
    }
    TImportFolder(const TImportFolder &) = delete;
    TImportFolder &operator=(const TImportFolder &) = delete;
    bool Valid() const { return FDir.isValid(); }
    // The folder, with its trailing slash; the temporary folder where none could be made.
    QString Path() const { return FDir.isValid() ? FDir.path() + QLatin1Char('/') : FTemp; }
    QString Error() const { return FDir.errorString(); }

private:
    static QString Template(const QString &ATemp, const QString &APrefix) {
        RemoveLeftImportFiles(ATemp);
        return ATemp + APrefix + QStringLiteral("XXXXXX");
    }
    const QString FTemp;
    QTemporaryDir FDir;
};

enum class TCopied { Copied, NotRead, NotWritten };

// AFrom copied to ATo; AError says why ATo could not be written (a full disk).
TCopied CopyArchive(const QString &AFrom, const QString &ATo, QString &AError) {
    QFile in(AFrom);
    if (!in.open(QIODevice::ReadOnly))
        return TCopied::NotRead;
    QSaveFile out(ATo);
    if (!out.open(QIODevice::WriteOnly)) {
        AError = out.errorString();
        return TCopied::NotWritten;
    }
    char buffer[64 * 1024];
    for (qint64 n; (n = in.read(buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            out.cancelWriting();
            return TCopied::NotRead;
        }
        if (!hv::WriteAll(out, QByteArray::fromRawData(buffer, qsizetype(n)))) {
            AError = hv::SaveFileError(out);
            out.cancelWriting();
            return TCopied::NotWritten;
        }
    }
    if (!hv::CommitSaveFile(out)) {
        AError = hv::SaveFileError(out);
        return TCopied::NotWritten;
    }
    return TCopied::Copied;
}

const char *const kRememberedValues = "hvRememberedValues";

template <class R> R RunStep(const std::function<R()> &AStep) { return AStep ? AStep() : R(); }

} // namespace

// ---- state ------------------------------------------------------------------------------------------

struct THeartImportState {
    THVOpenDialog dlgOpen;
    TImportLog Log;
    std::array<THeartChart *, DeviceChartCount> Charts{};
};

void TfrmMaintenance::THeartImportStateDeleter::operator()(THeartImportState *AState) const { delete AState; }

THeartImportState &TfrmMaintenance::ImportState() {
    if (!FImport)
        FImport.reset(new THeartImportState);
    return *FImport;
}

// ---- the heart page's charts -------------------------------------------------------------------------

void TfrmMaintenance::BuildDeviceChartPage() {
    auto *outer = qobject_cast<QVBoxLayout *>(tabHRM->layout());
    lnkHeartZoneChart = new QLabel(QStringLiteral("<a href=\"heart\">Click here to see in Heart Zone chart</a>"), tabHRM);
    lnkHeartZoneChart->setObjectName(QStringLiteral("lnkHeartZoneChart"));
    lnkHeartZoneChart->setContentsMargins(10, 4, 10, 4);
    connect(lnkHeartZoneChart, &QLabel::linkActivated, this, [this] { btnHeartZoneClick(); });
    pnlDeviceCharts = new QStackedWidget(tabHRM);
    pnlDeviceCharts->setObjectName(QStringLiteral("pnlDeviceCharts"));
    pnlDeviceCharts->setMinimumHeight(180);
    pnlDeviceCharts->addWidget(new QWidget(pnlDeviceCharts));   // nothing read yet
    pnlDeviceCharts->hide();
    if (outer) {
        outer->addWidget(lnkHeartZoneChart);
        outer->addWidget(pnlDeviceCharts);
        outer->setStretch(0, 3);
        outer->setStretch(2, 2);
    }
}

THeartChart *TfrmMaintenance::DeviceChart(TDeviceChart AKind) {
    const int i = static_cast<int>(AKind);
    if (i < 0 || i >= DeviceChartCount)
        return nullptr;
    THeartChart *&chart = ImportState().Charts[size_t(i)];
    if (!chart) {
        chart = MakeDeviceChart(AKind, pnlDeviceCharts);
        if (!chart)
            return nullptr;
        chart->setObjectName(DeviceChartName(AKind));
        chart->AllowLaps = false;
        // A click on the chart follows the heart-zone link (after the chart's own handling).
        chart->OnMouseDown = [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int) {
            if (AButton == Qt::LeftButton)
                QTimer::singleShot(0, this, [this] { btnHeartZoneClick(); });
        };
        pnlDeviceCharts->addWidget(chart);
        chart->Loaded();
    }
    return chart;
}

void TfrmMaintenance::ShowDeviceChart(TDeviceChart AKind) {
    if (THeartChart *chart = DeviceChart(AKind)) {
        pnlDeviceCharts->setCurrentWidget(chart);
        pnlDeviceCharts->show();
    }
}

// ---- the import log ----------------------------------------------------------------------------------

void TfrmMaintenance::OpenImportLog() { ImportState().Log.Open(); }
void TfrmMaintenance::WriteImportLog(const QString &AText) { ImportState().Log.Write(AText); }
void TfrmMaintenance::CloseImportLog() { ImportState().Log.Close(); }

QString TfrmMaintenance::ProcessFBEFile(const QString &ADataXml) {
    return ::ProcessFBEFile(ADataXml, GetFilesFolder(), [this](const QString &AText) { WriteImportLog(AText); });
}

// ---- zone shares and times -----------------------------------------------------------------------------

void TfrmMaintenance::SetZoneTimes(const std::array<double, 5> &AZones, double ABelow, double AIn, double AAbove,
                                   std::optional<TDateTime> ADuration) {
    const TDateTime duration = ADuration.value_or(Duration());
    for (int i = 0; i < 5; ++i)
        SetTimeOfEdit(dtZone[i], ZoneTime(AZones[size_t(i)], duration));
    SetTimeOfEdit(dtZoneBelow, ZoneTime(ABelow, duration));
    SetTimeOfEdit(dtZoneIn, ZoneTime(AIn, duration));
    SetTimeOfEdit(dtZoneAbove, ZoneTime(AAbove, duration));
}

void TfrmMaintenance::SetPowerZoneTimes(const std::array<double, 7> &AZones, std::optional<TDateTime> ADuration) {
    const TDateTime duration = ADuration.value_or(Duration());
    for (int i = 0; i < 7; ++i)
        SetTimeOfEdit(dtPZone[i], ZoneTime(AZones[size_t(i)], duration));
}

void TfrmMaintenance::SetZoneShares(const std::array<TDateTime, 5> &ATimes, TDateTime ABelow, TDateTime AIn,
                                    TDateTime AAbove) {
    const TDateTime duration = Duration();
    for (int i = 0; i < 5; ++i)
        edtZone[i]->setValue(ZoneShare(ATimes[size_t(i)], duration));
    edtBelowZone->setValue(ZoneShare(ABelow, duration));
    edtInZone->setValue(ZoneShare(AIn, duration));
    edtAboveZone->setValue(ZoneShare(AAbove, duration));
}

void TfrmMaintenance::SetPowerZoneShares(const std::array<TDateTime, 7> &ATimes) {
    for (int i = 0; i < 7; ++i)
        edtPZone[i]->setValue(ZoneShare(ATimes[size_t(i)], Duration()));
}

// ---- the import command --------------------------------------------------------------------------------

void TfrmMaintenance::btnImportHRMClick() {
    THVOpenDialog &dlg = ImportState().dlgOpen;
    dlg.FilterIndex = RegReadInteger(kOptionsKey, QStringLiteral("HRM"), 1);
    QString athlete;
    if (!FHeartEntry) {
        if (cbxPerson->currentIndex() < 1) {
            MessageDlg(QStringLiteral("You must first select the athlete that the heart rate data applies to."),
                       mtError, mbOK);
            return;
        }
        athlete = cbxPerson->currentText();
    } else {
        athlete = ImportAthlete(OnPlanner() ? RunStep(TfrmMain::Hooks().PlannerSelectedAthlete) : Options.HRAthlete);
        if (athlete.isEmpty())
            return;
    }
    dlg.Title = QStringLiteral("Import Heart Rate Monitor File");
    dlg.Filter = HeartImportFilter();
    // An open editor fills one exercise: a second file would be stored for no exercise and
    // later skipped as a duplicate. Unseen, every file becomes an exercise of its own.
    dlg.AllowMultiSelect = FHeartEntry;
    dlg.OnCanClose = [this](bool &ACanClose) { dlgOpenCanClose(ACanClose); };
    if (dlg.Execute()) {
        RegWriteInteger(kOptionsKey, QStringLiteral("HRM"), dlg.FilterIndex);
        QStringList files = dlg.Files;
        // The question promised the first Specialized file only; an open editor takes one.
        if ((dlg.FilterIndex == hiSLG || !FHeartEntry) && files.size() > 1)
            files = files.mid(0, 1);
        // The files leave the arrived list, whose heart then shows only what still waits.
        if (THeartArrival *arrival = HeartArrival())
            arrival->FilesImported(files);
        ImportHeartFiles(files, dlg.FilterIndex, FHeartEntry, false, athlete, false);
    }
    UpdatePoints();
}

void TfrmMaintenance::dlgOpenCanClose(bool &ACanClose) {
    const THVOpenDialog &dlg = ImportState().dlgOpen;
    if (dlg.Files.size() <= 1 || (dlg.FilterIndex != hiGarmin && dlg.FilterIndex != hiSLG))
        return;
    const QString maker = dlg.FilterIndex == hiGarmin ? QStringLiteral("Garmin") : QStringLiteral("Specialized");
    ACanClose = MessageDlg(OneFileMessage(maker), mtWarning, mbYes | mbNo) == mrYes;
}

// ---- unsaved entries -----------------------------------------------------------------------------------

void TfrmMaintenance::RememberValues() {
    setProperty(kRememberedValues, FHeartFileName + '|' + QString::number(CategoryValue()) + '\n' +
                                       InputValues(tabMaintenance, cdsDetail.get()));
}

bool TfrmMaintenance::ValuesChanged() const {
    // An exercise never written is lost by any close.
    const QVariant remembered = property(kRememberedValues);
    if (!FHasEditKey || !remembered.isValid())
        return true;
    return remembered.toString() != FHeartFileName + '|' + QString::number(CategoryValue()) + '\n' +
                                        InputValues(tabMaintenance, cdsDetail.get());
}

// ---- the heart-zone link -------------------------------------------------------------------------------

void TfrmMaintenance::btnHeartZoneClick() {
    if (Trim(FHeartFileName).isEmpty()) {
        MessageDlg(QStringLiteral("There is no heart rate data associated with this exercise."), mtInformation, mbOK);
        return;
    }
    if (Trim(cbxPerson->currentText()).isEmpty()) {
        MessageDlg(QStringLiteral("There is no athlete associated with this exercise."), mtInformation, mbOK);
        return;
    }
    // The link closes the editor: what the user entered is saved, dropped or kept first.
    if (isVisible() && ValuesChanged()) {
        const int answer = MessageDlg(QStringLiteral("Do you want to save the changes to this exercise before "
                                                     "showing it in the Heart Zone chart?"),
                                      mtConfirmation, mbYes | mbNo | mbCancel);
        if (answer == mrYes) {
            SaveEntry(FEditMode);
            if (!FCanClose)
                return;
        } else if (answer != mrNo) {
            return;
        }
    }
    if (frmMain) {
        if (const auto &show = TfrmMain::Hooks().ShowHeartFile)
            show(cbxPerson->currentText(), FHeartFileName, cbxSport->currentText());
        frmMain->SetActivePage(apHeart);
    }
    ClickButton(btnCancel);
}

// ---- the dispatcher -------------------------------------------------------------------------------------

class THeartImporter {
public:
    THeartImporter(TfrmMaintenance &AEditor, int AIndex, bool AImmediate, bool AManual, const QString &AAthlete,
                   bool AAgent)
        : e(AEditor), FIndex(AIndex), FImmediate(AImmediate), FManual(AManual), FAthlete(AAthlete), FAgent(AAgent) {}

    void Run(QStringList AFiles);

private:
    enum class TStep { Next, Skip, Stop };
    TStep ImportFile(QStringList &AFiles, int AFile);
    // What follows when AChosen's recording was not stored as AStored: a file its converter
    // refused (the converter has said why) gives way to the next file; a recording that cannot
    // be written is said, with the system's reason AWhy where there is one, and the import ends
    // there. Nothing when it was stored.
    static std::optional<TStep> NotStored(TStored AResult, const QString &AChosen, const QString &AStored,
                                          const QString &AWhy);
    bool Supported(const QString &AFile) const;
    void LoadDefaults();
    void ReloadEmptyLists();
    // Reads AFile into the chart of AKind, brings it to the front and runs its summary loader
    // (the Polar loader reads the stored file and the chosen file's neighbours).
    // NotWritten: the chart could not write the recording it stores (it has said why).
    enum class TLoaded { Loaded, Ignored, Refused, NotWritten };
    TLoaded LoadChart(TDeviceChart AKind, const QString &AFile, const QString &AChosen);
    // The exercise as the editor holds it, written when the import works unseen.
    void SaveExercise();
    TStep ImportFBE(QStringList &AFiles, int AFile);
    TStep ImportPoolMate(const QString &AFile);
    // One exercise of a row kind, unless the athlete has one of its sport on its day already.
    bool AddRowExercise(const THeartDataObject &ARow, const std::function<void()> &ALoad) {
        if (e.FindPlannedHeartExercise(ARow, FAthlete))
            return false;
        if (FImmediate && !FManual)
            LoadDefaults();
        ALoad();
        e.SetHeartFileName(QString());
        SaveExercise();
        return true;
    }
    TStep ImportGarminConnect(const QString &AFile);
    void Progress(int APosition, int AMaximum);

    TfrmMaintenance &e;
    const int FIndex;
    const bool FImmediate, FManual;
    const QString FAthlete;
    const bool FAgent;
    bool FFitFiles = false;
    bool FFBEProcessed = false;
};

void TfrmMaintenance::ImportHeartFiles(const QStringList &AFiles, int AIndex, bool AImmediate, bool AManual,
                                       const QString &AAthlete, bool AAgent) {
    TfrmHVMaintenance::ImportHeartFiles(AFiles, AIndex, AImmediate, AManual, AAthlete, AAgent);
    THeartImporter(*this, AIndex, AImmediate, AManual, AAthlete, AAgent).Run(AFiles);
}

void THeartImporter::Run(QStringList AFiles) {
    // Only a Polar recording read by this import keeps its figures for a later sport.
    ForgetPolarFigures(e);
    e.OpenImportLog();
    const auto flag = [](bool AValue) { return AValue ? QStringLiteral("-1") : QStringLiteral("0"); };
    e.WriteImportLog(QStringLiteral("Started heart file import of ") + AFiles.join(QStringLiteral("\r\n")) +
                     QStringLiteral(" for ") + FAthlete);
    e.WriteImportLog(QStringLiteral("Device Index is ") + QString::number(FIndex));
    e.WriteImportLog(QStringLiteral("Immediate is ") + flag(FImmediate));
    e.WriteImportLog(QStringLiteral("Manual Index is ") + flag(FManual));

    bool cursor = false;
    struct TEnd {
        THeartImporter &importer;
        bool &cursor;
        ~TEnd() {
            importer.e.FHeartEntry = false;
            importer.Progress(0, -1);
            if (cursor)
                QApplication::restoreOverrideCursor();
            // A setting that cannot be written (a full disk) must not end the program from here;
            // the next scan then looks from the time stored before.
            try {
                RegWriteFloat(kOptionsKey, QStringLiteral("LastScanTime"), Now());
            } catch (const hv::ERegistryException &) {
            }
            importer.e.CloseImportLog();
        }
    } end{*this, cursor};

    try {
        if (FIndex == hiGarmin && !AFiles.isEmpty()) {
            if (auto *garmin = dynamic_cast<THVGarminChart *>(e.DeviceChart(TDeviceChart::Garmin)))
                garmin->OtherSport = Options.GarminOtherSport;
            FFitFiles = ExtractFileExt(AFiles.first()).toUpper() == QLatin1String(".FIT");
            if (!FFitFiles) {
                TNamedRefusal named(AFiles.first());
                const auto &select = DeviceReaders().SelectGarminSession;
                if (select && QFileInfo(AFiles.first()).isFile()) {
                    AFiles = select(AFiles.first(), FAthlete, !FImmediate, false, FAgent);
                } else {
                    // A folder without history files (the agent hands such over) holds nothing.
                    if (QFileInfo(AFiles.first()).isFile())
                        ShowUnsupported();
                    AFiles.clear();
                }
            }
        }
        ReloadEmptyLists();
        e.FHeartEntry = true;
        Progress(0, int(AFiles.size()));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursor = true;

        for (int i = 0; i < AFiles.size(); ++i) {
            const TStep step = ImportFile(AFiles, i);
            if (step == TStep::Stop)
                break;
            if (step == TStep::Next) {
                Progress(i + 1, int(AFiles.size()));
                if (frmMain)
                    frmMain->repaint();
            }
        }
    } catch (const std::exception &error) {
        MessageDlg(QString::fromUtf8(error.what()), mtError, mbOK);
    }
}

void THeartImporter::Progress(int APosition, int AMaximum) {
    QProgressBar *bar = frmMain ? frmMain->dxmStatusProgress : nullptr;
    if (!bar)
        return;
    if (AMaximum >= 0)
        bar->setRange(0, qMax(1, AMaximum));
    bar->setValue(APosition);
}

void THeartImporter::ReloadEmptyLists() {
    if (!dmHalvoran)
        return;
    const std::pair<THVComboBox *, std::pair<hv::DataSet *, const char *>> lists[] = {
        {e.cbxPerson, {dmHalvoran->cdsUser, "Name"}},
        {e.cbxSport, {dmHalvoran->cdsSport, "Sport"}},
        {e.cbxEvents, {dmHalvoran->cdsEvents, "Event"}},
        {e.cbxTypes, {dmHalvoran->cdsTypes, "Type"}}};
    for (const auto &[combo, source] : lists) {
        if (combo->currentIndex() >= 0)
            continue;
        combo->LookupDataSet = source.first;
        combo->LookupField = QString::fromLatin1(source.second);
        combo->LoadLookupItems();
        combo->setCurrentIndex(-1);
    }
}

void THeartImporter::LoadDefaults() {
    // Each exercise starts from the remembered defaults alone: nothing of the file before
    // it stays behind.
    e.ClearEntry();
    try {
        e.chkSetAsDefault->LoadDefaults(kDefaultsKey);
    } catch (const std::exception &) {
        // A value stored under another kind: the other defaults stand.
    }
    e.LoadDetailDefaults(e.cdsDetail.get(), kDefaultsKey);
}

bool THeartImporter::Supported(const QString &AFile) const {
    const TDeviceReaders &r = DeviceReaders();
    const THeartImportKinds &k = HeartImportKinds();
    const QString ext = ExtractFileExt(AFile).toLower();
    const auto chart = [&](TDeviceChart AKind) {
        const size_t i = size_t(AKind);
        return bool(r.Charts[i]) && (AKind == TDeviceChart::Polar ? bool(k.LoadPolarSummary) : bool(k.LoadSummary[i]));
    };
    switch (FIndex) {
    case hiSLG: return bool(r.SelectSLGSession) && chart(TDeviceChart::SLG);
    case hiTimex:
        return ext == QLatin1String(".pwx") ? bool(r.ConvertTimexPWXtoGF3) && chart(TDeviceChart::Garmin)
                                            : chart(TDeviceChart::Timex);
    case hiSuunto:
        return ext == QLatin1String(".fbe") ? bool(r.ConvertFBEtoGF3) && chart(TDeviceChart::Garmin)
                                            : chart(TDeviceChart::Suunto);
    case hiCompuTrainer:
        return ext == QLatin1String(".pwx") ? bool(r.ConvertCompuTrainerPWXtoGF3) && chart(TDeviceChart::Garmin)
                                            : chart(TDeviceChart::CompuTrainer);
    case hiKettler: return bool(r.ConvertKettlerToPowerTap) && chart(TDeviceChart::PowerTap);
    case hiGPX: return bool(r.ConvertGPXtoGF3) && chart(TDeviceChart::Garmin);
    case hiPolarXML: return bool(r.ConvertPolarXMLtoGF3) && chart(TDeviceChart::Garmin);
    case hiPoolMate: return bool(r.ReadPoolMateExercise);
    case hiPolarDay: return bool(k.ImportPolarDayFile);
    case hiGarminConnect: return bool(r.ReadGarminConnectColumns);
    default: {
        const auto kind = HeartImportChart(FIndex, AFile);
        return kind && chart(*kind);
    }
    }
}

THeartImporter::TStep THeartImporter::ImportFile(QStringList &AFiles, int AFile) {
    const QString chosen = AFiles[AFile];
    // A folder handed over in place of a file holds no recording.
    if (QFileInfo(chosen).isDir())
        return TStep::Skip;
    TNamedRefusal named(chosen);
    if (!Supported(chosen)) {
        ShowUnsupported();
        return TStep::Next;
    }
    const QString ext = ExtractFileExt(chosen).toLower();
    const bool fbe = FIndex == hiSuunto && ext == QLatin1String(".fbe");
    if (fbe && AFile > 0)
        return TStep::Stop;
    if (FImmediate && !FManual)
        LoadDefaults();

    // The stored name, and what this file's import puts into the heart-files folder.
    QString stored;
    TMadeFiles made;
    // The chosen file already lies where it is stored and is read there.
    bool inPlace = false;
    if (FIndex == hiGarmin) {
        if (FFitFiles) {
            const QString planned = FitConvertedName(chosen, GetFilesFolder());
            made.Names(planned);
            // Converted in a folder of its own: nothing in the heart-files folder is written
            // over, and the decode log of a file that cannot be read goes with that folder.
            const TImportFolder work(kFitFolderPrefix);
            QString converted, workLog;
            if (!work.Valid()) {
                ShowRecordingNotWritten(chosen, work.Path(), work.Error());
                return TStep::Stop;
            }
            // The decode log of a file that cannot be read is kept so that it can be sent in.
            TKeptFitLog decodeLog(planned + QStringLiteral(".err"));
            named.SetLog(decodeLog.Path());
            if (!ConvertFitFile(chosen, work.Path(), converted, {}, &workLog)) {
                if (decodeLog.Keep(workLog))
                    made.Spare(decodeLog.Path());
                return TStep::Next;
            }
            stored = planned;
            QString why;
            const bool moved = MoveHeartFile(converted, stored, AnyFileTaken, &why);
            if (const auto step = NotStored(moved ? TStored::Stored : TStored::Failed, chosen, stored, why))
                return *step;
            made.Names(stored);
            // The log of a file read despite a wrong check sum stays beside its recording.
            const QString log = converted + QStringLiteral(".err");
            if (FileExists(log)) {
                QString kept = stored + QStringLiteral(".err");
                MoveHeartFile(log, kept, AnyFileTaken);
            }
            AFiles[AFile] = stored;
        } else {
            stored = chosen;
        }
    } else if (FIndex != hiSLG && !fbe && FIndex != hiPoolMate && FIndex != hiPolarDay && FIndex != hiGarminConnect) {
        stored = GetFilesFolder() + HeartStoredName(FIndex, chosen, FAthlete);
        made.Names(stored);
    }

    // Copied or converted, unless a duplicate is not wanted.
    static const int copied[] = {hiPolar, hiPowerTap, hiRaw, hiHAC4, hiSuunto, hiSRM, hiCateye, hiTacx,
                                 hiKettler, hiiBike, hiGPX, hiPolarXML, hiMoxy};
    if (!fbe && std::find(std::begin(copied), std::end(copied), FIndex) != std::end(copied)) {
        const bool polarLink = FIndex == hiPolar && ExtractFileName(stored).size() == 19;
        if (!FManual && Options.HRIgnoreDuplicates && FileExists(stored) && !polarLink)
            return TStep::Skip;
        inPlace = SameFile(chosen, stored);
        const TDeviceReaders &r = DeviceReaders();
        TStored result;
        QString why;   // of a recording that could not be written
        switch (FIndex) {
        case hiKettler: result = StoreConverted(r.ConvertKettlerToPowerTap, chosen, stored, named, &why); break;
        case hiGPX: result = StoreConverted(r.ConvertGPXtoGF3, chosen, stored, named, &why); break;
        case hiPolarXML: result = StoreConverted(r.ConvertPolarXMLtoGF3, chosen, stored, named, &why); break;
        default: result = StoreCopy(chosen, stored, FIndex == hiPolar, &why); break;
        }
        made.Names(stored);
        if (const auto step = NotStored(result, chosen, stored, why))
            return *step;
        if (!FileExists(stored)) {
            MessageDlg(kPermissionsMessage, mtWarning, mbOK);
            return TStep::Stop;
        }
    }
    if ((FIndex == hiTimex || FIndex == hiCompuTrainer) && ext == QLatin1String(".pwx")) {
        const auto &convert =
            FIndex == hiTimex ? DeviceReaders().ConvertTimexPWXtoGF3 : DeviceReaders().ConvertCompuTrainerPWXtoGF3;
        QString why;
        const TStored result = StoreConverted(convert, chosen, stored, named, &why);
        made.Names(stored);
        if (const auto step = NotStored(result, chosen, stored, why))
            return *step;
    } else if (FIndex == hiCompuTrainer) {
        inPlace = SameFile(chosen, stored);
        QString why;
        const TStored result = StoreCopy(chosen, stored, false, &why);
        made.Names(stored);
        if (const auto step = NotStored(result, chosen, stored, why))
            return *step;
    } else if (FIndex == hiTimex) {
        // The Timex chart reads the export and writes the sample file itself, under the name
        // the import chose (a long one would not fit the exercise) and never over another
        // file; its summary loader gives the editor the stored name.
        if (auto *timex = qobject_cast<TChartTimex *>(e.DeviceChart(TDeviceChart::Timex))) {
            timex->SampleFileName = stored;
            timex->HeartFileTaken = AnyFileTaken;
        }
        stored.clear();
    }

    // The chart and the summary, or the kinds that give one exercise per row.
    switch (FIndex) {
    case hiPoolMate: return ImportPoolMate(chosen);
    case hiGarminConnect: return ImportGarminConnect(chosen);
    case hiPolarDay:
        HeartImportKinds().ImportPolarDayFile(e, chosen, FAthlete, [this] {
            e.SetHeartFileName(QString());
            SaveExercise();
        });
        return TStep::Next;
    default: break;
    }
    if (fbe)
        return ImportFBE(AFiles, AFile);
    if (FIndex == hiSLG) {
        THeartChart *slg = e.DeviceChart(TDeviceChart::SLG);
        // The written session never replaces another file.
        if (auto *chart = qobject_cast<THVSLGChart *>(slg))
            chart->HeartFileTaken = AnyFileTaken;
        stored = slg ? DeviceReaders().SelectSLGSession(*slg, chosen, FAthlete) : QString();
        if (stored.isEmpty())
            return TStep::Skip;
        made.Names(stored);
    }
    const TDeviceChart kind = *HeartImportChart(FIndex, chosen);
    const bool readsChosen = HeartImportRow(FIndex)->ChartReadsChosenFile && kind != TDeviceChart::Garmin;
    switch (LoadChart(kind, readsChosen ? chosen : stored, chosen)) {
    case TLoaded::Loaded: break;
    case TLoaded::Ignored: return TStep::Skip;
    case TLoaded::Refused: return TStep::Next;   // what the import made goes with it
    case TLoaded::NotWritten: return TStep::Stop;
    }
    if (!stored.isEmpty())
        e.SetHeartFileName(ExtractFileName(stored));
    const bool polarInPlace = inPlace && FIndex == hiPolar;
    if (!FitHeartFileName(e, made, polarInPlace) ||
        (polarInPlace && e.HeartFileName() == ExtractFileName(stored) && !WithCrLfInPlace(stored))) {
        MessageDlg(kPermissionsMessage, mtWarning, mbOK);
        return TStep::Stop;
    }
    made.Keep();
    if (!FFBEProcessed)
        SaveExercise();
    return TStep::Next;
}

std::optional<THeartImporter::TStep> THeartImporter::NotStored(TStored AResult, const QString &AChosen,
                                                              const QString &AStored, const QString &AWhy) {
    switch (AResult) {
    case TStored::Stored: return std::nullopt;
    case TStored::Refused: return TStep::Next;
    case TStored::Failed: break;
    }
    // A full disk is said as such, not as a permission.
    if (AWhy.isEmpty())
        MessageDlg(kPermissionsMessage, mtWarning, mbOK);
    else
        ShowRecordingNotWritten(AChosen, AStored, AWhy);
    return TStep::Stop;
}

THeartImporter::TLoaded THeartImporter::LoadChart(TDeviceChart AKind, const QString &AFile, const QString &AChosen) {
    THeartChart *chart = e.DeviceChart(AKind);
    if (!chart)
        return TLoaded::Ignored;
    switch (AKind) {
    case TDeviceChart::PowerTap: chart->Convert = Options.ConvertPowertapToMiles; break;
    case TDeviceChart::Suunto: chart->Convert = Options.ConvertSuuntoToMiles; break;
    case TDeviceChart::Polar: chart->Convert = Options.ConvertPolarToMiles; break;
    case TDeviceChart::Timex:
        chart->IgnoreDuplicates = Options.HRIgnoreDuplicates && !FManual;
        chart->ImportIgnored = false;
        break;
    default: break;
    }
    const THeartImportKinds &kinds = HeartImportKinds();
    if (AKind == TDeviceChart::Polar) {
        e.ShowDeviceChart(AKind);
        return kinds.LoadPolarSummary(e, *chart, AChosen, AFile, FAthlete) ? TLoaded::Loaded : TLoaded::Refused;
    }
    chart->LoadFile(FAthlete, AFile, QString());
    if (AKind == TDeviceChart::Timex && chart->ImportIgnored)
        return TLoaded::Ignored;
    e.ShowDeviceChart(AKind);
    // A file the chart read nothing of has told the user; a file read in part gives its
    // exercise what was read.
    if (chart->FileRefused())
        return chart->FileNotWritten() ? TLoaded::NotWritten : TLoaded::Refused;
    kinds.LoadSummary[size_t(AKind)](e, *chart);
    return TLoaded::Loaded;
}

void THeartImporter::SaveExercise() {
    if (!FImmediate)
        return;
    e.cbxPerson->setCurrentIndex(e.cbxPerson->findText(FAthlete, Qt::MatchExactly | Qt::MatchCaseSensitive));
    e.SaveEntry(false);
}

THeartImporter::TStep THeartImporter::ImportFBE(QStringList &AFiles, int AFile) {
    const QString chosen = AFiles[AFile];
    // The archive is extracted into a folder of this import's own, so that nothing an earlier
    // import left is read; the folder goes with all it holds when the import ends, however it ends.
    const TImportFolder work(kFBEFolderPrefix);
    if (!work.Valid()) {
        ShowRecordingNotWritten(chosen, work.Path(), work.Error());
        return TStep::Stop;
    }
    const QString zip = work.Path() + ExtractFileName(chosen) + QStringLiteral(".zip");
    const QString folder = work.Path() + QStringLiteral("extracted/");
    QString error;
    switch (CopyArchive(chosen, zip, error)) {
    case TCopied::Copied: break;
    case TCopied::NotRead: MessageDlg(kPermissionsMessage, mtWarning, mbOK); return TStep::Stop;
    case TCopied::NotWritten: ShowRecordingNotWritten(chosen, zip, error); return TStep::Stop;
    }
    e.WriteImportLog(QStringLiteral("Copying FBE file ") + chosen + QStringLiteral(" to ") + zip);
    const hv::ZipExtractResult extracted = UnzipFile(zip, folder, QString());
    QFile::remove(zip);
    // A disk that filled is said as such; an archive that cannot be read, or holds no
    // "data.xml", is a file the import cannot read.
    if (!extracted.writeError.isEmpty()) {
        ShowRecordingNotWritten(chosen, extracted.unwritten, extracted.writeError);
        return TStep::Stop;
    }
    if (!extracted.opened || !extracted.written.contains(QStringLiteral("data.xml"))) {
        ShowUnsupported();
        return TStep::Stop;
    }
    e.WriteImportLog(QStringLiteral("Extracted FBE file ") + zip + QStringLiteral(" into ") + folder);

    const QString data = folder + QStringLiteral("data.xml");
    bool yesToAll = false;
    for (bool first = true;; first = false) {
        QApplication::processEvents();
        const QString stored = e.ProcessFBEFile(data);
        if (stored.isEmpty()) {
            e.WriteImportLog(QStringLiteral("FBE No new exercise file name returned!!"));
            return TStep::Stop;
        }
        FFBEProcessed = true;
        if (FImmediate && !FManual && !first)
            LoadDefaults();
        const TLoaded loaded = LoadChart(TDeviceChart::Garmin, stored, chosen);
        if (loaded != TLoaded::Loaded) {
            // The exercise was written by this import under a name that was free.
            if (loaded == TLoaded::Refused && !HeartFileTaken(ExtractFileName(stored)))
                QFile::remove(stored);
            return TStep::Stop;
        }
        e.SetHeartFileName(ExtractFileName(stored));
        SaveExercise();
        if (!yesToAll) {
            const int answer = MessageDlg(QStringLiteral("Process next exercise?"), mtConfirmation,
                                          mbYes | mbNo | mbYesToAll);
            if (answer == mrNo)
                return TStep::Next;
            yesToAll = answer == mrYesToAll;
        }
    }
}

THeartImporter::TStep THeartImporter::ImportPoolMate(const QString &AFile) {
    QStringList lines;
    const qsizetype header = ReadTextLines(AFile, lines) ? PoolMateHeaderLine(lines) : -1;
    // A file without the header (blank lines before it aside), or without a row that reads, is
    // no PoolMate export.
    if (header < 0) {
        ShowUnsupported();
        return TStep::Next;
    }
    const auto &read = DeviceReaders().ReadPoolMateExercise;
    int readRows = 0;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        if (Trim(lines[i]).isEmpty())
            continue;
        std::unique_ptr<THeartDataObject> row;
        try {
            row = read(lines[i]);
        } catch (const std::exception &) {
            continue;
        }
        readRows += row != nullptr;
        if (!row || row->ExerciseSport == QLatin1String("ignore"))
            continue;
        AddRowExercise(*row, [&] { LoadPoolMateSummary(e, *row); });
    }
    if (readRows == 0)
        ShowUnsupported();
    return TStep::Next;
}

THeartImporter::TStep THeartImporter::ImportGarminConnect(const QString &AFile) {
    int count = 0, rows = 0, readRows = 0;
    QStringList lines;
    try {
        if (!ReadTextLines(AFile, lines) || lines.size() < 3)
            throw std::runtime_error("no header");
        const TDeviceReaders::TGarminConnectRowReader read = DeviceReaders().ReadGarminConnectColumns(lines[2]);
        if (!read)
            throw std::runtime_error("no columns");
        for (int i = 3; i < lines.size(); ++i) {
            if (Trim(lines[i]).isEmpty())
                continue;
            ++rows;
            std::unique_ptr<TGarminConnectHeartDataObject> row = read(lines[i]);
            readRows += row != nullptr;
            if (row && AddRowExercise(*row, [&] { LoadGarminConnectSummary(e, *row); }))
                ++count;
        }
    } catch (const std::exception &) {
        ShowUnsupported();
        return TStep::Next;
    }
    // Rows none of which reads are no success of 0 exercises.
    if (rows > 0 && readRows == 0) {
        MessageDlg(GarminConnectNothingReadMessage(AFile, lines[2], rows), mtError, mbOK);
        return TStep::Next;
    }
    MessageDlg(QStringLiteral("Successfully imported %1 Garmin Connect exercise(s)").arg(count), mtInformation, mbOK);
    return TStep::Next;
}
