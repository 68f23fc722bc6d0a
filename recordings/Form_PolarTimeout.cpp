/*
 * Runs IrDA monitor detection on a worker thread while a modal wait window shows progress.
 * DetectPolarMonitor resets the shared PolarDetected flag, starts at most one TPolarTimeoutThread,
 * sizes the bar from the timeout and shows the window. The thread sets the flag when the link
 * answers. The window's timer then closes it on the next tick, or else fills the bar until time
 * runs out. The window and a running thread are kept in globals and reused across detections.
 */
#include "recordings/Form_PolarTimeout.h"

#include "foundation/HVModalRunner.h"
#include "recordings/HVPolarLink.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

std::atomic<bool> PolarDetected{false};
TfrmPolarTimeout *frmPolarTimeout = nullptr;
TPolarTimeoutThread *PolarTimeoutThread = nullptr;

void TPolarTimeoutThread::run() {
    // Runs off the GUI thread and only ever sets the flag, never clears it.
    if (PolarLink && PolarLink->CheckPolarIRDAConnection(WindowHandle))
        PolarDetected = true;
}

quint32 MainWindowHandle() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            return quint32(w->winId());
    return 0;
}

TfrmPolarTimeout::TfrmPolarTimeout(QWidget *AOwner) : TfrmHVInfo(AOwner, QStringLiteral("frmPolarTimeout")) {
    setWindowTitle(QStringLiteral("Please wait"));
    lblTitle->setText(QStringLiteral("Polar Import"));
    btnClose->hide();
    btnClose->setEnabled(false);
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setText(QStringLiteral("Detecting heart rate monitor, please wait..."));
    lblInfo->setMinimumHeight(2 * fontMetrics().height());
    pbrPolar = new QProgressBar(this);
    pbrPolar->setObjectName(QStringLiteral("pbrPolar"));
    pbrPolar->setTextVisible(false);
    lnkClose = new QLabel(this);
    lnkClose->setObjectName(QStringLiteral("lnkClose"));
    lnkClose->setAlignment(Qt::AlignCenter);
    lnkClose->setCursor(Qt::PointingHandCursor);
    lnkClose->setTextFormat(Qt::RichText);
    connect(lnkClose, &QLabel::linkActivated, this, [this] { lnkCloseClick(); });
    FLayout->insertWidget(FLayout->indexOf(lblInfo) + 1, pbrPolar);
    FLayout->addWidget(lnkClose);
    timPolar = new QTimer(this);
    timPolar->setObjectName(QStringLiteral("timPolar"));
    // 200 ms ticks make five steps a second, which is why the bar's maximum is the timeout times
    // five.
    timPolar->setInterval(200);
    connect(timPolar, &QTimer::timeout, this, &TfrmPolarTimeout::timPolarTimer);
    timPolar->start();
    resize(300, 170);
}

namespace {
void SetLink(QLabel *ALabel, const QString &AText) {
    ALabel->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000ff\">%1</a>").arg(AText));
    ALabel->setProperty("Caption", AText);
}
} // namespace

void TfrmPolarTimeout::FormShow() {
    TfrmHVInfo::FormShow();
    ResetSearch();
}

void TfrmPolarTimeout::ResetSearch() {
    lblInfo->setText(QStringLiteral("Detecting heart rate monitor, please wait..."));
    pbrPolar->setVisible(true);
    SetLink(lnkClose, QStringLiteral("Cancel"));
}

void TfrmPolarTimeout::FormClose(TCloseAction &AAction) {
    TfrmHVInfo::FormClose(AAction);
    // Hiding rather than destroying keeps the one window for later detections.
    AAction = caHide;
}

void TfrmPolarTimeout::timPolarTimer() {
    if (PolarDetected) {
        // Closes only a shown window and does nothing to a hidden one.
        if (isVisible())
            CloseInfo();
    } else if (pbrPolar->value() < pbrPolar->maximum()) {
        pbrPolar->setValue(pbrPolar->value() + 1);
    } else {
        // Time is up: the bar stays full and the link reads Close instead of Cancel.
        lblInfo->setText(QStringLiteral("Could not detect heart rate monitor."));
        pbrPolar->setVisible(false);
        SetLink(lnkClose, QStringLiteral("Close"));
    }
}

void TfrmPolarTimeout::lnkCloseClick() { CloseInfo(); }

bool DetectPolarMonitor(int ATimeout, THVPolar *APolar) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // A negative timeout gives a maximum of 0, so the first tick already reports failure.
    ATimeout = std::min(ATimeout, 30);
    PolarDetected = false;
    if (!frmPolarTimeout)
        frmPolarTimeout = new TfrmPolarTimeout;
    // A thread still running from an earlier call is reused rather than started again. The flag
    // was reset above, so only an answer it gives after the reset counts.
    if (!PolarTimeoutThread) {
        auto *thread = new TPolarTimeoutThread;
        thread->PolarLink = APolar;
        // Widgets belong to the GUI thread: the handle is read here, not by the thread.
        thread->WindowHandle = MainWindowHandle();
        PolarTimeoutThread = thread;
        // When the thread finishes, the global is cleared only if it still names this thread, and
        // the object is deleted later on the event loop.
        QObject::connect(thread, &QThread::finished, qApp, [thread] {
            if (PolarTimeoutThread == thread)
                PolarTimeoutThread = nullptr;
            thread->deleteLater();
        });
        // The program does not end under a thread still inside the module.
        static const bool waitAtEnd = [] {
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &WaitForPolarDetection);
            return true;
        }();
        Q_UNUSED(waitAtEnd);
        thread->start();
    }
    frmPolarTimeout->pbrPolar->setMaximum(std::max(ATimeout, 0) * 5);
    frmPolarTimeout->pbrPolar->setValue(0);
    frmPolarTimeout->ResetSearch();
    RunModal(frmPolarTimeout, [] {
        frmPolarTimeout->ShowInfo();
        return frmPolarTimeout->result();
    });
    // Read after the modal run ends, whether by detection, Cancel or Close.
    return PolarDetected;
}

void WaitForPolarDetection() {
    if (!PolarTimeoutThread)
        return;
    // The thread may be waiting for this thread to show one of its boxes: they are
    // answered at once while this thread waits.
    hv::TCancelThreadDialogs cancel;
    PolarTimeoutThread->wait();
}
