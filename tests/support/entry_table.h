// The loaded entry table of a session (db/file_table.h) filled by hand for
// tests: entries with their texts in the description store, and the texts
// and names read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/desc_store.h"
#include "db/file_table.h"

namespace yorl::test {

// Appends a record to the table with its text (type, name, ext, size, date,
// listed 1; the other fields as blankfile leaves them). Returns its index.
inline int add_entry(Session& s, int type, const std::string& name, const std::string& ext,
                     uint32_t size, unsigned date, const std::string& text) {
  int i = s.Number_Files;
  s.file[i] = new_filelist();
  blankfile(s, i);
  filelist* f = s.file[i];
  f->type = static_cast<uint8_t>(type);
  std::snprintf(f->name, sizeof f->name, "%s", name.c_str());
  std::snprintf(f->ext, sizeof f->ext, "%s", ext.c_str());
  f->size = size;
  f->date = static_cast<uint16_t>(date);
  f->listed = 1;
  EXPECT_EQ(desc_alloc(s, i, static_cast<int>(text.size()) + 2), 0);
  EXPECT_EQ(desc_put(s, i, text.c_str()), 0);
  ++s.Number_Files;
  return i;
}

// Appends a record whose other fields stay zero: at most 8 and 3 characters
// of the name and extension; desc nullptr leaves it without text. Returns
// its index.
inline int add_bare_entry(Session& s, const char* name, const char* ext, const char* desc,
                          uint16_t listed = 1, uint8_t type = kEntryFile) {
  filelist* f = new_filelist();
  f->type = type;
  std::memcpy(f->name, name, strnlen(name, 8));
  std::memcpy(f->ext, ext, strnlen(ext, 3));
  f->listed = listed;
  const int i = s.Number_Files;
  s.file[s.Number_Files++] = f;
  if (desc != nullptr) {
    EXPECT_EQ(desc_alloc(s, i, static_cast<int>(std::strlen(desc)) + 2), 0);
    EXPECT_EQ(desc_put(s, i, desc), 0);
  }
  return i;
}

// The text of an entry.
inline std::string text_of(Session& s, int i) {
  std::string text(static_cast<size_t>(s.file[i]->desc_len < 0 ? 0 : s.file[i]->desc_len) + 1,
                   '\0');
  desc_get(s, i, text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

// "name.ext" of an entry (comment lines: their text).
inline std::string label(Session& s, int i) {
  const filelist* f = s.file[i];
  if (f->type > 1) return text_of(s, i);
  return std::string(f->name) + (f->ext[0] ? "." + std::string(f->ext) : "");
}
inline std::vector<std::string> labels(Session& s) {
  std::vector<std::string> v;
  for (int i = 0; i < s.Number_Files; ++i) v.push_back(label(s, i));
  return v;
}

}  // namespace yorl::test
