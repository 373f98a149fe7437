#pragma once
// Reading a JSON object from outside (a server's answer, a settings file). Qt 5.15's parser
// leaks the earlier value of a key an object repeats, so such text never reaches it: it is
// refused like any other text that is no usable object.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The object, or nullopt with `error` saying why (not JSON, not an object, a repeated key).
std::optional<QJsonObject> parseJsonObject(const QByteArray &bytes, QString *error = nullptr);

// True when some object in the text names a key twice (compared as Qt would, after
// escapes). Text that is no JSON may give either answer; the parser refuses it anyway.
bool repeatsAKey(const QByteArray &bytes);
