// An entry's names and path: "NAME.EXT" with its dot, the file's name on
// disk, and the file in its download path of the area.
#include "db/entry_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "board/session.h"
#include "core/area_record.h"

namespace yorl {
namespace {

filelist entry(const char* name, const char* ext, uint16_t path = 0) {
  filelist f;
  std::memcpy(f.name, name, std::min(std::strlen(name), sizeof f.name - 1));
  std::memcpy(f.ext, ext, std::min(std::strlen(ext), sizeof f.ext - 1));
  f.path = path;
  return f;
}

TEST(EntryName, Names) {
  struct Case {
    const char *name, *ext, *dos, *file;
  } cases[] = {
      {"DISKMAP", "ZIP", "DISKMAP.ZIP", "DISKMAP.ZIP"},
      {"README", "", "README.", "README"},
      // Blanks a damaged database left at the end of a field do not count.
      {"OLD  ", "T ", "OLD.T", "OLD.T"},
      {"LONGNAME", "EXT", "LONGNAME.EXT", "LONGNAME.EXT"},
  };
  for (const Case& c : cases) {
    const filelist f = entry(c.name, c.ext);
    EXPECT_EQ(entry_dos_name(&f), c.dos) << c.name;
    char buf[kEntryDosNameBytes];
    EXPECT_EQ(entry_dos_name(&f, buf), std::strlen(c.dos)) << c.name;
    EXPECT_STREQ(buf, c.dos) << c.name;
    EXPECT_EQ(entry_file_name(&f), c.file) << c.name;
  }
}

class EntryPath : public ::testing::Test {
 protected:
  void SetUp() override {
    area[0] = new arealist();
    area[0]->set_text(AreaField::kPath1, "C:\\FILES\\A");
    area[0]->set_text(AreaField::kPath2, "D:\\CD\\");
    Number_Areas = 1;
  }
  void TearDown() override {
    delete area[0];
    area[0] = nullptr;
    Number_Areas = 0;
  }

  Session& s = program_session();
};

TEST_F(EntryPath, FolderAndPath) {
  struct Case {
    int area;
    filelist f;
    const char *folder, *path;
  } cases[] = {
      {0, entry("UNO", "ZIP", 0), "C:\\FILES\\A\\", "C:\\FILES\\A\\UNO.ZIP"},
      {0, entry("README", "", 1), "D:\\CD\\", "D:\\CD\\README"},
      // A path the area does not have, an area that is not loaded.
      {0, entry("UNO", "ZIP", 2), "", "\\UNO.ZIP"},
      {1, entry("UNO", "ZIP", 0), "", "\\UNO.ZIP"},
      {-1, entry("UNO", "ZIP", 0), "", "\\UNO.ZIP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entry_folder(s, c.area, &c.f), c.folder) << c.path;
    EXPECT_EQ(entry_path(s, c.area, &c.f), c.path) << c.path;
  }
}

}  // namespace
}  // namespace yorl
