#pragma once
// The maker's online service: its SOAP interface, its registration with the SOAP client and
// the factory that connects to it. The base address (scheme and host) and the three web pages
// the main window opens are settings under \Software\Halvoran\RV3\Maker.

#include "platform/core/HVCompat.h"

#include <QString>
#include <memory>

namespace hv { class HTTPRIO; }

// The parameters of UploadExercise (and, with ExtraTelemetry, UploadExerciseWithTelemetry),
// named as the service names them.
struct TUploadExerciseParams {
    QString email, password;
    TDateTime Key = 0, ExerciseDateTime = 0, Duration = 0;
    QString sEvent, sSport, sType;
    double rDistance = 0, rAverage = 0, rMaximum = 0;
    QString sComment;
    int Origin = 0;
    bool Race = false;
    int RaceNumber = 0, Category = 0, Overall = 0;
    TDateTime Swim = 0, Bike = 0, Run = 0;
    QString Telemetry;
    int hrMinimum = 0, hrAverage = 0, hrMaximum = 0;
    QString ExtraTelemetry;
};

// Every operation returns the service's text; a failed call (no connection, time limit, a
// refused certificate, a fault, an answer that cannot be read) raises hv::ESoapError.
class webserviceSoap {
public:
    virtual ~webserviceSoap() = default;
    virtual QString GetWindowsVersion() = 0;
    virtual QString GetOnlineVersion() = 0;
    virtual QString ClearExercises(const QString &email, const QString &password, TDateTime fromDate,
                                   TDateTime toDate) = 0;
    virtual QString UploadExercise(const TUploadExerciseParams &AParams) = 0;
    virtual QString UploadExerciseWithTelemetry(const TUploadExerciseParams &AParams) = 0;
    virtual QString DownloadExercises(const QString &email, const QString &password, TDateTime StartDate,
                                      TDateTime EndDate) = 0;
    virtual QString CheckExercise(const QString &email, const QString &password, TDateTime ExerciseDate) = 0;
};

// The error shown when a call to the service failed.
extern const QString ServiceUnreachableText;

// The settings key of the maker's addresses.
extern const QString MakerRegistryKey;
// The service's base address: value ServiceAddress, default MakerWebSite().
QString ServiceBaseAddress();
// The web pages the main window opens: values DownloadPage, PreviewPage, OnlineExercisesPage.
QString DownloadPageAddress();
QString PreviewPageAddress();
QString OnlineExercisesPageAddress();

// Registers webserviceSoap with the SOAP client: namespace <base>/services/webservice,
// encoding utf-8, SOAP action <namespace>/<operation>, document style.
void RegisterwebserviceSoap();

// The interface. An empty Addr becomes <base>/services/webservice.asmx?wsdl (UseWSDL) or
// <base>/services/webservice.asmx. Without ARemote a remote object is made and owned by
// the interface; a given one stays the caller's.
std::unique_ptr<webserviceSoap> GetwebserviceSoap(bool UseWSDL = false, const QString &Addr = QString(),
                                                  hv::HTTPRIO *ARemote = nullptr);
