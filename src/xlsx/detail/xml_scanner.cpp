#include "xlsx/detail/xml_scanner.h"

#include "utf8/utf8.h"

#include <cstring>

namespace xlsx {

namespace {

constexpr std::size_t kMaxDepth = 256;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsName(char c)
{
    return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<';
}

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix)
{
    return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses "#123" or "#x1F" (the part between '&' and ';'); 0 when invalid.
unsigned long characterReference(std::string_view ref)
{
    const bool hex = ref.size() > 1 && ref[1] == 'x';
    std::size_t i = hex ? 2 : 1;
    if (i == ref.size() || ref.size() > 10)
        return 0;
    unsigned long cp = 0;
    for (; i < ref.size(); ++i) {
        const int d = hex ? hexDigit(ref[i]) : (ref[i] >= '0' && ref[i] <= '9' ? ref[i] - '0' : -1);
        if (d < 0)
            return 0;
        cp = cp * (hex ? 16 : 10) + unsigned(d);
    }
    const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp < 0xD800) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    return allowed ? cp : 0;
}

} // namespace

std::string_view localPart(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

void decodeEntities(std::string_view raw, std::string &out)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            return;
        }
        out.append(raw.substr(i, amp - i));
        const auto semi = raw.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > 12)
            throw XmlError("an '&' that starts no entity");
        const auto ref = raw.substr(amp + 1, semi - amp - 1);
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (!ref.empty() && ref[0] == '#' && characterReference(ref))
            utf8::append(out, char32_t(characterReference(ref)));
        else
            throw XmlError("the undefined entity &" + std::string(ref) + ";");
        i = semi + 1;
    }
}

std::string decodeEntities(std::string_view raw)
{
    std::string out;
    decodeEntities(raw, out);
    return out;
}

namespace {

// Value of "_xHHHH_" at `at`, or -1.
long cellEscapeAt(std::string_view s, std::size_t at)
{
    if (s.size() - at < 7 || s[at] != '_' || s[at + 1] != 'x' || s[at + 6] != '_')
        return -1;
    long value = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        const int d = hexDigit(s[k]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

bool xmlCannotHold(unsigned long cp)
{
    return (cp < 0x20 && cp != 0x9 && cp != 0xA) || cp == 0xFFFE || cp == 0xFFFF;
}

void appendCellEscape(std::string &out, unsigned long cp)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(cp >> shift) & 0xF];
    out += '_';
}

} // namespace

std::string decodeCellEscapes(std::string_view text)
{
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const long cp = text[i] == '_' ? cellEscapeAt(text, i) : -1;
        if (cp < 0) {
            out += text[i++];
            continue;
        }
        // A surrogate pair is written as two escapes.
        const long low = (cp >= 0xD800 && cp < 0xDC00) ? cellEscapeAt(text, i + 7) : -1;
        if (low >= 0xDC00 && low < 0xE000) {
            utf8::append(out, char32_t(0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00)));
            i += 14;
        } else {
            utf8::append(out, char32_t(cp)); // a lone surrogate becomes U+FFFD
            i += 7;
        }
    }
    return out;
}

void appendEscapedText(std::string &out, std::string_view text, bool cellEscapes)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '_':
            if (cellEscapes && cellEscapeAt(text, i) >= 0)
                appendCellEscape(out, '_');
            else
                out += '_';
            break;
        case 0xEF: // U+FFFE and U+FFFF are EF BF BE / EF BF BF
            if (i + 2 < text.size() && (unsigned char)text[i + 1] == 0xBF &&
                ((unsigned char)text[i + 2] & 0xFE) == 0xBE) {
                appendCellEscape(out, 0xFFFEu + ((unsigned char)text[i + 2] & 1u));
                i += 2;
            } else {
                out += char(c);
            }
            break;
        default:
            if (xmlCannotHold(c))
                appendCellEscape(out, c);
            else
                out += char(c);
        }
    }
}

XmlScanner::XmlScanner(std::string_view doc, bool fragment) : doc_(doc), fragment_(fragment)
{
    if (startsWith(doc_, 0, "\xEF\xBB\xBF"))
        pos_ = 3;
}

void XmlScanner::fail(const char *what) const
{
    throw XmlError(std::string("bad XML at byte ") + std::to_string(pos_) + ": " + what);
}

std::string_view XmlScanner::localName() const
{
    return localPart(name_);
}

bool XmlScanner::attribute(std::string_view localName, std::string_view &raw) const
{
    for (const auto &a : attributes_) {
        if (localPart(a.name) == localName) {
            raw = a.raw;
            return true;
        }
    }
    return false;
}

void XmlScanner::appendText(std::string &out) const
{
    if (cdata_)
        out.append(text_);
    else
        decodeEntities(text_, out);
}

