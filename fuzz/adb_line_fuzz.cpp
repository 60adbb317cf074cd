// Fuzz target of the area database line format (DIRnnnn.ADB, PUBDIR.ADB):
// an image is split into groups and each group decoded; the grouping must
// cover the image in order, and an entry that the line format holds whole
// must come back the same after encoding (after one pass, which settles
// the forms a decoder accepts and an encoder never writes).
#include <vector>

#include "core/adb_line.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

namespace {

AdbEntry decode_lines(const unsigned char* lines, int count) {
  AdbEntry e;
  adb_decode(lines, count, &e);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<AdbGroup> groups = adb_split_groups(data, size);
  const size_t lines = size / kAdbLineSize;
  size_t next = 0;
  for (const AdbGroup& g : groups) {
    FUZZ_CHECK(g.first == next);
    FUZZ_CHECK(g.count >= 1 && g.count <= kAdbMaxGroupLines);
    next = g.first + static_cast<size_t>(g.count);
    FUZZ_CHECK(next <= lines);
    const unsigned char* at = data + g.first * kAdbLineSize;
    FUZZ_CHECK(adb_group_key(at, g.count).size() == static_cast<size_t>(g.count) * kAdbLineSize);
    FUZZ_CHECK(g.skip == (adb_line_type(at) == kAdbSkip));

    AdbEntry first = decode_lines(at, g.count);
    std::vector<unsigned char> buf(kAdbGroupBytes);
    const AdbEncoded enc = adb_encode(first, static_cast<uint16_t>(g.first), buf.data());
    FUZZ_CHECK(enc.count >= 0 && enc.count <= kAdbMaxGroupLines);
    if (enc.count == 0 || enc.clipped) continue;
    // What was encoded reads back as one group of the same lines.
    FUZZ_CHECK(adb_group_length(buf.data(), enc.count) == enc.count);
    const AdbEntry settled = decode_lines(buf.data(), enc.count);
    const AdbEncoded again = adb_encode(settled, 7, buf.data());
    FUZZ_CHECK(!again.clipped && again.count == enc.count);
    FUZZ_CHECK(decode_lines(buf.data(), again.count) == settled);
  }
  FUZZ_CHECK(next == lines);  // every line belongs to a group
  return 0;
}
