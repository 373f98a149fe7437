#pragma once
// The local recognizer: Tesseract's LSTM models for Simplified Chinese and English, loaded
// once, reading the name strip as one line of text. Nothing leaves the computer.

#include "ocr/local_engine.h"

#include <QImage>
#include <QString>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace ocr {

class TesseractEngine : public LocalEngine {
public:
    // The folder that holds chi_sim.traineddata and eng.traineddata on this system:
    // "tessdata" beside the program on Windows, Debian's folder elsewhere.
    static QString defaultModelDir();
    // A failure saying which and where when the models are missing or do not load.
    static cn::Result<std::unique_ptr<TesseractEngine>> load(const QString &modelDir);
    ~TesseractEngine() override;

    cn::Result<QString> readLine(const QImage &strip) override;

private:
    explicit TesseractEngine(std::unique_ptr<tesseract::TessBaseAPI> api);
    std::unique_ptr<tesseract::TessBaseAPI> api;
};

} // namespace ocr
