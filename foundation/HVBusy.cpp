#include "foundation/HVBusy.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

struct TStatusBar {
    QPointer<QLabel> text;
    QPointer<QProgressBar> progress;
};

TStatusBar &StatusBar() {
    static TStatusBar bar;
    return bar;
}

} // namespace

void THVBusy::SetStatusBar(QLabel *AText, QProgressBar *AProgress) {
    StatusBar().text = AText;
    StatusBar().progress = AProgress;
}

THVBusy::THVBusy(const QString &AStatusText) : FText(StatusBar().text), FProgress(StatusBar().progress) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (FText) {
        FTextBefore = FText->text();
        FText->setText(AStatusText);
    }
    if (FProgress) {
        FProgressShown = FProgress->isVisible();
        FMaximumBefore = FProgress->maximum();
        FValueBefore = FProgress->value();
        FProgress->setValue(0);
        FProgress->setVisible(true);
    }
    // Paints only: the dialog that asked for the work has gone, and what lay under it shows
    // again before the work holds the thread. No input reaches the program meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized())
            w->repaint();
}

THVBusy::~THVBusy() { Finish(); }

void THVBusy::Progress(qint64 APosition, qint64 AMaximum) {
    if (!FProgress || FDone)
        return;
    // The bar counts in int: very long work is told in coarser steps.
    qint64 scale = 1;
    while (AMaximum / scale > std::numeric_limits<int>::max())
        scale *= 2;
    const int maximum = int(std::max<qint64>(AMaximum / scale, 1));
    if (FProgress->maximum() != maximum)
        FProgress->setMaximum(maximum);
    // The bar paints itself at once where its look changes.
    FProgress->setValue(int(std::clamp<qint64>(APosition / scale, 0, maximum)));
}

hv::ExportProgress THVBusy::ExportProgress() {
    return [this](qint64 ADone, qint64 ATotal) { Progress(ADone, ATotal); };
}

void THVBusy::Finish() {
    if (FDone)
        return;
    FDone = true;
    if (FProgress) {
        FProgress->setMaximum(FMaximumBefore);
        if (FValueBefore < FProgress->minimum())
            FProgress->reset();
        else
            FProgress->setValue(FValueBefore);
        FProgress->setVisible(FProgressShown);
    }
    if (FText)
        FText->setText(FTextBefore);
    QApplication::restoreOverrideCursor();
}
