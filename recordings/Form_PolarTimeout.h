#pragma once
// The wait while an IrDA monitor is looked for: a worker thread runs the link's detection
// test, and a small window counts down until the monitor answers or the time is up.

#include "foundation/HVInfoForm.h"

#include <QThread>
#include <atomic>

class QLabel;
class QProgressBar;
class QTimer;
class THVPolar;

// The monitor answered (only ever set from False to True by the thread; reset per detection).
extern std::atomic<bool> PolarDetected;

class TPolarTimeoutThread : public QThread {
    Q_OBJECT
public:
    THVPolar *PolarLink = nullptr;
    quint32 WindowHandle = 0;   // the main window's, read before the thread starts

protected:
    void run() override;
};

class TfrmPolarTimeout : public TfrmHVInfo {
    Q_OBJECT
public:
    explicit TfrmPolarTimeout(QWidget *AOwner = nullptr);

    QProgressBar *pbrPolar = nullptr;
    QLabel *lnkClose = nullptr;
    QTimer *timPolar = nullptr;

    void FormShow() override;
    // The searching state: its text, the bar shown and "Cancel".
    void ResetSearch();
    void FormClose(TCloseAction &AAction) override;
    void timPolarTimer();
    void lnkCloseClick();
};

extern TfrmPolarTimeout *frmPolarTimeout;
// The running detection thread, or null.
extern TPolarTimeoutThread *PolarTimeoutThread;

// True when the monitor answered before the window closed. ATimeout in seconds (at most 30).
bool DetectPolarMonitor(int ATimeout, THVPolar *APolar);
// Waits for a detection thread still inside the module (the program's end); boxes the thread
// asks for meanwhile are answered Cancel, so neither waits for the other.
void WaitForPolarDetection();
// The window handle of the main window, or 0; on the GUI thread only.
quint32 MainWindowHandle();
