// The digest of the loaded table: it follows every field a save writes
// (kind, name, extension, size, date, listing status, text, the entries'
// order) and none that is never saved (order index, found on disk, path,
// pending command), also with the texts in expanded memory.
#include "db/table_digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "db/db_fixture.h"
#include "support/entry_table.h"

namespace yorl::test {
namespace {

class TableDigestTest : public DbTest {
 protected:
  // A file entry, a percent line and another file entry.
  void fill() {
    freefilelist(s);
    add_entry(s, kEntryFile, "DISKMAP", "ZIP", 1739, 0x1E6E, "Shows clusters\nFreeware");
    add_entry(s, kEntryPercent, "", "", 0, 0, "%C:\\PCB\\HDR");
    add_entry(s, kEntryFile, "UNDEL30", "ZIP", 599, 0x1CE1, "Brings files back");
  }
};

TEST_F(TableDigestTest, FollowsWhatASaveWritesAndNothingElse) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool differs;
  } cases[] = {
      {"the kind", [] { file[1]->type = kEntryText; }, true},
      {"the name", [] { file[0]->name[0] = 'X'; }, true},
      {"the extension", [] { std::strcpy(file[0]->ext, "ARJ"); }, true},
      {"the size", [] { file[2]->size = 600; }, true},
      {"the date", [] { file[2]->date = 0x1CE2; }, true},
      {"the listing status", [] { file[0]->listed = 0; }, true},
      {"a text of the same length", [this] { desc_put(s, 2, "Brings files BACK"); }, true},
      {"a longer text",
       [this] {
         desc_realloc(s, 0, 40);
         desc_put(s, 0, "Shows clusters\nFreeware\nv2");
       },
       true},
      {"the order of the entries", [] { std::swap(file[0], file[2]); }, true},
      {"an entry less", [] { --Number_Files; }, true},
      {"the order index", [] { file[0]->order = 7; }, false},
      {"found on disk", [] { file[0]->ondisk = 1; }, false},
      {"the path index", [] { file[2]->path = 2; }, false},
      {"a pending command", [] { file[0]->command = kCmdMove; }, false},
      {"nothing", [] {}, false},
  };
  for (bool ems : {false, true}) {
    if (ems) {
      freefilelist(s);
      desc_store_reset(s);
      ASSERT_EQ(platform::ems_configure(4), 4u);
      ASSERT_EQ(EMS_init(s), 0);
    }
    for (const Case& c : cases) {
      fill();
      const uint64_t before = table_digest(s);
      c.change();
      EXPECT_EQ(table_digest(s) != before, c.differs) << c.what << (ems ? " (EMS)" : "");
      if (Number_Files == 2) ++Number_Files;  // give the last entry back for freefilelist
    }
  }
}

}  // namespace
}  // namespace yorl::test
