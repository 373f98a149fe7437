// The phrase file: bytes that decode must encode to a file that decodes to the same
// phrases, in the GBK code page and in UTF-8 (a Linux locale).
#include "codes/phrases/phrase_file.h"
#include "finding.h"

#include <QTextCodec>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    for (const char *codePage : {"GBK", "UTF-8"}) {
        const PhraseFileCodec codec(QTextCodec::codecForName(codePage));
        if (!codec.decodes(bytes))
            continue;
        const QStringList phrases = codec.decode(bytes);
        QVector<std::optional<QString>> rows;
        for (const QString &phrase : phrases)
            rows.append(phrase);
        const QByteArray written = codec.encode(PhraseFileCodec::joinRows(rows));
        fuzz::require(codec.decodes(written), "a written phrase file decodes");
        fuzz::require(codec.decode(written) == phrases, "a written phrase file holds the phrases");
    }
    return 0;
}
