// Tests of the file list sort: every key and order, comment lines first in
// their order (and where they stand in an unsorted area), the byte folding
// of the text keys, equal entries kept in their order, sorting in place in
// expanded memory, and the re-sort pass.
#include "db/sortfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <tuple>

#include "core/area_lock.h"
#include "core/sort_order.h"
#include "db/db_fixture.h"
#include "support/popup_log.h"

namespace yorl::test {
namespace {

using SortTest = DbTest;

// The screen's text and attributes (the cursor may have moved).
std::string screen_cells() {
  std::string s = screen_snapshot();
  return s.substr(s.find('\n'));
}

constexpr unsigned kY93 = dos_date(1993, 1, 1), kY94 = dos_date(1994, 1, 1),
                   kY95 = dos_date(1995, 1, 1), kY96 = dos_date(1996, 1, 1);

// Files among comment lines, as a database might hold them.
void build_table(Session& s) {
  freefilelist(s);
  add_entry(s, 2, "", "", 0, 0, "%c1");
  add_entry(s, 0, "beta", "ZIP", 300, kY95, "Zebra");
  add_entry(s, 0, "ALPHA", "TXT", 100, kY96, "apple pie");
  add_entry(s, 3, "", "", 0, 0, "t2");
  add_entry(s, 0, "Gamma", "ARJ", 200, kY94, "Mango");
  add_entry(s, 0, "A_B", "LZH", 200, kY96, "apple");
  add_entry(s, 2, "", "", 0, 0, "%c3");
  add_entry(s, 0, "AZ", "ZIP", 50, kY93, "_under");
  for (int i = 0; i < Number_Files; ++i) file[i]->order = static_cast<uint16_t>(i);
}

TEST_F(SortTest, EveryKeyAndOrder) {
  struct Case {
    int key1, or1, key2, or2;
    std::vector<std::string> files;
  } cases[] = {
      // '_' (95) counts as '?' (63): before every letter.
      {0, 0, 5, 0, {"A_B.LZH", "ALPHA.TXT", "AZ.ZIP", "beta.ZIP", "Gamma.ARJ"}},
      {0, 1, 5, 0, {"Gamma.ARJ", "beta.ZIP", "AZ.ZIP", "ALPHA.TXT", "A_B.LZH"}},
      // Equal extensions: None as secondary keeps their old order.
      {1, 0, 5, 0, {"Gamma.ARJ", "A_B.LZH", "ALPHA.TXT", "beta.ZIP", "AZ.ZIP"}},
      {1, 1, 5, 1, {"beta.ZIP", "AZ.ZIP", "ALPHA.TXT", "A_B.LZH", "Gamma.ARJ"}},
      {2, 0, 0, 0, {"AZ.ZIP", "Gamma.ARJ", "beta.ZIP", "A_B.LZH", "ALPHA.TXT"}},
      {2, 1, 0, 1, {"ALPHA.TXT", "A_B.LZH", "beta.ZIP", "Gamma.ARJ", "AZ.ZIP"}},
      {3, 1, 2, 1, {"beta.ZIP", "A_B.LZH", "Gamma.ARJ", "ALPHA.TXT", "AZ.ZIP"}},
      {3, 0, 2, 0, {"AZ.ZIP", "ALPHA.TXT", "Gamma.ARJ", "A_B.LZH", "beta.ZIP"}},
      // "apple" and "apple pie" are equal on the description (compared over
      // the shorter length): the size decides.
      {4, 0, 3, 0, {"AZ.ZIP", "ALPHA.TXT", "A_B.LZH", "Gamma.ARJ", "beta.ZIP"}},
      {4, 0, 3, 1, {"AZ.ZIP", "A_B.LZH", "ALPHA.TXT", "Gamma.ARJ", "beta.ZIP"}},
      {4, 1, 3, 0, {"beta.ZIP", "Gamma.ARJ", "ALPHA.TXT", "A_B.LZH", "AZ.ZIP"}},
      // Sorted by the secondary key alone: sorted, so comment lines first.
      {5, 0, 2, 0, {"beta.ZIP", "ALPHA.TXT", "Gamma.ARJ", "A_B.LZH", "AZ.ZIP"}},
      // Unsorted (both None): everything where it stood, comment lines too.
      {5, 0, 5, 0, {}},
      {5, 1, 5, 1, {}},
  };
  const std::vector<std::string> as_built = {"%c1",       "beta.ZIP", "ALPHA.TXT", "t2",
                                             "Gamma.ARJ", "A_B.LZH",  "%c3",       "AZ.ZIP"};
  int a = add_area("Files");
  for (int ems = 0; ems < 2; ++ems) {
    if (ems == 1) {
      freefilelist(s);
      platform::ems_configure(8);
      ASSERT_EQ(EMS_init(s), 0);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "keys " << c.key1 << "/" << c.or1 << " " << c.key2 << "/"
                                        << c.or2 << (ems ? " EMS" : " heap"));
      area[a]->set_sort(c.key1, c.or1, c.key2, c.or2);
      build_table(s);
      EXPECT_EQ(sortfile(s, a), 0);
      std::vector<std::string> want = {"%c1", "t2", "%c3"};
      want.insert(want.end(), c.files.begin(), c.files.end());
      EXPECT_EQ(labels(s), c.files.empty() ? as_built : want);
    }
  }
}

TEST_F(SortTest, CaseOfLettersDoesNotCount) {
  int a = add_area("Files");
  for (int or2 = 0; or2 < 2; ++or2) {
    freefilelist(s);
    add_entry(s, 0, "readme", "txt", 2, kY93, "");
    add_entry(s, 0, "README", "TXT", 1, kY93, "");
    for (int i = 0; i < 2; ++i) file[i]->order = static_cast<uint16_t>(i);
    area[a]->set_sort(0, 0, 3, or2);
    sortfile(s, a);
    EXPECT_EQ(labels(s), or2 == 0 ? (std::vector<std::string>{"README.TXT", "readme.txt"})
                                  : (std::vector<std::string>{"readme.txt", "README.TXT"}))
        << or2;
  }
}

// Entries equal in both keys keep the order they had, whatever the size of
// the table and wherever the quicksort's pivots fall: a save with no change
// writes the same bytes.
TEST_F(SortTest, EqualEntriesKeepTheirOrder) {
  int a = add_area("Files");
  struct Case {
    const char* what;
    int key1, or1, key2, or2;
    // name, size, date of each entry, in table order; the sorted names
    std::vector<std::tuple<std::string, uint32_t, unsigned>> entries;
    std::vector<std::string> want;
  } cases[] = {
      {"three equal in size and date",
       3,
       0,
       2,
       0,
       {{"A", 1, kY93}, {"B", 1, kY93}, {"C", 1, kY93}},
       {"A", "B", "C"}},
      {"uploads of one day, by date descending",
       2,
       1,
       5,
       0,
       {{"UP1", 5, kY95}, {"UP2", 9, kY95}, {"OLD", 1, kY93}, {"UP3", 2, kY95}, {"NEW", 3, kY96}},
       {"NEW", "UP1", "UP2", "UP3", "OLD"}},
      {"equal names in two cases, by name",
       0,
       1,
       0,
       1,
       {{"same", 1, kY93}, {"SAME", 2, kY94}, {"Same", 3, kY95}, {"ZZZ", 4, kY96}},
       {"ZZZ", "same", "SAME", "Same"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    area[a]->set_sort(c.key1, c.or1, c.key2, c.or2);
    for (int round = 0; round < 2; ++round) {
      freefilelist(s);
      for (const auto& [name, size, date] : c.entries) add_entry(s, 0, name, "", size, date, "");
      for (int i = 0; i < Number_Files; ++i) file[i]->order = static_cast<uint16_t>(i);
      sortfile(s, a);
      EXPECT_EQ(labels(s), c.want) << "round " << round;
    }
  }
  // Two hundred equal entries among others: each run of equal ones stays in
  // the order it had, and sorting the result again changes nothing.
  freefilelist(s);
  for (int i = 0; i < 200; ++i)
    add_entry(s, 0, "F" + std::to_string(1000 + i), "", static_cast<uint32_t>(i % 3), kY93, "");
  for (int i = 0; i < Number_Files; ++i) file[i]->order = static_cast<uint16_t>(i);
  area[a]->set_sort(3, 0, 5, 0);
  sortfile(s, a);
  std::vector<std::string> once = labels(s);
  for (size_t k = 1; k < once.size(); ++k) {
    const bool same_size = std::stoi(once[k - 1].substr(1)) % 3 == std::stoi(once[k].substr(1)) % 3;
    if (same_size) {
      EXPECT_LT(once[k - 1], once[k]) << "at " << k;
    }
  }
  for (int i = 0; i < Number_Files; ++i) file[i]->order = static_cast<uint16_t>(i);
  sortfile(s, a);
  EXPECT_EQ(labels(s), once);
}

// The quicksort as a plain recursion of both parts, smaller first.
void reference_sort(Session& s, filelist** t, int lo, int hi, SortCompare cmp, SortSwap swp) {
  if (lo >= hi) return;
  if (hi == lo + 1) {
    if (cmp(s, t, lo, hi) > 0) swp(t, lo, hi);
    return;
  }
  swp(t, (lo + hi) / 2, hi);
  int i = lo, j = hi;
  while (i < j) {
    while (i < j && cmp(s, t, i, hi) <= 0) ++i;
    while (j > i && cmp(s, t, j, hi) >= 0) --j;
    if (i < j) swp(t, i, j);
  }
  swp(t, i, hi);
  if (i - lo < hi - i) {
    reference_sort(s, t, lo, i - 1, cmp, swp);
    reference_sort(s, t, i + 1, hi, cmp, swp);
  } else {
    reference_sort(s, t, i + 1, hi, cmp, swp);
    reference_sort(s, t, lo, i - 1, cmp, swp);
  }
}

TEST_F(SortTest, QuicksortMatchesItsPlainRecursion) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 30; ++round) {
    freefilelist(s);
    int n = 1 + static_cast<int>(rng() % 300);
    int spread = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      int type = rng() % 10 == 0 ? 2 : 0;
      add_entry(s, type, "N" + std::to_string(rng() % spread), "", rng() % spread, kY93, "");
      file[i]->order = static_cast<uint16_t>(i);
    }
    sort_area = SortSettings{3, static_cast<int>(rng() % 2), 0, static_cast<int>(rng() % 2)};
    std::vector<filelist*> copy(file, file + n);
    reference_sort(s, copy.data(), 0, n - 1, sf_comp, sf_swap);
    FarQuickSort(s, file, 0, n - 1, sf_comp, sf_swap);
    for (int i = 0; i < n; ++i) ASSERT_EQ(file[i], copy[i]) << "round " << round << " at " << i;
  }
}

