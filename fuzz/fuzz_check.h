// What every fuzz target shares: FUZZ_CHECK, which stops the run with the
// failed condition when a reader breaks one of its promises (libFuzzer then
// keeps the input as a crash), and views of the input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace yorl::fuzz {

inline std::string_view text_of(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

inline std::span<const uint8_t> bytes_of(const uint8_t* data, size_t size) {
  return std::span<const uint8_t>(data, size);
}

inline const unsigned char* uchars(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// The input cut in two at a place its first two bytes choose (the rest of
// the input is divided): for readers that take two files at once.
inline void split_input(const uint8_t* data, size_t size, std::string_view* a,
                        std::string_view* b) {
  if (size < 2) {
    *a = text_of(data, size);
    *b = {};
    return;
  }
  const size_t rest = size - 2;
  const size_t at = rest == 0 ? 0 : (static_cast<size_t>(data[0] | data[1] << 8) % (rest + 1));
  *a = text_of(data + 2, at);
  *b = text_of(data + 2 + at, rest - at);
}

}  // namespace yorl::fuzz
