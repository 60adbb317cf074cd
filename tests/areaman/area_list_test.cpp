// The area list file: loading (upload areas found or appended, rebuilt from
// the conference, the trailing partial record, the refusal of a list that
// does not fit, a missing list created or declined, out of memory) and
// saving (byte-for-byte regular records, the safe replacement when the
// write fails, the table released in every case).
#include "areaman/area_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "areaman_fixture.h"
#include "db/sortfile.h"
#include "platform/dos_file.h"
#include "ui/keys.h"

namespace yorl::amtest {
namespace {

class AreaList : public BoardTest {};

// Copies the records by value, so that they can still be compared after savearealist() has
// released the table that area[] points into.
std::vector<arealist> loaded() {
  std::vector<arealist> out;
  for (int i = 0; i < Number_Areas; ++i) out.push_back(*area[i]);
  return out;
}

// Checks the last two records of the loaded table against the conference they were rebuilt from.
// The public area comes first, then the private one.
void expect_upload_areas(const conflist& c) {
  ASSERT_GE(Number_Areas, 2);
  const arealist& pub = *area[Number_Areas - 2];
  const arealist& priv = *area[Number_Areas - 1];
  EXPECT_EQ(pub.name(), "Public Uploads");
  EXPECT_EQ(priv.name(), "Private Uploads");
  // The record holds the conference's upload directory without its last character.
  EXPECT_EQ(pub.path(1), c.pub_upload_dir.substr(0, c.pub_upload_dir.size() - 1));
  EXPECT_EQ(priv.path(1), c.priv_upload_dir.substr(0, c.priv_upload_dir.size() - 1));
  EXPECT_EQ(pub.dirfile(), c.pub_dir_file);
  EXPECT_EQ(priv.dirfile(), c.priv_dir_file);
  EXPECT_EQ(pub.path(2), "");
  EXPECT_EQ(pub.update_flag(), 0);
  EXPECT_EQ(priv.update_flag(), 0);
  // Code 2: Date ascending, Extension ascending; code 3: Extension
  // descending, then the default primary key and order.
  EXPECT_EQ(pub.sort_key1(), kSortDate);
  EXPECT_EQ(pub.sort_key2(), kSortExtension);
  EXPECT_EQ(priv.sort_key1(), kSortExtension);
  EXPECT_EQ(priv.sort_order1(), kSortDescending);
  // Code 3 gives one sort choice, so the secondary key is whatever the default primary key is at
  // the time of the load.
  EXPECT_EQ(priv.sort_key2(), Settings.Def_Op1);
}

TEST_F(AreaList, FileNames) {
  EXPECT_EQ(area_list_file(s, 0), "C:\\YORL\\MAIN\\AREAS.LST");
  EXPECT_EQ(area_list_file(s, 3), "C:\\YORL\\CONF0003\\AREAS.LST");
  EXPECT_EQ(area_list_file(s, 123), "C:\\YORL\\CONF0123\\AREAS.LST");
}

TEST_F(AreaList, UploadAreasFoundOrAppended) {
  struct Case {
    const char* what;
    std::vector<arealist> file;
    int want;
  } cases[] = {
      {"three records ending in the upload areas",
       {make_area("Games", "Game files", "C:\\FILES\\A"),
        make_area("Public Uploads", "old", "C:\\OLD", "C:\\OLD\\DIR"),
        make_area("Private Uploads", "old", "C:\\OLD", "C:\\OLD\\DIR")},
       3},
      {"one record", {make_area("Games")}, 3},
      {"second-to-last record of another name",
       {make_area("Games"), make_area("Public Upload"), make_area("Private Uploads")},
       5},
      {"the name is compared case-sensitively",
       {make_area("Games"), make_area("public uploads"), make_area("Private Uploads")},
       5},
      {"an empty file", {}, 2},
  };
  open("");
  Settings.Def_Op1 = kSortSize;
  for (const Case& c : cases) {
    write_list(0, c.file);
    Conference = 0;
    EXPECT_EQ(readarealist(s), c.want) << c.what;
    EXPECT_EQ(Number_Areas, c.want) << c.what;
    expect_upload_areas(*Conf[0]);
    if (!c.file.empty()) {
      EXPECT_EQ(area[0]->name(), c.file[0].name()) << c.what;
    }
    // Records appended for the upload areas start blank.
    if (c.want == static_cast<int>(c.file.size()) + 2) {
      EXPECT_EQ(area[c.want - 2]->num_files(), 0) << c.what;
    }
    release_area_list(s);
  }
}

TEST_F(AreaList, LoadSaveKeepsRegularRecordsByteForByte) {
  open("");
  std::vector<arealist> list = numbered_list(4);
  // Reserved bytes, counts, dates and an odd update flag all survive.
  list[0].bytes[242] = 0x5A;
  list[0].bytes[249] = 0xA5;
  list[1].set_num_files(1234);
  list[1].set_total_bytes(987654321);
  list[1].set_newest_date(0x2A21);
  list[2].set_update_flag(kAreaNeedsSort);
  list[3].set_sort(kSortDescription, 1, kSortNone, 1);
  list[4].set_num_files(7);  // the public upload area keeps its counts
  write_list(0, list);
  load(0);
  savearealist(s);
  EXPECT_EQ(Number_Areas, 0);
  const std::string saved = board_.read(list_rel(0));
  const std::string before = image_of(list);
  ASSERT_EQ(saved.size(), before.size());
  EXPECT_TRUE(saved.substr(0, 4 * kAreaRecordSize) == before.substr(0, 4 * kAreaRecordSize));
  // The upload records are rebuilt from the conference.
  Conference = 0;
  ASSERT_EQ(readarealist(s), 6);
  expect_upload_areas(*Conf[0]);
  EXPECT_EQ(area[4]->num_files(), 7);
}

TEST_F(AreaList, TrailingPartialRecordIgnored) {
  open("");
  std::string img = image_of(numbered_list(8));
  ASSERT_EQ(img.size(), 2500u);
  ASSERT_TRUE(board_.write(list_rel(0), img + "X"));
  Conference = 0;
  EXPECT_EQ(readarealist(s), 10);
  savearealist(s);
  EXPECT_EQ(board_.read(list_rel(0)).size(), 2500u);
}

TEST_F(AreaList, ListTooLongIsRefusedAndLeftUnchanged) {
  struct Case {
    const char* what;
    std::vector<arealist> file;
    int want;
  } cases[] = {
      {"498 regular areas and the upload areas load", numbered_list(498), 500},
      {"499 regular areas without upload areas", numbered_list(499), kAreaListRefused},
      {"501 records", numbered_list(499), kAreaListRefused},
  };
  cases[1].file.resize(499);
  cases[2].file.resize(499);
  cases[2].file.push_back(make_area("Public Uploads"));
  cases[2].file.push_back(make_area("Private Uploads"));
  open("");
  for (const Case& c : cases) {
    write_list(0, c.file);
    const std::string before = board_.read(list_rel(0));
    open("");
    Conference = 0;
    EXPECT_EQ(readarealist(s), c.want) << c.what;
    if (c.want < 0) {
      EXPECT_EQ(Number_Areas, 0) << c.what;
      EXPECT_EQ(area[0], nullptr) << c.what;
      // The message was shown; the saving that follows writes nothing.
      EXPECT_TRUE(waited_on("more areas than YORL can load")) << c.what;
      Conference = -1;
      savearealist(s);
      EXPECT_TRUE(board_.read(list_rel(0)) == before) << c.what;
    } else {
      savearealist(s);
      const size_t regular = static_cast<size_t>(c.want - 2) * kAreaRecordSize;
      const std::string after = board_.read(list_rel(0));
      EXPECT_EQ(after.size(), before.size()) << c.what;
      EXPECT_TRUE(after.substr(0, regular) == before.substr(0, regular)) << c.what;
    }
    Conference = 0;
  }
}

TEST_F(AreaList, RefusalMessage) {
  std::vector<arealist> list = numbered_list(499);
  list.resize(499);
  write_list(0, list);
  open("");
  Conference = 0;
  EXPECT_EQ(readarealist(s), kAreaListRefused);
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_TRUE(test::text_matches_file(waits_[0],
                                      std::string(YORL_GOLDEN_DIR) + "/areaman/list_too_long.txt"));
}

TEST_F(AreaList, MissingListDeclined) {
  for (const char* answer : {"\"n\"", "ESC", "\"x\""}) {
    open(std::string("SNAP ") + answer);
    Conference = 1;
    EXPECT_EQ(readarealist(s), kAreaListDeclined) << answer;
    EXPECT_EQ(Number_Areas, 0) << answer;
    EXPECT_FALSE(board_.exists(list_rel(1))) << answer;
  }
  EXPECT_TRUE(snap_matches(1, "list_missing_question"));
}

TEST_F(AreaList, MissingListCreatedWithTheEditor) {
  // ESC does not cancel the first area; F10 with a path stores it.
  open("\"y\" SNAP ESC \"Games\" DOWN DOWN DOWN DOWN DOWN DOWN \"C:\\\\FILES\\\\A\" F10");
  Conference = 1;
  EXPECT_EQ(readarealist(s), 3);
  EXPECT_TRUE(snap_matches(1, "create_area_form"));
  EXPECT_EQ(area[0]->name(), "Games");
  EXPECT_EQ(area[0]->path(1), "C:\\FILES\\A");
  EXPECT_EQ(area[0]->dirfile(), "C:\\PCB\\DIR01");
  EXPECT_EQ(area[0]->update_flag(), kAreaNeedsSort);
  expect_upload_areas(*Conf[1]);
  // PCBoard's DIR.LST and DLPATH.LST get the new area at the save.
  EXPECT_EQ(Conf[1]->lists_changed, 1);
  // An empty area: its database is there, so its first re-sort and DIR file
  // find one.
  EXPECT_TRUE(board_.exists("YORL/CONF0001/DIR0000.ADB"));
  resort(s, 12);
  savearealist(s);
  EXPECT_EQ(board_.read(list_rel(1)).size(), 3u * kAreaRecordSize);
  EXPECT_FALSE(waited_on("Couldn't open an area database"));
  EXPECT_TRUE(board_.exists("PCB/DIR01"));
}

TEST_F(AreaList, OutOfMemoryReleasesEverything) {
  open("");
  write_list(0, numbered_list(20));
  const long long before = platform::far_in_use();
  platform::set_heap_budget(before + 10 * static_cast<long long>(sizeof(arealist)));
  Conference = 0;
  EXPECT_EQ(readarealist(s), kAreaListNoMemory);
  EXPECT_EQ(Number_Areas, 0);
  EXPECT_EQ(area[0], nullptr);
  EXPECT_EQ(platform::far_in_use(), before);
}

TEST_F(AreaList, WriteFailureKeepsTheOldFile) {
  open("SNAP");
  write_list(0, numbered_list(3));
  const std::string before = board_.read(list_rel(0));
  load(0);
  area[0]->set_text(AreaField::kName, "Changed");
  // The second record's write fails as on a full disk.
  platform::safe_writer_fail_after(1);
  savearealist(s);
  platform::safe_writer_fail_after(-1);
  EXPECT_EQ(Number_Areas, 0);
  EXPECT_EQ(area[0], nullptr);
  EXPECT_TRUE(board_.read(list_rel(0)) == before);
  EXPECT_TRUE(waited_on("Error writing AREAS.LST file"));
}

TEST_F(AreaList, SaveCreatesTheConferenceFolderAndWritesPCBoardsFiles) {
  open("");
  write_list(2, numbered_list(1));
  load(2);
  std::vector<arealist> list = loaded();
  std::filesystem::remove_all(board_.host("YORL/CONF0002"));
  // The edited list's DIR.LST is written with PCBoard's files first.
  Conf[2]->lists_changed = 1;
  savearealist(s);
  EXPECT_TRUE(board_.exists("PCB/DIR.LST"));
  EXPECT_TRUE(board_.read(list_rel(2)) == image_of(list));
}

TEST_F(AreaList, NoConferenceWritesNothing) {
  open("");
  write_list(0, numbered_list(2));
  load(0);
  const std::string before = board_.read(list_rel(0));
  area[0]->set_text(AreaField::kName, "Changed");
  Conf[0]->lists_changed = 1;
  Conference = -1;
  savearealist(s);
  EXPECT_EQ(Number_Areas, 0);
  EXPECT_FALSE(board_.exists("PCB/DIR.LST"));
  EXPECT_TRUE(board_.read(list_rel(0)) == before);
}

}  // namespace
}  // namespace yorl::amtest
