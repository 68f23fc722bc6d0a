// The route export reads the positions, heart rates and heights of a heart-data file: any
// text must give a document or none, and only numbers may reach its coordinates.
#include "fuzz/FuzzTarget.h"
#include "platform/core/HVCompat.h"
#include "recordings/GoogleEarthKml.h"

#include <QRegularExpression>
#include <cstdlib>

HV_FUZZ_TARGET(kml) {
    const QStringList lines = DecodeText(hvfuzz::Bytes(data, size)).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    TGoogleEarthKmlOptions o;
    o.RouteType = TRouteType(size % 3);
    o.Extrude = TRouteExtrudeType(size % 6);
    o.Ranges = {180, 160, 140, 120, 100};
    o.PRanges = {1000, 400, 300, 250, 200, 150, 100};
    QStringList kml;
    if (!BuildGoogleEarthKml(lines, o, kml))
        return 0;
    // Every coordinate is "number,number,number" followed by a tab.
    static const QRegularExpression coordinates(QStringLiteral("<coordinates>([^<]*)</coordinates>"));
    static const QRegularExpression point(QStringLiteral("^[-+0-9.]+,[-+0-9.]+,[-+0-9.]+$"));
    const QString text = kml.join(QString());
    for (auto it = coordinates.globalMatch(text); it.hasNext();) {
        const QString list = it.next().captured(1);
        for (const QString &p : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
            if (!point.match(p).hasMatch())
                std::abort();
    }
    return 0;
}
