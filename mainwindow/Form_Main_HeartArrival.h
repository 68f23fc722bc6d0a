#pragma once
// How new recordings reach the diary through the main window: the watched folder and its
// status-bar heart, the import commands, the Polar import over the window's Polar link,
// the hand-off of Garmin files from the agent or the command line, and halvoran.log.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFile;
class QFileSystemWatcher;
class QMenu;
class QTimer;
class QToolButton;
class TfrmMain;
class THVPolar;
namespace hv { class DataSet; class WindowMessageListener; }

// The file mask and the import's device number of a scanned device (option HeartDevice);
// false when the device has none.
bool HeartDeviceMask(int ADevice, QString &AMask, int &AIndex);

class THeartArrival : public QObject {
    Q_OBJECT
public:
    explicit THeartArrival(TfrmMain *AForm);
    ~THeartArrival() override;

    THVPolar *HVPolar = nullptr;
    QToolButton *dxmStatusHeart = nullptr;    // "&Auto Heart File Detection"
    QAction *actImportHeart = nullptr, *actNewHeart = nullptr, *actPolarImport = nullptr;
    QAction *dxmImportHeartPolar = nullptr, *dxmImportHeartFile = nullptr;
    QAction *dxmImportHeartData = nullptr, *dxmHeartImport = nullptr;
    QToolButton *dxlImportHeartData = nullptr;
    QMenu *popImportHeart = nullptr, *dxmImportHeartDefault = nullptr;
    QTimer *timHeartScan = nullptr;           // the rescan while the folder is watched

    // Files found by the scans and not imported yet (full paths, each once).
    static QStringList &PendingFiles();
    bool AutoHeartImport() const { return FAutoHeartImport; }
    void SetAutoHeartImport(bool AValue);
    // Files the editor's import takes: they wait no more, and the heart goes out unless
    // others still wait.
    void FilesImported(const QStringList &AFiles);
    void ScanHeartFolder(const QString &APath, const QString &AAthlete, int ADevice);
    // The scan of the options' folder, device and athlete; with AutoDetect on, the folder is
    // watched and scanned again every 60 seconds.
    void ScanOptionsFolder();
    void UpdateWatch();
    // After the options changed: the watch starts, moves or stops with them; a folder
    // watched from now on is scanned at once.
    void ApplyOptions();
    QString WatchedFolder() const;

    void dxmStatusHeartClick();
    void actNewHeartExecute();
    void actImportHeartExecute() { actNewHeartExecute(); }
    void actPolarImportExecute();
    void ImportButtonClick();
    void SetDefaultImportPolar(bool APolar);
    void HVPolarSavedFile(QObject *Sender, const QString &FileName, const QString &Athlete);

    void OpenLog();
    void WriteLog(const QString &AText);
    void CloseLog();
    static QString LogFileName();

    // The hand-off: the command line's first parameter, and the two imports.
    void CommandLineHandOff(const QString &AFirstParameter);
    // The arguments a later start of the program handed over: their first parameter is
    // handed off as the window's own, once any import running now has ended.
    void HandedOverArguments(const QStringList &AArguments);
    void ImportAgentTcxFiles();
    void ImportAgentFitFiles(const QString &ADrive);
    hv::DataSet *cdsAgentFiles() const { return FAgentFiles.get(); }
    // Listens as the main window for the agent's messages.
    bool ListenForHandOff();
    bool Importing() const { return FImporting > 0; }
    // Hand-offs that arrived during an import and wait for its end.
    int WaitingHandOffs() const { return int(FWaiting.size()); }

private:
    // Runs an import; a hand-off that arrives meanwhile waits until it has ended.
    void RunImport(const std::function<void()> &AImport);
    void HandOff(const std::function<void()> &AImport, const std::function<void()> &AAnswer);
    // The import a first parameter asks for; empty for none.
    std::function<void()> HandOffImport(const QString &AFirstParameter);
    void ShowCurrentRecording();
    QString ChooseAthlete(const QString &AWarning);
    QString FolderPart(const QString &APath) const;
    // A file the Polar link saved during this transfer that no exercise refers to goes again.
    void RemoveUntakenPolarFile(const QString &AFile);

    TfrmMain *FForm;
    bool FAutoHeartImport = false;
    bool FLogging = false;
    std::unique_ptr<QFile> FLoggingFile;
    QFileSystemWatcher *FWatcher = nullptr;
    std::unique_ptr<hv::DataSet> FAgentFiles;
    hv::WindowMessageListener *FListener = nullptr;
    int FImporting = 0;
    QList<std::function<void()>> FWaiting;
    // The heart-files folder's names when the running Polar transfer began.
    std::optional<QSet<QString>> FPolarFilesBefore;
};

// The main window's instance (null while there is none).
THeartArrival *HeartArrival();
// Adds the builder of the heart-arrival commands and fills their steps.
void InstallHeartArrival();
