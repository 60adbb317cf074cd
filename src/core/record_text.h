// Text fields of byte-image records as std::string: thin wrappers over
// tostruct/fromstruct so every codec stores and reads texts with exactly the
// field helpers' rules (trailing blanks dropped, cut to width, zero padding,
// a zero byte after the field).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yorl {

// The text a field of `width` bytes holds: up to its first zero byte,
// trailing blanks removed (fromstruct with pad 0).
std::string field_text(const uint8_t* field, int width);
// The text up to the first zero byte within `width` bytes, nothing removed.
std::string field_zstring(const uint8_t* field, int width);
// Stores text with tostruct: the field's width bytes and the byte after it
// (field[width]) are written. A zero byte inside text ends it.
void store_text(uint8_t* field, std::string_view text, int width);
// The text that store_text would leave in a field of that width.
std::string stored_text(std::string_view text, int width);

}  // namespace yorl
