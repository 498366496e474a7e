#pragma once
// Names and labels as tokens of the text format, whose reader splits at
// whitespace: each C-locale whitespace byte (0x09-0x0D, 0x20) and each '%'
// is written as '%' and two upper-case hex digits ("a b" -> "a%20b", "5%" ->
// "5%25"); every other byte is kept. Escaping '%' too keeps distinct texts
// distinct. Only omvik's JSON output decodes it (omvik/json_text.h).

#include <string>
#include <string_view>

namespace omvik {

// Appends `text`, escaped, to `out`.
void append_escaped(std::string& out, std::string_view text);

std::string escaped(std::string_view text);

// Text that is already made of tokens (a rest of line in a gspan file) as one
// token: each whitespace byte escaped, every other byte kept, '%' included,
// so that tokens copied between the two formats stay byte for byte the same.
std::string joined_token(std::string_view text);

}  // namespace omvik