bool XmlScanner::skipMarkup()
{
    // At "<!" or "<?".
    if (startsWith(doc_, pos_, "<!--")) {
        const auto close = doc_.find("-->", pos_ + 4);
        if (close == std::string_view::npos)
            fail("unterminated comment");
        pos_ = close + 3;
        return true;
    }
    if (startsWith(doc_, pos_, "<![CDATA[")) {
        if (stack_.empty())
            fail("CDATA outside any element");
        const auto close = doc_.find("]]>", pos_ + 9);
        if (close == std::string_view::npos)
            fail("unterminated CDATA section");
        begin_ = pos_;
        text_ = doc_.substr(pos_ + 9, close - pos_ - 9);
        pos_ = end_ = close + 3;
        cdata_ = true;
        return false;
    }
    if (startsWith(doc_, pos_, "<?")) {
        const auto close = doc_.find("?>", pos_ + 2);
        if (close == std::string_view::npos)
            fail("unterminated processing instruction");
        pos_ = close + 2;
        return true;
    }
    if (startsWith(doc_, pos_, "<!DOCTYPE"))
        fail("a DOCTYPE, which workbook parts never hold");
    fail("unknown markup");
}

XmlScanner::Token XmlScanner::next()
{
    if (pendingEnd_) {
        pendingEnd_ = false;
        selfClosing_ = false;
        begin_ = end_;
        stack_.pop_back();
        return Token::End;
    }
    for (;;) {
        cdata_ = false;
        if (pos_ >= doc_.size()) {
            if (!stack_.empty())
                fail("the document ends inside an element");
            if (!fragment_ && !sawRoot_)
                fail("no root element");
            begin_ = end_ = pos_;
            return Token::Eof;
        }
        if (doc_[pos_] != '<') {
            const char *start = doc_.data() + pos_;
            const void *lt = std::memchr(start, '<', doc_.size() - pos_);
            const std::size_t stop =
                lt ? std::size_t(static_cast<const char *>(lt) - doc_.data()) : doc_.size();
            begin_ = pos_;
            text_ = doc_.substr(pos_, stop - pos_);
            pos_ = end_ = stop;
            if (stack_.empty() && !fragment_) {
                for (char c : text_)
                    if (!isSpace(c))
                        fail("text outside the root element");
                continue;
            }
            if (std::memchr(text_.data(), '&', text_.size())) {
                scratch_.clear();
                decodeEntities(text_, scratch_); // so a later decode cannot fail
            }
            return Token::Text;
        }
        if (pos_ + 1 >= doc_.size())
            fail("the document ends inside a tag");
        const char c = doc_[pos_ + 1];
        if (c == '!' || c == '?') {
            if (skipMarkup())
                continue;
            return Token::Text;
        }
        if (c == '/') {
            parseEndTag();
            return Token::End;
        }
        parseStartTag();
        return Token::Start;
    }
}

void XmlScanner::parseStartTag()
{
    if (stack_.empty() && sawRoot_ && !fragment_)
        fail("a second root element");
    begin_ = pos_;
    std::size_t i = pos_ + 1;
    while (i < doc_.size() && !endsName(doc_[i]))
        ++i;
    if (i == pos_ + 1)
        fail("a tag without a name");
    name_ = doc_.substr(pos_ + 1, i - pos_ - 1);
    attributes_.clear();
    for (;;) {
        while (i < doc_.size() && isSpace(doc_[i]))
            ++i;
        if (i >= doc_.size())
            fail("the document ends inside a tag");
        if (doc_[i] == '>' || doc_[i] == '/')
            break;
        const std::size_t nameBegin = i;
        while (i < doc_.size() && !endsName(doc_[i]))
            ++i;
        const auto attrName = doc_.substr(nameBegin, i - nameBegin);
        while (i < doc_.size() && isSpace(doc_[i]))
            ++i;
        if (attrName.empty() || i >= doc_.size() || doc_[i] != '=')
            fail("an attribute without a value");
        ++i;
        while (i < doc_.size() && isSpace(doc_[i]))
            ++i;
        if (i >= doc_.size() || (doc_[i] != '"' && doc_[i] != '\''))
            fail("an attribute value without quotes");
        const auto close = doc_.find(doc_[i], i + 1);
        if (close == std::string_view::npos)
            fail("an unterminated attribute value");
        const auto raw = doc_.substr(i + 1, close - i - 1);
        if (raw.find('<') != std::string_view::npos)
            fail("'<' inside an attribute value");
        attributes_.push_back({attrName, raw, doc_.substr(nameBegin, close + 1 - nameBegin)});
        i = close + 1;
    }
    selfClosing_ = doc_[i] == '/';
    if (selfClosing_) {
        if (i + 1 >= doc_.size() || doc_[i + 1] != '>')
            fail("'/' not followed by '>'");
        ++i;
    }
    pos_ = end_ = i + 1;
    if (stack_.size() >= kMaxDepth)
        fail("elements nested too deeply");
    stack_.push_back(name_);
    if (stack_.size() == 1)
        sawRoot_ = true;
    pendingEnd_ = selfClosing_;
}

void XmlScanner::parseEndTag()
{
    begin_ = pos_;
    std::size_t i = pos_ + 2;
    while (i < doc_.size() && !endsName(doc_[i]))
        ++i;
    name_ = doc_.substr(pos_ + 2, i - pos_ - 2);
    while (i < doc_.size() && isSpace(doc_[i]))
        ++i;
    if (i >= doc_.size() || doc_[i] != '>')
        fail("a malformed end tag");
    if (stack_.empty() || stack_.back() != name_)
        fail("an end tag that does not match its start tag");
    stack_.pop_back();
    selfClosing_ = false;
    pos_ = end_ = i + 1;
}

} // namespace xlsx
