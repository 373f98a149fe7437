// Where the recognition settings live and which engine they choose.

#include "codes/cloud/recognition_settings.h"
#include "memory_credential_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecognitionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *variable : kVariables)
            qunsetenv(variable);
    }
    void TearDown() override { SetUp(); }

    static constexpr const char *kVariables[] = {
        "CN_OCR_ENGINE",    "CN_OCR_HOST",       "CN_OCR_API_KEY",  "CN_OCR_SECRET_KEY",
        "CN_OCR_CA_BUNDLE", "CN_OCR_TIMEOUT_MS", "CN_OCR_TESSDATA", "CN_OCR_MODELS"};
    QTemporaryDir dir;
    QString file = dir.filePath("settings.ini");
    QSettings settings{file, QSettings::IniFormat};
    MemoryCredentialStore secrets;
    RecognitionSettingsStore store{settings, secrets};
};

RecognitionSettings cloudValues()
{
    RecognitionSettings values;
    values.engine = EngineChoice::Cloud;
    values.host = "ocr.example.test";
    values.apiKey = "Ak7Gz2Qp9Lm4Xc8Vb1Nn3Rt5";
    values.secretKey = "Sk0Wq9Er8Ty7Ui6Op5As4Df3Gh2Jk1Lz";
    return values;
}

TEST_F(RecognitionSettingsTest, TheSecretGoesToTheCredentialStoreOnly)
{
    const RecognitionSettings values = cloudValues();
    ASSERT_TRUE(store.save(values).ok);

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close(); // Windows replaces no file that is held open
    EXPECT_TRUE(bytes.contains(values.apiKey.toUtf8()));
    EXPECT_FALSE(bytes.contains(values.secretKey.toUtf8()));

    const RecognitionSettings back = store.stored();
    EXPECT_EQ(back.engine, EngineChoice::Cloud);
    EXPECT_EQ(back.host, values.host);
    EXPECT_EQ(back.apiKey, values.apiKey);
    EXPECT_EQ(back.secretKey, values.secretKey);

    RecognitionSettings cleared = values;
    cleared.secretKey.clear();
    ASSERT_TRUE(store.save(cleared).ok);
    EXPECT_TRUE(secrets.secrets.empty());
}

TEST_F(RecognitionSettingsTest, WithoutACredentialStoreSavingTheSecretFailsAndTheEnvironmentServes)
{
    secrets.running = false;
    const platform::Status saved = store.save(cloudValues());
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.error.empty());
    EXPECT_TRUE(store.stored().secretKey.isEmpty());

    qputenv("CN_OCR_SECRET_KEY", "FromTheEnvironment");
    EXPECT_EQ(store.effective().secretKey, "FromTheEnvironment");
}

TEST_F(RecognitionSettingsTest, TheEnvironmentOverridesStoredValues)
{
    ASSERT_TRUE(store.save(cloudValues()).ok);
    qputenv("CN_OCR_ENGINE", "local");
    qputenv("CN_OCR_HOST", "127.0.0.1:8443");
    qputenv("CN_OCR_CA_BUNDLE", "/tmp/ca.pem");
    qputenv("CN_OCR_TIMEOUT_MS", "1500");
    qputenv("CN_OCR_MODELS", "/opt/ppocr");
    qputenv("CN_OCR_TESSDATA", "/opt/tessdata");
    const RecognitionSettings values = store.effective();
    EXPECT_EQ(values.engine, EngineChoice::Local);
    EXPECT_EQ(values.host, "127.0.0.1:8443");
    EXPECT_EQ(values.apiKey, cloudValues().apiKey);
    EXPECT_EQ(values.caBundle, "/tmp/ca.pem");
    EXPECT_EQ(values.timeout.count(), 1500);
    EXPECT_EQ(values.ppocrDir, "/opt/ppocr");
    EXPECT_EQ(values.tessdataDir, "/opt/tessdata");
}

TEST(EngineChoiceTest, AutoTakesTheCloudOnlyWithHostAndBothKeys)
{
    struct Case {
        EngineChoice choice;
        bool host, apiKey, secretKey;
        EngineChoice resolved;
    };
    const Case cases[] = {
        {EngineChoice::Auto, true, true, true, EngineChoice::Cloud},
        {EngineChoice::Auto, true, true, false, EngineChoice::Local},
        {EngineChoice::Auto, true, false, true, EngineChoice::Local},
        {EngineChoice::Auto, false, true, true, EngineChoice::Local},
        {EngineChoice::Local, true, true, true, EngineChoice::Local},
        {EngineChoice::Cloud, false, false, false, EngineChoice::Cloud},
    };
    for (const Case &c : cases) {
        RecognitionSettings values;
        values.engine = c.choice;
        values.host = c.host ? "h" : "";
        values.apiKey = c.apiKey ? "a" : "";
        values.secretKey = c.secretKey ? "s" : "";
        EXPECT_EQ(values.resolvedEngine(), c.resolved)
            << engineChoiceName(c.choice).toStdString() << c.host << c.apiKey << c.secretKey;
    }
    EXPECT_EQ(engineChoiceFromName(" Cloud "), EngineChoice::Cloud);
    EXPECT_EQ(engineChoiceFromName("something"), EngineChoice::Auto);
}

} // namespace
