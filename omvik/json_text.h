#pragma once
// JSON text for names that are raw bytes of the input.

#include <string>
#include <string_view>

namespace omvik {

// Appends `bytes` to `out` as one quoted JSON string (RFC 8259).
//
// Well-formed UTF-8 is copied as it is, U+2028, U+2029 and 0x7F included.
// Ill-formed bytes are replaced the way Unicode 3.9 recommends and the
// WHATWG decoder, ICU and Python's "replace" do: each maximal subpart of an
// ill-formed sequence becomes one U+FFFD, written as its three UTF-8 bytes.
// A maximal subpart is the longest start of a well-formed sequence that
// cannot be completed (a lead byte and the continuation bytes that fit it,
// cut by the end or by a byte that does not fit), or else one single byte.
// So "\xE2\x82" is one U+FFFD and "\xFF\xFF" two; overlong forms (C0, C1,
// E0 80..9F, F0 80..8F), surrogates (ED A0..BF), code points above 10FFFF
// (F4 90.., F5..FF) and stray continuation bytes are ill-formed.
//
// Escapes: \" \\ \b \f \n \r \t, every other byte below 0x20 as \u00xx with
// lowercase hex; nothing else is escaped. Allocates only as `out` grows.
void append_json_string(std::string& out, std::string_view bytes);

}  // namespace omvik
