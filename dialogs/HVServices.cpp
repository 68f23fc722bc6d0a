/*
 * Builds clients for a SOAP web service whose addresses come from settings, with defaults. The
 * base and page addresses read a value from one registry key and fall back to the site
 * MakerWebSite returns plus a fixed path. RegisterwebserviceSoap records the namespace, encoding,
 * SOAP action pattern and document style under a single interface name. GetwebserviceSoap
 * registers again with the current base, points an HTTPRIO at either the WSDL or the endpoint, and
 * wraps it in a proxy. Each proxy method turns its arguments into named SOAP parameters, with
 * dates and numbers as XSD text, and invokes them through the HTTPRIO under that interface name.
 */
#include "dialogs/HVServices.h"

#include "foundation/HVConstants.h"
#include "foundation/HVUtilities.h"
#include "platform/soap/SoapClient.h"

const QString MakerRegistryKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Maker");
const QString ServiceUnreachableText = QStringLiteral(
    "The Halvoran online service could not be reached.  Please try again later.\r\n"
    "If the problem persists contact Halvoran support.");

namespace {

// Registration and every call use this same name, so a call finds the namespace and action
// recorded for it.
const QString kInterface = QStringLiteral("webserviceSoap");

QString BaseWithout(const QString &AAddress) {
    QString base = AAddress.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString PageAddress(const char *AValue, const char *ADefaultPath) {
    // Both fallback arguments are the same site-plus-path address; unlike ServiceBaseAddress, the
    // result is not stripped of trailing slashes.
    return RegReadStringNotBlank(MakerRegistryKey, QString::fromLatin1(AValue),
                                 MakerWebSite() + QString::fromLatin1(ADefaultPath),
                                 MakerWebSite() + QString::fromLatin1(ADefaultPath));
}

class TwebserviceSoapProxy : public webserviceSoap {
public:
    // AOwned decides whether the destructor deletes FRemote; it is true only when
    // GetwebserviceSoap created the HTTPRIO, so an HTTPRIO supplied by a caller outlives the
    // proxy.
    TwebserviceSoapProxy(hv::HTTPRIO *ARemote, bool AOwned) : FRemote(ARemote), FOwned(AOwned) {}
    ~TwebserviceSoapProxy() override {
        if (FOwned)
            delete FRemote;
    }

    QString GetWindowsVersion() override { return Call(QStringLiteral("GetWindowsVersion"), {}); }
    QString GetOnlineVersion() override { return Call(QStringLiteral("GetOnlineVersion"), {}); }
    QString ClearExercises(const QString &email, const QString &password, TDateTime fromDate,
                           TDateTime toDate) override {
        // Parameter names go into the XML exactly as written, and XML names are case-sensitive:
        // this call uses "fromDate", while DownloadExercises uses "StartDate".
        return Call(QStringLiteral("ClearExercises"), {{QStringLiteral("email"), email},
                                                       {QStringLiteral("password"), password},
                                                       {QStringLiteral("fromDate"), hv::XsdDateTime(fromDate)},
                                                       {QStringLiteral("toDate"), hv::XsdDateTime(toDate)}});
    }
    QString UploadExercise(const TUploadExerciseParams &p) override {
        return Call(QStringLiteral("UploadExercise"), UploadParameters(p, false));
    }
    QString UploadExerciseWithTelemetry(const TUploadExerciseParams &p) override {
        return Call(QStringLiteral("UploadExerciseWithTelemetry"), UploadParameters(p, true));
    }
    QString DownloadExercises(const QString &email, const QString &password, TDateTime StartDate,
                              TDateTime EndDate) override {
        return Call(QStringLiteral("DownloadExercises"), {{QStringLiteral("email"), email},
                                                          {QStringLiteral("password"), password},
                                                          {QStringLiteral("StartDate"), hv::XsdDateTime(StartDate)},
                                                          {QStringLiteral("EndDate"), hv::XsdDateTime(EndDate)}});
    }
    QString CheckExercise(const QString &email, const QString &password, TDateTime ExerciseDate) override {
        return Call(QStringLiteral("CheckExercise"), {{QStringLiteral("email"), email},
                                                      {QStringLiteral("password"), password},
                                                      {QStringLiteral("ExerciseDate"), hv::XsdDateTime(ExerciseDate)}});
    }

private:
    QString Call(const QString &AOperation, const QList<hv::SoapParameter> &AParams) {
        // Every operation takes this single path, which differs between operations only in the
        // operation name and the parameters.
        return FRemote->Invoke(kInterface, AOperation, AParams);
    }
    static QList<hv::SoapParameter> UploadParameters(const TUploadExerciseParams &p, bool AExtra) {
        // Duration and the Swim, Bike and Run times are sent as XSD dateTime like the dates;
        // distance and speeds go as XSD doubles, and heart rates, places and counts as XSD ints.
        QList<hv::SoapParameter> list{
            {QStringLiteral("email"), p.email},
            {QStringLiteral("password"), p.password},
            {QStringLiteral("Key"), hv::XsdDateTime(p.Key)},
            {QStringLiteral("ExerciseDateTime"), hv::XsdDateTime(p.ExerciseDateTime)},
            {QStringLiteral("Duration"), hv::XsdDateTime(p.Duration)},
            {QStringLiteral("sEvent"), p.sEvent},
            {QStringLiteral("sSport"), p.sSport},
            {QStringLiteral("sType"), p.sType},
            {QStringLiteral("rDistance"), hv::XsdDouble(p.rDistance)},
            {QStringLiteral("rAverage"), hv::XsdDouble(p.rAverage)},
            {QStringLiteral("rMaximum"), hv::XsdDouble(p.rMaximum)},
            {QStringLiteral("sComment"), p.sComment},
            {QStringLiteral("Origin"), hv::XsdInt(p.Origin)},
            {QStringLiteral("Race"), hv::XsdBoolean(p.Race)},
            {QStringLiteral("RaceNumber"), hv::XsdInt(p.RaceNumber)},
            {QStringLiteral("Category"), hv::XsdInt(p.Category)},
            {QStringLiteral("Overall"), hv::XsdInt(p.Overall)},
            {QStringLiteral("Swim"), hv::XsdDateTime(p.Swim)},
            {QStringLiteral("Bike"), hv::XsdDateTime(p.Bike)},
            {QStringLiteral("Run"), hv::XsdDateTime(p.Run)},
            {QStringLiteral("Telemetry"), p.Telemetry},
            {QStringLiteral("hrMinimum"), hv::XsdInt(p.hrMinimum)},
            {QStringLiteral("hrAverage"), hv::XsdInt(p.hrAverage)},
            {QStringLiteral("hrMaximum"), hv::XsdInt(p.hrMaximum)},
        };
        // Only the telemetry variant adds ExtraTelemetry, placed after hrMaximum.
        if (AExtra)
            list << hv::SoapParameter{QStringLiteral("ExtraTelemetry"), p.ExtraTelemetry};
        return list;
    }

    hv::HTTPRIO *FRemote;
    bool FOwned;
};

} // namespace

QString ServiceBaseAddress() {
    return BaseWithout(RegReadStringNotBlank(MakerRegistryKey, QStringLiteral("ServiceAddress"), MakerWebSite(),
                                             MakerWebSite()));
}

QString DownloadPageAddress() { return PageAddress("DownloadPage", "/download"); }
QString PreviewPageAddress() { return PageAddress("PreviewPage", "/download/preview"); }
QString OnlineExercisesPageAddress() { return PageAddress("OnlineExercisesPage", "/online/exercises"); }

void RegisterwebserviceSoap() {
    hv::InvokableInfo info;
    info.targetNamespace = ServiceBaseAddress() + QStringLiteral("/services/webservice");
    info.encoding = QStringLiteral("utf-8");
    info.soapActionPattern = info.targetNamespace + QStringLiteral("/%operationName%");
    info.style = hv::SoapStyle::Document;
    hv::InvokableRegistry::RegisterInterface(kInterface, info);
}

std::unique_ptr<webserviceSoap> GetwebserviceSoap(bool UseWSDL, const QString &Addr, hv::HTTPRIO *ARemote) {
    // The base address is a setting: the registration follows it.
    RegisterwebserviceSoap();
    QString address = Addr;
    // An empty Addr selects the base address plus the .asmx endpoint, with "?wsdl" added when
    // UseWSDL.
    if (address.isEmpty())
        address = ServiceBaseAddress() +
                  (UseWSDL ? QStringLiteral("/services/webservice.asmx?wsdl") : QStringLiteral("/services/webservice.asmx"));
    // An HTTPRIO from the caller is configured in place and still belongs to the caller; without
    // one, a new one is created and the proxy owns it.
    const bool owned = ARemote == nullptr;
    hv::HTTPRIO *remote = owned ? new hv::HTTPRIO : ARemote;
    // With WSDL, the service and port names select the binding in the description; without it, the
    // address is used directly as the endpoint URL.
    if (UseWSDL) {
        remote->WSDLLocation = address;
        remote->Service = QStringLiteral("webservice");
        remote->Port = QStringLiteral("webserviceSoap");
    } else {
        remote->URL = address;
    }
    return std::make_unique<TwebserviceSoapProxy>(remote, owned);
}
