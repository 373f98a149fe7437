#pragma once
// One shape for every recognizer, so the foreground watcher does not care which answered:
// get_text turns PNG bytes into {"words_result": [{"words": "..."}, ...], "words_result_num": N}.

#include "status/status.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace ocr {

// What the recognizer answered: the parsed result, or nullopt when it answered without a
// usable one (an HTTP error status, a body that is not JSON).
using Reading = std::optional<QJsonObject>;

class Engine {
public:
    virtual ~Engine() = default;
    // The reading; a failure when the request never reached the recognizer (no access
    // token, no network, a time limit, no model), which the next capture retries. A
    // failure's text never holds a key, a secret or a token.
    virtual cn::Result<Reading> get_text(const QByteArray &image) = 0;
    // `text`, which may hold what the recognizer answered, made fit for printing: a
    // recognizer that holds secrets takes them out.
    virtual QString redacted(const QString &text) const { return text; }
};

} // namespace ocr
