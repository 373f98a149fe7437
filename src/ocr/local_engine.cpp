#include "local_engine.h"

#include "ppocr_engine.h"
#include "status/status_qt.h"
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

cn::Result<LoadedEngine> loadLocalEngine(const LocalModels &models)
{
    cn::Result<std::unique_ptr<PpocrEngine>> ppocr = PpocrEngine::load(
        models.ppocrDir.isEmpty() ? PpocrEngine::defaultModelDir() : models.ppocrDir);
    if (ppocr)
        return LoadedEngine{std::move(*ppocr), {}};
    const QString ppocrWhy = cn::reasonOf(ppocr.status());
    cn::Result<std::unique_ptr<TesseractEngine>> tesseract = TesseractEngine::load(
        models.tessdataDir.isEmpty() ? TesseractEngine::defaultModelDir() : models.tessdataDir);
    if (!tesseract)
        return cn::failure(QString("local recognition is off: %1; %2")
                               .arg(ppocrWhy, cn::reasonOf(tesseract.status())));
    return LoadedEngine{std::move(*tesseract),
                        QString("local recognition falls back to Tesseract: %1").arg(ppocrWhy)};
}

} // namespace ocr
