// The main window's commands that reach outside the diary: the update check, the download
// from and the upload to the online service, and sending and receiving exercises by e-mail;
// and the athlete address lookups the send and upload dialogs call back into.
#include "mainwindow/Form_Main_Online.h"

#include "dialogs/Form_Import.h"
#include "dialogs/Form_Importer.h"
#include "dialogs/Form_SendTo.h"
#include "dialogs/HVServices.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Units.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/LinkService.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QToolButton>

#include <stdexcept>

namespace {


// Text before the first '|' becomes the tooltip and the rest the status tip; with no bar both get
// the whole text. For example, "Send|Send by mail" gives the tooltip "Send" and the status tip
// "Send by mail".
void SetHint(QAction *AAction, const QString &AHint) {
    const int bar = AHint.indexOf(QLatin1Char('|'));
    AAction->setToolTip(bar < 0 ? AHint : AHint.left(bar));
    AAction->setStatusTip(bar < 0 ? AHint : AHint.mid(bar + 1));
}

// The athletes table's value of AResult in the row whose AField equals AValue exactly.
QString AthleteLookup(const char *AField, const QString &AValue, const char *AResult) {
    // Empty when the data module or athletes table is missing or closed, or the value is empty, so
    // callers can pass whatever they have.
    if (!dmHalvoran || !dmHalvoran->cdsUser || !dmHalvoran->cdsUser->Active() || AValue.isEmpty())
        return QString();
    hv::DataSet *users = dmHalvoran->cdsUser;
    // Locate moves the table's current row to the match, and that row is the one FieldByName then
    // reads.
    if (!users->Locate(QString::fromLatin1(AField), AValue))
        return QString();
    return users->FieldByName(QString::fromLatin1(AResult))->AsString();
}

void OpenPage(const QString &AAddress) {
    // The address appears in the error so the user can open it another way.
    if (!hv::openLink(AAddress))
        MessageDlg(QStringLiteral("The page could not be shown: no web browser was found to open ") + AAddress +
                       QStringLiteral("."),
                   mtError, mbOK);
}

} // namespace

// ---- pieces without the window ------------------------------------------------------------------------

int VersionBuildNumber(const QString &AVersion) {
    const QStringList parts = AVersion.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 4)
        throw std::runtime_error("not a version text");
    bool ok = false;
    const int build = parts.at(3).toInt(&ok);
    if (!ok)
        throw std::runtime_error("not a build number");
    return build;
}

// Without a connection the user may still go on; answering No ends the check.
void CheckForUpdates(const QString &AOwnVersion) {
    if (!IsInternetConnected() &&
        MessageDlg(QStringLiteral("You do not seem to be connected to the internet.  Try anyway?"), mtWarning,
                   mbYes | mbNo) == mrNo)
        return;
    int own = 0, released = 0, preview = 0;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on leaving the try block, including when a call throws.
        struct TCursor {
            ~TCursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        // Any std::exception, from the service or from a version text that does not parse, ends in
        // the same error message.
        std::unique_ptr<webserviceSoap> service = GetwebserviceSoap();
        const QString releasedText = service->GetWindowsVersion();
        const QString previewText = service->GetOnlineVersion();
        own = VersionBuildNumber(AOwnVersion);
        released = VersionBuildNumber(releasedText);
        preview = VersionBuildNumber(previewText);
    } catch (const std::exception &) {
        MessageDlg(ServiceUnreachableText, mtError, mbOK);
        return;
    }
    // A newer release offers the download page, and an equal one is up to date. When the own build
    // is ahead of the release it is compared with the preview: own 250, release 245, preview 252
    // offers the preview page, while own 252 reports the preview as current.
    if (released > own) {
        if (MessageDlg(QStringLiteral("A new version is available.  Would you like to go online to see whats new?"),
                       mtConfirmation, mbYes | mbNo) == mrYes)
            OpenPage(DownloadPageAddress());
    } else if (released == own) {
        MessageDlg(QStringLiteral("You already have the latest version."), mtInformation, mbOK);
    } else if (own >= preview) {
        MessageDlg(QStringLiteral("You already have the latest preview version."), mtInformation, mbOK);
    } else if (MessageDlg(QStringLiteral("A new preview version is available.  Would you like to go online to see whats new?"),
                          mtConfirmation, mbYes | mbNo) == mrYes) {
        OpenPage(PreviewPageAddress());
    }
}

