/*
 * Turns the sample lines of a heart-data file into KML text. BuildGoogleEarthKml walks the lines
 * that hold "<time>", keeps those with numeric positions, and groups consecutive points of the
 * same style (zone) into line-string placemarks. Each new segment begins at the previous point, so
 * the coloured pieces join without gaps. After the walk it writes the header, the line styles, the
 * view, the start and end placemarks, the optional marked point and then the routes, in that
 * order. KmlColour and BgrOf convert colours; the helpers map zones and tags.
 */
#include "recordings/GoogleEarthKml.h"

#include "platform/core/HVCompat.h"
#include "recordings/HeartDataFile.h"

#include <QColor>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Unsigned hexadecimal, upper case, zero-padded to ADigits and cut to its last ADigits: Hex(127,
// 2) gives "7F", Hex(-1, 2) gives "FF".
QString Hex(int AValue, int ADigits) {
    return QString::number(uint(AValue), 16).toUpper().rightJustified(ADigits, QLatin1Char('0')).right(ADigits);
}

// A position or height as the file holds it, when it is a plain decimal number ("." decimals).
bool IsNumber(const QString &AText) {
    // Accepts "12", "-3.", "+.5" and "1.25"; rejects exponents, "," decimals, spaces and the empty
    // text.
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(AText).hasMatch();
}

// 0 when the text is no number or not finite; "1e12" clamps to the largest int.
int IntValue(const QString &AText) {
    bool ok = false;
    const double v = AText.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // A damaged file's huge value is the largest or smallest whole number, never undefined.
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The sample-line tag whose value lifts the line; retNone gives "".
const char *ExtrudeTag(TRouteExtrudeType AType) {
    switch (AType) {
    case retSpeed: return "spd";
    case retAltitude: return "alt";
    case retCadence: return "cad";
    case retHeart: return "hr";
    case retPower: return "pow";
    default: return "";
    }
}

// The first zone whose lower limit the rate reaches, with limits falling from R0: for R =
// {180,160,140,120,100} a rate of 150 gives 2. A rate below R4 gives 5, so there are six styles 0
// to 5.
int HeartStyle(int AHeart, const std::array<int, 5> &R) {
    for (int z = 0; z < 5; ++z)
        if (AHeart >= R[size_t(z)])
            return z;
    return 5;
}

// Scans P1 to P6 and returns z - 1 for the first limit the power exceeds: for P =
// {0,400,300,250,200,150,100} a power of 260 first exceeds P3 and gives 2. A power not above P6
// gives 6.
int PowerStyle(int APower, const std::array<int, 7> &P) {
    for (int z = 1; z < 7; ++z)
        if (APower > P[size_t(z)])
            return z - 1;
    return 6;
}

} // namespace

QString KmlColour(int AOpacityPercent, int AColour) {
    // 50 percent gives int(127.5) = 127, "7F"; KmlColour(50, 0x0000FF) is "7F0000FF".
    const int opacity = int(AOpacityPercent / 100.0 * 255);
    return Hex(opacity, 2) + Hex(AColour & 0xFFFFFF, 6);
}

// Red goes to the low byte: pure red gives 0x0000FF.
int BgrOf(const QColor &AColour) { return (AColour.blue() << 16) | (AColour.green() << 8) | AColour.red(); }