// primer tells from core's view of a sort (core/sort_order.h) which lines a
// re-sort will move: that view puts random tables in the order the entry
// table's sort does, for every pair of keys and orders.
TEST_F(SortTest, TheViewOfASortOverPlainEntriesIsTheSort) {
  std::mt19937 rng(4711);
  const char* const names[] = {"a", "B", "_x", "Zz", "same", "SAME", "m1", "m10"};
  const char* const descs[] = {"", "apple", "apple pie", "Banana", "_under", "zebra"};
  int a = add_area("Files");
  for (int round = 0; round < 200; ++round) {
    freefilelist(s);
    std::vector<AdbEntry> plain;
    const int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      AdbEntry e;
      e.type = rng() % 6 == 0 ? (rng() % 2 ? kAdbPercent : kAdbText) : kAdbHeader;
      if (e.type == kAdbHeader) {
        e.name = names[rng() % 8];
        e.ext = names[rng() % 8];
        e.ext = e.ext.substr(0, 3);
        e.size = rng() % 4;
        e.date = static_cast<uint16_t>(kY93 + rng() % 3);
        e.text = descs[rng() % 6];
      } else {
        e.text = (e.type == kAdbPercent ? "%c" : "t") + std::to_string(i);
      }
      add_entry(s, e.type, e.name, e.ext, e.size, e.date, e.text);
      file[i]->order = static_cast<uint16_t>(i);
      plain.push_back(e);
    }
    const SortKeys keys{static_cast<int>(rng() % 6), static_cast<int>(rng() % 2),
                        static_cast<int>(rng() % 6), static_cast<int>(rng() % 2)};
    area[a]->set_sort(keys.key1, keys.order1, keys.key2, keys.order2);
    std::vector<std::string> before = labels(s);
    sortfile(s, a);
    std::vector<const AdbEntry*> view;
    for (const AdbEntry& e : plain) view.push_back(&e);
    std::vector<std::string> want;
    for (size_t p : sorted_positions(view, keys)) want.push_back(before[p]);
    ASSERT_EQ(labels(s), want) << "round " << round << " keys " << keys.key1 << "/" << keys.order1
                               << " " << keys.key2 << "/" << keys.order2;
  }
}

