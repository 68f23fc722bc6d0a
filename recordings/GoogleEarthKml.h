#pragma once
// The KML text of a route: the positions of a heart-data file's sample lines as placemark
// line strings, in one colour or coloured by heart-rate or power zone, optionally lifted by
// a recorded quantity. Plain text in, plain text out; the Garmin chart writes and opens it.

#include <QStringList>
#include <array>
#include <functional>

class QColor;

enum TRouteType { rtRoute, rtHeart, rtPower };
enum TRouteExtrudeType { retNone, retSpeed, retAltitude, retCadence, retHeart, retPower };

struct TGoogleEarthKmlOptions {
    QString Sport;              // shown in the document's name
    QString FileName;           // the heart file's stored name
    TRouteType RouteType = rtRoute;
    TRouteExtrudeType Extrude = retNone;
    bool PointsOfInterest = true;
    bool LookAtStart = true;
    int LineColor = 65280;      // $00BBGGRR
    int LineWidth = 2;
    int LineOpacity = 50;       // percent
    int Bearing = 0, Tilt = 45, Range = 2000;
    std::array<int, 5> Ranges{};        // heart-rate limits R0 > R1 > ... > R4 (rtHeart)
    std::array<int, 7> PRanges{};       // power values P0 .. P6 (rtPower; P0 takes no part)
    std::array<int, 6> HeartColours{};  // zone colours as $00BBGGRR
    std::array<int, 7> PowerColours{};
};

// The colour as KML writes it: the opacity's two hexadecimal digits, then the colour's six
// ($00BBGGRR keeps KML's blue-green-red order), upper case.
QString KmlColour(int AOpacityPercent, int AColour);
// A colour as $00BBGGRR.
int BgrOf(const QColor &AColour);

// Builds the file's lines from the heart-data file's lines; AProgress gets each line's index.
// False, and AKml untouched, when the text has no "<lat>" at all or no usable position.
bool BuildGoogleEarthKml(const QStringList &ALines, const TGoogleEarthKmlOptions &AOptions, QStringList &AKml,
                         const std::function<void(int)> &AProgress = {});
