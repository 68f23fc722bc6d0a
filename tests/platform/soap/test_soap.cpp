// The SOAP client against a local HTTP service: envelopes, answers, faults, refusals of
// plain HTTP to other machines and of a certificate nobody vouches for, and the time limit.
#include "platform/soap/SoapClient.h"
#include "support/HttpTestListener.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

const QString kInterface = QStringLiteral("ITestService");

hv::InvokableInfo TestInfo() {
    hv::InvokableInfo info;
    info.targetNamespace = QStringLiteral("https://service.example/services/webservice");
    info.soapActionPattern = info.targetNamespace + QStringLiteral("/%operationName%");
    return info;
}

class SoapTest : public ::testing::Test {
protected:
    void SetUp() override { hv::InvokableRegistry::RegisterInterface(kInterface, TestInfo()); }
    hv::HTTPRIO Remote(const QString &AAddress, int ATimeout = 5000) {
        hv::HTTPRIO rio;
        rio.URL = AAddress + QStringLiteral("/services/webservice.asmx");
        rio.TimeoutMs = ATimeout;
        return rio;
    }
    static hv::ESoapError::Kind KindOf(const std::function<void()> &ACall) {
        try {
            ACall();
        } catch (const hv::ESoapError &e) {
            return e.kind();
        }
        ADD_FAILURE() << "no error";
        return hv::ESoapError::Answer;
    }
};

// A TLS server with a certificate it signed itself; it records whether any request got through.
class TlsTestListener {
public:
    TlsTestListener() {
        m_key = EVP_EC_gen("P-256");
        m_cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 3600);
        X509_set_pubkey(m_cert, m_key);
        X509_NAME *name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(m_cert, name);
        X509_sign(m_cert, m_key, EVP_sha256());
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, m_cert);
        SSL_CTX_use_PrivateKey(m_ctx, m_key);
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_listen, nullptr, nullptr);
                if (c < 0)
                    return;
                ++m_connections;
                SSL *ssl = SSL_new(m_ctx);
                SSL_set_fd(ssl, c);
                if (SSL_accept(ssl) == 1) {
                    char buffer[4096];
                    if (SSL_read(ssl, buffer, sizeof buffer) > 0)
                        m_requestSeen = true;
                }
                SSL_free(ssl);
                ::close(c);
            }
        });
    }
    ~TlsTestListener() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
        SSL_CTX_free(m_ctx);
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }
    int port() const { return m_port; }
    int connections() const { return m_connections; }
    bool requestSeen() const { return m_requestSeen; }

private:
    EVP_PKEY *m_key = nullptr;
    X509 *m_cert = nullptr;
    SSL_CTX *m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_requestSeen{false};
    std::thread m_thread;
};

} // namespace

TEST_F(SoapTest, ACallPostsADocumentEnvelopeAndReadsTheResult) {
    hvtest::FakeWebService service;
    service.setResult("CheckExercise", "a & b <c>");
    hv::HTTPRIO rio = Remote(service.address());
    const QString result = rio.Invoke(kInterface, "CheckExercise",
                                      {{"email", "ann@example.com"}, {"password", "p<&>\"'"},
                                       {"ExerciseDate", hv::XsdDateTime(EncodeDateTime(2014, 3, 5, 7, 30, 15, 250))}});
    EXPECT_EQ(result, "a & b <c>");
    ASSERT_EQ(service.calls().size(), 1);
    const hvtest::SoapCall call = service.calls().first();
    EXPECT_EQ(call.operation, "CheckExercise");
    EXPECT_EQ(call.soapAction, "\"https://service.example/services/webservice/CheckExercise\"");
    EXPECT_EQ(call.parameters.value("password"), "p<&>\"'") << "text is escaped by the writer, not pasted";
    EXPECT_EQ(call.parameters.value("ExerciseDate"), "2014-03-05T07:30:15.250Z") << "local time as it stands";
    const hvtest::HttpRequest request = service.http().requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/services/webservice.asmx");
    EXPECT_EQ(request.headers.value("content-type"), "text/xml; charset=utf-8");

    // The parameters are children of the operation, in the target namespace.
    QXmlStreamReader r(request.body);
    QStringList namespaces;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() != u"Envelope" && r.name() != u"Body")
            namespaces << r.namespaceUri().toString();
    EXPECT_EQ(namespaces, QStringList(4, TestInfo().targetNamespace));
}

TEST(SoapValues, SchemaTextsAndLoopbackHosts) {
    EXPECT_EQ(hv::XsdDateTime(0), "1899-12-30T00:00:00.000Z");
    EXPECT_EQ(hv::XsdBoolean(true), "true");
    EXPECT_EQ(hv::XsdDouble(21.5), "21.5");
    for (const char *host : {"127.0.0.1", "localhost", "::1", "[::1]", "127.1.2.3"})
        EXPECT_TRUE(hv::IsLoopbackHost(host)) << host;
    for (const char *host : {"128.0.0.1", "127.0.0.1.example.com", "localhost.example", "10.0.0.1", ""})
        EXPECT_FALSE(hv::IsLoopbackHost(host)) << host;
}

