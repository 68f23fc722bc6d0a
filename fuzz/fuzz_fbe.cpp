// One exercise of a Suunto FBE archive: the first 10 bytes are its date text, the next 8 its
// time text, the rest its XML. Any bytes convert or are refused, and what converts reads back.
#include "fuzz/FuzzTarget.h"
#include "fuzz/XmlFuzzCheck.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/XmlTextScan.h"

HV_FUZZ_TARGET(fbe) {
    const QByteArray bytes = hvfuzz::Bytes(data, size);
    const QString date = QString::fromUtf8(bytes.left(10)), time = QString::fromUtf8(bytes.mid(10, 8));
    const QByteArray xml = xmlscan::Utf8Bytes(bytes.mid(18));
    std::string out;
    QString error;
    if (ConvertFBEText(date, time, xmlscan::View(xml), out, &error))
        hvfuzz::RequireReadable(out);
    else if (error.isEmpty())
        std::abort();
    return 0;
}
