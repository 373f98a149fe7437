#include "tesseract_engine.h"

#include "status/status_qt.h"
#include "strip_image.h"

#include <QFileInfo>
#include <QStringList>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <vector>

namespace ocr {

namespace {

const char *const kLanguages = "chi_sim";

// Names are not dictionary words: the word lists only pull readings towards them.
const std::vector<std::string> kInitOnlyNames = {"load_system_dawg", "load_freq_dawg"};
const std::vector<std::string> kInitOnlyValues = {"0", "0"};

bool isLatinOrDigit(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// Tesseract puts a space between Chinese characters and around symbols; a space only
// belongs between two pieces of Latin text ("Lucy Wang").
QString joinLine(const QString &raw)
{
    const QString line = raw.simplified();
    QString joined;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == ' ' && !(isLatinOrDigit(line[i - 1]) && isLatinOrDigit(line[i + 1])))
            continue;
        joined += line[i];
    }
    return joined;
}

} // namespace

QString TesseractEngine::defaultModelDir()
{
    return defaultModelFolder(QStringLiteral("tessdata"),
                              QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"));
}

cn::Result<std::unique_ptr<TesseractEngine>> TesseractEngine::load(const QString &modelDir)
{
    for (const QString &language : QString(kLanguages).split('+')) {
        const QString file = modelDir + '/' + language + ".traineddata";
        if (!QFileInfo(file).isFile())
            return cn::failure(
                QString("the model %1 is missing").arg(QFileInfo(file).absoluteFilePath()));
    }
    // Leptonica reports on standard error what this build lacks (image file libraries it
    // never needs here); the program's own lines say what matters.
    setMsgSeverity(L_SEVERITY_NONE);
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray dir = QFileInfo(modelDir).absoluteFilePath().toLocal8Bit();
    if (api->Init(dir.constData(), kLanguages, tesseract::OEM_LSTM_ONLY, nullptr, 0,
                  &kInitOnlyNames, &kInitOnlyValues, false) != 0)
        return cn::failure(
            QString("the models in %1 do not load").arg(QFileInfo(modelDir).absoluteFilePath()));
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    return std::unique_ptr<TesseractEngine>(new TesseractEngine(std::move(api)));
}

TesseractEngine::TesseractEngine(std::unique_ptr<tesseract::TessBaseAPI> api) : api(std::move(api))
{
}

TesseractEngine::~TesseractEngine()
{
    api->End();
}

cn::Result<QString> TesseractEngine::readLine(const QImage &strip)
{
    const std::optional<QImage> prepared = prepareStrip(strip);
    if (!prepared)
        return QString();
    api->SetImage(prepared->constBits(), prepared->width(), prepared->height(), 1,
                  int(prepared->bytesPerLine()));
    std::unique_ptr<char[]> text(api->GetUTF8Text());
    api->Clear();
    return text ? joinLine(QString::fromUtf8(text.get())) : QString();
}

} // namespace ocr