bool BuildGoogleEarthKml(const QStringList &ALines, const TGoogleEarthKmlOptions &AOptions, QStringList &AKml,
                         const std::function<void(int)> &AProgress) {
    // A cheap scan first: with no "<lat>" anywhere nothing is built and AKml stays untouched.
    bool anyLat = false;
    for (const QString &line : ALines)
        if (line.contains(QLatin1String("<lat>"))) {
            anyLat = true;
            break;
        }
    if (!anyLat)
        return false;

    const TGoogleEarthKmlOptions &o = AOptions;
    const bool extrude = o.Extrude != retNone;
    const QString extrudeTag = QString::fromLatin1(ExtrudeTag(o.Extrude));
    // lastHeight carries the last valid lift value forward, so a sample without one reuses it; it
    // starts at "0".
    QString firstLat, firstLon, prevLat, prevLon, lastHeight = QStringLiteral("0"), marked;
    bool havePrevious = false;
    int maxHeart = 0, segmentStyle = 0, placemarks = 0;
    QString segment, routes;
    // Appends the pending segment as placemark Route<n> styled lineStyle<segmentStyle>. A lifted
    // line is drawn relative to the ground without tessellation; a flat one is tessellated onto
    // the ground.
    auto writeSegment = [&] {
        const QString body = extrude ? QStringLiteral("<LineString><extrude>1</extrude><altitudeMode>relativeToGround"
                                                      "</altitudeMode><tessellate>0</tessellate><coordinates>")
                                     : QStringLiteral("<LineString><tessellate>1</tessellate><coordinates>");
        routes += QStringLiteral("<Placemark><name>Route%1</name><visibility>1</visibility><styleUrl>#lineStyle%2"
                                 "</styleUrl>")
                      .arg(placemarks)
                      .arg(segmentStyle) +
                  body + segment + QStringLiteral("</coordinates></LineString></Placemark>");
        ++placemarks;
    };
    for (int i = 0; i < ALines.size(); ++i) {
        // Progress reports every line index, including the lines skipped below.
        if (AProgress)
            AProgress(i);
        const QString &line = ALines[i];
        if (!line.contains(QLatin1String("<time>")))
            continue;
        const QString lat = GetLineTagValue(line, QStringLiteral("lat"));
        const QString lon = GetLineTagValue(line, QStringLiteral("lon"));
        // Only numbers reach the file: anything else would change what the document says.
        if (lat.isEmpty() || lon.isEmpty() || !IsNumber(lat) || !IsNumber(lon))
            continue;
        // The first usable position becomes the Start placemark and, with LookAtStart, the view's
        // centre.
        if (firstLat.isEmpty()) {
            firstLat = lat;
            firstLon = lon;
        }
        QString height = QStringLiteral("0");
        if (extrude) {
            const QString value = GetLineTagValue(line, extrudeTag);
            if (!value.isEmpty() && IsNumber(value))
                lastHeight = value;
            height = lastHeight;
        }
        int style = 0;
        // In heart mode the position of the first sample with the highest rate above 0 becomes
        // marked; a later equal rate does not replace it. In the other modes marked stays empty.
        if (o.RouteType == rtHeart) {
            const int heart = IntValue(GetLineTagValue(line, QStringLiteral("hr")));
            style = HeartStyle(heart, o.Ranges);
            if (heart > maxHeart) {
                maxHeart = heart;
                marked = lon + QLatin1Char(',') + lat + QStringLiteral(",0");
            }
        } else if (o.RouteType == rtPower) {
            style = PowerStyle(IntValue(GetLineTagValue(line, QStringLiteral("pow"))), o.PRanges);
        }
        const QString point = lon + QLatin1Char(',') + lat + QLatin1Char(',') + height + QLatin1Char('\t');
        // A style change or the last line closes the open segment. For points A and B in style 0
        // and C in style 1, "A B" is written and the new segment starts as "B C", with B at C's
        // height.
        if (style == segmentStyle && i != ALines.size() - 1) {
            segment += point;
        } else {
            if (!segment.isEmpty())
                writeSegment();
            // The first point has no predecessor, so its segment starts with the point alone.
            segment = havePrevious ? prevLon + QLatin1Char(',') + prevLat + QLatin1Char(',') + height + QLatin1Char('\t')
                                   : QString();
            segment += point;
            segmentStyle = style;
        }
        prevLat = lat;
        prevLon = lon;
        havePrevious = true;
    }
    // The segment still open after the walk is written as well.
    if (!segment.isEmpty())
        writeSegment();
    // "<lat>" without one usable position is no route either.
    if (!havePrevious)
        return false;

    QStringList kml;
    // Sport and the file name without its extension, escaped: "Run" and "ride.hrm" give
    // "Run_ride".
    const QString name = QString(o.Sport + QLatin1Char('_') + ChangeFileExt(o.FileName, QString())).toHtmlEscaped();
    kml << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document><name>%1</name>").arg(name);
    if (o.PointsOfInterest)
        kml << QStringLiteral("<Style id=\"styleMaxSpeed\"><IconStyle><color>%1</color></IconStyle></Style>")
                   .arg(KmlColour(o.LineOpacity, 0x0000FF));
    QString styles;
    auto addStyle = [&](int ANumber, int AColour) {
        styles += QStringLiteral("<Style id=\"lineStyle%1\"><LineStyle><color>%2</color><width>%3</width></LineStyle>"
                                 "</Style>")
                      .arg(ANumber)
                      .arg(KmlColour(o.LineOpacity, AColour))
                      .arg(o.LineWidth);
    };
    // The styles written match the style numbers the walk can produce: six in heart mode, seven in
    // power mode, and only lineStyle0 for a plain route.
    if (o.RouteType == rtHeart)
        for (int z = 0; z < 6; ++z)
            addStyle(z, o.HeartColours[size_t(z)]);
    else if (o.RouteType == rtPower)
        for (int z = 0; z < 7; ++z)
            addStyle(z, o.PowerColours[size_t(z)]);
    else
        addStyle(0, o.LineColor);
    kml << styles;
    // The view looks at the first usable position or at the last one.
    const QString &lookLon = o.LookAtStart ? firstLon : prevLon;
    const QString &lookLat = o.LookAtStart ? firstLat : prevLat;
    kml << QStringLiteral("<LookAt><longitude>%1</longitude><latitude>%2</latitude><altitude>0</altitude><heading>%3"
                          "</heading><tilt>%4</tilt><range>%5</range></LookAt>")
               .arg(lookLon, lookLat)
               .arg(o.Bearing)
               .arg(o.Tilt)
               .arg(o.Range);
    kml << QStringLiteral("<Placemark><name>Start</name><Point><coordinates>%1,%2,0</coordinates></Point></Placemark>")
                   .arg(firstLon, firstLat) +
               QStringLiteral("<Placemark><name>End</name><Point><coordinates>%1,%2,0</coordinates></Point></Placemark>")
                   .arg(prevLon, prevLat);
    if (o.PointsOfInterest)
        kml << QStringLiteral("<Placemark><name>Max Speed</name><styleUrl>#styleMaxSpeed</styleUrl><Point><coordinates>%1"
                              "</coordinates></Point></Placemark>")
                   .arg(marked);
    kml << routes + QStringLiteral("</Document></kml>");
    // AKml is assigned only here, so each false return leaves it as it was.
    AKml = kml;
    return true;
}
