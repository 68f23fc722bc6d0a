#pragma once
// Helpers of the recording tests: a local time zone for one test, a file in the test's home, and
// converted bytes read back through the heart-data reader.
#include "recordings/HeartDataFile.h"

#include "support/TestEnv.h"

#include <QByteArray>
#include <QFile>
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

// Writes AText as AName in the test's home and returns its path.
inline QString WriteFile(const QString &AName, const std::string &AText) {
    const QString path = homeDir() + QLatin1Char('/') + AName;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(AText.data(), qint64(AText.size()));
    return path;
}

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
