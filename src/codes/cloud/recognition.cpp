#include "codes/cloud/recognition.h"

#include "codes/cloud/baiduOrz.h"
#include "codes/common/console.h"
#include "ocr/local_engine.h"
#include "ocr/unavailable_engine.h"
#include "status/status_qt.h"

namespace recognition {

namespace {

std::unique_ptr<ocr::Engine> unavailable(const QString &reason)
{
    printLine(reason);
    return std::make_unique<ocr::UnavailableEngine>(reason);
}

std::unique_ptr<ocr::Engine> cloudEngine(const RecognitionSettings &settings)
{
    if (settings.host.isEmpty() || settings.apiKey.isEmpty() || settings.secretKey.isEmpty())
        return unavailable(QStringLiteral("cloud recognition needs the OCR API host, the API key "
                                          "and the secret key (识别设置)"));
    HttpsOptions https;
    https.timeout = settings.timeout;
    if (!settings.caBundle.isEmpty()) {
        https.extraCaCertificates = QSslCertificate::fromPath(settings.caBundle);
        if (https.extraCaCertificates.isEmpty())
            printLine(QString("no certificate could be read from %1").arg(settings.caBundle));
    }
    return std::make_unique<Baiduorc>(settings.apiKey, settings.secretKey, settings.host, https);
}

std::unique_ptr<ocr::Engine> localEngine(const RecognitionSettings &settings)
{
    cn::Result<ocr::LoadedEngine> loaded =
        ocr::loadLocalEngine({settings.ppocrDir, settings.tessdataDir});
    if (!loaded)
        return unavailable(cn::reasonOf(loaded.status()));
    if (!loaded->notice.isEmpty())
        printLine(loaded->notice);
    return std::move(loaded->engine);
}

} // namespace

std::unique_ptr<ocr::Engine> createEngine(const RecognitionSettings &settings)
{
    return settings.resolvedEngine() == EngineChoice::Cloud ? cloudEngine(settings)
                                                            : localEngine(settings);
}

std::unique_ptr<ocr::Engine> createConfiguredEngine()
{
    RecognitionSettingsStore store(programSettings(), platform::systemCredentialStore());
    return createEngine(store.effective());
}

} // namespace recognition
