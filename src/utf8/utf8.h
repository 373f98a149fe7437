#pragma once
// UTF-8 by hand, for the code that must not depend on a toolkit: the window-system back
// ends, the .xlsx reader and the contact name key. Ill-formed input never reads past the
// text and never yields a code point it does not hold.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Appends the UTF-8 form of `code`. A surrogate or a value beyond U+10FFFF, which have
// none, is written as U+FFFD.
void append(std::string &out, char32_t code);
std::string encode(char32_t code);

// Decodes the character that starts at `at` and moves `at` past it. A sequence that is
// not well-formed UTF-8 (a stray continuation byte, a lead byte without all of its
// continuation bytes, an overlong form, a surrogate, a value beyond U+10FFFF) yields
// U+FFFD and moves `at` past its first byte only. `at` must lie before the text's end.
char32_t decodeNext(std::string_view text, std::size_t &at);

} // namespace utf8