TEST_F(SortTest, NoneAndNoneLeavesTheDatabaseAsItWas) {
  int a = add_area("Files");
  std::string bytes = file_entry(0, "Z", "ZIP", 1, kY95, "z") + pct_line(1, "comment") +
                      file_entry(2, "A", "ZIP", 2, kY93, "a") + text_lines(3, "text") +
                      file_entry(4, "M", "ZIP", 3, kY94, "m");
  // What a save writes: the same lines (the numbering of a save, from 0, is
  // theirs already), the comment lines where they stood.
  const std::string saved = bytes;
  ASSERT_TRUE(board_.write(db_rel(0), bytes));
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(readfilelist(s, a, 0), 5);
    ASSERT_EQ(savefilelist(s, a), 0);
    EXPECT_EQ(board_.read(db_rel(0)), saved) << round;
  }
}

// ---- The re-sort pass --------------------------------------------------------

TEST_F(SortTest, ResortWithNothingFlaggedChangesNothing) {
  int a = add_area("Files");
  area[a]->set_update_flag(0);
  area[add_area("Public Uploads")]->set_update_flag(kAreaNeedsDirFile);
  const std::string bytes =
      file_entry(0, "Z", "ZIP", 1, kY95, "z") + file_entry(1, "A", "ZIP", 2, kY93, "a");
  area[a]->set_sort(0, 0, 5, 0);
  ASSERT_TRUE(board_.write(db_rel(0), bytes));
  platform::con_textattr(0x1E);
  text(10, 10, "something under the box");
  const std::string screen = screen_snapshot();
  ASSERT_NE(screen.find("something under the box"), std::string::npos);
  EXPECT_EQ(resort(s, 8), 0);
  EXPECT_EQ(screen_snapshot(), screen);
  EXPECT_EQ(board_.read(db_rel(0)), bytes);
  EXPECT_EQ(area[a]->update_flag(), 0);
  EXPECT_EQ(area[1]->update_flag(), -1);
}

