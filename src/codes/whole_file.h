#pragma once
// Small data files are replaced whole or not at all: the bytes go to a temporary file beside
// the target, which is flushed and renamed over it only when everything was written.

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole content of `path`, creating its folder when needed.
// Returns an empty text on success, otherwise why it failed; the old file is then untouched.
QString writeWholeFile(const QString &path, const QByteArray &bytes);
