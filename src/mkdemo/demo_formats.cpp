// CRC-32, stored ZIP archives, GIF87a pictures and PCBoard DIR lines.
#include "mkdemo/demo_formats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "core/adb_line.h"

namespace yorl::demo {
namespace {

void put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

// Packs variable-width LZW codes least significant bit first and cuts the
// stream into the GIF's data sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  void put(int code, int width) {
    acc_ |= static_cast<uint32_t>(code) << nbits_;
    nbits_ += width;
    while (nbits_ >= 8) {
      bytes_.push_back(static_cast<char>(acc_ & 0xFF));
      acc_ >>= 8;
      nbits_ -= 8;
    }
  }
  std::string blocks() {
    if (nbits_ > 0) bytes_.push_back(static_cast<char>(acc_ & 0xFF));
    nbits_ = 0;
    acc_ = 0;
    std::string out;
    for (size_t i = 0; i < bytes_.size(); i += 255) {
      const size_t n = std::min<size_t>(255, bytes_.size() - i);
      out.push_back(static_cast<char>(n));
      out.append(bytes_, i, n);
    }
    out.push_back('\0');
    return out;
  }

 private:
  uint32_t acc_ = 0;
  int nbits_ = 0;
  std::string bytes_;
};

// GIF's LZW: a clear code first, a new dictionary entry per emitted code,
// the code width growing once the entry just made needs another bit, and a
// clear code when the 4096 entries are used up.
std::string lzw_encode(const std::vector<uint8_t>& pixels, int min_code_size) {
  const int clear = 1 << min_code_size;
  const int eoi = clear + 1;
  int next = eoi + 1;
  int width = min_code_size + 1;
  std::unordered_map<uint32_t, int> dict;
  CodeWriter w;
  w.put(clear, width);
  int prefix = pixels.empty() ? 0 : pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | pixels[i];
    auto it = dict.find(key);
    if (it != dict.end()) {
      prefix = it->second;
      continue;
    }
    w.put(prefix, width);
    if (next < 4096) {
      dict.emplace(key, next);
      if (next == (1 << width) && width < 12) ++width;
      ++next;
    } else {
      w.put(clear, width);
      dict.clear();
      next = eoi + 1;
      width = min_code_size + 1;
    }
    prefix = pixels[i];
  }
  w.put(prefix, width);
  w.put(eoi, width);
  return w.blocks();
}

}  // namespace

uint32_t crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = make_crc_table();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string zip_stored(const std::vector<ZipMember>& members) {
  std::string out;
  std::string central;
  for (const ZipMember& m : members) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = crc32(m.data);
    const uint32_t size = static_cast<uint32_t>(m.data.size());
    put32(&out, 0x04034B50);  // local file header
    put16(&out, 10);          // version needed: 1.0 (stored)
    put16(&out, 0);           // flags
    put16(&out, 0);           // method: stored
    put16(&out, m.time);
    put16(&out, m.date);
    put32(&out, crc);
    put32(&out, size);  // compressed size
    put32(&out, size);  // uncompressed size
    put16(&out, static_cast<uint32_t>(m.name.size()));
    put16(&out, 0);  // extra field length
    out += m.name;
    out += m.data;

    put32(&central, 0x02014B50);  // central directory header
    put16(&central, 20);          // made by: MS-DOS, version 2.0
    put16(&central, 10);
    put16(&central, 0);
    put16(&central, 0);
    put16(&central, m.time);
    put16(&central, m.date);
    put32(&central, crc);
    put32(&central, size);
    put32(&central, size);
    put16(&central, static_cast<uint32_t>(m.name.size()));
    put16(&central, 0);     // extra field length
    put16(&central, 0);     // comment length
    put16(&central, 0);     // disk number start
    put16(&central, 0);     // internal attributes
    put32(&central, 0x20);  // external attributes: archive
    put32(&central, offset);
    central += m.name;
  }
  const uint32_t cd_offset = static_cast<uint32_t>(out.size());
  out += central;
  put32(&out, 0x06054B50);  // end of central directory
  put16(&out, 0);
  put16(&out, 0);
  put16(&out, static_cast<uint32_t>(members.size()));
  put16(&out, static_cast<uint32_t>(members.size()));
  put32(&out, static_cast<uint32_t>(central.size()));
  put32(&out, cd_offset);
  put16(&out, 0);  // comment length
  return out;
}

std::string gif87a(int width, int height, int bits, int seed) {
  bits = std::clamp(bits, 1, 8);
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  const int colours = 1 << bits;
  std::string out = "GIF87a";
  put16(&out, static_cast<uint32_t>(width));
  put16(&out, static_cast<uint32_t>(height));
  // Global colour table present, colour resolution and table size `bits`.
  out.push_back(static_cast<char>(0x80 | ((bits - 1) << 4) | (bits - 1)));
  out.push_back('\0');  // background colour index
  out.push_back('\0');  // pixel aspect ratio: none given
  for (int i = 0; i < colours; ++i) {
    // A sea-to-sunset ramp, shifted by the seed.
    const int t = (i * 255) / (colours > 1 ? colours - 1 : 1);
    out.push_back(static_cast<char>((t + seed * 40) & 0xFF));
    out.push_back(static_cast<char>((255 - t / 2 + seed * 15) & 0xFF));
    out.push_back(static_cast<char>((255 - t + seed * 70) & 0xFF));
  }
  out.push_back(',');  // image descriptor
  put16(&out, 0);
  put16(&out, 0);
  put16(&out, static_cast<uint32_t>(width));
  put16(&out, static_cast<uint32_t>(height));
  out.push_back('\0');  // no local colour table, not interlaced
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int band = std::max(1, height / colours);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Horizontal bands with a wave on them: long runs compress well.
      const int wave = ((x / 16 + seed) % 8 < 4) ? 0 : 1;
      pixels[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>((y / band + wave + seed) % colours);
    }
  }
  const int min_code_size = bits < 2 ? 2 : bits;
  out.push_back(static_cast<char>(min_code_size));
  out += lzw_encode(pixels, min_code_size);
  out.push_back(';');  // trailer
  return out;
}

uint16_t dos_date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t dos_time(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

std::string dir_date(uint16_t packed) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", (packed >> 5) & 15, packed & 31,
                (packed >> 9) + 80);
  return buf;
}

std::string pcb_dir_entry(std::string_view name, std::string_view ext, uint32_t size, uint16_t date,
                          const std::vector<std::string>& desc) {
  const std::string file = adb_file_name(name, ext);
  char head[64];
  std::snprintf(head, sizeof head, "%-12s %8lu  %s  ", file.c_str(),
                static_cast<unsigned long>(size), dir_date(date).c_str());
  std::string out = head;
  out += desc.empty() ? std::string() : desc[0].substr(0, 45);
  out += "\r\n";
  for (size_t i = 1; i < desc.size(); ++i) {
    out += std::string(31, ' ') + (desc[i].empty() ? "|" : "| " + desc[i].substr(0, 45)) + "\r\n";
  }
  return out;
}

}  // namespace yorl::demo