TEST_F(SortTest, ResortSortsTheFlaggedAreasAndFlagsThemForNewDirFiles) {
  int a0 = add_area("Sorted, by name");
  int a1 = add_area("Not flagged");
  int a2 = add_area("No database");
  area[a0]->set_sort(0, 0, 5, 0);
  area[a0]->set_update_flag(1);
  area[a1]->set_sort(0, 0, 5, 0);
  area[a1]->set_update_flag(0);
  area[a2]->set_update_flag(3);
  const std::string bytes =
      file_entry(0, "Z", "ZIP", 1, kY95, "z") + file_entry(1, "A", "ZIP", 2, kY93, "a");
  ASSERT_TRUE(board_.write(db_rel(a0), bytes));
  ASSERT_TRUE(board_.write(db_rel(a1), bytes));
  platform::con_textattr(0x1E);
  text(10, 10, "something under the box");
  const std::string screen = screen_cells();
  ASSERT_NE(screen.find("something under the box"), std::string::npos);
  EXPECT_EQ(resort(s, 8), 0);
  EXPECT_EQ(screen_cells(), screen);  // the box is gone again
  EXPECT_EQ(board_.read(db_rel(a0)),
            file_entry(0, "A", "ZIP", 2, kY93, "a") + file_entry(1, "Z", "ZIP", 1, kY95, "z"));
  EXPECT_EQ(board_.read(db_rel(a1)), bytes);
  EXPECT_FALSE(board_.exists(db_rel(a2)));
  EXPECT_EQ(area[a0]->update_flag(), -1);
  EXPECT_EQ(area[a0]->bytes[kAreaUpdateFlagOff], 255);
  EXPECT_EQ(area[a1]->update_flag(), 0);
  EXPECT_EQ(area[a2]->update_flag(), -1);
  EXPECT_EQ(area[a0]->newest_date(), kY95);
  EXPECT_EQ(Number_Files, 0);
  EXPECT_EQ(Current_Area, -1);
}

// Holds the editing lock of an area as the File Manager of another yorl
// does (a byte of AREAS.LCK, on an open file of its own).
class EditedElsewhere {
 public:
  EditedElsewhere(const test::TempBoard& board, int a) {
    fd_ = ::open(board.host("YORL/MAIN/AREAS.LCK").c_str(), O_RDWR | O_CREAT, 0644);
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = kAreaEditLockBase + a;
    lk.l_len = 1;
    EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lk), 0);
  }
  ~EditedElsewhere() { ::close(fd_); }

 private:
  int fd_ = -1;
};