int64_t DownloadedExerciseKey(TDateTime AKey) {
    int h, m, s, ms;
    // The time part becomes seconds since midnight, milliseconds dropped; 14:30:05 gives 52205,
    // passed with the date to ExerciseKey.
    DecodeTime(AKey, h, m, s, ms);
    return ExerciseKey(DateOf(AKey), h * 3600 + m * 60 + s);
}

// ---- lookups ------------------------------------------------------------------------------------------

QString GetNameFromEmailAddress(const QString &AEmail) { return AthleteLookup("Email", AEmail, "Name"); }

QString GetNameFromLoginAddress(const QString &AEmail) { return AthleteLookup("LoginEmail", AEmail, "Name"); }

QString GetPasswordForLoginAddress(const QString &AEmail) {
    // The table holds no password: the credentials store keeps it by the athlete's name.
    const QString name = GetNameFromLoginAddress(AEmail);
    // Empty when no athlete matches or the data module is missing.
    return name.isEmpty() || !dmHalvoran ? QString() : dmHalvoran->GetLoginPassword(name);
}

QString GetEmailAddressFromName(const QString &AName) { return AthleteLookup("Name", AName, "Email"); }

QString GetLoginAddressFromName(const QString &AName) { return AthleteLookup("Name", AName, "LoginEmail"); }

// ---- the commands -------------------------------------------------------------------------------------

TOnlineCommands *TOnlineCommands::Of(const TfrmMain *AMain) {
    // Found among the window's direct children by the object name the constructor sets; null for a
    // null window or before one is built.
    return AMain ? dynamic_cast<TOnlineCommands *>(AMain->findChild<QObject *>(QStringLiteral("OnlineCommands"),
                                                                              Qt::FindDirectChildrenOnly))
                 : nullptr;
}

TOnlineCommands *InstallOnlineCommands(TfrmMain *AMain) {
    // Returns the object that already exists, so repeated calls build the commands once.
    if (TOnlineCommands *commands = TOnlineCommands::Of(AMain))
        return commands;
    return new TOnlineCommands(AMain);
}

