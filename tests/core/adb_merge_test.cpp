// The merge of waiting entries into an area database: the upload rules as
// the upload merge has always had them, the pending rules (names listed
// already, replace marks, numbering), and that merging twice changes
// nothing.
#include "core/adb_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/pending_file.h"

namespace yorl {
namespace {

AdbEntry file(const std::string& name, const std::string& text, uint32_t size = 10) {
  AdbEntry e;
  e.name = name;
  e.ext = "ZIP";
  e.size = size;
  e.date = 0x2000;
  e.text = text;
  return e;
}

AdbEntry comment(const std::string& text) {
  AdbEntry e;
  e.type = kAdbText;
  e.text = text;
  return e;
}

std::string lines(const std::vector<AdbEntry>& entries, uint16_t seq = 0) {
  std::vector<PendingEntry> p;
  for (const AdbEntry& e : entries) p.push_back({e, false});
  return pending_lines(p, seq);
}

std::vector<AdbEntry> decode(const std::string& bytes) {
  std::vector<AdbEntry> out;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  for (const AdbGroup& g : adb_split_groups(b, bytes.size())) {
    if (g.skip) continue;
    AdbEntry e;
    adb_decode(b + g.first * kAdbLineSize, g.count, &e);
    out.push_back(e);
  }
  return out;
}

TEST(AdbMerge, UploadsAppendWhatTheDatabaseLacks) {
  const std::string db = lines({file("A", "a"), file("B", "b")});
  // B again with other sequence numbers, C new, and a B of other text
  // (B is listed with a description: it stays).
  const std::string up = lines({file("B", "b"), file("C", "c"), file("B", "other")}, 7);
  const MergeResult r = adb_merge(db + "xyz", up, MergeKind::kUpload);
  EXPECT_EQ(r.db_cut, 3u);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.left_out, 2);
  EXPECT_EQ(r.bytes.substr(0, db.size()), db);
  EXPECT_EQ(decode(r.bytes),
            (std::vector<AdbEntry>{file("A", "a"), file("B", "b"), file("C", "c")}));
  EXPECT_EQ(adb_merge(r.bytes, up, MergeKind::kUpload).bytes, r.bytes);
}

// The sysop listed an upload before its entry came: the caller's entry
// takes the place of one without a description of its own, and a
// description of the sysop's stays; the intake of PCBoard's upload DIR file
// decides alike. Merging again changes nothing.
TEST(AdbMerge, AnUploadOfAFileListedMeanwhileTakesAnUndescribedPlace) {
  const std::string def = "No description given";
  const AdbEntry caller = file("B", "Tide tables\nUploaded by: Cy Caller", 11);
  const struct Case {
    const char* what;
    std::string listed;  // B's description in the database
    bool replaced;
  } cases[] = {
      {"no description", "", true},
      {"the default description", def, true},
      {"the default description, blanks around it", "  " + def + " ", true},
      {"the sysop's description", "Tides of 1996", false},
      {"the default and more", def + "\nbut checked", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string db = lines({file("A", "a"), file("B", c.listed), file("C", "c")});
    const std::string up = lines({caller}, 9);
    const MergeResult r = adb_merge(db, up, MergeKind::kUpload, def);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.replaced, c.replaced ? 1 : 0);
    const AdbEntry b = c.replaced ? caller : file("B", c.listed);
    EXPECT_EQ(decode(r.bytes), (std::vector<AdbEntry>{file("A", "a"), b, file("C", "c")}));
    EXPECT_EQ(adb_merge(r.bytes, up, MergeKind::kUpload, def).bytes, r.bytes);
    // The intake's one entry at a time.
    std::string image = db;
    EXPECT_EQ(adb_upload_over_listed(&image, up, def),
              c.replaced ? ListedName::kReplaced : ListedName::kKept);
    EXPECT_EQ(image, r.bytes);
  }
  std::string image = lines({file("A", "a")});
  EXPECT_EQ(adb_upload_over_listed(&image, lines({caller}), def), ListedName::kNone);
}

TEST(AdbMerge, PendingEntriesListedByNameOrReplaced) {
  const std::string db = lines({comment("header"), file("A", "a"), file("B", "b")});
  std::vector<PendingEntry> p = {
      {file("B", "listed meanwhile"), false},  // the database's B wins
      {file("C", "c"), false},
      {file("C", "c twice"), false},   // listed by the one before
      {file("A", "new a", 99), true},  // replaces A in its place
      {file("D", "d"), true},          // nothing to replace: appended
      {comment("a comment line"), false},
  };
  const std::string pend = pending_lines(p, 0);
  const MergeResult r = adb_merge(db, pend, MergeKind::kPending);
  EXPECT_EQ(r.added, 3);
  EXPECT_EQ(r.replaced, 1);
  EXPECT_EQ(r.left_out, 2);
  EXPECT_EQ(decode(r.bytes),
            (std::vector<AdbEntry>{comment("header"), file("A", "new a", 99), file("B", "b"),
                                   file("C", "c"), file("D", "d"), comment("a comment line")}));
  // Numbered on, so the comment line stands alone; merging again (a merge
  // interrupted before the pending file went) changes nothing.
  const auto* b = reinterpret_cast<const unsigned char*>(r.bytes.data());
  EXPECT_EQ(adb_split_groups(b, r.bytes.size()).size(), 6u);
  EXPECT_EQ(adb_merge(r.bytes, pend, MergeKind::kPending).bytes, r.bytes);
  // Pending entries appended by several runs, each numbered from 0 (the
  // appender numbers on from the file's last line, but a file of an older
  // writer may have them): read by what the lines are, a text line's first
  // half starts an entry, so the numbers join nothing.
  const std::string two =
      pending_lines({{comment("x"), false}}, 0) + pending_lines({{comment("y"), false}}, 0);
  EXPECT_EQ(decode(adb_merge("", two, MergeKind::kPending).bytes),
            (std::vector<AdbEntry>{comment("x"), comment("y")}));
}

// A remove mark takes the first entry of its name out, whether the database
// holds it or the pending file added it before the mark; a name no entry
// has (removed by an earlier merge of the same file) changes nothing, so a
// merge made again after an interruption removes nothing more. A move
// writes the entry into one area's pending file and this mark into the
// other's.
TEST(AdbMerge, RemoveMarksTakeTheFirstEntryOfTheirNameOut) {
  // Two entries of one name, told apart by their size.
  const std::string db =
      lines({comment("header"), file("A", "a"), file("B", "b"), file("A", "second a", 20)});
  PendingEntry remove_a{file("A", ""), false, true};
  PendingEntry remove_c{file("C", ""), false, true};
  PendingEntry remove_gone{file("GONE", ""), false, true};
  const std::string pend =
      pending_lines({remove_a, {file("C", "c"), false}, remove_c, remove_gone}, 0);
  const MergeResult r = adb_merge(db, pend, MergeKind::kPending);
  EXPECT_EQ(r.removed, 2);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(decode(r.bytes),
            (std::vector<AdbEntry>{comment("header"), file("B", "b"), file("A", "second a", 20)}));
  // Merged again (a stop before the pending file went): the other A, of
  // another size, stays; nothing changes.
  const MergeResult again = adb_merge(r.bytes, pend, MergeKind::kPending);
  EXPECT_EQ(again.bytes, r.bytes);

  // An entry of a listed name (left out while that one is listed) and then
  // the mark that takes the listed one out: the new entry is listed, and
  // merged again (no old one is met) nothing changes.
  const std::string listed = lines({file("A", "old a", 10), file("B", "b")});
  const std::string later =
      pending_lines({{file("A", "new a", 20), false}, {file("A", "", 10), false, true}}, 0);
  const MergeResult first = adb_merge(listed, later, MergeKind::kPending);
  EXPECT_EQ(decode(first.bytes), (std::vector<AdbEntry>{file("B", "b"), file("A", "new a", 20)}));
  const MergeResult second = adb_merge(first.bytes, later, MergeKind::kPending);
  EXPECT_EQ(second.bytes, first.bytes);
  EXPECT_EQ(second.added, 0);

  // The mark's bytes: type 4, the sequence number, the name and extension
  // where a header has them, "REMOVE" and a zero at byte 22; a replace mark
  // is told apart.
  unsigned char line[kAdbLineSize];
  adb_put_remove_mark(line, 0x0102, "UNDEL30", "ZIP", 404, 0x2034);
  std::string want(kAdbLineSize, '\0');
  want[0] = 4;
  want[1] = 2;
  want[2] = 1;
  want.replace(3, 7, "UNDEL30");
  want.replace(12, 3, "ZIP");
  want.replace(16, 4, std::string("\x94\x01\0\0", 4));  // 404
  want.replace(20, 2, "\x34\x20");
  want.replace(22, 6, "REMOVE");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(line), kAdbLineSize), want);
  std::string name, ext;
  EXPECT_TRUE(adb_is_remove_mark(line, &name, &ext));
  EXPECT_EQ(name + "." + ext, "UNDEL30.ZIP");
  EXPECT_FALSE(adb_is_replace_mark(line, &name, &ext));
  adb_put_replace_mark(line, 0, "UNDEL30", "ZIP");
  EXPECT_FALSE(adb_is_remove_mark(line, &name, &ext));
}