// An area that another yorl edits is left alone by the pass, with a note,
// and keeps its flag (its File Manager's save would undo the sort); once
// that yorl has left it, the next pass sorts it.
TEST_F(SortTest, ResortLeavesAnAreaEditedElsewhereAlone) {
  int a0 = add_area("Edited, elsewhere");
  int a1 = add_area("Free");
  for (int a : {a0, a1}) {
    area[a]->set_sort(0, 0, 5, 0);
    area[a]->set_update_flag(1);
  }
  const std::string bytes =
      file_entry(0, "Z", "ZIP", 1, kY95, "z") + file_entry(1, "A", "ZIP", 2, kY93, "a");
  const std::string sorted =
      file_entry(0, "A", "ZIP", 2, kY93, "a") + file_entry(1, "Z", "ZIP", 1, kY95, "z");
  ASSERT_TRUE(board_.write(db_rel(a0), bytes));
  ASSERT_TRUE(board_.write(db_rel(a1), bytes));
  test::PopupLog log;
  {
    EditedElsewhere held(board_, a0);
    EXPECT_EQ(resort(s, 8), 0);
    EXPECT_EQ(board_.read(db_rel(a0)), bytes);
    EXPECT_EQ(area[a0]->update_flag(), 1);
    EXPECT_EQ(board_.read(db_rel(a1)), sorted);
    EXPECT_EQ(area[a1]->update_flag(), -1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "Area Left Alone | Area #1 (Edited  elsewhere) | is open in another YORL session | "
              "so it was not sorted now: a later pass sorts it.");
  }
  EXPECT_EQ(resort(s, 8), 0);
  EXPECT_EQ(board_.read(db_rel(a0)), sorted);
  EXPECT_EQ(area[a0]->update_flag(), -1);
}

// A console that keeps every frame shown while the progress box is up.
class FrameRecorder : public platform::ConsoleBackend {
 public:
  explicit FrameRecorder(std::vector<std::string>* frames)
      : inner_(platform::headless_backend_from_script(std::string())), frames_(frames) {}
  int start(std::string* err) override { return inner_->start(err); }
  void stop() override { inner_->stop(); }
  int initial_mode() override { return inner_->initial_mode(); }
  int rows_for_mode(int mode) override { return inner_->rows_for_mode(mode); }
  void present(const platform::Cell* cells, int rows, int mode, int col, int row,
               platform::CursorShape shape) override {
    std::string snap = platform::format_snap(cells, rows, col, row, false, 1);
    // Frames without the box title are passed on but not kept, so drawing before and after the box
    // does not affect the count.
    if (snap.find("Sorting Areas") != std::string::npos) frames_->push_back(snap);
    inner_->present(cells, rows, mode, col, row, shape);
  }
  bool read_input(int ms, platform::InputEvent* ev) override { return inner_->read_input(ms, ev); }
  void sleep_ms(int ms) override { inner_->sleep_ms(ms); }
  void suspend() override { inner_->suspend(); }
  void resume() override { inner_->resume(); }
  bool is_headless() const override { return true; }

 private:
  std::unique_ptr<platform::ConsoleBackend> inner_;
  std::vector<std::string>* frames_;
};

TEST_F(SortTest, ResortShowsItsProgressBoxWhileEachAreaIsSorted) {
  std::vector<std::string> frames;
  platform::console_open_with(std::make_unique<FrameRecorder>(&frames));
  reset_toolkit();
  add_area("Skipped");
  int a1 = add_area("Docs, Guides and FAQs");
  int a2 = add_area("Tools");
  area[0]->set_update_flag(0);
  area[a1]->set_update_flag(1);
  area[a1]->set_num_files(2);
  area[a2]->set_update_flag(1);
  area[a2]->set_num_files(123);
  ASSERT_TRUE(board_.write(db_rel(a1), file_entry(0, "A", "ZIP", 1, kY95, "a")));
  EXPECT_EQ(resort(s, 12), 0);
  // One frame per flagged area, each shown before that area is loaded.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(text_matches_file(frames[0], std::string(YORL_GOLDEN_DIR) + "/db/resort_box.txt"));
  EXPECT_NE(frames[1].find("Sorting Area #   3"), std::string::npos) << frames[1];
  EXPECT_NE(frames[1].find("(123 Files)"), std::string::npos) << frames[1];
  EXPECT_EQ(frames[1].find("Docs"), std::string::npos) << "the name row is blanked first";
}

}  // namespace
}  // namespace yorl::test