// Parented to the window, which owns it and deletes it.
TOnlineCommands::TOnlineCommands(TfrmMain *AMain) : QObject(AMain), FMain(AMain) {
    setObjectName(QStringLiteral("OnlineCommands"));
    QAction *actVersion = FMain->actVersion;
    // Each action belongs to the window and takes its hint through SetHint's bar convention.
    auto action = [this](const char *AName, const QString &ACaption, const QString &AHint) {
        auto *a = new QAction(ACaption, FMain);
        a->setObjectName(QString::fromLatin1(AName));
        SetHint(a, AHint);
        return a;
    };
    actVersion->setText(QStringLiteral("Check for &Updates"));
    SetHint(actVersion, QStringLiteral("Check for a newer version of the Runvale|Check online for a newer version of the Runvale"));
    // Every earlier handler of actVersion is dropped, so only the update check runs.
    disconnect(actVersion, &QAction::triggered, nullptr, nullptr);
    connect(actVersion, &QAction::triggered, this, &TOnlineCommands::actVersionExecute);

    actDownload = action("actDownload", QStringLiteral("&Download"),
                         QStringLiteral("Download exercises from Online Runvale|Download exercises from Online Runvale"));
    connect(actDownload, &QAction::triggered, this, &TOnlineCommands::actDownloadExecute);
    // The ribbon's item shows the command under a caption of its own.
    dxmDownload = action("dxmDownload", QStringLiteral("Down&load"), actDownload->toolTip() + QLatin1Char('|') + actDownload->statusTip());
    connect(dxmDownload, &QAction::triggered, actDownload, &QAction::trigger);
    dxmUpload = action("dxmUpload", QStringLiteral("&Upload"),
                       QStringLiteral("Upload exercises to Online Runvale|Upload exercises to Online Runvale"));
    // Upload has no handler of its own; it runs the same routine as picking an online user.
    connect(dxmUpload, &QAction::triggered, this, &TOnlineCommands::dxmOnlineUsersClick);
    dxmEmailSend = action("dxmEmailSend", QStringLiteral("&Send"),
                          QStringLiteral("Send Exercises by Email|Send Exercises for Athlete by Email "));
    connect(dxmEmailSend, &QAction::triggered, this, &TOnlineCommands::dxmEmailSendClick);
    dxmEmailImport = action("dxmEmailImport", QStringLiteral("&Receive"), QStringLiteral("Receive Emailed Exercises"));
    connect(dxmEmailImport, &QAction::triggered, this, &TOnlineCommands::dxmEmailImportClick);

    // "Online Users": the login addresses, filled as the list drops down; any entry uploads.
    dxmOnlineUsers = new QToolButton(FMain);
    dxmOnlineUsers->setObjectName(QStringLiteral("dxmOnlineUsers"));
    dxmOnlineUsers->setToolTip(QStringLiteral("Online Users"));
    dxmOnlineUsers->setPopupMode(QToolButton::InstantPopup);
    dxmOnlineUsers->setAutoRaise(true);
    auto *users = new QMenu(dxmOnlineUsers);
    users->setObjectName(QStringLiteral("popOnlineUsers"));
    dxmOnlineUsers->setMenu(users);
    connect(users, &QMenu::aboutToShow, this, &TOnlineCommands::dxmOnlineUsersGetData);
    // The picked address is not used: any entry uploads for the planner's selected athlete.
    connect(users, &QMenu::triggered, this, [this] { dxmOnlineUsersClick(); });

    // The Online and Email groups are added only when the ribbon has a Home tab.
    if (hv::RibbonTab *home = FMain->Ribbon()->tab(QStringLiteral("Home"))) {
        hv::RibbonGroup *online = home->addGroup(QStringLiteral("Online"));
        online->addLargeButton(dxmUpload);
        online->addSmallButton(dxmDownload);
        online->addWidget(dxmOnlineUsers, QStringLiteral("Online Users"));
        hv::RibbonGroup *email = home->addGroup(QStringLiteral("Email"));
        email->addLargeButton(dxmEmailSend);
        email->addLargeButton(dxmEmailImport);
    }
    if (hv::RibbonTab *help = FMain->Ribbon()->tab(QStringLiteral("Help")))
        if (hv::RibbonGroup *group = help->group(QStringLiteral("Help")))
            group->addSmallButton(actVersion);
}

void TOnlineCommands::actVersionExecute() { CheckForUpdates(GetFileVersionString()); }

void TOnlineCommands::actDownloadExecute() {
    try {
        // Only an open, non-empty result is taken. The rows are freed before the planner reloads,
        // and any std::exception from the download or from taking the rows shows one import error.
        std::unique_ptr<THVDataSet> rows = DownloadOnlineExercises(ptWeekly);
        if (rows && rows->Active() && !rows->IsEmpty()) {
            TakeDownloadedExercises(*rows);
            rows.reset();
            RunHook(TfrmMain::Hooks().ReloadPlanner);
        }
    } catch (const std::exception &) {
        MessageDlg(QStringLiteral("An error occured while importing the selected workouts."), mtError, mbOK);
    }
}

