// The DIZ import: the description a description file gives, the shell
// command (PKUNZIP standing for unzip, names quoted), unpacking through a
// real unzip (FILE_ID.DIZ, DESC.SDI, none, a link, paths that climb out of
// the scratch directory), the import into the loaded area (only empty or
// default descriptions replaced) and into every area of the conference (a
// DIZ path whose host directory and archive name hold shell metacharacters,
// a missing database, the upload file left alone).
#include "tools/diz_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "config/conf_config.h"
#include "db/choosearea.h"
#include "db/set_status.h"
#include "tools_fixture.h"
#include "ui/help.h"

namespace yorl::tooltest {
namespace {

namespace fs = std::filesystem;

// ---- A stored (uncompressed) ZIP archive built here ------------------------

uint32_t crc32(const std::string& s) {
  // ZIP's CRC-32, one bit at a time: the register starts as all ones and is inverted at the end,
  // so an empty member gives 0. unzip checks each file it unpacks against this value.
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // mixed in just for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
// Appends the low 16 bits of v, low byte first, whatever the host's byte order: 0x6000 becomes the
// bytes 00 60. Higher bits are dropped, so lengths and counts passed here must stay below 65536.
void le16(std::string* o, unsigned v) {
  o->push_back(static_cast<char>(v & 255));
  o->push_back(static_cast<char>((v >> 8) & 255));
}
// Low half first, so the signature 0x04034b50 comes out as 50 4B 03 04, the "PK" that opens a
// local header.
void le32(std::string* o, uint32_t v) {
  le16(o, v & 0xFFFF);
  le16(o, v >> 16);
}

struct Member {
  std::string name, data;
  bool symlink = false;  // data is the link's target
};

// Builds the archive in one pass: each member's local header, name and data go straight to out,
// while its directory record collects in central. The directory is appended after the last member
// and the end record closes the file. Names are written as given, which lets a test store "../"
// paths or a symbolic link.
std::string make_zip(const std::vector<Member>& members) {
  std::string out, central;
  for (const Member& m : members) {
    // Taken before the local header is appended, because the directory record must point at the
    // header's first byte. For the first member it is 0.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = crc32(m.data);
    // The run of fields that the local header and the directory record share, in the same order.
    // Each caller writes its own signature first, and the directory record its "made by" field as
    // well.
    auto common = [&](std::string* o) {
      le16(o, 10);      // version needed
      le16(o, 0);       // flags
      le16(o, 0);       // stored
      le16(o, 0x6000);  // 12:00
      le16(o, static_cast<unsigned>(dos_date(2026, 12, 19)));
      le32(o, crc);
      le32(o, static_cast<uint32_t>(m.data.size()));
      le32(o, static_cast<uint32_t>(m.data.size()));
      le16(o, static_cast<unsigned>(m.name.size()));
      le16(o, 0);  // extra
    };
    le32(&out, 0x04034b50);
    common(&out);
    out += m.name + m.data;
    le32(&central, 0x02014b50);
    // The 3 in the high byte is what makes unzip read the upper half of the external attributes as
    // a Unix mode. Without it the symlink member would not unpack as a link.
    le16(&central, (3u << 8) | 30u);  // made by Unix
    common(&central);
    le16(&central, 0);  // comment
    le16(&central, 0);  // disk
    le16(&central, 0);  // internal attributes
    // The file type and permissions sit in the upper 16 bits: a plain file's 0100644 is 0x81A4 and
    // becomes 0x81A40000.
    le32(&central, (m.symlink ? 0120777u : 0100644u) << 16);
    le32(&central, offset);
    central += m.name;
  }
  // Must be read before central is appended; the end record needs the position where the directory
  // starts, which is the end of the last member's data.
  const uint32_t cd_offset = static_cast<uint32_t>(out.size());
  out += central;
  le32(&out, 0x06054b50);
  le16(&out, 0);
  le16(&out, 0);
  // The entry count is written twice, for this disk and for the whole archive; they agree because
  // there is one disk.
  le16(&out, static_cast<unsigned>(members.size()));
  le16(&out, static_cast<unsigned>(members.size()));
  le32(&out, static_cast<uint32_t>(central.size()));
  le32(&out, cd_offset);
  le16(&out, 0);
  return out;
}

bool have_unzip() { return std::system("command -v unzip > /dev/null 2>&1") == 0; }

// ---- Pure parts --------------------------------------------------------------

TEST(DizDescription, Texts) {
  // Exactly one full row. With "xyz" attached the word is cut after column 45; with " next" the
  // break replaces the blank. The fox sentence breaks after 43 characters, since "and" would reach
  // column 47.
  const std::string w45(45, 'w');
  struct Case {
    std::string raw, want;
  } cases[] = {
      {"", ""},
      {"\r\n\r\n", ""},
      {"One line", "One line"},
      {"First\r\nSecond\r\n", "First\nSecond"},
      {"\r\n\r\n  Indented\r\n\r\nAfter gap\r\n\r\n\r\n", "  Indented\n\nAfter gap"},
      {"Tab\there\x1b"
       "[1mX  \r\n",
       "Tab here [1mX"},
      {"Before\x1a"
       "After",
       "Before"},
      {std::string("Bytes \xB0\xDB kept"), std::string("Bytes \xB0\xDB kept")},
      {"The quick brown fox jumps over the lazy dog and runs far away",
       "The quick brown fox jumps over the lazy dog\nand runs far away"},
      {w45 + "xyz", w45 + "\nxyz"},
      {w45 + " next", w45 + "\nnext"},
  };
  for (const auto& c : cases) EXPECT_EQ(diz_description(c.raw), c.want) << c.raw;
  std::string many;
  for (int k = 0; k < 60; ++k) many += "Line " + std::to_string(k) + "\n";
  const std::string got = diz_description(many);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 48);
  EXPECT_EQ(got.substr(got.rfind('\n') + 1), "Line 48");
}

TEST(DizShellCommand, PkunzipAndQuoting) {
  // The part common to every expected command: enter the scratch directory, limit the size of
  // files written, then unpack. Joined by &&, a failed cd stops the de-archiver from unpacking
  // somewhere else.
  const std::string tail = " '/tmp/yorl-1' && ulimit -f 2048 && ";
  struct Case {
    std::string command, archive, want;
  } cases[] = {
      {"PKUNZIP.EXE", "/b/A.ZIP",
       "cd" + tail + "unzip -o -C -j -qq '/b/A.ZIP' FILE_ID.DIZ DESC.SDI"},
      {"C:\\UTIL\\pkunzip -o -d", "/b/A.ZIP",
       "cd" + tail + "unzip -o -C -j -qq '/b/A.ZIP' FILE_ID.DIZ DESC.SDI"},
      {"unzip -o", "/b/A.ZIP", "cd" + tail + "unzip -o '/b/A.ZIP' FILE_ID.DIZ DESC.SDI"},
      {"PKUNZIPX", "/b/A.ZIP", "cd" + tail + "PKUNZIPX '/b/A.ZIP' FILE_ID.DIZ DESC.SDI"},
      {"7z e -y", "/b/it's $(id) `x`;&.ZIP",
       "cd" + tail + "7z e -y '/b/it'\\''s $(id) `x`;&.ZIP' FILE_ID.DIZ DESC.SDI"},
  };
  // PKUNZIP is recognised with or without a path and extension, and its own options are dropped
  // for unzip's; PKUNZIPX is another program and passes unchanged. A quote in the archive name
  // closes the quoted string, adds \' and opens it again, so $(id) and the backticks stay plain
  // text.
  for (const auto& c : cases)
    EXPECT_EQ(diz_shell_command(c.command, "/tmp/yorl-1", c.archive), c.want) << c.command;
}

// ---- Unpacking and importing ------------------------------------------------

class DizImportTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // The stack's bottom topic stays (as the Area Manager's does), so a
    // screen's push and pop can be seen.
    while (Help > 0) pophelp();
    if (Help < 0) pushhelp("areaman.hlp");
    if (!have_unzip()) GTEST_SKIP() << "unzip is not installed";
    Settings = YorlConfig();
    Settings.Def_Desc = "No description";
    std::memset(DizPath, 0, sizeof DizPath);
    board_.mkdirs("TMP");
    // Copied into a string before setenv below, which may invalidate the pointer getenv returns.
    // had_tmpdir_ separates a variable that was unset from one that was empty, so TearDown can put
    // back either.
    old_tmpdir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    had_tmpdir_ = std::getenv("TMPDIR") != nullptr;
    // Scratch directories are made under the board's own TMP from here on, where tmp_empty() can
    // see anything left behind.
    setenv("TMPDIR", board_.host("TMP").c_str(), 1);
    DIZ_Import = 0;
  }
  // TMPDIR belongs to the whole process and would otherwise still name this test's board in later
  // tests. The base class goes last, the reverse of SetUp.
  void TearDown() override {
    if (had_tmpdir_)
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::memset(DizPath, 0, sizeof DizPath);
    Settings = YorlConfig();
    Areanumber = 0;
    desc_store_reset();
    ToolsTest::TearDown();
  }
  // Writes an archive at a path relative to the board's root, so "IN/TEST.ZIP" is C:\IN\TEST.ZIP.
  // A failed ASSERT here leaves only this helper; the calling test is marked failed but runs on.
  void zip(const std::string& rel, const std::vector<Member>& members) {
    ASSERT_TRUE(board_.write(rel, make_zip(members)));
  }
  static Member diz(const std::string& text) { return {"FILE_ID.DIZ", text}; }
  // The scratch directories were all removed and nothing else landed there.
  bool tmp_empty() const { return fs::is_empty(board_.host("TMP")); }
  static std::string desc(int i) {
    // One byte more than the stored length, for the closing NUL; a length of zero or below still
    // gives a one-byte buffer. The resize then cuts the string at its first NUL.
    std::string s(static_cast<size_t>(file[i]->desc_len > 0 ? file[i]->desc_len : 0) + 1, '\0');
    desc_get(i, s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
  }
  // Index of the first file entry with that name in the loaded table, skipping text entries, or
  // -1. The result goes straight into file[], so a test unsure of the name checks it first, as the
  // one for EPSILON.ZIP does.
  static int find(const std::string& name) {
    for (int i = 0; i < Number_Files; ++i)
      if (file[i]->type == kEntryFile &&
          field_text(file[i]->name, 8) + "." + field_text(file[i]->ext, 3) == name)
        return i;
    return -1;
  }
  // Bounded by the field's width, because a name of 8 characters or an extension of 3 may fill its
  // field without a NUL.
  static std::string field_text(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }

  std::string old_tmpdir_;
  bool had_tmpdir_ = false;
};

TEST_F(DizImportTest, ExtractCases) {
  // The target of the link case. It lies outside the scratch directory, so its words turning up as
  // a description would mean the link was followed.
  board_.write("SECRET.TXT", "secret words");
  struct Case {
    const char* name;
    std::vector<Member> members;
    std::string command;
    int result;
    std::string text;
  } cases[] = {
      {"FILE_ID.DIZ",
       {{"README.TXT", "x"}, diz("Great tool\r\nv1.0\r\n")},
       "PKUNZIP.EXE",
       0,
       "Great tool\nv1.0"},
      {"lower-case name", {{"file_id.diz", "small"}}, "PKUNZIP.EXE", 0, "small"},
      {"DESC.SDI only", {{"DESC.SDI", "From SDI"}}, "PKUNZIP.EXE", 0, "From SDI"},
      {"FILE_ID.DIZ before DESC.SDI", {{"DESC.SDI", "sdi"}, diz("diz")}, "PKUNZIP.EXE", 0, "diz"},
      {"no description file", {{"README.TXT", "x"}}, "PKUNZIP.EXE", kDizNone, ""},
      {"a link is never followed",
       {{"FILE_ID.DIZ", board_.host("SECRET.TXT"), true}},
       "PKUNZIP.EXE",
       kDizNone,
       ""},
      {"paths that climb out",
       {{"../FILE_ID.DIZ", "up one"}, {"../../FILE_ID.DIZ", "up two"}},
       "unzip -o",
       kDizNone,
       ""},
      {"a sub-directory's file is not the archive's description",
       {{"SUB/FILE_ID.DIZ", "deep"}},
       "unzip -o",
       kDizNone,
       ""},
      {"a de-archiver that cannot run", {diz("x")}, "NOSUCHPROGRAM.EXE", kDizNone, ""},
      {"too large", {diz(std::string(kDizMaxBytes + 1, 'a'))}, "PKUNZIP.EXE", kDizTooLarge, ""},
  };
  for (const auto& c : cases) {
    zip("IN/TEST.ZIP", c.members);
    // Filled beforehand so that the failing cases, which expect "", show that diz_extract clears
    // the text instead of leaving the old one.
    std::string text = "stale";
    EXPECT_EQ(diz_extract(c.command, "C:\\IN\\TEST.ZIP", &text), c.result) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_TRUE(tmp_empty()) << c.name;
    // Nothing was written beside the scratch directory or the archive.
    EXPECT_FALSE(board_.exists("FILE_ID.DIZ")) << c.name;
    EXPECT_FALSE(board_.exists("IN/FILE_ID.DIZ")) << c.name;
    EXPECT_EQ(board_.read("SECRET.TXT"), "secret words") << c.name;
  }
  std::string text;
  // An archive that is not there gives kDizNoRun, whereas the de-archiver that cannot run gave
  // kDizNone in the table above.
  EXPECT_EQ(diz_extract("PKUNZIP.EXE", "X:\\NONE.ZIP", &text), kDizNoRun);
}

TEST_F(DizImportTest, LoadedAreaGetsOnlyMissingDescriptions) {
  const int16_t help_before = Help;
  set_areas({make_area("Utilities", "", "C:\\FILES\\A")});
  // One entry per outcome: ALPHA is empty, BETA's archive holds no description, GAMMA has its own
  // words, DELTA has the default text and NOTE is no archive. EPSILON is left out, so it can reach
  // the table only from the disk.
  write_db(0, Db().file("ALPHA", "ZIP", 0, {""})
                  .file("BETA", "ZIP", 0, {""})
                  .file("GAMMA", "ZIP", 0, {"Keep me"})
                  .file("DELTA", "ZIP", 0, {"No description"})
                  .file("NOTE", "TXT", 0, {""})
                  .text("A comment"));
  zip("FILES/A/ALPHA.ZIP", {diz("Alpha from DIZ")});
  zip("FILES/A/BETA.ZIP", {{"README.TXT", "x"}});
  zip("FILES/A/GAMMA.ZIP", {diz("Gamma from DIZ")});
  zip("FILES/A/DELTA.ZIP", {diz("Delta from DIZ")});
  zip("FILES/A/EPSILON.ZIP", {diz("Epsilon, on disk only")});
  ASSERT_TRUE(board_.write("FILES/A/NOTE.TXT", "text"));
  Areanumber = 0;
  ASSERT_GE(readfilelist(0, 1), 0);
  // Read after the load and before the import, so that the one file more expected below is the
  // import's doing.
  const int16_t files_before = area[0]->num_files();
  open("");
  // ALPHA, DELTA and EPSILON. BETA has nothing to give and GAMMA is not replaced.
  EXPECT_EQ(diz_import_area(), 3);
  EXPECT_EQ(desc(find("ALPHA.ZIP")), "Alpha from DIZ");
  EXPECT_EQ(desc(find("BETA.ZIP")), "");
  EXPECT_EQ(desc(find("GAMMA.ZIP")), "Keep me");
  EXPECT_EQ(desc(find("DELTA.ZIP")), "Delta from DIZ");
  const int eps = find("EPSILON.ZIP");
  ASSERT_GE(eps, 0);
  EXPECT_EQ(desc(eps), "Epsilon, on disk only");
  // The file found on disk only is listed now and counts as a file.
  EXPECT_EQ(file[eps]->listed, 1);
  EXPECT_EQ(area[0]->num_files(), files_before + 1);
  EXPECT_EQ(Help, help_before);
  EXPECT_TRUE(tmp_empty());
}

TEST_F(DizImportTest, ConferenceWithMetacharactersInNames) {
  const int16_t help_before = Help;
  // Drive D is a host directory whose name would run commands if it reached
  // the shell unquoted; the archive's name too.
  const std::string dizdir = "it's $(touch PWNED1) `touch PWNED2`; touch PWNED3 &";
  board_.mkdirs(dizdir);
  platform::set_drive_map(
      {platform::Mount{'C', board_.root()}, platform::Mount{'D', board_.host(dizdir)}});
  platform::set_current_dir("C:\\");
  std::snprintf(DizPath, sizeof DizPath, "D:\\");
  // Eight characters, the full width of a name field, holding a substitution, an ampersand, a
  // quote and a backtick.
  const std::string odd = "$(ID)&'`";
  set_areas({make_area("Utilities", "", "C:\\FILES\\A"), make_area("Games", "", "C:\\FILES\\B")});
  write_db(0, Db().file(odd, "ZIP", 0, {""}).file("PLAIN", "ZIP", 0, {"Own words"}));
  const std::string db0 = board_.read(db_rel(0));
  // This archive exists only on drive D, while area 0's download path is on C, so it is found only
  // by way of DizPath. GAME.ZIP below is found through its area's own path.
  ASSERT_TRUE(board_.write(dizdir + "/" + odd + ".ZIP", make_zip({diz("Odd name works")})));
  // Area 1 has no database; its download path holds an archive.
  board_.mkdirs("FILES/B");
  zip("FILES/B/GAME.ZIP", {diz("A game\r\nfor two")});
  // The public upload area's upload file waits for its next load.
  ASSERT_TRUE(board_.write("YORL/MAIN/PUBDIR.ADB", Db().file("UP", "ZIP").bytes()));
  // A common starting value, so a flag that reads differently afterwards was changed by the
  // import.
  for (int a = 0; a < Number_Areas; ++a) area[a]->set_update_flag(kAreaUpToDate);
  open("");
  // The oddly named archive and GAME.ZIP; PLAIN.ZIP already has its own words.
  EXPECT_EQ(diz_import_conference(), 2);
  EXPECT_EQ(DIZ_Import, 0);
  EXPECT_EQ(Current_Area, -1);
  EXPECT_EQ(Help, help_before);
  // Each name belongs to one form of injected command: $(), backticks and a command after a
  // semicolon. The files are looked for in the board's root, the DIZ directory and TMP, wherever
  // the shell might have stood.
  for (const char* p : {"PWNED1", "PWNED2", "PWNED3"}) {
    EXPECT_FALSE(board_.exists(p)) << p;
    EXPECT_FALSE(board_.exists(dizdir + "/" + p)) << p;
    EXPECT_FALSE(board_.exists("TMP/" + std::string(p))) << p;
  }
  EXPECT_TRUE(tmp_empty());
  EXPECT_NE(board_.read(db_rel(0)), db0);
  EXPECT_EQ(area[0]->update_flag(), kAreaNeedsDirFile);
  EXPECT_EQ(area[1]->update_flag(), kAreaNeedsDirFile);
  // Area 2 is the upload area: its flag is unchanged, its waiting upload file is still there and
  // no database was made for it.
  EXPECT_EQ(area[2]->update_flag(), kAreaUpToDate);
  EXPECT_TRUE(board_.exists("YORL/MAIN/PUBDIR.ADB"));
  EXPECT_FALSE(board_.exists(db_rel(2)));

  Areanumber = 0;
  // Loaded again from the database, so the descriptions checked here were saved and not merely
  // held in memory.
  ASSERT_EQ(readfilelist(0, 0), 2);
  EXPECT_EQ(desc(find(odd + ".ZIP")), "Odd name works");
  EXPECT_EQ(desc(find("PLAIN.ZIP")), "Own words");
  freefilelist();
  // Area 1 had no database before, so this one entry shows that the import created it from the
  // archive on disk.
  ASSERT_EQ(readfilelist(1, 0), 1);
  EXPECT_EQ(desc(find("GAME.ZIP")), "A game\nfor two");
  EXPECT_EQ(file[0]->listed, 1);
}

TEST_F(DizImportTest, NoArchiveTypes) {
  const int16_t help_before = Help;
  set_areas({make_area("Utilities", "", "C:\\FILES\\A")});
  write_db(0, Db().file("ALPHA", "ZIP", 0, {""}));
  zip("FILES/A/ALPHA.ZIP", {diz("Alpha")});
  // The one archive type left has no command line.
  Settings.diz.set_entry(0, "ZIP", "");
  open("");
  // -1 means there was no command to work with, as distinct from 0 descriptions found. The
  // conference run comes first; the area is then loaded for the second check, since
  // diz_import_area works on the loaded table.
  EXPECT_EQ(diz_import_conference(), -1);
  Areanumber = 0;
  ASSERT_GE(readfilelist(0, 1), 0);
  EXPECT_EQ(diz_import_area(), -1);
  EXPECT_EQ(desc(0), "");
  EXPECT_EQ(Help, help_before);
}

TEST_F(DizImportTest, CommandForExtension) {
  // Slot 3 is filled beside the default ZIP entry that SetUp's fresh settings provide. Lookup
  // ignores case, and an unknown or empty extension gives an empty command.
  Settings.diz.set_entry(3, "ARJ", "arj e -y");
  EXPECT_EQ(diz_command_for("zip"), "PKUNZIP.EXE");
  EXPECT_EQ(diz_command_for("ARJ"), "arj e -y");
  EXPECT_EQ(diz_command_for("LZH"), "");
  EXPECT_EQ(diz_command_for(""), "");
}

}  // namespace
}  // namespace yorl::tooltest
