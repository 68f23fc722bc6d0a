/*
 * The agent's window and its autostart helpers. The constructor builds the labels, the hidden
 * grid, the tray menu, the timers and the watchers, then FormCreate adds the tray icon, writes the
 * autostart entry, makes the first scan of the Garmin History folders and starts watching. Rescans
 * reach Timer1Timer from two places: the periodic Timer1, and FFolderChange after a watched folder
 * changes. Mount changes arrive from TVolumeWatcher at WMDeviceChange. The labels act as links
 * through eventFilter, and the switch-off link removes the autostart entry and ends the
 * application's event loop.
 */
#include "agent/Form_Interceptor.h"

#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ipc/Programs.h"
#include "platform/ipc/WindowMessages.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

// The single window, created and deleted by main around the application's event loop.
TfrmInterceptor *frmInterceptor = nullptr;

namespace {

const QString kCaption = QStringLiteral("Halvoran Agent");
// The key under which EnableAutoStart and DisableAutoStart write the Agent flag.
const QString kHalvoranKey = QStringLiteral("\\Software\\Halvoran");
const QString kLinkStyle = QStringLiteral("color: #1e8c1e; font-weight: bold; text-decoration: underline;");

// The agent's picture: a green disc with a white H and a down arrow (files coming in).
QIcon AgentIcon() {
    QIcon icon;
    // Each size gets its own pixmap. The letter is 5/8 of the size but at least 8 px: 16 gives 10
    // px and 64 gives 40 px.
    for (const int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x8c, 0x1e));
        p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(qMax(8, size * 5 / 8));
        p.setFont(font);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("H"));
        icon.addPixmap(pixmap);
    }
    return icon;
}

// QLabel has no click signal, so the constructor installs the window as an event filter on these
// labels and eventFilter turns a mouse release into a click.
QLabel *LinkLabel(const QString &AText, QWidget *AParent) {
    auto *label = new QLabel(AText, AParent);
    label->setStyleSheet(kLinkStyle);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// ---- autostart ------------------------------------------------------------------------------

QString AutoStartFileName() {
    // An unset or relative XDG_CONFIG_HOME is ignored, as the XDG base directory rule asks. For
    // example, "cfg" falls back to the home folder's .config.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/autostart/HalvoranAgent.desktop");
}

QString DesktopExecValue(const QString &AProgram) {
    // Inside the quotes ", `, $ and \ take a backslash; the value is then written with the
    // string escapes of the format (\ doubled, control characters named), and % doubled
    // so it is never read as a field code.
    QString quoted;
    for (const QChar c : AProgram) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Worked example: /opt/a$b/run% becomes /opt/a\$b/run% after the first pass and
    // "/opt/a\\$b/run%%" after the second, quotes included.
    QString value = QStringLiteral("\"");
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        case '%': value += QStringLiteral("%%"); break;
        default: value += c;
        }
    }
    return value + QLatin1Char('"');
}

void EnableAutoStart() {
    const QString fileName = AutoStartFileName();
    // The path is made absolute so that the Exec line does not depend on any working folder.
    const QString program = QFileInfo(hv::programFile(QStringLiteral("HalvoranAgent"))).absoluteFilePath();
    if (QDir().mkpath(QFileInfo(fileName).path())) {
        // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
        // write leaves an existing entry as it was.
        QSaveFile file(fileName);
        if (file.open(QIODevice::WriteOnly)) {
            const QString text = QStringLiteral("[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=Halvoran Agent\n"
                                                "Comment=Hands new Garmin exercise files to Halvoran Runvale\n"
                                                "Exec=%1\n"
                                                "Terminal=false\n"
                                                "NoDisplay=true\n"
                                                "X-GNOME-Autostart-enabled=true\n")
                                     .arg(DesktopExecValue(program));
            file.write(text.toUtf8());
            file.commit();
        }
    }
    // The flag is written whether or not the desktop entry could be written.
    hv::Registry reg(hv::RegRoot::CurrentUser);
    if (reg.OpenKey(kHalvoranKey, true))
        reg.WriteBool(QStringLiteral("Agent"), true);
}

void DisableAutoStart() {
    const QString fileName = AutoStartFileName();
    if (QFileInfo::exists(fileName))
        QFile::remove(fileName);
    // Agent = False is written even when there was no entry to remove.
    hv::Registry reg(hv::RegRoot::CurrentUser);
    if (reg.OpenKey(kHalvoranKey, true))
        reg.WriteBool(QStringLiteral("Agent"), false);
}

// ---- the window -----------------------------------------------------------------------------

