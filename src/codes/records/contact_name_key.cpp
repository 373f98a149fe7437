#include "codes/records/contact_name_key.h"

#include "utf8/utf8.h"

#include <QString>
#include <QVector>

namespace {

bool isSeparator(char32_t c)
{
    switch (c) {
    case 0x00B7:
    case 0x2022:
    case 0x2027:
    case 0x30FB:
    case 0x002D:
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return true;
    default:
        return false;
    }
}

// Printable ASCII but the space, and the CJK ideographs (U+3400..U+4DBF, U+4E00..U+9FFF):
// NFKC leaves them alone and step 2 and 3 of the rule do not touch them (the hyphen-minus
// stays what it is). Most names are made of them alone, and a lookup keys every row of
// the sheet, so such a name is its own key without a trip through normalization.
bool isPlainName(std::string_view name)
{
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x80) { // the common case, without a call per character
            if (byte <= 0x20 || byte == 0x7F)
                return false;
            ++i;
            continue;
        }
        const char32_t c = utf8::decodeNext(name, i);
        const bool plain =
            (c > 0x20 && c < 0x7F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

std::string contactNameKey(std::string_view name)
{
    if (isPlainName(name))
        return std::string(name);
    const QString normal =
        QString::fromUtf8(name.data(), int(name.size())).normalized(QString::NormalizationForm_KC);
    QVector<uint> key;
    for (const uint c : normal.toUcs4())
        if (!QChar::isSpace(c))
            key.push_back(isSeparator(char32_t(c)) ? uint('-') : c);
    return QString::fromUcs4(key.constData(), key.size()).toStdString();
}

bool hasContactNameKey(std::string_view name, std::string_view key)
{
    return isPlainName(name) ? name == key : contactNameKey(name) == key;
}
