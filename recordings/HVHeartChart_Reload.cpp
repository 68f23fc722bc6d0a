// What the device charts share when they rebuild: the axis titles of the time-series views and
// the reload of the file or files shown last.
#include "recordings/HVHeartChart.h"

#include <QApplication>

void THeartChart::SetQuantityAxisTitles(std::span<const std::pair<const char *, TSeriesAxis>> AQuantities) {
    if (!InTimeSeriesView())
        return;
    QString left, right;
    for (const auto &[title, axis] : AQuantities) {
        if (axis == saLeft)
            left += QLatin1String(title);
        else if (axis == saRight)
            right += QLatin1String(title);
    }
    LeftAxis().Title = left;
    RightAxis().Title = right;
}

void THeartChart::ReloadShownFiles() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (!FFileName.isEmpty()) {
        LoadFile(FName, FFileName, FSport);
        FFiles.clear();
    }
    if (!FFiles.isEmpty()) {
        LoadFiles(QStringList(FFiles));
        FFileName.clear();
    }
}
