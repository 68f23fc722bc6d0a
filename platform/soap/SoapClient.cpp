/*
 * Sends one SOAP 1.1 call and returns its result text. Invoke looks up the interface's namespace,
 * encoding and action pattern in a process-wide registry guarded by a mutex. It refuses endpoints
 * that are neither HTTPS nor HTTP to a loopback host, builds the envelope with BuildSoapRequest,
 * and posts it through a libcurl easy handle whose write callback gathers the answer up to a byte
 * cap. The body of a 200 or 500 answer then goes to ReadSoapResponse. An interface must be
 * registered before Invoke names it, and the Xsd helpers turn values into the parameter texts the
 * envelope carries.
 */
#include "platform/soap/SoapClient.h"

#include <QHash>
#include <QMutex>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <curl/curl.h>
#include <cmath>
#include <mutex>

namespace hv {

namespace {

// ReadSoapResponse compares local names only, so only the writer uses this namespace; answers are
// not checked against it.
const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Function-local statics are built on first use, so registrations made from other static
// initialisers find the lock and table ready.
QMutex &registryLock() {
    static QMutex lock;
    return lock;
}
// Maps an interface name to its info; every access goes through registryLock().
QHash<QString, InvokableInfo> &registry() {
    static QHash<QString, InvokableInfo> table;
    return table;
}

// Characters XML 1.0 cannot carry; they would make the envelope unreadable for the peer.
QString XmlSafe(const QString &AText) {
    QString out;
    out.reserve(AText.size());
    // Keeps tab, LF, CR and every code unit from 0x20 up, so "a\x01b" becomes "ab"; only values
    // below 0x20 are dropped.
    for (const QChar c : AText) {
        const ushort u = c.unicode();
        if (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D)
            out += c;
    }
    return out;
}

// What CollectAnswer gathers for one call; tooLarge tells Invoke the transfer was stopped for size
// rather than failing on its own.
struct TAnswer {
    QByteArray data;
    bool tooLarge = false;
};

size_t CollectAnswer(char *AData, size_t ASize, size_t ACount, void *AUser) {
    auto *answer = static_cast<TAnswer *>(AUser);
    const size_t n = ASize * ACount;
    // Checked before appending, so the data never passes MaxAnswerBytes (32 MiB): a chunk that
    // would cross it is refused whole.
    if (answer->data.size() + qint64(n) > HTTPRIO::MaxAnswerBytes) {
        answer->tooLarge = true;
        return 0;  // ends the transfer
    }
    answer->data.append(AData, qsizetype(n));
    return n;
}

void InitCurlOnce() {
    static std::once_flag once;
    // curl_global_init must run once before any easy handle is made and must not run concurrently;
    // call_once gives both even when several threads call Invoke at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// ---- registry ------------------------------------------------------------------------------------

void InvokableRegistry::RegisterInterface(const QString &AInterface, const InvokableInfo &AInfo) {
    // insert replaces the info of a name already registered, so the last registration wins.
    QMutexLocker lock(&registryLock());
    registry().insert(AInterface, AInfo);
}

bool InvokableRegistry::IsRegistered(const QString &AInterface) {
    QMutexLocker lock(&registryLock());
    return registry().contains(AInterface);
}

// Returns a copy taken under the lock, so the caller keeps it unchanged after later registrations.
InvokableInfo InvokableRegistry::Info(const QString &AInterface) {
    QMutexLocker lock(&registryLock());
    auto it = registry().constFind(AInterface);
    if (it == registry().constEnd())
        throw ESoapError(ESoapError::Answer, QStringLiteral("Interface not registered: ") + AInterface);
    return *it;
}

QString SoapActionFor(const InvokableInfo &AInfo, const QString &AOperation) {
    QString action = AInfo.soapActionPattern;
    // Every occurrence is replaced, so pattern "urn:svc#%operationName%" with "GetUser" gives
    // "urn:svc#GetUser"; a pattern without the placeholder comes back unchanged.
    action.replace(QStringLiteral("%operationName%"), AOperation);
    return action;
}

// ---- values --------------------------------------------------------------------------------------

QString XsdDateTime(TDateTime AValue) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(AValue, y, mo, d, h, mi, s, ms);
    // Each part is zero padded to a fixed width, so year 5, month 3, day 7 at 4:05:06.007 reads
    // "0005-03-07T04:05:06.007Z".
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", y, mo, d, h, mi, s, ms);
}

QString XsdBoolean(bool AValue) { return AValue ? QStringLiteral("true") : QStringLiteral("false"); }

QString XsdInt(qint64 AValue) { return QString::number(AValue); }

QString XsdDouble(double AValue) {
    // NaN and the infinities take the XML Schema spellings rather than what QString::number would
    // write.
    if (std::isnan(AValue))
        return QStringLiteral("NaN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Seventeen significant digits keep every double distinct on reading back; 0.1 is written
    // "0.10000000000000001".
    return QString::number(AValue, 'g', 17);
}

// ---- envelopes -----------------------------------------------------------------------------------

QByteArray BuildSoapRequest(const InvokableInfo &AInfo, const QString &AOperation,
                            const QList<SoapParameter> &AParameters) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Namespace declarations written before a start element land on that element, so xsi, xsd and
    // soap are declared on Envelope.
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeNamespace(kEnvelopeNs, QStringLiteral("soap"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    // Document style: the operation's element in the target namespace, its parameters as
    // children of the same namespace (the default namespace keeps them unprefixed).
    w.writeDefaultNamespace(AInfo.targetNamespace);
    w.writeStartElement(AInfo.targetNamespace, AOperation);
    // Parameters go out in list order under their given names, each value passed through XmlSafe
    // so control characters that XML 1.0 cannot carry are dropped.
    for (const SoapParameter &p : AParameters)
        w.writeTextElement(AInfo.targetNamespace, p.name, XmlSafe(p.value));
    // These three ends close the operation element, Body and Envelope, in that order.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString ReadSoapResponse(const QByteArray &AAnswer, const QString &AOperation) {
    QXmlStreamReader r(AAnswer);
    auto bad = [](const QString &AWhy) { return ESoapError(ESoapError::Answer, AWhy); };
    QString result;
    bool inBody = false, haveOuter = false, haveResult = false;
    QString faultText;
    bool fault = false;
    // depth counts open elements (Envelope 1, Body 2, Response or Fault 3); bodyDepth and
    // outerDepth record where Body and its first child opened, so children are recognised only one
    // level below them.
    int depth = 0, bodyDepth = -1, outerDepth = -1;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        switch (t) {
        case QXmlStreamReader::DTD:
            throw bad(QStringLiteral("The answer holds a document type declaration"));
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = r.name();
            if (depth == 1) {
                if (name != u"Envelope")
                    throw bad(QStringLiteral("The answer is not a SOAP envelope"));
            } else if (!inBody && depth == 2 && name == u"Body") {
                inBody = true;
                bodyDepth = depth;
            } else if (inBody && depth == bodyDepth + 1 && !haveOuter && !fault) {
                if (name == u"Fault") {
                    fault = true;
                    outerDepth = depth;
                } else if (name == QString(AOperation + QStringLiteral("Response"))) {
                    haveOuter = true;
                    outerDepth = depth;
                } else {
                    throw bad(QStringLiteral("Unexpected element in the answer: ") + name.toString());
                }
            } else if (fault && depth == outerDepth + 1 && name == u"faultstring") {
                faultText = r.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has consumed the matching end tag, so the EndElement case will
                // not see it and depth is lowered here.
                --depth;
            } else if (haveOuter && depth == outerDepth + 1 && name == QString(AOperation + QStringLiteral("Result"))) {
                // A second Result element in the same Response is refused rather than overwriting
                // the first.
                if (haveResult)
                    throw bad(QStringLiteral("The answer holds two results"));
                haveResult = true;
                // ErrorOnUnexpectedElement makes a Result holding child elements set an error, so
                // "<GetUserResult><x/></GetUserResult>" is refused by the check below.
                result = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (r.hasError())
                    throw bad(QStringLiteral("The answer's result is not text"));
                --depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Body's own end tag closes it, so later elements at depth 3 are no longer taken for
            // its children.
            if (inBody && depth == bodyDepth)
                inBody = false;
            --depth;
            break;
        case QXmlStreamReader::EntityReference:
            throw bad(QStringLiteral("The answer refers to an unknown entity"));
        default:
            break;
        }
    }
    // atEnd also turns true when reading stops on an error, so the error is checked only after the
    // loop.
    if (r.hasError())
        throw bad(QStringLiteral("The answer is not well formed: ") + r.errorString());
    // A fault outranks a missing Response; an empty or absent faultstring gives the generic text.
    if (fault)
        throw ESoapError(ESoapError::Fault, faultText.isEmpty() ? QStringLiteral("SOAP fault") : faultText);
    // A Response without a Result element returns an empty string, not an error.
    if (!haveOuter)
        throw bad(QStringLiteral("The answer holds no ") + AOperation + QStringLiteral("Response"));
    return result;
}

// ---- transport -----------------------------------------------------------------------------------

bool IsLoopbackHost(const QString &AHost) {
    QString host = AHost.toLower();
    // Bracketed IPv6 hosts are unwrapped first, so "[::1]" matches as "::1" does.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String("127"))
        return false;
    for (const QString &p : parts) {
        bool ok = false;
        // Each part must parse as an integer from 0 to 255; the empty part of "127..0.1" fails
        // toInt.
        const int v = p.toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return false;
    }
    return true;
}

int &HTTPRIO::DefaultTimeoutMs() {
    // Read by each new HTTPRIO to set TimeoutMs, so a change affects only objects created
    // afterwards.
    static int timeout = 30000;
    return timeout;
}

QString HTTPRIO::Endpoint() const {
    if (!URL.isEmpty())
        return URL;
    QUrl u(WSDLLocation);
    u.setQuery(QString());
    return u.toString();
}

QString HTTPRIO::Invoke(const QString &AInterface, const QString &AOperation,
                        const QList<SoapParameter> &AParameters) {
    // The lookup comes first, so an unregistered interface throws before any address check or
    // network use.
    const InvokableInfo info = InvokableRegistry::Info(AInterface);
    const QString endpoint = Endpoint();
    const QUrl url(endpoint, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // StrictMode makes a malformed address invalid rather than tolerated; an address carrying user
    // information is refused.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        throw ESoapError(ESoapError::Refused, QStringLiteral("Not a service address: ") + endpoint);
    // Logins travel in the body: only over TLS, or to this machine.
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && IsLoopbackHost(url.host())))
        throw ESoapError(ESoapError::Refused, QStringLiteral("The service must be reached over HTTPS: ") + endpoint);

    const QByteArray body = BuildSoapRequest(info, AOperation, AParameters);
    InitCurlOnce();
    CURL *curl = curl_easy_init();
    if (!curl)
        throw ESoapError(ESoapError::Transport, QStringLiteral("The HTTP library could not start"));
    curl_slist *headers = nullptr;
    const QByteArray contentType = "Content-Type: text/xml; charset=" + info.encoding.toLatin1();
    // The action is sent quoted, for example SOAPAction: "urn:svc#GetUser".
    const QByteArray action = "SOAPAction: \"" + SoapActionFor(info, AOperation).toUtf8() + '"';
    headers = curl_slist_append(headers, contentType.constData());
    headers = curl_slist_append(headers, action.constData());
    // An empty Expect header stops libcurl waiting for a 100 Continue before sending the body.
    headers = curl_slist_append(headers, "Expect:");
    const QByteArray target = url.toEncoded();
    TAnswer answer;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    // Only http and https are allowed and redirects are not followed, so the scheme check above
    // decides where the request may go.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // Both the peer certificate and the host name are verified; 2 is the setting that checks the
    // name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl reads the body from this buffer during curl_easy_perform, so body must stay alive
    // until then; the explicit size sets the length instead of a terminating zero.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // With the 30000 ms default the connect limit is 15000; with 5000 it is 5000; zero or negative
    // becomes 1 ms, so no limit is ever switched off.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(qMax(1, TimeoutMs)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, qMin(TimeoutMs, 15000))));
    // Keeps libcurl from using signals for its time limits, which matters when calls run off the
    // main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Loopback addresses never go through a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // The status is read before cleanup frees the handle; the header list is freed only after the
    // transfer that used it.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // Checked before rc: stopping for size also makes perform fail, and the size is the reason to
    // report.
    if (answer.tooLarge)
        throw ESoapError(ESoapError::Answer, QStringLiteral("The answer is too large"));
    // The error buffer's detail is preferred; the generic text for the code is used when libcurl
    // left the buffer empty.
    if (rc != CURLE_OK)
        throw ESoapError(ESoapError::Transport,
                         QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc)));
    if (status == 200)
        return ReadSoapResponse(answer.data, AOperation);
    // ReadSoapResponse throws Fault for a fault envelope and Answer for a malformed one; a 500
    // holding an ordinary Response returns and falls through to the status error.
    if (status == 500) {
        // A fault comes with status 500; anything else there is the server's own failure.
        ReadSoapResponse(answer.data, AOperation);
    }
    // Any other status, such as 404 or a redirect's 302, ends as a Transport error carrying its
    // number.
    throw ESoapError(ESoapError::Transport, QStringLiteral("The service answered with HTTP status %1").arg(status));
}

} // namespace hv
