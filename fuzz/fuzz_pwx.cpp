// PWX files of Timex watches, CompuTrainer ergometers and other programs, through both of
// their converters: any bytes convert or are refused, and what converts reads back with its
// samples in order.
#include "fuzz/FuzzTarget.h"
#include "fuzz/XmlFuzzCheck.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/XmlTextScan.h"

HV_FUZZ_TARGET(pwx) {
    const QByteArray text = xmlscan::Utf8Bytes(hvfuzz::Bytes(data, size));
    for (auto convert : {ConvertTimexPWXText, ConvertCompuTrainerPWXText}) {
        std::string out;
        QString error;
        if (convert(xmlscan::View(text), out, &error))
            hvfuzz::RequireSamplesInOrder(out);
        else if (error.isEmpty())
            std::abort();
    }
    return 0;
}
