// CONFINFO.DAT codec.
#include "core/confinfo.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/record_text.h"

namespace yorl {

// Converts conference index settings between the file image and the records. Reading takes the
// record length from the image and carries one buffer from conference to conference, while writing
// uses the fixed length. encode_confinfo leaves its records untouched, so reduce_indexing_flags is
// the separate step that brings them in line with the image.
int apply_confinfo(std::span<const uint8_t> image, std::span<conflist> confs) {
  size_t r = image.size() >= 2 ? get_u16le(image.data()) : 0;
  if (r == 0) {
    for (conflist& c : confs) {
      c.index_name.clear();
      c.use_indexing = 0;
    }
    return 0;
  }
  std::vector<uint8_t> record(std::max<size_t>(r, kConfInfoFlagOffset + 1), 0);
  size_t pos = 2;
  int whole = 0;
  for (conflist& c : confs) {
    // With r = 52 and an 80-byte image, the first conference gets 52 bytes, the second the
    // remaining 26 and later ones none. The second therefore keeps the first one's flag, as byte
    // 50 is not overwritten.
    size_t n = pos < image.size() ? std::min(r, image.size() - pos) : 0;
    if (n > 0) std::memcpy(record.data(), image.data() + pos, n);
    pos += n;
    if (n == r) ++whole;
    c.index_name =
        stored_text(field_zstring(record.data(), kConfInfoNameWidth), kConfInfoNameWidth);
    c.use_indexing = record[kConfInfoFlagOffset];
  }
  return whole;
}

std::vector<uint8_t> encode_confinfo(std::span<const conflist> confs) {
  std::vector<uint8_t> image(2 + confs.size() * kConfInfoRecordLength, 0);
  put_u16le(image.data(), kConfInfoRecordLength);
  uint8_t* p = image.data() + 2;
  for (const conflist& c : confs) {
    // tostruct writes the byte after the 50-byte name: the flag's place,
    // which is set right after.
    store_text(p, c.index_name, kConfInfoNameWidth);
    p[kConfInfoFlagOffset] = c.use_indexing & 1;
    p[kConfInfoFlagOffset + 1] = 0;
    p += kConfInfoRecordLength;
  }
  return image;
}

void reduce_indexing_flags(std::span<conflist> confs) {
  for (conflist& c : confs) c.use_indexing &= 1;
}

}  // namespace yorl
