#include "codes/phrases/phrase_file.h"

#include "codes/common/whole_file_qt.h"

#include <QTextCodec>
#include <algorithm>

namespace {
const QByteArray utf8Bom("\xEF\xBB\xBF");
const QString crLf = QStringLiteral("\r\n");
constexpr int utf8Mib = 106;
// Far more phrases than anyone keeps; a bigger file is not a phrase file.
constexpr std::uint64_t kMaxPhraseFileBytes = 16u << 20;
} // namespace

PhraseFileCodec::PhraseFileCodec(QTextCodec *ansi)
    : ansi_(ansi ? ansi : QTextCodec::codecForLocale())
{
}

namespace {
// The text of every byte, or nullopt when the codec meets bytes it cannot decode. Not every
// codec counts what it could not decode (Qt's GBK on Linux replaces or drops such bytes
// silently), so the text must also encode back to the very bytes.
std::optional<QString> decodeStrictly(QTextCodec *codec, const char *bytes, int size)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader); // a leading mark stays text
    const QString text = codec->toUnicode(bytes, size, &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return std::nullopt;
    QTextCodec::ConverterState back(QTextCodec::IgnoreHeader);
    if (codec->fromUnicode(text.constData(), text.size(), &back) != QByteArray(bytes, size))
        return std::nullopt;
    return text;
}

std::optional<QString> decodeStrictly(QTextCodec *codec, const QByteArray &bytes)
{
    return decodeStrictly(codec, bytes.constData(), bytes.size());
}

// The UTF-8 after a byte-order mark, every byte of it: QString::fromUtf8(QByteArray) would
// stop at the first NUL.
std::optional<QString> afterUtf8Bom(const QByteArray &bytes)
{
    return decodeStrictly(QTextCodec::codecForMib(utf8Mib), bytes.constData() + utf8Bom.size(),
                          bytes.size() - utf8Bom.size());
}

// True when some character takes three or four bytes (a lead byte of 0xE0 or above).
bool holdsLongUtf8Sequence(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0xE0; });
}
} // namespace

QString PhraseFileCodec::text(const QByteArray &bytes) const
{
    if (bytes.startsWith(utf8Bom))
        return afterUtf8Bom(bytes).value_or(QString());
    // Notepad saves UTF-8 without a mark by default. Such a file read in a double-byte code
    // page would come out garbled and be written back garbled at the next edit. Chinese
    // text in UTF-8 takes three bytes a character, a run GBK text practically never forms;
    // but many GBK pairs (医院, 小学) are also valid two-byte UTF-8, so text without a
    // longer sequence that the code page reads stays in the code page.
    if (const auto utf8 = decodeStrictly(QTextCodec::codecForMib(utf8Mib), bytes)) {
        if (holdsLongUtf8Sequence(bytes) || !decodeStrictly(ansi_, bytes))
            return *utf8;
    }
    return decodeStrictly(ansi_, bytes).value_or(QString());
}

bool PhraseFileCodec::decodes(const QByteArray &bytes) const
{
    if (bytes.startsWith(utf8Bom))
        return afterUtf8Bom(bytes).has_value();
    return decodeStrictly(QTextCodec::codecForMib(utf8Mib), bytes) || decodeStrictly(ansi_, bytes);
}

QStringList PhraseFileCodec::decode(const QByteArray &bytes) const
{
    QString text = this->text(bytes);
    text.replace(crLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

QByteArray PhraseFileCodec::encode(const QString &text) const
{
    // A round trip tells whether the code page holds every character; canEncode cannot be
    // trusted for this on every platform's codec, and best-fit substitutions fail it too.
    // The trip goes through reading as a whole: some GBK text is also UTF-8 with a long
    // sequence (绻硑 is e7 b9 b3 79, 繳y in UTF-8), which reading takes for UTF-8.
    const QByteArray ansi = ansi_->fromUnicode(text);
    if (decodes(ansi) && this->text(ansi) == text)
        return ansi;
    return utf8Bom + text.toUtf8();
}

QString PhraseFileCodec::joinRows(const QVector<std::optional<QString>> &rows)
{
    QString text;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i])
            continue;
        text += *rows[i];
        if (i + 1 < rows.size())
            text += crLf;
    }
    return text;
}

PhraseFile::PhraseFile(QString path, PhraseFileCodec codec) : path_(std::move(path)), codec_(codec)
{
}

PhraseFileContents PhraseFile::read() const
{
    const cn::Result<QByteArray> file = wholefile::readFile(path_, kMaxPhraseFileBytes);
    if (file.status().is(wholefile::kMissing))
        return {codec_.decode({}), {}};
    if (!file)
        return {codec_.decode({}), file.status()};
    const QByteArray &bytes = *file;
    if (!codec_.decodes(bytes))
        return {codec_.decode({}),
                cn::Status::failure("the phrase file's encoding is not recognized")
                    .told("文件的编码无法识别")};
    return {codec_.decode(bytes), {}};
}

cn::Status PhraseFile::write(const QString &text) const
{
    return wholefile::replaceFile(path_, codec_.encode(text), wholefile::Sync::ToDisk,
                                  wholefile::MissingFolder::Create);
}
