#pragma once
// A small SOAP 1.1 client: document-style envelopes written with QXmlStreamWriter, posted
// over HTTP(S) through libcurl, answers read with QXmlStreamReader. Interfaces are
// registered by name with their namespace, encoding, SOAP action pattern and style, as
// the service describes them; a remote-interface object (HTTPRIO) carries the endpoint.
//
// Safety: HTTPS always checks the certificate and the host name; plain HTTP is refused
// except to the local machine (a test service); every call has a time limit; answers
// holding a document type declaration are refused; no redirects are followed.

#include "platform/core/HVCompat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace hv {

class ESoapError : public std::runtime_error {
public:
    enum Kind { Transport, Refused, Fault, Answer };
    ESoapError(Kind AKind, const QString &AMessage)
        : std::runtime_error(AMessage.toStdString()), m_kind(AKind), m_message(AMessage) {}
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
private:
    Kind m_kind;
    QString m_message;
};

enum class SoapStyle { Document, Rpc };

// What the invokable registry knows of an interface.
struct InvokableInfo {
    QString targetNamespace;
    QString encoding = QStringLiteral("utf-8");
    // The default SOAP action; "%operationName%" stands for the operation's name.
    QString soapActionPattern;
    SoapStyle style = SoapStyle::Document;
};

class InvokableRegistry {
public:
    static void RegisterInterface(const QString &AInterface, const InvokableInfo &AInfo);
    static bool IsRegistered(const QString &AInterface);
    // Throws ESoapError (Answer) for an interface never registered.
    static InvokableInfo Info(const QString &AInterface);
};

// The SOAP action of an operation under the registered pattern.
QString SoapActionFor(const InvokableInfo &AInfo, const QString &AOperation);

// One named parameter of a call, already in its XML schema text.
struct SoapParameter {
    QString name;
    QString value;
};

// Parameter texts of the XML schema types. The date-time is the local date and time as it
// stands, "yyyy-mm-ddThh:nn:ss.zzz" followed by "Z" (no conversion to universal time).
QString XsdDateTime(TDateTime AValue);
QString XsdBoolean(bool AValue);
QString XsdInt(qint64 AValue);
QString XsdDouble(double AValue);

// The request envelope of one operation (encoding and namespace from AInfo).
QByteArray BuildSoapRequest(const InvokableInfo &AInfo, const QString &AOperation,
                            const QList<SoapParameter> &AParameters);

// The text of "<AOperation>Result" inside "<AOperation>Response" of an answer envelope;
// empty when the result element is missing or empty. A SOAP fault raises ESoapError
// (Fault) with its fault string; anything not well formed, a document type declaration,
// or an unexpected layout raises ESoapError (Answer).
QString ReadSoapResponse(const QByteArray &AAnswer, const QString &AOperation);

// True for "localhost", "127.x.x.x" and "::1".
bool IsLoopbackHost(const QString &AHost);

// The remote-interface object: where calls go and how long they may take.
class HTTPRIO {
public:
    HTTPRIO() = default;
    QString URL;            // the endpoint
    QString WSDLLocation;   // a service description's address (its endpoint is that address without the query)
    QString Service;        // names of the description's service and port
    QString Port;
    int TimeoutMs = DefaultTimeoutMs();

    // The endpoint calls go to: URL, else WSDLLocation without its query.
    QString Endpoint() const;
    // Posts the operation's envelope and returns the result text (see ReadSoapResponse).
    // Throws ESoapError: Refused for an address that is not HTTPS (or HTTP to this machine),
    // Transport for no connection, a certificate that fails its check, the time limit or an
    // HTTP status without a fault, Fault and Answer as ReadSoapResponse.
    QString Invoke(const QString &AInterface, const QString &AOperation, const QList<SoapParameter> &AParameters);

    // The time limit of new objects (30 s; tests shorten it).
    static int &DefaultTimeoutMs();
    // Answers larger than this are cut off and refused.
    static constexpr qint64 MaxAnswerBytes = 32 * 1024 * 1024;
};

} // namespace hv