TfrmInterceptor::TfrmInterceptor(QWidget *AOwner)
    : QDialog(AOwner, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmInterceptor"));
    setWindowTitle(kCaption);
    setWindowIcon(AgentIcon());
    // The size is fixed, and the geometries below are absolute positions within this 352 by 159
    // area.
    setFixedSize(352, 159);

    lblAgent = new QLabel(QStringLiteral("The Halvoran Agent will regularly check for new Garmin exercise files.  "
                                         "When a new file is found the Halvoran Runvale will be started and "
                                         "automatically import the new file."),
                          this);
    lblAgent->setWordWrap(true);
    lblAgent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblAgent->setGeometry(12, 12, 328, 74);

    lblUseAgent = LinkLabel(QStringLiteral("Stop using the Halvoran Agent"), this);
    lblUseAgent->setAlignment(Qt::AlignCenter);
    lblUseAgent->setGeometry(12, 96, 328, 20);

    lblClose = LinkLabel(QStringLiteral("Close"), this);
    lblClose->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblClose->setGeometry(240, 132, 100, 18);

    lblCopyright = new QLabel(QStringLiteral("\u00a9 Halvoran"), this);
    QFont small = lblCopyright->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    lblCopyright->setFont(small);
    lblCopyright->setStyleSheet(QStringLiteral("color: gray;"));
    lblCopyright->setGeometry(12, 136, 200, 16);

    for (QLabel *label : {lblUseAgent, lblClose, lblCopyright})
        label->installEventFilter(this);

    cdsFiles = new hv::DataSet(this);
    cdsFiles->SetName(QStringLiteral("cdsFiles"));

    grdFiles = new hv::GridTableView(this);
    grdFiles->setObjectName(QStringLiteral("grdFiles"));
    grdFiles->Data().groupByBox = false;
    grdFiles->Data().AddColumn(QStringLiteral("grdFilesLocation"), QStringLiteral("Locations"),
                               QStringLiteral("location"));
    grdFiles->setGeometry(12, 12, 328, 78);
    grdFiles->hide();

    PopupMenu1 = new QMenu(this);
    StopUsing1 = PopupMenu1->addAction(QStringLiteral("&Stop using Halvoran Agent"));
    PopupMenu1->addSeparator();
    Options1 = PopupMenu1->addAction(QStringLiteral("&Open Halvoran Agent"));
    // The default action is the one the tray icon's activation also runs, through Options1Click.
    PopupMenu1->setDefaultAction(Options1);
    connect(StopUsing1, &QAction::triggered, this, &TfrmInterceptor::lblUseAgentClick);
    connect(Options1, &QAction::triggered, this, &TfrmInterceptor::Options1Click);

    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &TfrmInterceptor::Timer1Timer);

    // A change in a watched folder rescans shortly after, once a burst of changes is over.
    FFolderChange = new QTimer(this);
    FFolderChange->setSingleShot(true);
    FFolderChange->setInterval(100);
    connect(FFolderChange, &QTimer::timeout, this, &TfrmInterceptor::Timer1Timer);
    Folders = new QFileSystemWatcher(this);
    // Every directoryChanged restarts the single-shot timer. Five changes within 100 ms therefore
    // give one Timer1Timer call, 100 ms after the last of them.
    connect(Folders, &QFileSystemWatcher::directoryChanged, FFolderChange, qOverload<>(&QTimer::start));

    Volumes = new TVolumeWatcher(this);
    // Both arrivals and removals reach WMDeviceChange; HandleDeviceChange acts on arrivals only.
    connect(Volumes, &TVolumeWatcher::DeviceChange, this, &TfrmInterceptor::WMDeviceChange);

    Window = new hv::WindowMessageListener(kCaption, this);

    // Centred on the primary screen; with no screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // FormCreate comes last because it uses every widget, timer and watcher made above. FormResize
    // then fits the grid's column.
    FormCreate();
    FormResize();
}

TfrmInterceptor::~TfrmInterceptor() { FormDestroy(); }

void TfrmInterceptor::FormCreate() {
    AddTrayIcon();
    EnableAutoStart();
    CreateFilesTable(*cdsFiles);
    cdsFiles->SetLogChanges(false);
    grdFiles->SetDataSet(cdsFiles);
    ScanDeviceFolders(*cdsFiles);
    // The initial scan (true) records the files already present without a hand-off, so only files
    // newer than these start the program later.
    ScanTcxFiles(*cdsFiles, true);
    // The interval grows with the number of History rows: 3 rows give 15000 ms, and none gives
    // 5000 ms.
    Timer1->setInterval(cdsFiles->RecordCount() > 0 ? 5000 * cdsFiles->RecordCount() : 5000);
    Timer1->start();
    // Watches are added after the scan so that the History folders just found are included.
    WatchFolders();
    // Start takes the current mounts as known, so only later mounts and unmounts are reported.
    Volumes->Start();
    // Found by the program once it is set up.
    Window->listen();
}

void TfrmInterceptor::FormDestroy() {
    // The icon is hidden and the listener closed, so the program no longer finds this agent once
    // it is gone.
    if (NotifyIcon)
        NotifyIcon->hide();
    if (Window)
        Window->close();
}