TEST(SoapAnswers, ResultsFaultsAndBrokenAnswers) {
    auto env = [](const char *ABody) {
        return QByteArray("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soap:Body>") + ABody + "</soap:Body></soap:Envelope>";
    };
    EXPECT_EQ(hv::ReadSoapResponse(env("<OpResponse xmlns=\"urn:x\"><OpResult>42</OpResult></OpResponse>"), "Op"), "42");
    EXPECT_EQ(hv::ReadSoapResponse(env("<OpResponse xmlns=\"urn:x\"/>"), "Op"), "") << "no result element: empty";
    EXPECT_EQ(hv::ReadSoapResponse(env("<OpResponse><OpResult>&lt;DataSet&gt;</OpResult></OpResponse>"), "Op"), "<DataSet>");
    try {
        hv::ReadSoapResponse(env("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Login failed</faultstring></soap:Fault>"), "Op");
        ADD_FAILURE() << "a fault is an error";
    } catch (const hv::ESoapError &e) {
        EXPECT_EQ(e.kind(), hv::ESoapError::Fault);
        EXPECT_EQ(e.message(), "Login failed");
    }
    struct {
        QByteArray answer;
        const char *why;
    } broken[] = {
        {"x", "not XML"},
        {"", "empty"},
        {env("<OpResponse><OpResult>42</OpResult>"), "truncated"},
        {env("<OtherResponse><OtherResult>1</OtherResult></OtherResponse>"), "another operation"},
        {env("<OpResponse><OpResult><b>42</b></OpResult></OpResponse>"), "elements inside the result"},
        {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]>" + env("<OpResponse><OpResult>&e;</OpResult></OpResponse>"),
         "a document type declaration"},
        {env("<OpResponse><OpResult>&undeclared;</OpResult></OpResponse>"), "an unknown entity"},
        {"<html><body>502 Bad Gateway</body></html>", "not an envelope"},
    };
    for (const auto &b : broken) {
        try {
            hv::ReadSoapResponse(b.answer, "Op");
            ADD_FAILURE() << b.why << " was accepted";
        } catch (const hv::ESoapError &e) {
            EXPECT_EQ(e.kind(), hv::ESoapError::Answer) << b.why;
        }
    }
}

TEST_F(SoapTest, PlainHttpGoesOnlyToThisMachine) {
    hv::HTTPRIO rio = Remote(QStringLiteral("http://service.example"));
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "GetOnlineVersion", {}); }), hv::ESoapError::Refused);
    rio.URL = QStringLiteral("ftp://127.0.0.1/x");
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "GetOnlineVersion", {}); }), hv::ESoapError::Refused);
    rio.URL = QStringLiteral("https://user:secret@service.example/x");
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "GetOnlineVersion", {}); }), hv::ESoapError::Refused);
    rio.URL = QString();
    EXPECT_EQ(KindOf([&] { rio.Invoke("INeverRegistered", "GetOnlineVersion", {}); }), hv::ESoapError::Answer);
}

TEST_F(SoapTest, NoConnectionAFaultStatusAndAServerErrorAreErrors) {
    hv::HTTPRIO rio = Remote(QStringLiteral("http://127.0.0.1:%1").arg(hvtest::HttpTestListener::closedPort()));
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "GetOnlineVersion", {}); }), hv::ESoapError::Transport);

    hvtest::FakeWebService service;
    rio = Remote(service.address());
    service.setRawAnswer("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                         "<soap:Body><soap:Fault><faultstring>Server was unable to process request.</faultstring>"
                         "</soap:Fault></soap:Body></soap:Envelope>", 500);
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "GetOnlineVersion", {}); }), hv::ESoapError::Fault);
    service.setRawAnswer("Service Unavailable", 503);
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "GetOnlineVersion", {}); }), hv::ESoapError::Transport);
    service.setRawAnswer("x");
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "GetOnlineVersion", {}); }), hv::ESoapError::Answer);
}

TEST_F(SoapTest, ASilentServiceEndsWithinTheTimeLimit) {
    hvtest::HttpTestListener silent;
    silent.setSilent(true);
    hv::HTTPRIO rio = Remote(silent.address(), 700);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "GetOnlineVersion", {}); }), hv::ESoapError::Transport);
    EXPECT_LT(clock.elapsed(), 10000) << "ended by the time limit, not by the listener";
    EXPECT_EQ(silent.requests().size(), 1);
}

TEST_F(SoapTest, ASelfSignedCertificateIsRefusedBeforeAnythingIsSent) {
    TlsTestListener tls;
    hv::HTTPRIO rio = Remote(QStringLiteral("https://127.0.0.1:%1").arg(tls.port()));
    EXPECT_EQ(KindOf([&] { rio.Invoke(kInterface, "CheckExercise", {{"password", "secret"}}); }),
              hv::ESoapError::Transport);
    EXPECT_GE(tls.connections(), 1) << "the client did reach the server";
    EXPECT_FALSE(tls.requestSeen()) << "no request (and no password) went over the unchecked connection";
}
