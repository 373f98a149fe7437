#include "codes/cloud/recognition_settings.h"

#include <QtGlobal>

namespace {

const char *const kEngineKey = "ocr/engine";
const char *const kHostKey = "ocr/host";
const char *const kApiKeyKey = "ocr/api_key";

void overrideFromEnvironment(QString &value, const char *variable)
{
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable).trimmed();
}

} // namespace

const char *const RecognitionSettingsStore::kSecretName = "customer-notes/ocr-secret-key";

QString engineChoiceName(EngineChoice choice)
{
    switch (choice) {
    case EngineChoice::Cloud:
        return QStringLiteral("cloud");
    case EngineChoice::Local:
        return QStringLiteral("local");
    case EngineChoice::Auto:
        break;
    }
    return QStringLiteral("auto");
}

EngineChoice engineChoiceFromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == "cloud")
        return EngineChoice::Cloud;
    if (n == "local")
        return EngineChoice::Local;
    return EngineChoice::Auto;
}

EngineChoice RecognitionSettings::resolvedEngine() const
{
    if (engine != EngineChoice::Auto)
        return engine;
    const bool cloudReady = !host.isEmpty() && !apiKey.isEmpty() && !secretKey.isEmpty();
    return cloudReady ? EngineChoice::Cloud : EngineChoice::Local;
}

RecognitionSettings RecognitionSettingsStore::stored()
{
    settings.sync();
    RecognitionSettings values;
    values.engine = engineChoiceFromName(settings.value(kEngineKey).toString());
    values.host = settings.value(kHostKey).toString().trimmed();
    values.apiKey = settings.value(kApiKeyKey).toString().trimmed();
    if (secrets.available())
        values.secretKey = QString::fromStdString(secrets.read(kSecretName).value_or(""));
    return values;
}

RecognitionSettings RecognitionSettingsStore::effective()
{
    RecognitionSettings values = stored();
    QString engine = engineChoiceName(values.engine);
    overrideFromEnvironment(engine, "CN_OCR_ENGINE");
    values.engine = engineChoiceFromName(engine);
    overrideFromEnvironment(values.host, "CN_OCR_HOST");
    overrideFromEnvironment(values.apiKey, "CN_OCR_API_KEY");
    overrideFromEnvironment(values.secretKey, "CN_OCR_SECRET_KEY");
    overrideFromEnvironment(values.caBundle, "CN_OCR_CA_BUNDLE");
    overrideFromEnvironment(values.ppocrDir, "CN_OCR_MODELS");
    overrideFromEnvironment(values.tessdataDir, "CN_OCR_TESSDATA");
    bool ok = false;
    const int timeoutMs = qEnvironmentVariableIntValue("CN_OCR_TIMEOUT_MS", &ok);
    if (ok && timeoutMs > 0)
        values.timeout = std::chrono::milliseconds(timeoutMs);
    return values;
}

cn::Status RecognitionSettingsStore::save(const RecognitionSettings &values)
{
    const cn::Status saved = saveSettings(values);
    return saved ? saveSecret(values.secretKey) : saved;
}

cn::Status RecognitionSettingsStore::saveSettings(const RecognitionSettings &values)
{
    settings.setValue(kEngineKey, engineChoiceName(values.engine));
    settings.setValue(kHostKey, values.host.trimmed());
    settings.setValue(kApiKeyKey, values.apiKey.trimmed());
    return syncSettings();
}

cn::Status RecognitionSettingsStore::saveChanges(const RecognitionSettings &before,
                                                 const RecognitionSettings &after, bool withSecret)
{
    settings.sync(); // what another copy wrote meanwhile stays
    if (after.engine != before.engine)
        settings.setValue(kEngineKey, engineChoiceName(after.engine));
    if (after.host.trimmed() != before.host.trimmed())
        settings.setValue(kHostKey, after.host.trimmed());
    if (after.apiKey.trimmed() != before.apiKey.trimmed())
        settings.setValue(kApiKeyKey, after.apiKey.trimmed());
    const cn::Status saved = syncSettings();
    if (!saved || !withSecret || after.secretKey.trimmed() == before.secretKey.trimmed())
        return saved;
    return saveSecret(after.secretKey);
}

cn::Status RecognitionSettingsStore::syncSettings()
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return cn::Status::failure(
            QString("无法写入设置文件 %1").arg(settings.fileName()).toStdString());
    return {};
}

cn::Status RecognitionSettingsStore::saveSecret(const QString &secretKey)
{
    const std::string secret = secretKey.trimmed().toStdString();
    return secret.empty() ? secrets.remove(kSecretName) : secrets.write(kSecretName, secret);
}

QSettings &programSettings()
{
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                              QStringLiteral("customer-notes"), QStringLiteral("customer-notes"));
    return settings;
}