void TakeDownloadedExercises(hv::DataSet &ARows) {
    THVDataSet *master = frmMain->Tables()->cdsMaster;
    // Controls stay off until the function returns; TControls turns them back on even when a row
    // throws.
    master->DisableControls();
    struct TControls {
        hv::DataSet *table;
        ~TControls() { table->EnableControls(); }
    } controls{master};
    TExerciseTablesTransaction transaction(master, frmMain->Tables()->cdsDetail);
    // held starts as the keys already in the table. held and remap are shared by every row's
    // ReceivedExerciseKey call, so later rows see what earlier rows were given.
    QSet<qint64> held = HeldExerciseKeys(master);
    QHash<qint64, qint64> remap;
    auto row = [&ARows](const char *AName) { return ARows.FieldByName(QString::fromLatin1(AName)); };
    auto set = [master](const char *AName) { return master->FieldByName(QString::fromLatin1(AName)); };
    for (ARows.First(); !ARows.Eof(); ARows.Next()) {
        // Only rows with Flag set are taken.
        if (!row("Flag")->AsBoolean())
            continue;
        const TDateTime date = row("Date")->AsDateTime();
        const qint64 key = ReceivedExerciseKey(master, DownloadedExerciseKey(row("Key")->AsDateTime()), date, held, remap);
        const QString group = row("Group")->AsString(), event = row("Event")->AsString(), sport = row("Sport")->AsString();
        master->Append();
        set("Key")->SetAsLargeInt(key);
        set("DateTime")->SetAsDateTime(date);
        set("Group")->SetAsString(group);
        set("Person")->SetAsString(row("Person")->AsString());
        set("Event")->SetAsString(event);
        set("Sport")->SetAsString(sport);
        // Group, event and sport names are checked only when the data module exists and the name
        // is not blank.
        if (dmHalvoran) {
            if (!group.trimmed().isEmpty())
                dmHalvoran->CheckGroupExists(group);
            if (!event.trimmed().isEmpty())
                dmHalvoran->CheckEventExists(event);
            if (!sport.trimmed().isEmpty())
                dmHalvoran->CheckSportExists(sport);
        }
        QString comment = row("Comment")->AsString();
        // CRLF is turned into LF first so the second pass does not double it; "a\r\nb\nc" becomes
        // "a\r\nb\r\nc".
        comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        comment.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        set("Comment")->SetAsString(comment);
        const TDateTime duration = row("Duration")->AsDateTime();
        const double distance = row("Distance")->AsFloat();
        set("Duration")->SetAsDateTime(duration);
        set("Distance")->SetAsFloat(distance);
        double speed = 0, pace = 0;
        // When speed and pace can be worked out from the sport, duration and distance, average and
        // maximum speed get the same value; otherwise both speeds and the pace are zero.
        if (CalculateSpeedAndPace(dmHalvoran ? dmHalvoran->cdsSport : nullptr, sport, speed, duration, distance, pace)) {
            set("Average")->SetAsFloat(speed);
            set("Maximum")->SetAsFloat(speed);
            set("PaceAverage")->SetAsDateTime(pace);
        } else {
            set("Average")->SetAsFloat(0);
            set("Maximum")->SetAsFloat(0);
            set("PaceAverage")->SetAsDateTime(0);
        }
        // Points come from the sport's unit and points for the distance, or 0 when the sport gives
        // none.
        QString unit;
        int points = 0;
        set("Points")->SetAsInteger(GetSportUnitAndPoints(sport, unit, points, false) ? GetDistancePoints(unit, points, distance) : 0);
        set("HeartAverage")->SetAsInteger(row("HRAverage")->AsInteger());
        set("HeartMinimum")->SetAsInteger(row("HRMinimum")->AsInteger());
        set("HeartMaximum")->SetAsInteger(row("HRMaximum")->AsInteger());
        set("heartfile")->SetAsString(row("HRFile")->AsString());
        set("Race")->SetAsBoolean(row("Race")->AsBoolean());
        // Zone times are set to zero rather than taken from the download.
        for (const char *zone : {"HZone1", "HZone2", "HZone3", "HZone4", "HZone5", "HeartInZone", "HeartBelowZone",
                                 "HeartAboveZone"})
            set(zone)->SetAsFloat(0);
        master->Post();
    }
    // Reached only when every row has posted.
    transaction.Commit();
}

