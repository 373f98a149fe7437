#include "local_engine.h"

#include "ppocr_engine.h"
#include "tesseract_engine.h"
#include "words_result.h"

#include <QCoreApplication>

namespace ocr {

cn::Result<Reading> LocalEngine::get_text(const QByteArray &image)
{
    const QImage strip = QImage::fromData(image);
    if (strip.isNull())
        return Reading();
    const cn::Result<QString> line = readLine(strip);
    if (!line)
        return Reading();
    return Reading(wordsResult(line->isEmpty() ? QStringList() : QStringList{*line}));
}

QString defaultModelFolder(const QString &programFolder, const QString &systemFolder)
{
#ifdef _WIN32
    Q_UNUSED(systemFolder);
    return QCoreApplication::applicationDirPath() + '/' + programFolder;
#else
    Q_UNUSED(programFolder);
    return systemFolder;
#endif
}

std::unique_ptr<LocalEngine> loadLocalEngine(const LocalModels &models, QString *notice)
{
    QString ppocrWhy, tesseractWhy;
    std::unique_ptr<LocalEngine> engine = PpocrEngine::load(
        models.ppocrDir.isEmpty() ? PpocrEngine::defaultModelDir() : models.ppocrDir, &ppocrWhy);
    if (engine)
        return engine;
    engine = TesseractEngine::load(models.tessdataDir.isEmpty() ? TesseractEngine::defaultModelDir()
                                                                : models.tessdataDir,
                                   &tesseractWhy);
    if (notice)
        *notice = engine ? QString("local recognition falls back to Tesseract: %1").arg(ppocrWhy)
                         : QString("local recognition is off: %1; %2").arg(ppocrWhy, tesseractWhy);
    return engine;
}

} // namespace ocr
