// The area view: an area as its next load will have it (the database with
// the upload file of an upload area and the pending file merged in), read
// without writing or removing anything; and the areas without one.
#include "db/area_view.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/area_db.h"
#include "db/db_fixture.h"

namespace yorl::test {
namespace {

using AreaViewTest = DbTest;

constexpr unsigned kD1 = dos_date(1994, 3, 15);
constexpr unsigned kD2 = dos_date(1996, 7, 1);

// Each case's view, put in the table, lists the entries given, which are
// what the load then loads from the same files (where the load merges:
// without a database or pending file it leaves an upload file alone until
// the sysop lets it make the database), and reading it changed no file.
// The upload cases are the public and the private upload area (the last
// two of the list), whose upload files the load merges before the pending
// file.
TEST_F(AreaViewTest, ViewIsWhatTheNextLoadLoads) {
  const std::string comment = "A comment between the files";
  const std::string db = file_entry(0, "ALPHA", "ZIP", 10, kD1, "first") + text_lines(1, comment) +
                         file_entry(2, "GAMMA", "TXT", 30, kD1, "third\nof two lines");
  const std::string pending = file_entry(0, "DELTA", "ARJ", 40, kD2, "added from the shell");
  const std::string replacing = file_entry(0, "ALPHA", "ZIP", 11, kD2, "alpha again");
  const std::string upload = file_entry(0, "UPLOAD1", "ZIP", 50, kD2, "uploaded");
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    int area;  // 0 a regular area, 1 public uploads, 2 private uploads
    std::string db, pending, upload;
    V want;
    std::string first_text;
  };
  const Case cases[] = {
      {"database only", 0, db, "", "", V{"ALPHA.ZIP", comment, "GAMMA.TXT"}, "first"},
      {"pending after the database's entries", 0, db, pending, "",
       V{"ALPHA.ZIP", comment, "GAMMA.TXT", "DELTA.ARJ"}, "first"},
      {"pending, one the database lists already (left out)", 0, db, replacing + pending, "",
       V{"ALPHA.ZIP", comment, "GAMMA.TXT", "DELTA.ARJ"}, "first"},
      {"pending without a database", 0, "", pending, "", V{"DELTA.ARJ"}, "added from the shell"},
      {"public uploads: upload file, then pending", 1, db, pending, upload,
       V{"ALPHA.ZIP", comment, "GAMMA.TXT", "UPLOAD1.ZIP", "DELTA.ARJ"}, "first"},
      {"private uploads: upload file alone", 2, "", "", upload, V{"UPLOAD1.ZIP"}, "uploaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(board_.host("YORL/MAIN"));
    board_.mkdirs("YORL/MAIN");
    for (int a = 0; a <= kMaxAreas; ++a) {
      delete area[a];
      area[a] = nullptr;
    }
    Number_Areas = 0;
    add_area("Files");
    add_area("Public Uploads");
    add_area("Private Uploads");
    char name[40];
    std::snprintf(name, sizeof name, "YORL/MAIN/DIR%04d.NEW", c.area);
    const char* upload_file = c.area == 2 ? "YORL/MAIN/PRIVDIR.ADB" : "YORL/MAIN/PUBDIR.ADB";
    for (const auto& [rel, bytes] :
         {std::pair{db_rel(c.area), c.db}, std::pair{std::string(name), c.pending},
          std::pair{std::string(upload_file), c.upload}}) {
      if (!bytes.empty()) {
        ASSERT_TRUE(board_.write(rel, bytes)) << rel;
      }
    }
    const auto before = snapshot(board_);
    AreaBytes bytes;
    ASSERT_EQ(read_area_view(s, 0, c.area, &bytes), 0);
    ASSERT_GE(load_area_view(s, c.area, view_of(bytes)), 0);
    const V viewed = labels(s);
    EXPECT_EQ(viewed, c.want);
    EXPECT_EQ(text_of(s, 0), c.first_text);
    freefilelist(s);
    EXPECT_TRUE(snapshot(board_) == before) << "the view wrote or removed a file";
    EXPECT_EQ(area_has_waiting(s, 0, c.area), !c.pending.empty() || !c.upload.empty());
    if (c.db.empty() && c.pending.empty()) continue;
    ASSERT_GE(readfilelist_unsorted(s, c.area), 0);
    EXPECT_EQ(viewed, labels(s));
    freefilelist(s);
  }
}

// No database and nothing waiting: no area to read, as for the load; a
// folder in the database's place counts as no database there too.
TEST_F(AreaViewTest, AreaWithoutLines) {
  add_area("Empty");
  add_area("A folder");
  add_area("Public Uploads");
  add_area("Private Uploads");
  AreaBytes bytes;
  EXPECT_EQ(read_area_view(s, 0, 0, &bytes), kViewNoArea);
  EXPECT_FALSE(area_has_waiting(s, 0, 0));
  board_.mkdirs(db_rel(1));
  EXPECT_EQ(read_area_view(s, 0, 1, &bytes), kViewNoArea);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace yorl::test
