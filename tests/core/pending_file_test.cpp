// The pending files of yorl-files (DIRnnnn.NEW) read past damage: the
// lines their writer makes (entries, replace and remove marks) come back
// whole, bytes that are no whole line are skipped and counted, and no
// entry is made of misread bytes; an append to a damaged file cuts off only
// an incomplete piece after its last line and numbers on from that line.
#include "core/pending_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/adb_recover.h"
#include "platform/fs_fixture.h"

namespace yorl {
namespace {

constexpr size_t kLine = kAdbLineSize;

const unsigned char* u(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

AdbEntry file(const std::string& name, const std::string& text, uint32_t size = 10) {
  AdbEntry e;
  e.name = name;
  e.ext = "ZIP";
  e.size = size;
  e.date = 0x2C34;
  e.text = text;
  return e;
}

AdbEntry comment(int type, const std::string& text) {
  AdbEntry e;
  e.type = type;
  e.text = text;
  return e;
}

// What each group is: "A.ZIP/2" (a file entry and its description lines),
// "replace:B" and "remove:C" (marks), "text", "percent".
std::string described(const std::vector<std::string>& groups) {
  std::string out;
  for (const std::string& g : groups) {
    std::string name, ext, what;
    if (adb_is_replace_mark(u(g), &name, &ext)) {
      what = "replace:" + name;
    } else if (adb_is_remove_mark(u(g), &name, &ext)) {
      what = "remove:" + name;
    } else if (adb_line_type(u(g)) == kAdbHeader) {
      what = adb_dos_name(adb_header_name(u(g)), adb_header_ext(u(g))) + "/" +
             std::to_string(g.size() / kLine - 1);
    } else {
      what = adb_line_type(u(g)) == kAdbText ? "text" : "percent";
    }
    out += (out.empty() ? "" : " ") + what;
  }
  return out;
}

// Three runs of yorl-files, each numbering on from the file's last line: an
// add of two entries, a replacement and a removal, then two comment lines.
struct PendingFile {
  std::vector<size_t> at;  // where each run's lines start
  std::string bytes;
  PendingFile() {
    const std::vector<std::vector<PendingEntry>> runs = {
        {{file("A", "first\nsecond"), false}, {file("B", "bee"), false}},
        {{file("OLD", "replacing"), true}, {file("GONE", "", 44), false, true}},
        {{comment(kAdbText, "a free line of the listing"), false},
         {comment(kAdbPercent, "%C:\\PCB\\GEN\\UTILHEAD"), false}},
    };
    uint16_t seq = 0;
    for (const auto& run : runs) {
      at.push_back(bytes.size());
      const std::string lines = pending_lines(run, seq);
      bytes += lines;
      seq = static_cast<uint16_t>(adb_line_seq(u(lines) + lines.size() - kLine) + 1);
    }
  }
};

TEST(PendingFileRead, DamagedPendingFiles) {
  const PendingFile f;
  const std::string& clean = f.bytes;
  const std::string all = "A.ZIP/2 B.ZIP/1 replace:OLD OLD.ZIP/1 remove:GONE text percent";
  auto insert = [&](size_t at, const std::string& what) {
    return clean.substr(0, at) + what + clean.substr(at);
  };
  const size_t mark = f.at[1], text = f.at[2];
  // A description line alone, of a number of its own: no writer of pending
  // files makes one, so it is damage, never a nameless entry.
  std::string stray(kLine, '\0');
  adb_put_description(reinterpret_cast<unsigned char*>(stray.data()), 0x7777, 0, "stray");
  std::string bad_tag = clean;
  bad_tag.replace(mark + 22, 7, "REPLICA");
  std::string mark_size = clean;
  mark_size[mark + 16] = 5;
  struct Case {
    const char* what;
    std::string bytes;
    std::string want;
    size_t skipped;
    int places;
    size_t tail;
  } cases[] = {
      {"clean", clean, all, 0, 0, 0},
      {"10 bytes between two runs", insert(mark, "0123456789"), all, 10, 1, 0},
      {"10 bytes in a description line", insert(kLine + 20, std::string(10, '\xFF')),
       "A.ZIP/1 B.ZIP/1 replace:OLD OLD.ZIP/1 remove:GONE text percent", 60, 1, 0},
      {"10 bytes in a mark", insert(mark + 30, std::string(10, '\x01')),
       "A.ZIP/2 B.ZIP/1 OLD.ZIP/1 remove:GONE text percent", 60, 1, 0},
      {"a mark with another tag", bad_tag, "A.ZIP/2 B.ZIP/1 OLD.ZIP/1 remove:GONE text percent", 50,
       1, 0},
      {"a replace mark with a size", mark_size,
       "A.ZIP/2 B.ZIP/1 OLD.ZIP/1 remove:GONE text percent", 50, 1, 0},
      {"a description line alone", insert(text, stray), all, 50, 1, 0},
      {"an append cut short", clean + clean.substr(0, 73), all + " A.ZIP/0", 0, 0, 23},
      {"junk at the end", clean + std::string(120, '\x03'), all, 120, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AdbRecovered r = adb_recover_pending(c.bytes);
    EXPECT_EQ(described(r.groups), c.want);
    EXPECT_EQ(r.skipped, c.skipped);
    EXPECT_EQ(r.places, c.places);
    EXPECT_EQ(r.tail, c.tail);
    // Merged, it gives what the clean file gives of the entries it kept.
    const MergeResult m = adb_merge("", c.bytes, MergeKind::kPending);
    EXPECT_EQ(m.waiting_skipped, c.skipped);
    EXPECT_EQ(m.waiting_cut, c.tail);
  }
  // Junk between the runs changes nothing of the merge.
  const std::string db =
      pending_lines({{file("OLD", "listed"), false}, {file("GONE", "", 44), false}}, 0);
  EXPECT_EQ(adb_merge(db, insert(mark, "0123456789"), MergeKind::kPending).bytes,
            adb_merge(db, clean, MergeKind::kPending).bytes);
}

class PendingFileAppend : public platform::testing::FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    platform::set_drive_map({platform::Mount{'C', root_}});
  }
  static constexpr const char* kPath = "C:\\DIR0000.NEW";
};

// An append to a pending file put off the line grid by damage in its
// middle keeps every byte of it (the old cut by the grid took the end of
// its last whole line) and numbers on from the last line read; only an
// incomplete piece after that line goes.
TEST_F(PendingFileAppend, DamageInTheMiddleIsLeftAndATornPieceCutOff) {
  const PendingFile f;
  const std::string damaged = f.bytes.substr(0, f.at[1]) + "0123456789" + f.bytes.substr(f.at[1]);
  const uint16_t next =
      static_cast<uint16_t>(adb_line_seq(u(f.bytes) + f.bytes.size() - kLine) + 1);
  const std::vector<PendingEntry> more = {{file("NEW", "added"), false}};
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    long cut;
  } cases[] = {
      {"damaged in its middle", damaged, damaged + pending_lines(more, next), 0},
      {"damaged, and an append cut short", damaged + "torn!", damaged + pending_lines(more, next),
       5},
      {"empty", "", pending_lines(more, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("DIR0000.NEW", c.before);
    long cut = -1;
    EXPECT_EQ(append_pending(kPath, more, &cut), 0);
    EXPECT_EQ(cut, c.cut);
    EXPECT_EQ(read_file("DIR0000.NEW"), c.after);
  }
}

}  // namespace
}  // namespace yorl