// Inputs the fuzz target found (fuzz/adb_merge_fuzz.cpp). An upload entry
// that starts with a text line (a DIR file entry line yorlproc cannot read
// as one) joined the entry before it when its sequence number's low byte
// was the same: that entry lost its name and became a text line. Stray
// description lines join the entry above, as they always did, but every
// later merge of the same upload file (one made again after an
// interruption) appended them once more; and the entry they joined, when the
// file holds it too under another number, was appended by the next merge.
// One description line, line number k, sequence number seq.
std::string adb_desc(uint16_t seq, int k, const std::string& text) {
  std::string line(kAdbLineSize, '\0');
  adb_put_description(reinterpret_cast<unsigned char*>(line.data()), seq, k, text);
  return line;
}

TEST(AdbMerge, FuzzFindings) {
  struct Case {
    const char* what;
    std::string db, up;
    std::vector<AdbEntry> want;
  } cases[] = {
      {"comment line after the database's last entry",
       lines({file("A", "a")}, 5),
       lines({comment("x")}, 5),
       {file("A", "a"), comment("x")}},
      {"stray description lines, merged again",
       lines({file("A", "a")}, 5),
       std::string(adb_desc(5, 1, "joined")),
       {file("A", "a\njoined")}},
      {"stray description lines, then the entry they joined",
       lines({file("A", "a")}, 5),
       adb_desc(5, 1, "joined") + lines({file("A", "a")}, 5),
       {file("A", "a\njoined")}},
      {"stray description lines, then the entry they joined under another number",
       lines({file("A", "a")}, 5),
       adb_desc(5, 1, "joined") + lines({file("A", "a")}, 0x6573),
       {file("A", "a\njoined")}},
      {"comment lines that meet when the entry between them is left out",
       lines({file("B", "b")}, 1),
       lines({comment("x"), file("B", "b")}, 9) + lines({comment("y")}, 9),
       {file("B", "b"), comment("x"), comment("y")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& up = c.up;
    const MergeResult r = adb_merge(c.db, up, MergeKind::kUpload);
    EXPECT_EQ(decode(r.bytes), c.want);
    EXPECT_EQ(r.bytes.substr(0, c.db.size()), c.db);
    const MergeResult again = adb_merge(r.bytes, up, MergeKind::kUpload);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.bytes, r.bytes);
  }
}

// An upload's append cut short by a kill leaves its first lines (torn);
// the upload run again appends the whole entry. Whichever came first into
// the database, and wherever the two stand in the upload file, the area
// gets the whole entry once, in the place of a torn one it holds; an entry
// that merely shares a name, or a shorter one that is no start of the
// other, stays an entry of its own.
TEST(AdbMerge, AnEntryTornByAKillGivesWayToTheWholeOne) {
  const AdbEntry tool = file("TOOL", "first\nsecond\nthird");
  auto torn = [](const std::string& whole, int lines) {
    return whole.substr(0, static_cast<size_t>(lines) * kAdbLineSize);
  };
  const std::string a = lines({file("A", "a")}, 0), b = lines({file("B", "b")}, 1);
  const std::string whole = lines({tool}, 7);
  const std::string text = lines({comment(std::string(60, 't'))}, 7);
  struct Case {
    const char* what;
    std::string db, up, want;
    int added, replaced, left_out;
  } cases[] = {
      {"torn, then whole, in one upload file", a, torn(whole, 2) + whole, a + whole, 1, 0, 1},
      {"torn header alone, then whole", a, torn(whole, 1) + whole, a + whole, 1, 0, 1},
      {"whole, then torn", a, whole + torn(whole, 3), a + whole, 1, 0, 1},
      {"torn, another upload, whole", a, torn(whole, 2) + b + whole, a + b + whole, 2, 0, 1},
      {"torn merged before: the whole one takes its place", a + lines({tool}, 1).substr(0, 100) + b,
       whole, a + lines({tool}, 1) + b, 0, 1, 0},
      {"whole merged before, torn waiting", a + whole, torn(whole, 2), a + whole, 0, 0, 1},
      {"a text line torn after its first half", a, torn(text, 1) + text, a + text, 1, 0, 1},
      {"torn alone: nothing tells it apart", a, torn(whole, 2), a + torn(whole, 2), 1, 0, 0},
      {"another size: another file", a, torn(lines({file("TOOL", "first", 11)}, 7), 2) + whole,
       a + lines({file("TOOL", "first", 11)}, 7) + whole, 2, 0, 0},
      {"a shorter description that is no start of it", a, lines({file("TOOL", "other")}, 3) + whole,
       a + lines({file("TOOL", "other")}, 3) + whole, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MergeResult r = adb_merge(c.db, c.up, MergeKind::kUpload);
    EXPECT_EQ(decode(r.bytes), decode(c.want));
    EXPECT_EQ(r.bytes.size(), c.want.size());
    EXPECT_EQ(r.added, c.added);
    EXPECT_EQ(r.replaced, c.replaced);
    EXPECT_EQ(r.left_out, c.left_out);
    // Merged again (a stop before the upload file went): nothing changes.
    const MergeResult again = adb_merge(r.bytes, c.up, MergeKind::kUpload);
    EXPECT_EQ(again.bytes, r.bytes);
    EXPECT_EQ(again.added + again.replaced, 0);
  }
  // In place, the whole entry keeps the torn one's number, so it groups
  // with its neighbours as before.
  const std::string db = a + lines({tool}, 1).substr(0, 100) + b;
  const MergeResult r = adb_merge(db, whole, MergeKind::kUpload);
  EXPECT_EQ(r.bytes, a + lines({tool}, 1) + b);
  std::string image = db;
  EXPECT_TRUE(adb_replace_torn(&image, whole));
  EXPECT_EQ(image, r.bytes);
  EXPECT_FALSE(adb_replace_torn(&image, whole)) << "nothing torn is left";
  EXPECT_EQ(image, r.bytes);
}

TEST(AdbMerge, WhatCountsAsTorn) {
  const std::string whole = lines({file("TOOL", "first\nsecond")}, 7);
  const std::string three = lines({file("TOOL", "first\nsecond\nthird")}, 7);
  const std::string text = lines({comment(std::string(60, 't'))}, 7);
  const std::string desc = adb_desc(7, 0, "first") + adb_desc(7, 1, "second");
  std::string renumbered = whole.substr(0, 100);
  renumbered[1] = 0x44;
  renumbered[51] = 0x44;
  struct Case {
    const char* what;
    std::string part, whole;
    bool torn;
  } cases[] = {
      {"its header and first description line", whole.substr(0, 100), whole, true},
      {"the same, another sequence number", renumbered, whole, true},
      {"its header alone", whole.substr(0, 50), whole, true},
      {"the whole entry itself", whole, whole, false},
      {"longer than the other", whole, whole.substr(0, 100), false},
      {"a piece of a line", whole.substr(0, 70), whole, false},
      {"a text line's first half", text.substr(0, 50), text, true},
      {"description lines alone", desc.substr(0, 50), desc, false},
      {"another description line", whole.substr(0, 50) + adb_desc(7, 0, "other"), whole, false},
      {"nothing", "", whole, false},
      // Damage inside the entry took the lines it stood in.
      {"its header and last description line", three.substr(0, 50) + three.substr(150, 50), three,
       true},
      {"its first description line lost", three.substr(0, 50) + three.substr(100, 100), three,
       true},
      {"its lines out of order",
       three.substr(0, 50) + three.substr(150, 50) + three.substr(100, 50), three, false},
      {"a line twice", three.substr(0, 50) + three.substr(100, 50) + three.substr(100, 50), three,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(adb_torn_from(c.part, c.whole), c.torn);
  }
}

}  // namespace
}  // namespace yorl

namespace yorl {
namespace {

// The names of the entries of an image, comment lines as "#".
std::vector<std::string> names_in(const std::string& image) {
  std::vector<std::string> out;
  const auto* p = reinterpret_cast<const unsigned char*>(image.data());
  for (const AdbGroup& g : adb_split_groups(p, image.size())) {
    if (g.skip) continue;
    const unsigned char* l = p + g.first * kAdbLineSize;
    out.push_back(adb_line_type(l) == kAdbHeader ? std::string(adb_header_name(l)) : "#");
  }
  return out;
}

TEST(AdbMergeCapped, MergesTheLongestRunThatFitsAndKeepsTheRest) {
  const std::string db = lines({file("A", "a"), file("B", "b")});
  // C is listed already (left out, takes no room); a replace mark stays
  // with the entry after it.
  std::vector<PendingEntry> pend = {{file("C", "c"), false},
                                    {file("D", "d"), false},
                                    {comment("-- more --"), false},
                                    {file("A", "new a"), true},
                                    {file("E", "e"), false}};
  const std::string db_with_c = db + lines({file("C", "c")}, 2);
  const std::string waiting = pending_lines(pend, 0);
  const struct Row {
    int limit;
    std::vector<std::string> merged;
    std::vector<std::string> rest;  // the entries left waiting, in order
  } rows[] = {
      {10, {"A", "B", "C", "D", "#", "E"}, {}},
      {6, {"A", "B", "C", "D", "#", "E"}, {}},
      // E does not fit; the replacement of A before it takes no room.
      {5, {"A", "B", "C", "D", "#"}, {"E"}},
      {4, {"A", "B", "C", "D"}, {"#", "A", "E"}},
      {3, {"A", "B", "C"}, {"D", "#", "A", "E"}},
      // Full already: nothing is taken, the file stays whole.
      {2, {"A", "B", "C"}, {"C", "D", "#", "A", "E"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("limit " + std::to_string(row.limit));
    std::string rest;
    const MergeResult r =
        adb_merge_capped(db_with_c, waiting, MergeKind::kPending, row.limit, &rest);
    EXPECT_EQ(names_in(r.bytes), row.merged);
    EXPECT_EQ(names_in(rest), row.rest);
    if (row.limit >= 3) {
      EXPECT_LE(adb_entry_count(r.bytes), row.limit);
    }
    // What was kept merges later into what was merged as if it had waited
    // whole: nothing is lost or doubled.
    const MergeResult whole = adb_merge(db_with_c, waiting, MergeKind::kPending);
    EXPECT_EQ(adb_merge(r.bytes, rest, MergeKind::kPending).bytes, whole.bytes);
  }
}

TEST(AdbMergeCapped, TheMarkOfAReplacementStaysWithItsEntry) {
  // A replacement of an A the database does not list is appended: with
  // room for B only, it waits, with its mark.
  const std::string waiting =
      pending_lines({{file("B", "b"), false}, {file("A", "new a"), true}}, 0);
  std::string rest;
  const MergeResult r = adb_merge_capped("", waiting, MergeKind::kPending, 1, &rest);
  EXPECT_EQ(names_in(r.bytes), std::vector<std::string>{"B"});
  EXPECT_EQ(names_in(rest), std::vector<std::string>{"A"});
  std::string name, ext;
  ASSERT_GE(rest.size(), 2 * kAdbLineSize);
  EXPECT_TRUE(
      adb_is_replace_mark(reinterpret_cast<const unsigned char*>(rest.data()), &name, &ext));
  EXPECT_EQ(name, "A");
}

TEST(AdbMergeCapped, UploadFilesToo) {
  std::string up;
  for (int k = 0; k < 4; ++k) up += lines({file("U" + std::to_string(k), "u")}, k * 2);
  std::string rest;
  const MergeResult r = adb_merge_capped("", up, MergeKind::kUpload, 3, &rest);
  EXPECT_EQ(names_in(r.bytes), (std::vector<std::string>{"U0", "U1", "U2"}));
  EXPECT_EQ(names_in(rest), std::vector<std::string>{"U3"});
}

}  // namespace
}  // namespace yorl
