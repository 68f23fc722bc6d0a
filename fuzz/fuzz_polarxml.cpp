// The XML export of Polar's software: any bytes convert or are refused, and what converts
// reads back.
#include "fuzz/FuzzTarget.h"
#include "fuzz/XmlFuzzCheck.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/XmlTextScan.h"

HV_FUZZ_TARGET(polarxml) {
    const QByteArray text = xmlscan::Utf8Bytes(hvfuzz::Bytes(data, size));
    std::string out;
    QString error;
    if (ConvertPolarXMLText(xmlscan::View(text), QStringLiteral("Running"), out, &error))
        hvfuzz::RequireReadable(out);
    else if (error.isEmpty())
        std::abort();
    return 0;
}
