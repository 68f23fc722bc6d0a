#pragma once
// The Garmin history folders: where they are, the file table that records the newest
// history file of each, and the hand-off that tells the program about a newer one.
// The program links this unit too, for the same scan (it never starts a hand-off).

#include <QString>
#include <QThread>

namespace hv { class DataSet; }

// "Halvoran HRFile": new history files exist (no parameter).
extern const quint32 HRFileMessage;

// The caption the program's main window answers to.
extern const QString RunvaleCaption;

// The path of a shell special folder (26: application data) without a trailing
// separator; APath is left as it was when there is none.
void GetShellFolderPath(int AFolder, QString &APath);
// Application data + "/GARMIN/", and + "/GARMIN/Devices/"; created when missing.
void GetGarminFolder(QString &APath);
void GetGarminDevicesFolder(QString &APath);

// Declares the file table's fields (location, filename, filedate) and opens it empty.
void CreateFilesTable(hv::DataSet &AFiles);
// Adds a row for every device History folder not yet listed.
void ScanDeviceFolders(hv::DataSet &AFiles);
// Brings each row's newest ".tcx" file up to date; unless AInitial, the first newer
// file found starts one TSendThread (one per pass, however many are new).
void ScanTcxFiles(hv::DataSet &AFiles, bool AInitial);

// A file's last-write time in local time as a packed date-time stamp of the old file
// system format (date in the high 16 bits, time in the low 16, two-second steps);
// -1 when the file cannot be read or its date cannot be packed.
int FileDateStamp(const QString &AFileName);
// Whether stamp is later than known (-1: none seen yet). Stamps of 2044 and after
// have the top bit set, so they are compared as unsigned numbers.
bool IsNewerFileDate(int AStamp, int AKnown);

// One hand-off to the program: after a wait, the message to its running window, or else
// the program started with an argument; failures are shown through the message service.
// Runs once and deletes itself; nothing waits for it.
class THandOffThread : public QThread {
    Q_OBJECT
public:
    void Start();
    // Hand-offs started and not yet finished (an ending agent does not wait for them).
    static int Running();

protected:
    THandOffThread(int AWaitMs, quint32 AMessage, const QString &AParameter, const QString &AArgument);
    void run() override;

private:
    int FWaitMs;
    quint32 FMessage;
    QString FParameter;
    QString FArgument;
    QString FWebSite;
};

// Hand-off of new history files: "Halvoran HRFile", or the program with "HRFile".
class TSendThread : public THandOffThread {
    Q_OBJECT
public:
    TSendThread();
};
