// The three-way merge of an area list: each side's changes kept, a setting
// both sides changed reported, counts and update flags merged so no need
// is dropped, the upload areas as this side rebuilt them, and lists whose
// numbers no longer agree left unmerged.
#include "core/area_list_merge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace yorl {
namespace {

arealist area_named(const std::string& name, const std::string& path, const std::string& dir) {
  arealist a;
  a.set_text(AreaField::kName, name);
  a.set_text(AreaField::kDescription, name + " files");
  a.set_text(AreaField::kPath1, path);
  a.set_text(AreaField::kDirFile, dir);
  a.set_sort(kSortFilename, kSortAscending, kSortNone, kSortAscending);
  a.set_num_files(10);
  a.set_total_bytes(1000);
  a.set_newest_date(0x2A21);
  return a;
}

// Three areas and the two upload areas, as a loaded list holds them.
std::vector<arealist> board() {
  return {area_named("Games", "C:\\FILES\\GAMES", "C:\\PCB\\DIR1"),
          area_named("Text", "C:\\FILES\\TEXT", "C:\\PCB\\DIR2"),
          area_named("Tools", "C:\\FILES\\TOOLS", "C:\\PCB\\DIR3"),
          area_named("Public Uploads", "C:\\PCB\\UP", "C:\\PCB\\UPLOAD"),
          area_named("Private Uploads", "C:\\PCB\\PRIV", "C:\\PCB\\PRIVATE")};
}

using Change = std::function<void(std::vector<arealist>*)>;

void rename(std::vector<arealist>* l, int a, const std::string& name) {
  (*l)[static_cast<size_t>(a)].set_text(AreaField::kName, name);
}

TEST(AreaListMerge, EachSidesChangesAreKeptFieldByField) {
  struct Case {
    const char* what;
    Change ours, theirs;
    std::vector<std::string> names;       // of the merged regular areas
    std::vector<AreaConflict> conflicts;  // reported
    bool took_list_settings;
  } cases[] = {
      {"each side renames another area",
       [](auto* l) { rename(l, 1, "Text S1"); },
       [](auto* l) { rename(l, 2, "Tools S2"); },
       {"Games", "Text S1", "Tools S2"},
       {},
       true},
      {"both rename one area the same way",
       [](auto* l) { rename(l, 0, "Arcade"); },
       [](auto* l) { rename(l, 0, "Arcade"); },
       {"Arcade", "Text", "Tools"},
       {},
       false},
      {"both rename one area differently: this side's name, reported",
       [](auto* l) { rename(l, 0, "Arcade"); },
       [](auto* l) { rename(l, 0, "Retro"); },
       {"Arcade", "Text", "Tools"},
       {{0, kSettingName}},
       false},
      {"one side renames an area, the other changes its sort settings",
       [](auto* l) { rename(l, 0, "Arcade"); },
       [](auto* l) { (*l)[0].set_sort(kSortDate, kSortDescending, kSortNone, kSortAscending); },
       {"Arcade", "Text", "Tools"},
       {},
       true},
      {"the other side changes only a description, which PCBoard's lists do not show",
       [](auto*) {},
       [](auto* l) { (*l)[1].set_text(AreaField::kDescription, "Texts"); },
       {"Games", "Text", "Tools"},
       {},
       false},
      {"both change the paths and DIR file of an area",
       [](auto* l) {
         (*l)[2].set_text(AreaField::kPath2, "D:\\MORE");
         (*l)[2].set_text(AreaField::kDirFile, "C:\\PCB\\DIR3A");
       },
       [](auto* l) {
         (*l)[2].set_text(AreaField::kPath2, "E:\\MORE");
         (*l)[2].set_text(AreaField::kDirFile, "C:\\PCB\\DIR3B");
       },
       {"Games", "Text", "Tools"},
       {{2, kSettingPaths | kSettingDirFile}},
       false},
      {"the other side renames an upload area (a stale rebuild): this side's stands",
       [](auto*) {},
       [](auto* l) { rename(l, 3, "Public Upload Files"); },
       {"Games", "Text", "Tools"},
       {},
       false},
  };
  for (const Case& c : cases) {
    const std::vector<arealist> base = board();
    std::vector<arealist> ours = base, theirs = base;
    c.ours(&ours);
    c.theirs(&theirs);
    const AreaListMerge m = merge_area_lists(base, ours, theirs);
    ASSERT_FALSE(m.renumbered) << c.what;
    ASSERT_EQ(m.list.size(), base.size()) << c.what;
    for (size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(m.list[i].name(), c.names[i]) << c.what << ", area " << i + 1;
    EXPECT_EQ(m.list[3].name(), "Public Uploads") << c.what;
    EXPECT_EQ(m.conflicts, c.conflicts) << c.what;
    EXPECT_EQ(m.took_list_settings, c.took_list_settings) << c.what;
  }
  // The other change comes along whole: every other byte as that side left it.
  std::vector<arealist> base = board(), ours = board(), theirs = board();
  theirs[1].set_sort(kSortSize, kSortDescending, kSortDate, kSortAscending);
  theirs[1].set_text(AreaField::kDescription, "All the texts");
  ours[0].set_text(AreaField::kPath3, "D:\\GAMES");
  const AreaListMerge m = merge_area_lists(base, ours, theirs);
  EXPECT_EQ(m.list[1].bytes, theirs[1].bytes);
  EXPECT_EQ(m.list[0].bytes, ours[0].bytes);
}

TEST(AreaListMerge, CountsAreTheSideThatCountedTheArea) {
  std::vector<arealist> base = board(), ours = board(), theirs = board();
  // This side saved area 1 (its File Manager); the other saved areas 1 and 2
  // earlier (its counts were on disk when this side last read the file,
  // for area 1 they were not).
  ours[0].set_num_files(12);
  ours[0].set_total_bytes(1200);
  ours[0].set_newest_date(0x2A30);
  theirs[0].set_num_files(11);
  theirs[1].set_num_files(3);
  theirs[1].set_total_bytes(300);
  // Reserved bytes follow the same rule.
  theirs[2].bytes[242] = 0x5A;
  const AreaListMerge m = merge_area_lists(base, ours, theirs);
  EXPECT_EQ(m.list[0].num_files(), 12);
  EXPECT_EQ(m.list[0].total_bytes(), 1200u);
  EXPECT_EQ(m.list[0].newest_date(), 0x2A30);
  EXPECT_EQ(m.list[1].num_files(), 3);
  EXPECT_EQ(m.list[1].total_bytes(), 300u);
  EXPECT_EQ(m.list[2].bytes[242], 0x5A);
  EXPECT_TRUE(m.conflicts.empty());
}

TEST(AreaListMerge, NoNeedOfAnUpdateFlagIsDropped) {
  // base, ours, theirs -> merged. 1 re-sort, -1 DIR file, 0 nothing.
  struct Case {
    int8_t base, ours, theirs, want;
  } cases[] = {
      {0, 0, 0, 0},    {0, -1, 0, -1},  // this side's need
      {0, 0, -1, -1},                   // the other side's need
      {0, 1, -1, 1},                    // a re-sort brings the DIR file too
      {0, -1, 1, 1},   {0, -1, -1, -1},
      {-1, 0, -1, 0},                  // done here (the DIR file written) and not asked anew
      {-1, 0, 0, 0},   {-1, 0, 1, 1},  // asked anew elsewhere meanwhile
      {-1, -1, 0, -1},                 // written elsewhere, but asked here: once more
      {1, -1, 0, -1},  {1, 1, -1, 1},
      {1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<arealist> base = board(), ours = board(), theirs = board();
    base[1].set_update_flag(c.base);
    ours[1].set_update_flag(c.ours);
    theirs[1].set_update_flag(c.theirs);
    const AreaListMerge m = merge_area_lists(base, ours, theirs);
    EXPECT_EQ(m.list[1].update_flag(), c.want)
        << "base " << int{c.base} << ", ours " << int{c.ours} << ", theirs " << int{c.theirs};
  }
}

TEST(AreaListMerge, ListsWhoseNumbersDisagreeAreNotMerged) {
  const std::vector<arealist> five = board();
  std::vector<arealist> six = board();
  six.insert(six.begin() + 1, area_named("New", "C:\\FILES\\NEW", "C:\\PCB\\DIR9"));
  std::vector<arealist> four = board();
  four.erase(four.begin());
  // A list file of three areas without upload areas, loaded with the two
  // appended.
  const std::vector<arealist> bare(five.begin(), five.begin() + 3);
  struct Case {
    const char* what;
    std::vector<arealist> base, ours, theirs;
    bool renumbered;
  } cases[] = {
      {"an area added elsewhere", five, five, six, true},
      {"an area deleted elsewhere", five, five, four, true},
      {"this side holds an area more than the file it read", five, six, five, true},
      {"upload areas appended here, the file unchanged", bare, five, bare, false},
      {"upload areas appended here and by the program that wrote the file", bare, five, five,
       false},
      {"upload areas appended elsewhere, not here", five, five, five, false},
  };
  for (const Case& c : cases) {
    const AreaListMerge m = merge_area_lists(c.base, c.ours, c.theirs);
    EXPECT_EQ(m.renumbered, c.renumbered) << c.what;
    if (c.renumbered) {
      EXPECT_TRUE(m.list.empty()) << c.what;
    } else {
      EXPECT_EQ(m.list.size(), c.ours.size()) << c.what;
    }
  }
  // Upload areas both sides appended: the other side's counts of them come
  // in (this side did not count them), the names are this side's.
  std::vector<arealist> theirs = five;
  theirs[3].set_num_files(4);
  const AreaListMerge m = merge_area_lists(bare, five, theirs);
  EXPECT_EQ(m.list[3].num_files(), 4);
  EXPECT_EQ(m.list[3].name(), "Public Uploads");
}

TEST(AreaListMerge, SettingWordsHoldNoComma) {
  struct Case {
    uint8_t fields;
    const char* want;
  } cases[] = {
      {kSettingName, "name"},
      {kSettingName | kSettingSort, "name and sort settings"},
      {kSettingDescription | kSettingPaths | kSettingDirFile,
       "description and download paths and DIR file"},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(area_setting_words(c.fields), c.want) << int{c.fields};
}

}  // namespace
}  // namespace yorl
