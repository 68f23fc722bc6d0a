#pragma once
// The main window's commands that reach outside the diary: the update check, the download
// from and the upload to the online service, sending and receiving exercises by e-mail, and
// the athlete address lookups the send and upload dialogs call back into. They live beside
// the window (one object owned by it) so the window's widely included header stays as it is.

#include "platform/core/HVCompat.h"

#include <QObject>
#include <QString>
#include <cstdint>

class QAction;
class QToolButton;
class TfrmMain;
namespace hv { class DataSet; }

// Exact, case-sensitive lookups in the athletes table (its current row moves to the match);
// empty when nothing matches. The password comes from the credentials store.
QString GetNameFromEmailAddress(const QString &AEmail);
QString GetNameFromLoginAddress(const QString &AEmail);
QString GetPasswordForLoginAddress(const QString &AEmail);
QString GetEmailAddressFromName(const QString &AName);
QString GetLoginAddressFromName(const QString &AName);

class TOnlineCommands : public QObject {
public:
    explicit TOnlineCommands(TfrmMain *AMain);
    // The commands of a main window (null before InstallOnlineCommands).
    static TOnlineCommands *Of(const TfrmMain *AMain);

    QAction *actDownload = nullptr, *dxmDownload = nullptr, *dxmUpload = nullptr, *dxmEmailSend = nullptr,
        *dxmEmailImport = nullptr;
    QToolButton *dxmOnlineUsers = nullptr;  // "Online Users": the athletes' login addresses

    void actVersionExecute();
    void actDownloadExecute();
    void dxmOnlineUsersGetData();
    void dxmOnlineUsersClick();
    void dxmEmailSendClick();
    void dxmEmailImportClick();

private:
    TfrmMain *FMain;
};

// Builds the commands once and puts them on the window's Home and Help tabs.
TOnlineCommands *InstallOnlineCommands(TfrmMain *AMain);

// Appends the flagged downloaded rows as exercises of the main window's table; all or nothing.
void TakeDownloadedExercises(hv::DataSet &ARows);

// The build number of a version text "a.b.c.build"; throws std::runtime_error for a text
// without three dots or with a build that is not a whole number.
int VersionBuildNumber(const QString &AVersion);

// Asks the service for the released and the preview version and tells the user how the
// own version (a file version text) stands; every failure shows the service error.
void CheckForUpdates(const QString &AOwnVersion);

// The record key of a downloaded exercise from its online identifier (a date-time): day
// number minus 30000 and seconds of the day, five digits each.
int64_t DownloadedExerciseKey(TDateTime AKey);
