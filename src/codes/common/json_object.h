#pragma once
// Reading a JSON object from outside (a server's answer, a settings file). Qt 5.15's parser
// leaks the earlier value of a key an object repeats, so such text never reaches it: it is
// refused like any other text that is no usable object.

#include "status/status.h"

#include <QByteArray>
#include <QJsonObject>

// The object, or why the text is none (not JSON, not an object, a repeated key).
cn::Result<QJsonObject> parseJsonObject(const QByteArray &bytes);

// True when some object in the text names a key twice (compared as Qt would, after
// escapes). Text that is no JSON may give either answer; the parser refuses it anyway.
bool repeatsAKey(const QByteArray &bytes);
