// Answers of the SOAP service: any bytes must give a result text or a refusal.
#include "fuzz/FuzzTarget.h"
#include "platform/soap/SoapClient.h"

HV_FUZZ_TARGET(soap_answer) {
    const QByteArray bytes = hvfuzz::Bytes(data, size);
    for (const char *operation : {"DownloadExercises", "CheckExercise"}) {
        try {
            (void)hv::ReadSoapResponse(bytes, QString::fromLatin1(operation));
        } catch (const hv::ESoapError &) {
        }
    }
    return 0;
}
