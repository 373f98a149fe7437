#pragma once
// A recognizer that runs in the program: it reads the one line of text on a name strip.
// get_text decodes the picture and gives the line in the cloud service's result shape.

#include "ocr/ocr_engine.h"

#include <QImage>
#include <QString>
#include <memory>

namespace ocr {

class LocalEngine : public Engine {
public:
    // PNG (or any format Qt reads); never fails, since the model is at hand: nullopt when
    // the bytes are not a picture or the recognizer fails on it (the same picture would
    // fail again).
    cn::Result<Reading> get_text(const QByteArray &image) override;
    // The line of text on a strip, empty when nothing was read; a failure when the
    // recognizer fails on the strip.
    virtual cn::Result<QString> readLine(const QImage &strip) = 0;
};

// Where a model lives by default: `programFolder` beside the program on Windows, the
// system-wide `systemFolder` elsewhere.
QString defaultModelFolder(const QString &programFolder, const QString &systemFolder);

struct LocalModels {
    QString ppocrDir;    // empty: PpocrEngine::defaultModelDir()
    QString tessdataDir; // empty: TesseractEngine::defaultModelDir()
};

struct LoadedEngine {
    std::unique_ptr<LocalEngine> engine;
    QString notice; // one line for the user when not the first choice serves, else empty
};

// The PP-OCR recognizer, or Tesseract when its model is missing; a failure saying why
// neither loads.
cn::Result<LoadedEngine> loadLocalEngine(const LocalModels &models);

} // namespace ocr
