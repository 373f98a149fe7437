// The cloud client against a real HTTPS server on 127.0.0.1 (tests/ocr/fake_ocr_server.py)
// with a certificate made for the test and trusted through the client's options.

#include "codes/cloud/baiduOrz.h"
#include "codes/cloud/recognition.h"
#include "codes/common/console.h"
#include "memory_credential_store.h"
#include "status/status_qt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

const QString kApiKey = QStringLiteral("Ak7Gz2Qp9Lm4Xc8Vb1Nn3Rt5");
const QString kSecretKey = QStringLiteral("Sk0Wq9Er8Ty7Ui6Op5As4Df3Gh2Jk1Lz");
const QString kToken =
    QStringLiteral("24.8f2c1e0d9b7a6f5e4d3c2b1a09f8e7d6.2592000.1735000000.282335-9876");

// A self-signed certificate for 127.0.0.1, made once for all tests.
struct TestCertificate {
    QTemporaryDir dir;
    QString cert = dir.filePath("cert.pem");
    QString key = dir.filePath("key.pem");
    TestCertificate()
    {
        const int rc = QProcess::execute(
            "openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (rc != 0)
            throw std::runtime_error("openssl could not make the test certificate");
    }
};

const TestCertificate &certificate()
{
    static TestCertificate made;
    return made;
}

class FakeOcrServer {
public:
    explicit FakeOcrServer(const QString &scenario)
    {
        process.setProgram("python3");
        process.setArguments({qEnvironmentVariable("FAKE_OCR_SERVER"), "--cert", certificate().cert,
                              "--key", certificate().key, "--log", log, "--token", kToken,
                              "--scenario", scenario});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        port = process.readLine().trimmed().toInt();
        if (port <= 0)
            throw std::runtime_error("the fake OCR server did not start");
    }
    ~FakeOcrServer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    QString host() const { return QString("127.0.0.1:%1").arg(port); }
    std::vector<QJsonObject> requests() const
    {
        std::vector<QJsonObject> seen;
        QFile file(log);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    seen.push_back(QJsonDocument::fromJson(line).object());
        return seen;
    }

private:
    QTemporaryDir dir;
    QString log = dir.filePath("requests.jsonl");
    QProcess process;
    int port = 0;
};

HttpsOptions trustingTestCertificate(std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    HttpsOptions options;
    options.timeout = timeout;
    options.extraCaCertificates = QSslCertificate::fromPath(certificate().cert);
    return options;
}

// The process's peak resident memory since the last reset, in bytes (Linux).
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Bytes whose Base64 holds "+", "/" and "=".
const QByteArray kImage = QByteArray("\x89PNG\r\n\x1a\n\x00\xfb\xef\xbe\xff\xff", 14);

class BaiduClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setPrintSink([this](const QString &line) { printed << line; });
    }
    void TearDown() override
    {
        setPrintSink({});
        for (const QString &text : printed + failures)
            for (const QString &secret : {kApiKey, kSecretKey, kToken})
                EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
    // get_text, with a failure's text kept for the secrets check.
    ocr::Reading recognize(Baiduorc &client, bool *failed)
    {
        const cn::Result<ocr::Reading> answer = client.get_text(kImage);
        *failed = !answer;
        if (!answer) {
            failures << cn::reasonOf(answer.status());
            return std::nullopt;
        }
        return *answer;
    }
    QStringList printed;
    QStringList failures;
};

TEST_F(BaiduClientTest, SendsTheExactTokenAndRecognitionRequestsAndReturnsTheAnswer)
{
    FakeOcrServer server("ok");
    Baiduorc client(kApiKey, kSecretKey, server.host(), trustingTestCertificate());
    // Start-up never waits on the network: the token comes with the first recognition.
    EXPECT_TRUE(server.requests().empty());
    bool failed = false;
    const std::optional<QJsonObject> result = recognize(client, &failed);
    ASSERT_TRUE(result);
    EXPECT_TRUE(client.hasToken());
    EXPECT_EQ(result->value("words_result").toArray().at(0).toObject().value("words").toString(),
              QStringLiteral("张伟"));
    EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();

    const std::vector<QJsonObject> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["method"].toString(), "GET");
    EXPECT_EQ(requests[0]["path"].toString(), "/oauth/2.0/token");
    EXPECT_EQ(requests[0]["query"].toString(), "grant_type=client_credentials&client_id=" +
                                                   kApiKey + "&client_secret=" + kSecretKey);

    EXPECT_EQ(requests[1]["method"].toString(), "POST");
    EXPECT_EQ(requests[1]["path"].toString(), "/rest/2.0/ocr/v1/general_basic");
    EXPECT_EQ(requests[1]["query"].toString(), "access_token=" + kToken);
    EXPECT_EQ(requests[1]["content_type"].toString(), "application/x-www-form-urlencoded");
    const QByteArray body = requests[1]["body"].toString().toLatin1();
    ASSERT_TRUE(body.startsWith("image="));
    const QByteArray value = body.mid(6);
    for (const char raw : {'+', '/', '='})
        EXPECT_FALSE(value.contains(raw)) << "unencoded " << raw << " in " << value.constData();
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromPercentEncoding(value)), kImage);
}

struct FailureCase {
    const char *scenario;
    bool tokenSet;
    bool fails;               // get_text fails instead of answering
    size_t requests;          // what reached the server
    const char *printedStart; // the one line printed, or nullptr for none
    friend void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.scenario; }
};

