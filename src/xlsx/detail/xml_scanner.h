#pragma once
// A small forward-only XML tokenizer for the big parts of a workbook (the sheet data and the
// shared strings), where a DOM would cost several times the part's size. It checks what a
// well-formed document needs (matching tags, quoted attributes, known entities), rejects
// DOCTYPEs outright (no entity is ever defined or expanded) and reports byte offsets, so the
// caller can copy untouched elements back verbatim.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xlsx {

class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlScanner {
public:
    enum class Token { Start, End, Text, Eof };

    // `fragment`: the input is element content (several elements and text at top level).
    explicit XmlScanner(std::string_view doc, bool fragment = false);

    Token next();

    // Current element (Start and End tokens): the qualified name and the part after ':'.
    std::string_view name() const { return name_; }
    std::string_view localName() const;
    // True for the Start token of an empty-element tag; its End token follows at once.
    bool selfClosing() const { return selfClosing_; }
    // Elements open around the current token (the current Start counts).
    std::size_t depth() const { return stack_.size(); }

    // Byte range of the current token in the input.
    std::size_t begin() const { return begin_; }
    std::size_t end() const { return end_; }

    // Raw (undecoded) value of the current start tag's attribute with this local name.
    bool attribute(std::string_view localName, std::string_view &raw) const;
    struct Attribute {
        std::string_view name;
        std::string_view raw;    // the value as written, without quotes
        std::string_view quoted; // the whole `name="value"` text
    };
    const std::vector<Attribute> &attributes() const { return attributes_; }

    // Text token: the raw text (CDATA sections are given without their markers).
    std::string_view text() const { return text_; }
    bool isCData() const { return cdata_; }

    // Appends the current text, decoded, to `out`.
    void appendText(std::string &out) const;

private:
    [[noreturn]] void fail(const char *what) const;
    void parseStartTag();
    void parseEndTag();
    bool skipMarkup(); // comments, processing instructions; false when it was CDATA

    std::string_view doc_;
    std::size_t pos_ = 0;
    bool fragment_;
    bool sawRoot_ = false;
    bool pendingEnd_ = false;
    std::vector<std::string_view> stack_;
    std::string_view name_, text_;
    bool selfClosing_ = false, cdata_ = false;
    std::size_t begin_ = 0, end_ = 0;
    std::vector<Attribute> attributes_;
    std::string scratch_;
};

// Decodes the five predefined entities and character references; throws XmlError on others.
void decodeEntities(std::string_view raw, std::string &out);
std::string decodeEntities(std::string_view raw);

// Spreadsheet string escapes: "_x000D_" is U+000D, "_x005F_" a literal underscore.
std::string decodeCellEscapes(std::string_view text);

// Text ready for element content or a quoted attribute: markup characters as entities, and
// characters XML cannot hold (and a literal "_xHHHH_") as spreadsheet escapes. Formulas take
// no spreadsheet escapes.
void appendEscapedText(std::string &out, std::string_view text, bool cellEscapes = true);

std::string_view localPart(std::string_view qualifiedName);

} // namespace xlsx
