#pragma once
// One shape for every recognizer, so the foreground watcher does not care which answered:
// get_text turns PNG bytes into {"words_result": [{"words": "..."}, ...], "words_result_num": N}.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

namespace ocr {

// The request never reached the recognizer (no access token, no network, no model).
// The message never holds a key, a secret or a token.
class RequestFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Engine {
public:
    virtual ~Engine() = default;
    // The parsed result; nullopt when the recognizer answered without a usable result
    // (an HTTP error status, a body that is not JSON). Throws RequestFailed.
    virtual std::optional<QJsonObject> get_text(const QByteArray &image) = 0;
    // `text`, which may hold what the recognizer answered, made fit for printing: a
    // recognizer that holds secrets takes them out.
    virtual QString redacted(const QString &text) const { return text; }
};

} // namespace ocr
