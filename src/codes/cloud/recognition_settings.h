#pragma once
// Which recognizer the program uses and how it reaches it. Host, API key and engine live
// in the user's settings, the secret key in the system's credential store; environment
// variables override both, for scripts and tests:
//   CN_OCR_ENGINE      auto | cloud | local
//   CN_OCR_HOST        the cloud service's HTTPS API host
//   CN_OCR_API_KEY     the cloud API key
//   CN_OCR_SECRET_KEY  the cloud secret key
//   CN_OCR_CA_BUNDLE   a PEM file of certificate authorities trusted besides the system's
//   CN_OCR_TIMEOUT_MS  the bound on each cloud request (default 10000)
//   CN_OCR_MODELS      the folder of the local engine's PP-OCR model
//   CN_OCR_TESSDATA    the folder of Tesseract's models (the local engine's fallback)

#include "platform/credential_store.h"

#include <QSettings>
#include <QString>
#include <chrono>

enum class EngineChoice { Auto, Cloud, Local };

QString engineChoiceName(EngineChoice choice);
// Unknown names read as Auto.
EngineChoice engineChoiceFromName(const QString &name);

struct RecognitionSettings {
    EngineChoice engine = EngineChoice::Auto;
    QString host;
    QString apiKey;
    QString secretKey;
    QString caBundle;
    QString ppocrDir;
    QString tessdataDir;
    std::chrono::milliseconds timeout{10000};

    // Auto takes the cloud when host and both keys are set.
    EngineChoice resolvedEngine() const;
};

// The user's recognition settings (QSettings of the program, group "ocr").
class RecognitionSettingsStore {
public:
    // The name the secret key is stored under in the credential store.
    static const char *const kSecretName;

    RecognitionSettingsStore(QSettings &settings, platform::CredentialStore &secrets)
        : settings(settings), secrets(secrets)
    {
    }

    // Stored values only, without the environment, read afresh (another copy of the program
    // may have written them).
    RecognitionSettings stored();
    // Stored values with the environment's overrides on top.
    RecognitionSettings effective();
    // Host, API key and engine into the settings, the secret key into the credential
    // store (an empty one is removed from it). Fails when the secret cannot be stored.
    cn::Status save(const RecognitionSettings &values);
    // Writes only the values in which `after` differs from `before`, the secret key only
    // when `withSecret`: a dialog opened long ago keeps what was stored since.
    cn::Status saveChanges(const RecognitionSettings &before, const RecognitionSettings &after,
                           bool withSecret);
    // The two halves of save().
    cn::Status saveSettings(const RecognitionSettings &values);
    cn::Status saveSecret(const QString &secretKey);
    // A failure saying why when no credential store is running.
    cn::Status secretStoreAvailable() { return secrets.available(); }

private:
    cn::Status syncSettings();
    QSettings &settings;
    platform::CredentialStore &secrets;
};

// The program's own settings object for recognition.
QSettings &programSettings();
