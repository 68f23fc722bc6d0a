// GPX tracks come from any GPS device or program: any bytes convert or are refused with a
// reason, and what converts reads back with its samples in order.
#include "fuzz/FuzzTarget.h"
#include "fuzz/XmlFuzzCheck.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/XmlTextScan.h"

HV_FUZZ_TARGET(gpx) {
    const QByteArray text = xmlscan::Utf8Bytes(hvfuzz::Bytes(data, size));
    std::string out;
    QString error;
    if (ConvertGPXText(xmlscan::View(text), QStringLiteral("Cycling"), out, &error))
        hvfuzz::RequireSamplesInOrder(out);
    else if (error.isEmpty())
        std::abort();
    return 0;
}
