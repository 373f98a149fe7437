// A recognition answer from the cloud service: any bytes parse without a fault or a leak
// (Qt's parser leaks on a repeated key, which is refused before it), an accepted object
// survives writing and reading again, and its first line's name is cleaned as the watcher does.
// Qt writes an integer beyond 2^53 with 16 digits (the service's 19-digit "log_id" among
// them), so what reads back is the object as written once, and writes the same again.
#include "codes/common/json_object.h"
#include "finding.h"
#include "ocr/name_cleanup.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const cn::Result<QJsonObject> reply = parseJsonObject(bytes);
    fuzz::require(reply.ok() == reply.status().error.empty(), "a refusal says why");
    if (!reply)
        return 0;
    const QByteArray written = QJsonDocument(*reply).toJson(QJsonDocument::Compact);
    const cn::Result<QJsonObject> again = parseJsonObject(written);
    fuzz::require(again && QJsonDocument(*again).toJson(QJsonDocument::Compact) == written,
                  "an accepted answer reads back the same");
    const QJsonValue lines = reply->value(QStringLiteral("words_result"));
    if (lines.isArray() && !lines.toArray().isEmpty())
        ocr::cleanName(
            lines.toArray().first().toObject().value(QStringLiteral("words")).toString());
    return 0;
}