void TfrmInterceptor::AddTrayIcon() {
    // Repeated calls from FTrayWait return here once the icon exists.
    if (NotifyIcon)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No tray yet (a bare X display, a desktop still starting): look again now and then.
        if (!FTrayWait) {
            FTrayWait = new QTimer(this);
            FTrayWait->setInterval(5000);
            connect(FTrayWait, &QTimer::timeout, this, &TfrmInterceptor::AddTrayIcon);
            FTrayWait->start();
        }
        return;
    }
    // A tray has appeared, so the retry timer goes. deleteLater is used because this code may be
    // running inside that timer's own timeout.
    if (FTrayWait) {
        FTrayWait->stop();
        FTrayWait->deleteLater();
        FTrayWait = nullptr;
    }
    NotifyIcon = new QSystemTrayIcon(windowIcon(), this);
    // The tooltip is cut to at most 127 characters.
    NotifyIcon->setToolTip(kCaption.left(127));
    NotifyIcon->setContextMenu(PopupMenu1);
    connect(NotifyIcon, &QSystemTrayIcon::activated, this, &TfrmInterceptor::IconTray);
    NotifyIcon->show();
}

void TfrmInterceptor::WatchFolders() {
    // The devices folder and each device folder show new History folders; each History
    // folder its files.
    QString devices;
    GetGarminDevicesFolder(devices);
    QStringList paths{devices};
    // devices ends with a separator, so each device folder name is appended directly; hidden
    // folders are included.
    for (const QString &name : QDir(devices).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        paths << devices + name;
    for (int row = 0; row < cdsFiles->RecordCount(); ++row)
        paths << cdsFiles->ValueAt(row, 0).toString();
    // Paths are compared after cleanPath, so one folder written with and without a trailing slash
    // is added once. Folders already watched are skipped.
    const QStringList watched = Folders->directories();
    QStringList added;
    for (const QString &path : paths) {
        const QString clean = QDir::cleanPath(path);
        if (!watched.contains(clean) && !added.contains(clean))
            added << clean;
    }
    if (!added.isEmpty())
        Folders->addPaths(added);
}

void TfrmInterceptor::FormResize() {
    // Only the width follows the window; the grid keeps its height. Column 0 is 8 px narrower than
    // the grid: 328 gives 320.
    grdFiles->setGeometry(12, 12, width() - 24, grdFiles->height());
    if (grdFiles->Data().ColumnCount() > 0) {
        grdFiles->Data().Column(0).width = grdFiles->width() - 8;
        grdFiles->Refresh();
    }
}

void TfrmInterceptor::resizeEvent(QResizeEvent *AEvent) {
    QDialog::resizeEvent(AEvent);
    // A resize can arrive during construction (setFixedSize) before grdFiles exists.
    if (grdFiles)
        FormResize();
}

void TfrmInterceptor::IconTray(QSystemTrayIcon::ActivationReason AReason) {
    // The context click pops up PopupMenu1 by itself (the icon's context menu).
    if (AReason == QSystemTrayIcon::Trigger || AReason == QSystemTrayIcon::DoubleClick)
        Options1Click();
}

void TfrmInterceptor::WMDeviceChange(const TDeviceChange &AMsg) {
    // The cursor is restored on an exception too, before it is rethrown, so the override cursor
    // stack stays balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        HandleDeviceChange(AMsg);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmInterceptor::Options1Click() {
    // exec runs a modal loop. This check keeps a second activation while the window is open from
    // nesting another loop.
    if (isVisible())
        return;
    exec();
}

void TfrmInterceptor::lblCloseClick() { close(); }

void TfrmInterceptor::lblUseAgentClick() {
    // Any answer but Yes leaves the agent running.
    if (MessageDlg(QStringLiteral("Switching off the Halvoran Agent will stop new files being imported "
                                  "automatically.  Are you sure you want to switch it off?\r\n\r\n(You can switch "
                                  "automatic importing back on in the Halvoran Runvale Preferences screen.)"),
                   mtWarning, mbYes | mbNo) != mrYes)
        return;
    // The autostart entry and flag are cleared before the loop ends, so the agent does not come
    // back at the next login.
    DisableAutoStart();
    hide();
    Terminate();
}

void TfrmInterceptor::Terminate() {
    // When the window is in exec, done ends that nested loop first. exit(0) then ends the loop
    // that main's QApplication::exec is running.
    if (isVisible())
        done(QDialog::Rejected);
    QCoreApplication::exit(0);
}

void TfrmInterceptor::lblCopyrightMouseUp(Qt::MouseButton AButton) {
    if (AButton == Qt::RightButton)
        grdFiles->setHidden(!grdFiles->isHidden());
}

void TfrmInterceptor::Timer1Timer() {
    ScanDeviceFolders(*cdsFiles);
    ScanTcxFiles(*cdsFiles, false);
    WatchFolders();
}

bool TfrmInterceptor::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(AEvent);
        // The position is relative to the watched label. A release outside it means the press was
        // dragged off, and that is not a click.
        const bool inside = static_cast<QWidget *>(AWatched)->rect().contains(mouse->position().toPoint());
        if (AWatched == lblCopyright) {
            lblCopyrightMouseUp(mouse->button());
            return true;
        }
        if (mouse->button() == Qt::LeftButton && inside) {
            if (AWatched == lblUseAgent)
                lblUseAgentClick();
            else if (AWatched == lblClose)
                lblCloseClick();
            // Only a left release inside a link is consumed; every other event goes on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
