#pragma once
// The agent's window: never shown at start, it lives as an icon in the desktop's tray
// (when the desktop has one), scans the Garmin history folders on a timer and whenever
// they change, reports newly mounted volumes, and offers a short explanation with a
// switch-off link. Its caption "Halvoran Agent" is how the program finds it.

#include "agent/Unit_Device.h"

#include <QDialog>
#include <QSystemTrayIcon>

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QTimer;
namespace hv { class DataSet; class GridTableView; class WindowMessageListener; }

// The desktop's autostart entry of the agent: $XDG_CONFIG_HOME/autostart/HalvoranAgent.desktop.
QString AutoStartFileName();
// The Exec value that starts exactly AProgram: quoted, with the characters the desktop
// entry format reserves escaped.
QString DesktopExecValue(const QString &AProgram);
// Writes the autostart entry for the running agent, then Agent = True under \Software\Halvoran.
void EnableAutoStart();
// Removes the autostart entry when it exists, then Agent = False.
void DisableAutoStart();

class TfrmInterceptor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInterceptor(QWidget *AOwner = nullptr);
    ~TfrmInterceptor() override;

    QLabel *lblAgent = nullptr;
    QLabel *lblUseAgent = nullptr;
    QLabel *lblClose = nullptr;
    QLabel *lblCopyright = nullptr;
    hv::GridTableView *grdFiles = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *StopUsing1 = nullptr;
    QAction *Options1 = nullptr;
    QTimer *Timer1 = nullptr;
    hv::DataSet *cdsFiles = nullptr;
    QSystemTrayIcon *NotifyIcon = nullptr;   // null where the desktop has no tray yet
    TVolumeWatcher *Volumes = nullptr;
    QFileSystemWatcher *Folders = nullptr;
    hv::WindowMessageListener *Window = nullptr;

    void FormCreate();
    void FormDestroy();
    void FormResize();
    void IconTray(QSystemTrayIcon::ActivationReason AReason);
    void WMDeviceChange(const TDeviceChange &AMsg);
    void lblCloseClick();
    void lblUseAgentClick();
    void Options1Click();
    void lblCopyrightMouseUp(Qt::MouseButton AButton);
    void Timer1Timer();

protected:
    // Ends the agent (its message loop).
    virtual void Terminate();
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void AddTrayIcon();
    void WatchFolders();
    QTimer *FTrayWait = nullptr;
    QTimer *FFolderChange = nullptr;
};

extern TfrmInterceptor *frmInterceptor;
