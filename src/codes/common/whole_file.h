#pragma once
// Small data files are replaced whole or not at all: the bytes go to a temporary file beside
// the target, which is flushed and renamed over it only when everything was written.

#include <QByteArray>
#include <QString>

// Where replacing a file stopped, and why.
struct WholeFileFailure {
    enum class Step { None, Create, Write, Replace };
    Step step = Step::None;
    QString why;
};

// Writes `bytes` over `path` through a temporary file in the same folder. A reader that
// has the old file open for a moment (a virus scanner, an indexer, Wine refusing to rename
// over any open file) makes the rename fail; it is tried again for a short while before the
// failure is reported. On failure the old file is untouched.
WholeFileFailure replaceWholeFile(const QString &path, const QByteArray &bytes);

// Writes `bytes` as the whole content of `path`, creating its folder when needed.
// Returns an empty text on success, otherwise why it failed; the old file is then untouched.
QString writeWholeFile(const QString &path, const QByteArray &bytes);