class BaiduClientFailureTest : public BaiduClientTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BaiduClientFailureTest, KeepsGoingAndTellsTheCaller)
{
    const FailureCase c = GetParam();
    FakeOcrServer server(c.scenario);
    Baiduorc client(kApiKey, kSecretKey, server.host(),
                    trustingTestCertificate(std::chrono::milliseconds(1500)));
    bool failed = false;
    QElapsedTimer elapsed;
    elapsed.start();
    resetPeakResident();
    EXPECT_FALSE(recognize(client, &failed));
    EXPECT_LT(elapsed.elapsed(), 8000) << "the time limit did not hold";
    EXPECT_LT(peakResidentBytes(), 100 << 20) << "the answer was held in memory";
    EXPECT_EQ(client.hasToken(), c.tokenSet);
    EXPECT_EQ(failed, c.fails);
    EXPECT_EQ(server.requests().size(), c.requests);
    if (c.printedStart) {
        ASSERT_EQ(printed.size(), 1) << printed.join('\n').toStdString();
        EXPECT_TRUE(printed[0].startsWith(QString::fromUtf8(c.printedStart)))
            << printed[0].toStdString();
    } else {
        EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, BaiduClientFailureTest,
    ::testing::Values(
        // A refused token: nothing is sent afterwards, the call fails at once.
        FailureCase{"token401", false, true, 1, nullptr},
        FailureCase{"token-not-json", false, true, 1, "127.0.0.1"},
        FailureCase{"not-json", true, false, 2, "百度识图错误 "},
        FailureCase{"status500", true, false, 2, nullptr},
        // The server takes the request and never answers: the time limit ends the call.
        FailureCase{"silent", true, true, 2, nullptr},
        // Endless answers are dropped once they pass the cap, well within the time limit
        // (a timeout would fail): one announced as 2 GiB, one sent in chunks.
        FailureCase{"huge-length", true, false, 2, "百度识图错误 "},
        FailureCase{"huge-chunked", true, false, 2, "百度识图错误 "}),
    [](const auto &info) {
        QString name = info.param.scenario;
        return name.remove('-').toStdString();
    });

// Construction runs on the GUI thread, get_text on the watcher's own std::thread.
TEST_F(BaiduClientTest, RecognizesFromAThreadOfItsOwn)
{
    FakeOcrServer server("ok");
    Baiduorc client(kApiKey, kSecretKey, server.host(), trustingTestCertificate());
    ocr::Reading result;
    bool failed = true;
    std::thread watcher([&] { result = recognize(client, &failed); });
    watcher.join();
    EXPECT_FALSE(failed);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("words_result_num").toInt(), 1);
}

TEST_F(BaiduClientTest, NoNetworkPrintsOneLineOnceAndEveryCallFails)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closedPort = QString("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    Baiduorc client(kApiKey, kSecretKey, closedPort, trustingTestCertificate());
    EXPECT_TRUE(printed.isEmpty());
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool failed = false;
        recognize(client, &failed);
        EXPECT_TRUE(failed);
    }
    EXPECT_FALSE(client.hasToken());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_FALSE(printed[0].contains("client_secret")) << printed[0].toStdString();
}

TEST_F(BaiduClientTest, AnUntrustedCertificateIsRefused)
{
    FakeOcrServer server("ok");
    Baiduorc client(kApiKey, kSecretKey, server.host(), HttpsOptions{});
    bool failed = false;
    recognize(client, &failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(client.hasToken());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains("(TLS: ")) << "no reason given: " << printed[0].toStdString();
    EXPECT_TRUE(server.requests().empty());
}

// The watcher prints each answer through the client's redaction (see the watcher's tests).
TEST_F(BaiduClientTest, AnAnswerEchoingTheRequestPrintsWithoutTheToken)
{
    FakeOcrServer server("echo");
    Baiduorc client(kApiKey, kSecretKey, server.host(), trustingTestCertificate());
    bool failed = false;
    const std::optional<QJsonObject> result = recognize(client, &failed);
    ASSERT_TRUE(result);
    const QString echoed = QString::fromUtf8(QJsonDocument(*result).toJson());
    ASSERT_TRUE(echoed.contains(kToken)) << "the server no longer echoes the query";
    const QString printable = client.redacted(echoed);
    printed << printable;
    EXPECT_TRUE(printable.contains(QStringLiteral("张伟"))) << printable.toStdString();
    EXPECT_TRUE(printable.contains(QStringLiteral("general_basic"))) << printable.toStdString();
}

TEST_F(BaiduClientTest, TheEnvironmentChoosesTheCloudAndTrustsItsCertificateBundle)
{
    FakeOcrServer server("ok");
    const std::vector<std::pair<const char *, QString>> environment = {
        {"CN_OCR_ENGINE", "auto"},
        {"CN_OCR_HOST", server.host()},
        {"CN_OCR_API_KEY", kApiKey},
        {"CN_OCR_SECRET_KEY", kSecretKey},
        {"CN_OCR_CA_BUNDLE", certificate().cert}};
    for (const auto &[name, value] : environment)
        qputenv(name, value.toUtf8());
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    MemoryCredentialStore secrets;
    const std::unique_ptr<ocr::Engine> engine =
        recognition::createEngine(RecognitionSettingsStore(settings, secrets).effective());
    for (const auto &[name, value] : environment)
        qunsetenv(name);

    const cn::Result<ocr::Reading> result = engine->get_text(kImage);
    ASSERT_TRUE(result && *result) << (result ? "no reading" : result.status().error);
    EXPECT_EQ((*result)->value("words_result_num").toInt(), 1);
    EXPECT_EQ(server.requests().size(), 2u);
}

} // namespace
