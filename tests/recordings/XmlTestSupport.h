#pragma once
// Helpers of the XML converter and Garmin history tests: a local time zone for one test, and
// converted bytes read back through the heart-data reader.
#include "recordings/HeartDataFile.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <ctime>
#include <string>

namespace hvtest {

// Sets the process's local time zone (TZ) for the lifetime of the object.
class TLocalZone {
public:
    explicit TLocalZone(const char *AZone) : FOld(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", AZone);
        tzset();
    }
    ~TLocalZone() {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FOld;
    bool FHad;
};

inline THeartData ReadBack(const std::string &ABytes, QString *AError = nullptr) {
    THeartData data;
    ParseHeartData(QByteArray(ABytes.data(), qsizetype(ABytes.size())), {}, data, AError);
    return data;
}

// The value of the first ATag element of the text.
inline QString Element(const std::string &ABytes, const QString &ATag) {
    return GetLineTagValue(QString::fromStdString(ABytes), ATag);
}

} // namespace hvtest
