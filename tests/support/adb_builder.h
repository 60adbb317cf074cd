// Test data of the area database and the area list: a database image built
// entry by entry with the line encoders, and area records with the texts a
// test names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/area_record.h"

namespace yorl::test {

// An area database built line by line; each entry gets the next sequence
// number, as savefilelist numbers them.
class AdbBuilder {
 public:
  // A file entry: its header and one description line per text of desc.
  AdbBuilder& file(const std::string& name, const std::string& ext, uint32_t size, uint16_t date,
                   const std::vector<std::string>& desc) {
    unsigned char line[kAdbLineSize];
    adb_put_header(line, seq_, name, ext, size, date);
    add(line);
    for (size_t k = 0; k < desc.size(); ++k) {
      adb_put_description(line, seq_, static_cast<int>(k), desc[k]);
      add(line);
    }
    ++seq_;
    return *this;
  }
  // The same for a file of 100 bytes.
  AdbBuilder& file(const std::string& name, const std::string& ext, uint16_t date = 0,
                   const std::vector<std::string>& desc = {""}) {
    return file(name, ext, 100, date, desc);
  }
  AdbBuilder& percent(const std::string& after_percent) {
    unsigned char line[kAdbLineSize];
    adb_put_percent(line, seq_++, after_percent);
    add(line);
    return *this;
  }
  AdbBuilder& text(const std::string& t) {
    unsigned char lines[2 * kAdbLineSize];
    adb_put_text(lines, seq_++, t);
    bytes_.append(reinterpret_cast<const char*>(lines), sizeof lines);
    return *this;
  }
  // A raw line: type byte, sequence, the rest zero.
  AdbBuilder& raw(int type, uint16_t seq) {
    unsigned char line[kAdbLineSize] = {};
    line[0] = static_cast<unsigned char>(type);
    line[1] = static_cast<unsigned char>(seq & 0xFF);
    line[2] = static_cast<unsigned char>(seq >> 8);
    add(line);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  void add(const unsigned char* line) {
    bytes_.append(reinterpret_cast<const char*>(line), kAdbLineSize);
  }
  std::string bytes_;
  uint16_t seq_ = 0;
};

// An area record with the given texts (sort keys 0, update flag 0).
inline arealist make_area(const std::string& name, const std::string& desc = "",
                          const std::string& path1 = "", const std::string& dirfile = "") {
  arealist a;
  a.set_text(AreaField::kName, name);
  a.set_text(AreaField::kDescription, desc);
  a.set_text(AreaField::kPath1, path1);
  a.set_text(AreaField::kDirFile, dirfile);
  return a;
}

}  // namespace yorl::test
