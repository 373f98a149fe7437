// The cloud client's HTTPS under Wine, with Qt's Windows TLS back end (Schannel), against the
// test server on the Linux side (tests/wine/tls-server.sh): a server certificate for the name
// "localhost" signed by an authority of the test's own, which only the bundle vouches for.

#include "codes/cloud/blocking_https.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString serverFile(const char *name)
{
    return qEnvironmentVariable("CN_TLS_SERVER") + QLatin1Char('/') + QLatin1String(name);
}

QString port()
{
    QFile file(serverFile("port"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed())
                                          : QString();
}

struct TlsCase {
    const char *name;
    const char *host;
    const char *bundle; // trusted besides the system's authorities, or none
    bool answered;
    const char *reason; // in the failure's text
};

class WindowsTlsTest : public testing::TestWithParam<TlsCase> {};

TEST_P(WindowsTlsTest, TrustsTheBundleAndNothingElse)
{
    const TlsCase c = GetParam();
    ASSERT_FALSE(port().isEmpty()) << "no test server";
    HttpsOptions options;
    options.timeout = std::chrono::seconds(20);
    if (c.bundle)
        options.extraCaCertificates = QSslCertificate::fromPath(serverFile(c.bundle));
    ASSERT_EQ(options.extraCaCertificates.isEmpty(), !c.bundle);
    const QUrl url(
        QString("https://%1:%2/oauth/2.0/token?client_secret=S3cret").arg(c.host, port()));
    const cn::Result<HttpsAnswer> answer = BlockingHttps(options).get(url);
    if (answer) {
        EXPECT_TRUE(c.answered) << "answered with HTTP " << answer->status;
        EXPECT_EQ(answer->status, 200);
        EXPECT_TRUE(answer->body.contains("test-token")) << answer->body.constData();
    } else {
        const std::string &text = answer.status().error;
        EXPECT_FALSE(c.answered) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(text.find("S3cret"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Handshakes, WindowsTlsTest,
    testing::Values(TlsCase{"TrustedThroughTheBundle", "localhost", "ca.pem", true, ""},
                    TlsCase{"UntrustedWithoutIt", "localhost", nullptr, false, "TLS: "},
                    TlsCase{"UntrustedThroughABundleOfAnotherAuthority", "localhost",
                            "other-ca.pem", false, "does not end in an authority"},
                    // The same server by its address, which the certificate does not name.
                    TlsCase{"AnotherHostNameIsRefused", "127.0.0.1", "ca.pem", false, "host name"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
