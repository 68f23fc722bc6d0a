#pragma once
// The program's one connection to Polar monitors: the Polar module, loaded at run time from
// the program's folder (only when its communication library lies beside it), driven for the
// detection test of an IrDA monitor and the transfer of every exercise into .hrm files.
// Each saved file is handed on through OnSavedFile. polar.log holds the last operation.

#include <QMutex>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class PolarModuleLoader;
class QFile;

using THVPolarSavedFile = std::function<void(QObject *Sender, const QString &FileName, const QString &Athlete)>;

class THVPolar : public QObject {
    Q_OBJECT
public:
    // AModuleFolder empty: the program's own folder.
    explicit THVPolar(QObject *AOwner = nullptr, const QString &AModuleFolder = QString());
    ~THVPolar() override;

    // Fired once per saved file with its full path and the athlete passed to the transfer.
    THVPolarSavedFile OnSavedFile;

    bool IsLoaded() const;
    // The detection test: starts IrDA and asks for the exercise count (left started).
    // Safe from a worker thread; its boxes go through the message service.
    bool CheckPolarIRDAConnection(quint32 AHandle);
    // Reads every exercise into APath (with a trailing separator). AType: 1 IrDA, 2 USB,
    // 3..11 COM 1..9, 12 SonicLink (AMonitor the sound-link monitor). AReady: the detection
    // test has started the communication already.
    bool ExtractPolarFiles(quint32 AHandle, const QString &APath, const QString &AAthlete, int AType, int AMonitor,
                           bool AReady);
    void EndPolar(quint32 AHandle);
    int GetPolarVersion();
    int GetHalvoranVersion();

    void OpenLog();
    void CloseLog();
    void WriteLog(const QString &AText);
    void ShowModuleMissing();
    static QString LogFileName();   // polar.log in the application-data folder

    // "YYYYMMDD_HHMMSS.hrm" of a start in seconds since 1970 counted in local time.
    static QString StartFileName(qint64 ASeconds);

private:
    int Version(bool AModule);   // the module's own version, or its library's
    void LoadHalvoranLibrary();
    void FreeHalvoranLibrary();
    bool DoExtract(quint32 AHandle, const QString &APath, const QString &AAthlete, int AType, int AMonitor, bool AReady);
    // Saves through ASave at AName, or beside it when AName exists already; answers the path
    // to hand on (an identical result keeps the existing file, another gets a suffix).
    // AKeep: a file saved beside stays there under its own name.
    QString SaveUnique(const QString &AName, const std::function<void(const QString &)> &ASave, bool AKeep = false);
    QString FinalName(const QString &ASaved, const QString &ANew);

    std::unique_ptr<PolarModuleLoader> FModule;
    QMutex FBusy;               // held while a call is inside the module; the end waits for it
    QMutex FLogLock;
    bool FLogging = false;
    std::unique_ptr<QFile> FLoggingFile;
    bool FOptionLogging = false;
};
