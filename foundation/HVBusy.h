#pragma once
// A long piece of work on the user-interface thread, shown as the program shows one: the
// hourglass cursor, a text in the main window's first status panel and its progress item.
// Before the work starts the windows repaint, so a dialog that just closed does not stay
// painted over them. Everything is put back when the object goes, however the work ends.

#include "platform/export/TableExport.h"
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;

class THVBusy {
public:
    explicit THVBusy(const QString &AStatusText);
    ~THVBusy();
    THVBusy(const THVBusy &) = delete;
    THVBusy &operator=(const THVBusy &) = delete;

    // The progress item at APosition of AMaximum.
    void Progress(qint64 APosition, qint64 AMaximum);
    // Progress as an export tells it.
    hv::ExportProgress ExportProgress();
    // Puts everything back now (before a message that follows the work).
    void Finish();

    // Where the status text and the progress show: the main window sets its own when it is
    // built. Without them only the cursor shows.
    static void SetStatusBar(QLabel *AText, QProgressBar *AProgress);

private:
    QPointer<QLabel> FText;
    QPointer<QProgressBar> FProgress;
    QString FTextBefore;
    bool FProgressShown = false;
    int FMaximumBefore = 100, FValueBefore = 0;
    bool FDone = false;
};
