#include "json_object.h"

#include "status/status_qt.h"

#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One open object or array of the text being scanned.
struct Level {
    bool object = false;
    QSet<QString> keys;
};

// Reads the string whose opening quote `p` has passed, leaving `p` after its closing quote;
// escapes come out as the characters they stand for.
QString readString(const char *&p, const char *end)
{
    QString text;
    const char *run = p;
    auto flush = [&](const char *upTo) { text += QString::fromUtf8(run, int(upTo - run)); };
    while (p < end && *p != '"') {
        if (*p != '\\') {
            ++p;
            continue;
        }
        flush(p);
        run = ++p; // past the backslash
        if (p == end)
            break;
        const char escape = *p++;
        if (escape == 'u') {
            const int digits = int(std::min<ptrdiff_t>(4, end - p));
            text += QChar(QByteArray(p, digits).toUShort(nullptr, 16));
            p += digits;
        } else { // \b \f \n \r \t, and \" \\ \/ stand for themselves
            static const char letters[] = "bfnrt", controls[] = "\b\f\n\r\t";
            const char *at = escape ? std::strchr(letters, escape) : nullptr;
            text += QLatin1Char(at ? controls[at - letters] : escape);
        }
        run = p;
    }
    flush(p);
    if (p < end)
        ++p; // the closing quote
    return text;
}

} // namespace

bool repeatsAKey(const QByteArray &bytes)
{
    const char *p = bytes.constData(), *const end = p + bytes.size();
    std::vector<Level> open;
    bool keyNext = false; // the next string names a key of the innermost object
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '{':
            open.push_back({true, {}});
            keyNext = true;
            break;
        case '[':
            open.push_back({false, {}});
            keyNext = false;
            break;
        case '}':
        case ']':
            if (!open.empty())
                open.pop_back();
            keyNext = false;
            break;
        case ',':
            keyNext = !open.empty() && open.back().object;
            break;
        case '"': {
            const QString text = readString(p, end);
            if (keyNext) {
                QSet<QString> &keys = open.back().keys;
                if (keys.contains(text))
                    return true;
                keys.insert(text);
            }
            keyNext = false;
            break;
        }
        default: // a number, a literal, white space or a colon: no string, no key
            break;
        }
    }
    return false;
}

cn::Result<QJsonObject> parseJsonObject(const QByteArray &bytes)
{
    const auto refuse = [](const QString &why) { return cn::failure(why); };
    // JSON has no raw NUL (inside a string it is written \u0000), and Qt's parser compares
    // keys only up to one: {"a\0b": {}, "a\0c": 1} leaks like a repeated key.
    if (bytes.contains('\0'))
        return refuse(QStringLiteral("the JSON text holds a NUL byte"));
    if (repeatsAKey(bytes))
        return refuse(QStringLiteral("an object in the JSON text repeats a key"));
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return refuse(parse.errorString());
    if (!document.isObject())
        return refuse(QStringLiteral("the JSON text is not an object"));
    return document.object();
}
