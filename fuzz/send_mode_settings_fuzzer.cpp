// The send-mode settings file: any bytes load without a fault, and what loads survives a
// save and a second load.
#include "codes/phrases/send_mode_settings.h"
#include "finding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const SendModeSettings settings(dir.filePath("changed.json"));
    QFile file(settings.path());
    fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                      file.write(reinterpret_cast<const char *>(data), qint64(size)) ==
                          qint64(size),
                  "the input is written to the settings file");
    file.close();
    const SendModeStates loaded = settings.load();
    if (!loaded.enter || !loaded.ctrlEnter)
        return 0;
    fuzz::require(bool(settings.save(*loaded.enter, *loaded.ctrlEnter)), "the settings save");
    const SendModeStates again = settings.load();
    fuzz::require(again.enter == loaded.enter && again.ctrlEnter == loaded.ctrlEnter,
                  "saved settings load the same");
    return 0;
}