void TOnlineCommands::dxmOnlineUsersGetData() {
    // The list is rebuilt on each drop-down; a missing or closed athletes table leaves it empty.
    QMenu *menu = dxmOnlineUsers ? dxmOnlineUsers->menu() : nullptr;
    if (!menu)
        return;
    menu->clear();
    if (!dmHalvoran || !dmHalvoran->cdsUser || !dmHalvoran->cdsUser->Active())
        return;
    hv::DataSet *users = dmHalvoran->cdsUser;
    TDataSetCursorKeeper keep(users, true);
    for (users->First(); !users->Eof(); users->Next()) {
        const QString login = users->FieldByName(QStringLiteral("LoginEmail"))->AsString();
        // Athletes with a blank login address are left out.
        if (!login.trimmed().isEmpty())
            menu->addAction(login);
    }
}

void TOnlineCommands::dxmOnlineUsersClick() {
    // Each value comes from its planner hook only when that hook is set; otherwise it is empty or
    // 0.
    const QString athlete = TfrmMain::Hooks().PlannerSelectedAthlete ? TfrmMain::Hooks().PlannerSelectedAthlete() : QString();
    const QString login = athlete.isEmpty() ? QString() : GetLoginAddressFromName(athlete);
    const TDateTime from = TfrmMain::Hooks().PlannerSelectedDate ? TfrmMain::Hooks().PlannerSelectedDate() : 0;
    const TDateTime to = TfrmMain::Hooks().PlannerSelectedEndDate ? TfrmMain::Hooks().PlannerSelectedEndDate() : 0;
    // Dates count only on the planner page with a start date; elsewhere they are still passed but
    // marked unused.
    const bool useDates = FMain->ActivePage() == apPlanner && from != 0;
    // Results 0, 2 and 4 each get a message; any other result shows nothing.
    switch (UploadExercises(login, useDates, from, to)) {
    case 0:
        if (MessageDlg(QStringLiteral("Exercise upload has completed.\r\n\r\nWould you like to view your online exercises?"),
                       mtConfirmation, mbYes | mbNo) == mrYes)
            OpenPage(OnlineExercisesPageAddress());
        break;
    case 2:
        MessageDlg(QStringLiteral("An unknown error has occurred, please try again later.\r\n\r\n"
                                  "If the problem persists please contact Halvoran support."),
                   mtError, mbOK);
        break;
    case 4:
        MessageDlg(QStringLiteral("The online service did not accept the exercises.  Please check the athlete's online "
                                  "email address and password in the Athletes area, and try again."),
                   mtWarning, mbOK);
        break;
    default:
        break;
    }
}

void TOnlineCommands::dxmEmailSendClick() {
    const QString athlete = TfrmMain::Hooks().PlannerSelectedAthlete ? TfrmMain::Hooks().PlannerSelectedAthlete() : QString();
    // Works like the upload but uses the athlete's e-mail address instead of the login address.
    const QString email = athlete.isEmpty() ? QString() : GetEmailAddressFromName(athlete);
    const TDateTime from = TfrmMain::Hooks().PlannerSelectedDate ? TfrmMain::Hooks().PlannerSelectedDate() : 0;
    const TDateTime to = TfrmMain::Hooks().PlannerSelectedEndDate ? TfrmMain::Hooks().PlannerSelectedEndDate() : 0;
    SendExercisesByEmail(email, FMain->ActivePage() == apPlanner && from != 0, from, to);
}

void TOnlineCommands::dxmEmailImportClick() { ShowImport(); }
