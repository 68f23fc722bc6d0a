// The Garmin chart's route export: the KML file beside the heart file, opened in Google Earth.
#include "recordings/HVGarminChart.h"

#include "foundation/Form_Info.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/LinkService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WritableFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Sets the wait cursor for its own scope and restores it in the destructor, so the cursor comes
// back on every return and when the catch below is reached.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Opens the info progress window with AMax steps and ends it in the destructor, so leaving the
// block that owns it closes the window before any message box is shown.
struct TProgressWindow {
    TProgressWindow(int AMax) {
        StartInfoProgress(QStringLiteral("Google Earth"),
                          QStringLiteral("Exporting to Google Earth may take a few moments depending on the duration "
                                         "of the exercise.  Please wait..."),
                          AMax);
    }
    ~TProgressWindow() { EndInfoProgress(); }
};

// AReason, where the route's file could not be written: which file and why, after the words.
void ExportFailed(const QString &AReason = QString()) {
    // Without a reason only the general sentence is shown; with one, a blank line and then the
    // reason follow it.
    MessageDlg(QStringLiteral("There was a problem exporting to Google Earth.  Please contact Halvoran Support for "
                              "assistance.") +
                   (AReason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + AReason),
               mtError, mbOK);
}

} // namespace

// Both paths are made absolute and cleaned before comparing, so "..", "." and doubled separators
// in AFileName are resolved first. A name that climbs out of the folder gives "". The "/" appended
// to the folder keeps a sibling folder whose name merely begins with the same text from passing
// the prefix test.
QString THVGarminChart::KmlFileName(const QString &AFileName) {
    const QString folder = QDir::cleanPath(QFileInfo(GetFilesFolder()).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(GetFilesFolder() + ChangeFileExt(AFileName, QStringLiteral(".kml")))
                                             .absoluteFilePath());
    // An empty name is refused here whatever the joined path would be.
    if (AFileName.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        return QString();
    return path;
}

void THVGarminChart::ExportToGoogleEarth(const QString &AFileName, const QString &ASport, const QString &AAthlete,
                                         TDateTime ADateTime, TRouteType ARouteType,
                                         TRouteExtrudeType ARouteExtrudeType, bool APointsOfInterest) {
    // The check reads FData, the file the chart last read, and not AFileName.
    if (!ContainsGPSData()) {
        MessageDlg(QStringLiteral("This exercise does not contain GPS information."), mtInformation, mbOK);
        return;
    }
    const QString kml = KmlFileName(AFileName);
    if (kml.isEmpty()) {
        ExportFailed();
        return;
    }
    try {
        // An existing KML file is reused as it is unless GEForceRewrite is set; the opening step
        // further down runs in both cases.
        if (!FileExists(kml) || GEForceRewrite) {
            TWaitCursor wait;
            QStringList lines;
            if (!ReadTextLines(GetFilesFolder() + AFileName, lines)) {
                ExportFailed();
                return;
            }
            TGoogleEarthKmlOptions o;
            o.Sport = ASport;
            o.FileName = AFileName;
            o.RouteType = ARouteType;
            o.Extrude = ARouteExtrudeType;
            o.PointsOfInterest = APointsOfInterest;
            o.LookAtStart = GELookAtStart;
            o.LineColor = GELineColor;
            o.LineWidth = GELineWidth;
            o.LineOpacity = GELineOpacity;
            o.Bearing = GEBearing;
            o.Tilt = GETilt;
            o.Range = GERange;
            // Six heart-zone and seven power-zone colours are converted to blue-green-red order,
            // the order GELineColor is also kept in.
            for (size_t z = 0; z < 6; ++z)
                o.HeartColours[z] = BgrOf(HeartZoneColours[z]);
            for (size_t z = 0; z < 7; ++z)
                o.PowerColours[z] = BgrOf(PowerZoneColours[z]);
            // Only the zone set matching the route type is filled, and only when the data module
            // exists; otherwise the options keep their default ranges.
            if (dmHalvoran && ARouteType == rtHeart) {
                auto &r = o.Ranges;
                dmHalvoran->GetNearestZones(AAthlete, ASport, ADateTime, r[0], r[1], r[2], r[3], r[4]);
            } else if (dmHalvoran && ARouteType == rtPower) {
                auto &p = o.PRanges;
                dmHalvoran->GetNearestPZones(AAthlete, ASport, ADateTime, p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
            }
            QStringList text;
            bool built = false;
            {
                // The window counts lines of the heart file, and the builder reports the index it
                // has reached; the inner block closes the window before the result is checked.
                TProgressWindow progress(int(lines.size()));
                built = BuildGoogleEarthKml(lines, o, text, [](int AIndex) { SetInfoProgress(AIndex); });
            }
            // The builder's false means the lines held no position to draw, not that writing
            // failed.
            if (!built) {
                MessageDlg(QStringLiteral("There is no GPS data related to this exercise."), mtWarning, mbOK);
                return;
            }
            QString why;
            // A write failure without a reason falls back to the general message.
            if (!WriteTextLines(kml, text, &why)) {
                ExportFailed(why.isEmpty() ? QString() : hv::CannotBeWrittenText(kml, why));
                return;
            }
        }
        // An existing program the user named opens the file; otherwise the desktop's handler.
        const bool named = !GELocation.isEmpty() && QFileInfo(GELocation).isFile();
        // The program is given the absolute path of GELocation and the KML path as its only
        // argument.
        const bool started = named ? hv::startProgram(QFileInfo(GELocation).absoluteFilePath(), {kml})
                                   : hv::openLink(kml);
        if (!started)
            MessageDlg(QStringLiteral("Google Earth could not be started") +
                           (named ? QStringLiteral(" (") + GELocation + QStringLiteral(").") : QStringLiteral(".")) +
                           QStringLiteral("\r\n\r\nThe route was saved as ") + kml,
                       mtError, mbOK);
    } catch (const std::exception &) {
        // Any std::exception in reading, building or starting ends in the general message; the
        // cursor and progress window are restored by their destructors.
        ExportFailed();
    }
}
