#pragma once
// JSON text for names that are raw bytes of the input.

#include <string>
#include <string_view>

namespace omvik {

// Appends `bytes` to `out` as one quoted JSON string (RFC 8259).
//
// Well-formed UTF-8 is copied as it is, U+2028, U+2029 and 0x7F included.
// Each maximal run of bytes that is not well-formed UTF-8 becomes a single
// U+FFFD, written as its three UTF-8 bytes: "\xE2\x82" and "\xFF\xFF" are
// one each, "\xFF" "a" "\xFF" two. A run ends at ASCII or at the start of a
// well-formed sequence. Overlong forms (C0, C1, E0 80..9F, F0 80..8F),
// surrogates (ED A0..BF), code points above 10FFFF (F4 90.., F5..FF), stray
// continuation bytes and sequences cut short are ill-formed.
//
// Escapes: \" \\ \b \f \n \r \t, every other byte below 0x20 as \u00xx with
// lowercase hex; nothing else is escaped. Allocates only as `out` grows.
void append_json_string(std::string& out, std::string_view bytes);

// The same for a graph's name as a token of the text format, with the
// escapes omvik writes in names (formats/token_escape.h: '%' and two
// upper-case hex digits of a whitespace byte or of '%') decoded, so that the
// string holds the name as the user wrote it: "ethyl%20alcohol" is "ethyl
// alcohol", "5%25" is "5%". Every other '%' is kept as it is.
void append_json_name(std::string& out, std::string_view token);

}  // namespace omvik
