#pragma once
// The phrase file: one phrase per line, CR LF between lines, in the system's ANSI code page.
// A phrase holding a character the code page lacks is never dropped: the whole file is then
// written as UTF-8 with a byte-order mark, which reading recognizes (as Notepad does).
// Reading also takes UTF-8 without the mark, as Notepad writes it.

#include "status/status.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class QTextCodec;

class PhraseFileCodec {
public:
    // `ansi` is the code page for plain files; nullptr means the system's (codecForLocale:
    // the ANSI code page on Windows, the locale's encoding elsewhere).
    explicit PhraseFileCodec(QTextCodec *ansi = nullptr);

    // Phrases of a file's bytes: UTF-8 after a byte-order mark or when the bytes are valid
    // UTF-8 (a file saved by Notepad), otherwise the code page. LF, CR LF and CR each end a line;
    // an empty file holds one empty phrase and a file ending in a line end holds an empty last
    // phrase. Bytes that do not decode (see decodes) give one empty phrase.
    QStringList decode(const QByteArray &bytes) const;
    // The bytes for a file text: the code page when every character fits, else UTF-8 + BOM.
    QByteArray encode(const QString &text) const;
    // False when the bytes are neither UTF-8 nor valid in the code page, or a byte-order mark
    // comes before invalid UTF-8: decoding them would put replacement characters in place of
    // the user's text, or drop some. Valid means the text encodes back to the same bytes.
    bool decodes(const QByteArray &bytes) const;

    // The file text for the table's rows in order (nullopt: a row never filled, which adds
    // neither text nor line end). Every row but the last ends with CR LF.
    static QString joinRows(const QVector<std::optional<QString>> &rows);

private:
    QString text(const QByteArray &bytes) const;

    QTextCodec *ansi_;
};

struct PhraseFileContents {
    QStringList phrases;
    // Fails when the file exists but could not be read; `phrases` is then one empty row.
    cn::Status status;
};

class PhraseFile {
public:
    PhraseFile(QString path, PhraseFileCodec codec);

    // A missing file reads as one empty phrase, like an empty one.
    PhraseFileContents read() const;
    // Replaces the file whole; on failure the old file stays.
    cn::Status write(const QString &text) const;

    const QString &path() const { return path_; }

private:
    QString path_;
    PhraseFileCodec codec_;
};
