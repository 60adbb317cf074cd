// The duplicate finder's Same Contents method: its report against a
// brute-force comparison of every pair of files on a small board (copies
// under other names, files of one size with other contents, entries whose
// file is missing, a file that cannot be read, a reference not yet in the
// database), the digests kept in HASHES.DAT and taken from it by the next
// scan (a changed file read again, a deleted one dropped), a damaged
// HASHES.DAT, and ESC.
#include "tools/dupl_contents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <set>

#include "core/hash_cache.h"
#include "platform/dos_file.h"
#include "screens/dupfind_screen.h"
#include "support/popup_log.h"
#include "tools/tools_fixture.h"

namespace yorl::tooltest {
namespace {

namespace fs = std::filesystem;

// Collects what the method reports.
struct Collect : DuplContentsReport {
  std::vector<std::string> pairs, notes;
  int stop_at_call = -1;  // progress call on which to ask for a stop
  int calls = 0;
  std::function<void(int16_t)> on_progress;  // runs at every progress call
  void match(const char* name, const char* ext, int16_t a, int f, const DuplEntry& ref) override {
    char line[160];
    dupl_report_line(line, sizeof line, static_cast<int>(pairs.size()) + 1, name, ext, a, f, ref);
    pairs.push_back(line);
  }
  void note(const std::string& line) override { notes.push_back(line); }
  bool progress(int16_t a, int) override {
    if (on_progress) on_progress(a);
    return calls++ != stop_at_call;
  }
  bool has_note(const std::string& text) const {
    for (const std::string& n : notes)
      if (n.find(text) != std::string::npos) return true;
    return false;
  }
};

class SameContentsTest : public ToolsTest {
 protected:
  struct File {
    int area;
    std::string name, ext;
    std::string data;  // what is on disk
    bool on_disk = true;
  };

