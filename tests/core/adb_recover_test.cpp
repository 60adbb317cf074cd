// Reading an upload file past damage: the field checks of single lines, and
// an upload file of the upload processor's entries damaged in each way a
// write cut short, two writers at once or a bad disk leave it: what comes
// back is the whole entries, the bytes skipped and never an entry made of
// misread bytes.
#include "core/adb_recover.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/upload_entry.h"
#include "support/real_fixtures.h"

namespace yorl {
namespace {

constexpr size_t kLine = kAdbLineSize;

const unsigned char* u(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// An entry line of PCBoard's DIR layout and a continuation line.
std::string dir_entry(const char* name, unsigned size, const char* date, const char* desc) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%-12s %8u  %s  %s\r\n", name, size, date, desc);
  return buf;
}
std::string dir_cont(const std::string& text) {
  return std::string(31, ' ') + "| " + text + "\r\n";
}

// The upload processor's lines for one entry of PCBoard's upload DIR file.
std::string upload_lines(const std::string& dir_text, uint16_t seq) {
  return upload_entry_group(dir_text, 0, seq);
}

// Four uploads appended one after the other, each numbered with the file's
// length before it, as the upload processor appends them.
struct UploadFile {
  std::vector<std::string> groups;
  std::vector<size_t> at;  // where each group starts
  std::string bytes;
  UploadFile() {
    const std::string entries[] = {
        dir_entry("FOO.ZIP", 12345, "03-15-96", "First line") + dir_cont("Second line") +
            dir_cont("Third line"),
        dir_entry("BAR.ARJ", 900, "04-01-96", "A tool"),
        dir_entry("README", 410, "05-02-96", "No extension") + dir_cont("and a second line"),
        dir_entry("LAST.ZIP", 777777, "12-31-99", "The last upload"),
    };
    for (const std::string& e : entries) {
      at.push_back(bytes.size());
      groups.push_back(upload_lines(e, static_cast<uint16_t>(bytes.size())));
      bytes += groups.back();
    }
  }
};

// "NAME.EXT/n" for each group: the entry's name and its description lines.
std::string names(const std::vector<std::string>& groups) {
  std::string out;
  for (const std::string& g : groups) {
    AdbEntry e;
    adb_decode(u(g), static_cast<int>(g.size() / kLine), &e);
    int lines = 0;
    for (size_t at = 0; at < g.size(); at += kLine)
      lines += adb_line_type(u(g) + at) == kAdbDescription ? 1 : 0;
    out += (out.empty() ? "" : " ") + adb_dos_name(e.name, e.ext) + "/" + std::to_string(lines);
  }
  return out;
}

TEST(AdbRecover, LineChecks) {
  std::string header(kLine, '\0');
  adb_put_header(reinterpret_cast<unsigned char*>(header.data()), 0x1234, "FOO", "ZIP", 99, 0x206F);
  std::string desc(kLine, '\0');
  adb_put_description(reinterpret_cast<unsigned char*>(desc.data()), 7, 3, "some text");
  std::string text(2 * kLine, '\0');
  adb_put_text(reinterpret_cast<unsigned char*>(text.data()), 7, std::string(60, 'x'));
  std::string percent(kLine, '\0');
  adb_put_percent(reinterpret_cast<unsigned char*>(percent.data()), 7, std::string(47, 'p'));
  struct Case {
    const char* what;
    std::string line;
    int at;             // first byte changed (-1: none)
    std::string bytes;  // its new bytes
    bool ok;
  } cases[] = {
      {"header", header, -1, "", true},
      {"header, name empty", header, 3, std::string(1, '\0'), false},
      {"header, blank in the name", header, 4, " ", false},
      {"header, control byte in the name", header, 4, "\x01", false},
      {"header, name of 9 characters", header, 11, "X", false},
      {"header, byte after the name's NUL", header, 9, "X", false},
      {"header, extension of 4 characters", header, 15, "X", false},
      {"header, dot in the extension", header, 13, ".", false},
      {"header, month 13", header, 20, "\xA1\x21", false},
      {"header, month 0 (as an older writer packed 00-00-96)", header, 20, std::string("\0\x20", 2),
       true},
      {"header, byte in the zero area", header, 30, "X", false},
      {"header, last byte", header, 49, "\x01", false},
      {"description", desc, -1, "", true},
      {"description of 46 characters", desc, 4, std::string(46, 'd'), false},
      {"description, byte after its NUL", desc, 20, "\x01", false},
      {"description with a tab and an escape", desc, 4, "\t\x1b[1m", true},
      // CP437 glyphs below 32 stand in real listings' descriptions.
      {"description with another byte below 32", desc, 4, "\x1c", true},
      {"text line with a byte below 32", text.substr(0, kLine), 4, "\x10\x11", true},
      {"percent line with a byte below 32", percent, 10, "\x02", false},
      {"percent line with a tab", percent, 10, "\t", true},
      {"percent line, all 47 characters", percent, -1, "", true},
      {"text line, first half", text.substr(0, kLine), -1, "", true},
      {"text line, second half", text.substr(kLine), -1, "", true},
      {"text line, half 2", text.substr(0, kLine), 3, "\x02", false},
      {"text line, byte in its zero tail", text.substr(0, kLine), 45, "X", false},
      {"line type 4", header, 0, "\x04", false},
      {"line type -1", header, 0, "\xFF", false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.at >= 0) c.line.replace(static_cast<size_t>(c.at), c.bytes.size(), c.bytes);
    EXPECT_EQ(adb_line_well_formed(u(c.line)), c.ok);
  }
}

TEST(AdbRecover, DamagedUploadFiles) {
  const UploadFile f;
  const std::string& clean = f.bytes;
  auto insert = [&](size_t at, const std::string& what) {
    return clean.substr(0, at) + what + clean.substr(at);
  };
  auto cut = [&](size_t at, size_t n) { return clean.substr(0, at) + clean.substr(at + n); };
  const size_t bar = f.at[1], readme = f.at[2], last = f.at[3];
  std::string bad_name = clean;
  bad_name[readme + 3] = '\x01';
  struct Case {
    const char* what;
    std::string bytes;
    std::string want;  // name/description lines of each group found
    size_t skipped;
    int places;
    size_t tail;
    int dropped;  // lines taken out before a run of zeros
  } cases[] = {
      {"clean", clean, "FOO.ZIP/3 BAR.ARJ/1 README./2 LAST.ZIP/1", 0, 0, 0, 0},
      {"10 bytes between two entries", insert(bar, std::string(10, '\xA5')),
       "FOO.ZIP/3 BAR.ARJ/1 README./2 LAST.ZIP/1", 10, 1, 0, 0},
      // Zeros are what bytes put into the text of the line before push on
      // (its zero tail): that line cannot be trusted.
      {"10 zero bytes between two entries", insert(bar, std::string(10, '\0')),
       "FOO.ZIP/2 BAR.ARJ/1 README./2 LAST.ZIP/1", 10, 1, 0, 1},
      {"10 bytes inside a description line's text", insert(kLine + 9, "0123456789"),
       "FOO.ZIP/2 BAR.ARJ/1 README./2 LAST.ZIP/1", 10, 1, 0, 1},
      {"10 bytes inside the text of an entry's last line", insert(bar - kLine + 9, "0123456789"),
       "FOO.ZIP/2 BAR.ARJ/1 README./2 LAST.ZIP/1", 10, 1, 0, 1},
      {"one byte before the first entry", insert(0, "\x07"),
       "FOO.ZIP/3 BAR.ARJ/1 README./2 LAST.ZIP/1", 1, 1, 0, 0},
      // The rest of the entry after the damaged line is still its own.
      {"10 bytes in a description line's zero tail", insert(kLine + 30, std::string(10, '\xFF')),
       "FOO.ZIP/2 BAR.ARJ/1 README./2 LAST.ZIP/1", 60, 1, 0, 0},
      {"10 bytes in a header line", insert(bar + 20, std::string(10, '\xFF')),
       "FOO.ZIP/3 README./2 LAST.ZIP/1", 110, 1, 0, 0},
      {"10 bytes cut from a description line", cut(kLine + 10, 10),
       "FOO.ZIP/2 BAR.ARJ/1 README./2 LAST.ZIP/1", 40, 1, 0, 0},
      {"a header with a control byte in its name", bad_name, "FOO.ZIP/3 BAR.ARJ/1 LAST.ZIP/1", 150,
       1, 0, 0},
      // An append cut short after 73 bytes, and the next upload after it.
      {"an append cut short, then more uploads", clean.substr(0, readme + 73) + clean.substr(last),
       "FOO.ZIP/3 BAR.ARJ/1 README./0 LAST.ZIP/1", 23, 1, 0, 0},
      {"the last append cut short", clean.substr(0, last + 73),
       "FOO.ZIP/3 BAR.ARJ/1 README./2 LAST.ZIP/0", 0, 0, 23, 0},
      {"60 bytes of junk at the end", clean + std::string(60, '\x02'),
       "FOO.ZIP/3 BAR.ARJ/1 README./2 LAST.ZIP/1", 60, 1, 0, 0},
      {"nothing but junk", std::string(333, '\x03'), "", 333, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AdbRecovered r = adb_recover_upload(c.bytes);
    EXPECT_EQ(names(r.groups), c.want);
    EXPECT_EQ(r.skipped, c.skipped);
    EXPECT_EQ(r.places, c.places);
    EXPECT_EQ(r.tail, c.tail);
    EXPECT_EQ(r.dropped_lines, c.dropped);
    for (const std::string& g : r.groups)
      for (size_t at = 0; at < g.size(); at += kLine)
        EXPECT_TRUE(adb_line_well_formed(u(g) + at)) << "line " << at / kLine;
    // Every group that came through whole is the upload processor's, byte
    // for byte.
    for (const std::string& g : r.groups) {
      bool whole = false, part = false;
      for (const std::string& o : f.groups) {
        whole = whole || g == o;
        part = part || (g.size() < o.size() && adb_line_seq(u(g)) == adb_line_seq(u(o)));
      }
      EXPECT_TRUE(whole || part) << names({g});
    }
  }
}

// Every entry of real PCBoard listings, as the upload processor appends
// them one after the other, reads back whole: among them descriptions
// with a CP437 glyph below 32 (a 0x1C) and lines of other layouts.
TEST(AdbRecover, EveryEntryOfRealListingsReadsBackWhole) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  for (const char* name : {"tsbbs/DLDIR1", "tsbbs/DLDIR12", "tsbbs/AGENT1"}) {
    SCOPED_TRACE(name);
    const std::string dir = test::real_fixture(name);
    ASSERT_FALSE(dir.empty());
    std::string up;
    std::vector<std::string> want;
    for (size_t at : upload_entry_starts(dir, 0)) {
      want.push_back(upload_lines(dir.substr(at), static_cast<uint16_t>(up.size())));
      up += want.back();
    }
    ASSERT_FALSE(want.empty());
    const AdbRecovered r = adb_recover_upload(up);
    EXPECT_EQ(r.skipped, 0u);
    EXPECT_EQ(r.groups.size(), want.size());
    for (size_t k = 0; k < want.size() && k < r.groups.size(); ++k)
      EXPECT_EQ(r.groups[k], want[k]) << names({want[k]});
  }
}

// The upload file that once gave five entries named "." with absurd sizes
// and dates: ten bytes inserted into it. Merged, it gives its whole
// entries, the skip is told, and merging it again adds nothing.
TEST(AdbRecover, MisalignedUploadFileMergesItsWholeEntries) {
  const UploadFile f;
  const std::string db = upload_lines(dir_entry("OLD.ZIP", 100, "01-01-95", "Listed before"), 0);
  const std::string up =
      f.bytes.substr(0, f.at[1] + 20) + "0123456789" + f.bytes.substr(f.at[1] + 20);
  const MergeResult r = adb_merge(db, up, MergeKind::kUpload);
  EXPECT_EQ(r.bytes.substr(0, db.size()), db);
  EXPECT_EQ(r.added, 3);
  EXPECT_EQ(r.waiting_skipped, 110u);
  EXPECT_EQ(r.waiting_damaged, 1);
  EXPECT_EQ(r.waiting_cut, 0u);
  EXPECT_EQ(r.bytes, db + f.groups[0] + f.groups[2] + f.groups[3]);
  const MergeResult again = adb_merge(r.bytes, up, MergeKind::kUpload);
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.bytes, r.bytes);
  // The same entry twice (appended again after damage hid the first) goes
  // in once.
  const std::string twice = f.bytes + "\x01\x02\x03" + f.groups[1];
  const MergeResult once = adb_merge(db, twice, MergeKind::kUpload);
  EXPECT_EQ(once.bytes, db + f.bytes);
  EXPECT_EQ(once.waiting_skipped, 3u);
}

// An area that is nearly full takes what fits of a damaged upload file: the
// file is cut after a whole entry as the damage-proof reading finds it, and
// what stays waiting merges whole later.
TEST(AdbRecover, ACappedMergeCutsADamagedFileAfterAWholeEntry) {
  const UploadFile f;
  const std::string up = f.groups[0] + "\x05\x06\x07" + f.groups[1] + f.groups[2] + f.groups[3];
  std::string rest;
  const MergeResult r = adb_merge_capped("", up, MergeKind::kUpload, 2, &rest);
  EXPECT_EQ(r.bytes, f.groups[0] + f.groups[1]);
  EXPECT_EQ(r.waiting_skipped, 3u);
  EXPECT_EQ(rest, f.groups[2] + f.groups[3]);
  std::string none;
  const MergeResult later = adb_merge_capped(r.bytes, rest, MergeKind::kUpload, 10, &none);
  EXPECT_EQ(later.bytes, f.bytes);
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace yorl
