// Any bytes as a conversion stamp: refused, or read into fields whose text
// reads back to the same stamp, which agrees with itself field for field.
// Must not crash or run into undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/conversion_stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto stamp = omvik::ConversionStamp::parse(text);
    if (!stamp) return 0;
    const auto again = omvik::ConversionStamp::parse(stamp->text());
    if (!again || again->text() != stamp->text() || stamp->text() != text) std::abort();
    if (omvik::first_difference(*stamp, *again)) std::abort();
    return 0;
}