  // Three areas with a download path each; the files are listed in their
  // area's database in the order given and written to its path.
  void make_board(const std::vector<File>& files) {
    files_ = files;
    set_areas({make_area("One", "", "C:\\FILES\\A"), make_area("Two", "", "C:\\FILES\\B"),
               make_area("Three", "", "C:\\FILES\\C")});
    std::vector<Db> dbs(static_cast<size_t>(Number_Areas));
    for (const File& f : files) {
      dbs[static_cast<size_t>(f.area)].file(f.name, f.ext);
      if (f.on_disk) {
        ASSERT_TRUE(board_.write(rel(f), f.data));
      }
    }
    for (int a = 0; a < Number_Areas; ++a) write_db(a, dbs[static_cast<size_t>(a)]);
  }
  static std::string rel(const File& f) {
    return std::string("FILES/") + static_cast<char>('A' + f.area) + "/" + f.name +
           (f.ext.empty() ? "" : "." + f.ext);
  }
  // Every file of the conference as a reference, as the Area Manager's F9
  // fills the list.
  void all_refs() {
    ClearDuplName(s);
    for (int16_t a = 0; a < Number_Areas; ++a) ASSERT_GE(AddDuplArea(s, a), 0);
  }
  std::vector<DuplEntry> ref_list() const {
    std::vector<DuplEntry> out;
    for (int k = 0; k < checkfile_count; ++k) out.push_back(checkfile_entry(s, k));
    return out;
  }
  // The pairs a comparison of every file with every reference gives, in
  // the finder's order.
  std::vector<std::string> brute_force() const {
    std::vector<std::string> out;
    const std::vector<DuplEntry> refs = ref_list();
    std::vector<int> number(static_cast<size_t>(Number_Areas), 0);
    for (const File& c : files_) {
      const int f = number[static_cast<size_t>(c.area)]++;
      for (const DuplEntry& r : refs) {
        if (r.area == c.area && r.file == f) continue;
        const File* rf = nullptr;
        for (const File& x : files_)
          if (x.area == r.area && x.name + "." + x.ext == r.name) rf = &x;
        if (rf == nullptr || !c.on_disk || !rf->on_disk || rf->data != c.data) continue;
        if (!readable(c) || !readable(*rf)) continue;
        char line[160];
        dupl_report_line(line, sizeof line, static_cast<int>(out.size()) + 1, c.name.c_str(),
                         c.ext.c_str(), c.area, f, r);
        out.push_back(line);
      }
    }
    return out;
  }
  bool readable(const File& f) const {
    struct stat st;
    return ::stat(board_.host(rel(f)).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(board_.host(rel(f)).c_str(), R_OK) == 0;
  }
  SameContentsStats run(Collect* c) {
    const std::vector<DuplEntry> refs = ref_list();
    SameContentsStats st;
    same_contents(s, refs, c, &st);
    return st;
  }

  std::vector<File> files_;
};

std::string random_bytes(std::mt19937* rng, size_t n) {
  std::string s(n, '\0');
  for (char& ch : s) ch = static_cast<char>((*rng)() & 0xFF);
  return s;
}

TEST_F(SameContentsTest, MatchesABruteForceComparisonAndKeepsTheDigests) {
  std::mt19937 rng(17);
  const std::string a = random_bytes(&rng, 5000), b = random_bytes(&rng, 5000);
  const std::string c = random_bytes(&rng, 7000), big = random_bytes(&rng, 300000);
  std::string a_tail = a;  // same size as a, differs in its last byte only
  a_tail.back() = static_cast<char>(a_tail.back() ^ 1);
  make_board({
      {0, "ORIGINAL", "ZIP", a},
      {0, "OTHER", "ZIP", b},        // same size, other contents
      {0, "NEARLY", "ZIP", a_tail},  // same size, one byte apart
      {1, "COPY", "ZIP", a},         // the same contents under another name
      {1, "LARGE", "BIN", big},
      {1, "GONE", "ZIP", a, false},  // listed, not on disk
      {2, "ORIGINAL", "ZIP", a},     // the same name and contents elsewhere
      {2, "LARGE2", "BIN", big},
      {2, "ALONE", "TXT", c},  // a size no other file has
      {2, "EMPTY", "", ""},
      {2, "EMPTY2", "", ""},
  });
  all_refs();
  Collect first;
  const SameContentsStats st1 = run(&first);
  const std::vector<std::string> want = brute_force();
  EXPECT_EQ(first.pairs, want);
  // Each pair from both sides: ORIGINAL x3 (6), LARGE (2), EMPTY (2).
  EXPECT_EQ(want.size(), 10u);
  // Every file but ALONE shares its size with a reference.
  EXPECT_EQ(st1.compared, 9);
  EXPECT_EQ(st1.read, 9);
  EXPECT_EQ(st1.cached, 0);
  EXPECT_EQ(st1.bytes_read, 5 * 5000 + 2 * 300000);
  EXPECT_EQ(st1.not_on_disk, 1);
  EXPECT_EQ(st1.refs_missing, 1);  // GONE.ZIP
  EXPECT_TRUE(first.has_note("GONE.ZIP          [  2,  3]  is not in its area's download paths"));
  EXPECT_TRUE(first.has_note(
      "Contents compared: 9 files; 9 read (625,000 bytes), 0 known from HASHES.DAT."));
  EXPECT_TRUE(first.has_note("1 listed files are not in their area's download paths."));
  ASSERT_TRUE(board_.exists("YORL/HASHES.DAT"));

  // The next scan reads nothing and finds the same.
  Collect second;
  const SameContentsStats st2 = run(&second);
  EXPECT_EQ(second.pairs, want);
  EXPECT_EQ(st2.read, 0);
  EXPECT_EQ(st2.cached, 9);

  // A file rewritten with other contents of the same size is read again;
  // a deleted one drops out of HASHES.DAT.
  ASSERT_TRUE(board_.write("FILES/B/COPY.ZIP", b));
  const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, board_.host("FILES/B/COPY.ZIP").c_str(), later, 0), 0);
  fs::remove(board_.host("FILES/C/LARGE2.BIN"));
  files_[3].data = b;
  files_[7].on_disk = false;
  Collect third;
  const SameContentsStats st3 = run(&third);
  EXPECT_EQ(third.pairs, brute_force());
  EXPECT_EQ(st3.read, 1);
  EXPECT_EQ(st3.cached, 6);  // LARGE.BIN shares its size with no file now
  std::vector<HashRecord> kept;
  const std::string image = board_.read("YORL/HASHES.DAT");
  ASSERT_GE(
      decode_hash_cache({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, &kept), 0);
  std::set<std::string> paths;
  for (const HashRecord& r : kept) paths.insert(r.path);
  EXPECT_EQ(paths.count(board_.host("FILES/B/COPY.ZIP")), 1u);
  EXPECT_EQ(paths.count(board_.host("FILES/C/LARGE2.BIN")), 0u);
  EXPECT_EQ(paths.count(board_.host("FILES/B/LARGE.BIN")), 1u);  // kept, though not compared
}

TEST_F(SameContentsTest, UnreadableFilesAreListedAsSuch) {
  make_board({{0, "EMPTY", "TXT", ""},
              {1, "ALSO", "TXT", ""},
              {1, "PLAIN", "TXT", "x"},
              {2, "VANISH", "TXT", "x"}});
  bool locked = false;
  if (::geteuid() != 0) {  // root reads whatever the mode says
    ASSERT_TRUE(board_.write("FILES/C/LOCKED.TXT", "x"));
    ::chmod(board_.host("FILES/C/LOCKED.TXT").c_str(), 0);
    write_db(2, Db().file("VANISH", "TXT").file("LOCKED", "TXT"));
    files_.push_back({2, "LOCKED", "TXT", "x", true});
    locked = true;
  }
  all_refs();
  Collect c;
  // Deleted after its folder was read, before it is: it cannot be read.
  c.on_progress = [&](int16_t) {
    if (c.calls == Number_Areas) fs::remove(board_.host("FILES/C/VANISH.TXT"));
  };
  const SameContentsStats st = run(&c);
  files_[3].on_disk = false;
  EXPECT_EQ(c.pairs, brute_force());
  EXPECT_EQ(c.pairs.size(), 2u);
  EXPECT_TRUE(c.has_note("Files that could not be compared:"));
  EXPECT_TRUE(c.has_note("  VANISH   TXT      [  3,  1]  cannot be read: it is no longer there"));
  if (locked) {
    EXPECT_TRUE(c.has_note("  LOCKED   TXT      [  3,  2]  cannot be read: Permission denied"));
  }
  EXPECT_EQ(st.unreadable, locked ? 2 : 1);
}

TEST_F(SameContentsTest, OneFilesReferenceAndADamagedCache) {
  std::mt19937 rng(3);
  const std::string a = random_bytes(&rng, 4096);
  make_board(
      {{0, "NEW", "ZIP", a}, {1, "OLD", "ZIP", a}, {2, "OTHER", "ZIP", random_bytes(&rng, 4096)}});
  // A reference not saved in the database yet (no entry header number),
  // as the File Manager's F9 adds one; HASHES.DAT cut short.
  ASSERT_TRUE(board_.write("YORL/HASHES.DAT", "YORLHASH\x01\x00\x00\x00\x05\x00"));
  ASSERT_EQ(AddDuplName(s, "NEW.ZIP", 0, -1), 1);
  Collect c;
  const SameContentsStats st = run(&c);
  ASSERT_EQ(c.pairs.size(), 2u);
  EXPECT_NE(c.pairs[0].find("NEW      ZIP      [  1,  1]  ---  NEW.ZIP      [  1,  0]"),
            std::string::npos)
      << c.pairs[0];
  EXPECT_NE(c.pairs[1].find("OLD      ZIP      [  2,  1]  ---  NEW.ZIP"), std::string::npos)
      << c.pairs[1];
  EXPECT_EQ(st.read, 3);
  std::vector<HashRecord> kept;
  const std::string image = board_.read("YORL/HASHES.DAT");
  EXPECT_EQ(
      decode_hash_cache({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, &kept), 3);
}

// HASHES.DAT cannot be written (a full disk): the pairs are reported all
// the same, the report and a popup say what failed and why, and the next
// scan of the run takes the digests kept in memory, reading no file again;
// once a write succeeds, HASHES.DAT holds them.
TEST_F(SameContentsTest, AFailedWriteOfTheDigestsIsToldAndTheyAreKept) {
  std::mt19937 rng(5);
  const std::string a = random_bytes(&rng, 3000);
  make_board({{0, "ONE", "ZIP", a}, {1, "TWO", "ZIP", a}, {2, "OTHER", "ZIP", "x"}});
  all_refs();
  test::PopupLog popups;
  platform::disk_full_after(0);
  Collect first;
  const SameContentsStats st1 = run(&first);
  EXPECT_EQ(first.pairs, brute_force());
  EXPECT_EQ(st1.read, 2);
  EXPECT_FALSE(board_.exists("YORL/HASHES.DAT"));
  ASSERT_GE(first.notes.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(first.notes.end() - 2, first.notes.end()),
            (std::vector<std::string>{
                "HASHES.DAT could not be written: The disk is full.",
                "Its digests are kept until YORL ends, so the next scan reads no file again."}));
  EXPECT_EQ(popups.lines(), std::vector<std::string>{
                                "Duplicate File Finder | Couldn't write the contents digests | "
                                "C:\\YORL\\HASHES.DAT | The disk is full. | They are kept until "
                                "YORL ends."});

  Collect second;
  const SameContentsStats st2 = run(&second);
  EXPECT_EQ(second.pairs, first.pairs);
  EXPECT_EQ(st2.read, 0);
  EXPECT_EQ(st2.cached, 2);
  EXPECT_FALSE(board_.exists("YORL/HASHES.DAT")) << "nothing new to write";

  // Room again: the next scan that reads a file writes them all.
  platform::disk_full_after(-1);
  ASSERT_TRUE(board_.write("FILES/C/OTHER.ZIP", "y"));
  const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, board_.host("FILES/C/OTHER.ZIP").c_str(), later, 0), 0);
  ASSERT_TRUE(board_.write("FILES/C/SAME.ZIP", "y"));
  write_db(2, Db().file("OTHER", "ZIP").file("SAME", "ZIP"));
  files_.push_back({2, "SAME", "ZIP", "y"});
  files_[2].data = "y";
  all_refs();
  Collect third;
  const SameContentsStats st3 = run(&third);
  EXPECT_EQ(third.pairs, brute_force());
  EXPECT_EQ(st3.read, 2);
  EXPECT_EQ(st3.cached, 2);
  std::vector<HashRecord> kept;
  const std::string image = board_.read("YORL/HASHES.DAT");
  EXPECT_EQ(
      decode_hash_cache({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, &kept), 4);
}

TEST_F(SameContentsTest, EscapeStopsTheScan) {
  make_board({{0, "A", "ZIP", "same"}, {1, "B", "ZIP", "same"}});
  all_refs();
  Collect c;
  c.stop_at_call = 1;  // while the second area is looked at
  const SameContentsStats st = run(&c);
  EXPECT_TRUE(c.pairs.empty());
  EXPECT_EQ(st.read, 0);
  EXPECT_FALSE(board_.exists("YORL/HASHES.DAT"));
}

// Through the finder: the method list's fifth entry, the report head and
// pairs in the finder's format, the method remembered.
TEST_F(SameContentsTest, TheFindersFifthMethod) {
  make_board({{0, "FIRST", "ZIP", "twins"}, {1, "SECOND", "ZIP", "twins"}});
  all_refs();
  open("DOWN DOWN DOWN DOWN ENTER");
  EXPECT_EQ(SelectDuplType(s), kDuplSameContents);
  open("WAIT ESC");  // for the report; a key typed during the scan stops it
  EXPECT_EQ(duplicate(s, kDuplSameContents), 0);
  EXPECT_EQ(Settings.LastDuplMode, kDuplSameContents);
  const std::string rep = report();
  EXPECT_NE(rep.find("using the Same Contents method.\r\n"), std::string::npos) << rep;
  EXPECT_NE(
      rep.find("MATCH #  MATCHED FILENAME             SOURCE FILENAME\r\n\r\n"
               "    1: FIRST    ZIP      [  1,  1]  ---  SECOND.ZIP   [  2,  1]\r\n"
               "    2: SECOND   ZIP      [  2,  1]  ---  FIRST.ZIP    [  1,  1]\r\n"
               "\r\nContents compared: 2 files; 2 read (10 bytes), 0 known from HASHES.DAT.\r\n"),
      std::string::npos)
      << rep;
}

}  // namespace
}  // namespace yorl::tooltest
