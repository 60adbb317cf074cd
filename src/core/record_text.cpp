// Text fields of byte-image records through the field helpers.
#include "core/record_text.h"

#include <cstring>
#include <vector>

#include "core/fields.h"

namespace yorl {

// Moves text between strings and fixed-width fields through the helpers of fields.h; stored_text
// chains a store and a read to give what a field would keep.
std::string field_text(const uint8_t* field, int width) {
  if (width <= 0) return {};
  std::vector<char> out(static_cast<size_t>(width) + 1);
  fromstruct(out.data(), field, width, 0);
  return std::string(out.data());
}

std::string field_zstring(const uint8_t* field, int width) {
  if (width <= 0) return {};
  const auto* p = reinterpret_cast<const char*>(field);
  return std::string(p, ::strnlen(p, static_cast<size_t>(width)));
}

void store_text(uint8_t* field, std::string_view text, int width) {
  // tostruct takes a C string and a view need not be terminated, so the text is copied first.
  std::string z(text.substr(0, text.find('\0')));
  tostruct(field, z.c_str(), width);
}

std::string stored_text(std::string_view text, int width) {
  if (width <= 0) return {};
  std::vector<uint8_t> buf(static_cast<size_t>(width) + 1);
  store_text(buf.data(), text, width);
  return field_zstring(buf.data(), width);
}

}  // namespace yorl
