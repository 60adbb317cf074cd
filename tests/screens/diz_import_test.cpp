// The DIZ import: the description a description file gives, the shell
// command of a de-archiver (PKUNZIP standing for unzip, names quoted, both
// cases), which table commands count as not typed, reading archives in the
// program (stored ZIPs built here: links, paths that climb out, sub-folders;
// archives made with Debian's zip, 7z, lha and arj: both cases, sub-folders,
// encrypted, damaged, a member over 64 KB), de-archivers that misbehave
// (one that never ends, one that reads its input, one that writes outside
// its folder, one that is not installed), the import into the loaded area
// (only empty or default descriptions replaced, notes counted and listed)
// and into every area of the conference (a DIZ path whose host directory
// and archive name hold shell metacharacters, a missing database, the
// upload file left alone).
#include "tools/diz_import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board/session.h"
#include "config/conf_config.h"
#include "core/area_lock.h"
#include "db/set_status.h"
#include "platform/archive_member.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "screens/diz_import_screen.h"
#include "support/popup_log.h"
#include "tools/tools_fixture.h"
#include "ui/help.h"

namespace yorl::tooltest {
namespace {

namespace fs = std::filesystem;

// ---- A stored (uncompressed) ZIP archive built here ------------------------

uint32_t crc32(const std::string& s) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
void le16(std::string* o, unsigned v) {
  o->push_back(static_cast<char>(v & 255));
  o->push_back(static_cast<char>((v >> 8) & 255));
}
void le32(std::string* o, uint32_t v) {
  le16(o, v & 0xFFFF);
  le16(o, v >> 16);
}

struct Member {
  std::string name, data;
  bool symlink = false;    // data is the link's target
  bool encrypted = false;  // marked as encrypted (the data is left as it is)
};

std::string make_zip(const std::vector<Member>& members) {
  std::string out, central;
  for (const Member& m : members) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = crc32(m.data);
    auto common = [&](std::string* o) {
      le16(o, 10);                   // version needed
      le16(o, m.encrypted ? 1 : 0);  // flags: bit 0, encrypted
      le16(o, 0);                    // stored
      le16(o, 0x6000);               // 12:00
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
    le16(&central, (3u << 8) | 30u);  // made by Unix
    common(&central);
    le16(&central, 0);  // comment
    le16(&central, 0);  // disk
    le16(&central, 0);  // internal attributes
    le32(&central, (m.symlink ? 0120777u : 0100644u) << 16);
    le32(&central, offset);
    central += m.name;
  }
  const uint32_t cd_offset = static_cast<uint32_t>(out.size());
  out += central;
  le32(&out, 0x06054b50);
  le16(&out, 0);
  le16(&out, 0);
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

// Inputs the fuzz target found (fuzz/diz_fuzz.cpp), each with the
// description it must give.
TEST(DizDescription, FuzzFindings) {
  struct Case {
    const char* what;
    std::string raw, want;
  } cases[] = {
      // The cut at 49 lines fell among empty lines, which stayed at the end.
      {"empty lines at the cut", "Top\n" + std::string(60, '\n') + "Bottom", "Top"},
      {"empty lines at the cut, CR LF", "Top\r\n" + std::string(48, '\n') + "\r\nLast\r\n", "Top"},
  };
  for (const auto& c : cases) EXPECT_EQ(diz_description(c.raw), c.want) << c.what;
}

TEST(DizShellCommand, PkunzipQuotingAndBothCases) {
  const std::string names = " FILE_ID.DIZ DESC.SDI file_id.diz desc.sdi";
  struct Case {
    std::string command, archive, program, want;
  } cases[] = {
      {"PKUNZIP.EXE", "/b/A.ZIP", "", "unzip -o -C -j -qq '/b/A.ZIP'"},
      {"C:\\UTIL\\pkunzip -o -d", "/b/A.ZIP", "", "unzip -o -C -j -qq '/b/A.ZIP'"},
      {"unzip -o", "/b/A.ZIP", "", "unzip -o '/b/A.ZIP'"},
      {"PKUNZIPX", "/b/A.ZIP", "", "PKUNZIPX '/b/A.ZIP'"},
      {"7z e -y", "/b/it's $(id) `x`;&.ZIP", "", "7z e -y '/b/it'\\''s $(id) `x`;&.ZIP'"},
      // A shipped default's other program keeps the command's flags.
      {"lhasa eifq", "/b/A.LZH", "lha", "lha eifq '/b/A.LZH'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(diz_shell_command(c.command, c.archive, c.program),
              "ulimit -f 2048 && " + c.want + names)
        << c.command;
}

TEST(DizCommands, ShippedDefaultsCountAsNotTyped) {
  const struct {
    const char* command;
    bool shipped;
  } cases[] = {
      {"", true},
      {"PKUNZIP.EXE", true},
      {"pkunzip", true},
      {"C:\\UTIL\\PKUNZIP.EXE -o -d", true},
      {"unzip -o -C -j -qq", true},
      {" arj e -y ", true},
      {"lhasa eifq", true},
      {"7z e -y -ssc-", true},
      {"unrar-free -x -f --extract-no-paths", true},
      {"unzip -o", false},
      {"7z e -y", false},
      {"arj e -y -gsecret", false},
      {"PKUNZIPX", false},
  };
  for (const auto& c : cases) EXPECT_EQ(diz_default_command(c.command), c.shipped) << c.command;
  // Every program of the shipped table has a package to name.
  const DizTable shipped = YorlConfig::initial_diz();
  for (int r = 0; r < kDizStoredEntries; ++r) {
    const std::string cmd = shipped.command(r);
    EXPECT_FALSE(diz_debian_package(cmd.substr(0, cmd.find(' '))).empty()) << cmd;
  }
  EXPECT_EQ(diz_debian_package("lha"), "jlha-utils");
  EXPECT_EQ(diz_debian_package("/usr/bin/7z"), "p7zip-full");
  EXPECT_EQ(diz_debian_package("mydearc"), "");
  EXPECT_EQ(diz_note(kDizNoProgram, "arj"), "arj is not installed (Debian package arj)");
  EXPECT_EQ(diz_note(kDizNoProgram, "mydearc"), "mydearc is not installed");
  EXPECT_EQ(diz_note(kDizNone, ""), "");
  EXPECT_EQ(diz_note(kDizNoRun, ""), "");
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
    Settings = YorlConfig();
    Settings.Def_Desc = "No description";
    std::memset(DizPath, 0, sizeof DizPath);
    board_.mkdirs("TMP");
    save_env("TMPDIR", board_.host("TMP").c_str());
    save_env("YORL_POPUP_LOG", board_.host("POPUPS.LOG").c_str());
    DIZ_Import = 0;
  }
  void TearDown() override {
    for (auto it = env_.rbegin(); it != env_.rend(); ++it) {
      if (it->had)
        setenv(it->name.c_str(), it->old.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
    desc_store_reset(s);
    ToolsTest::TearDown();
  }
  // Sets an environment variable until the test ends (nullptr unsets it).
  void save_env(const char* name, const char* value) {
    const char* old = std::getenv(name);
    env_.push_back({name, old ? old : "", old != nullptr});
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  void zip(const std::string& rel, const std::vector<Member>& members) {
    ASSERT_TRUE(board_.write(rel, make_zip(members)));
  }
  // Makes an archive with a Debian tool: the members are written into a
  // scratch folder of the board, then `command` runs there with {} standing
  // for the archive's host path (rel). False (after a note) when the tool
  // is not installed.
  bool tool_archive(const std::string& command, const std::vector<Member>& members,
                    const std::string& rel) {
    const std::string src = "MAKE";
    std::filesystem::remove_all(board_.host(src));
    for (const Member& m : members) EXPECT_TRUE(board_.write(src + "/" + m.name, m.data));
    std::filesystem::remove(board_.host(rel));
    board_.mkdirs(std::filesystem::path(rel).parent_path().string());
    std::string cmd = command;
    const size_t at = cmd.find("{}");
    cmd.replace(at, 2, platform::shell_quote(board_.host(rel)));
    const std::string run =
        "cd " + platform::shell_quote(board_.host(src)) + " && " + cmd + " >/dev/null 2>&1";
    const int rc = std::system(run.c_str());
    std::filesystem::remove_all(board_.host(src));
    EXPECT_EQ(rc, 0) << run;
    return rc == 0 && board_.exists(rel);
  }
  // Flips bytes in the middle of a file (its data, past any header).
  void damage(const std::string& rel, size_t from, size_t count) {
    std::string b = board_.read(rel);
    ASSERT_GT(b.size(), from + count) << rel;
    for (size_t k = from; k < from + count; ++k) b[k] = static_cast<char>(b[k] ^ 0x5A);
    ASSERT_TRUE(board_.write(rel, b));
  }
  static Member diz(const std::string& text) { return {"FILE_ID.DIZ", text}; }
  // The scratch directories were all removed and nothing else landed there.
  bool tmp_empty() const { return fs::is_empty(board_.host("TMP")); }
  std::string desc(int i) {
    std::string text(static_cast<size_t>(file[i]->desc_len > 0 ? file[i]->desc_len : 0) + 1, '\0');
    desc_get(s, i, text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  static int find(const std::string& name) {
    for (int i = 0; i < Number_Files; ++i)
      if (file[i]->type == kEntryFile &&
          field_text(file[i]->name, 8) + "." + field_text(file[i]->ext, 3) == name)
        return i;
    return -1;
  }
  static std::string field_text(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }
  // A de-archiver script in the board, run as the table's command line.
  std::string script(const std::string& name, const std::string& body) {
    const std::string rel = "BIN/" + name;
    EXPECT_TRUE(board_.write(rel, "#!/bin/sh\n" + body));
    fs::permissions(board_.host(rel), fs::perms::owner_all);
    return platform::shell_quote(board_.host(rel));
  }

  // One kind of archive made by a Debian tool, and what the import gets.
  struct ToolCase {
    const char* name;
    std::vector<Member> members;
    std::string make;  // the tool's command line ({} = the archive)
    int result;
    std::string text;
  };
  // Makes each case's archive as IN/TEST.<ext> and reads it with the
  // table's shipped command for the extension.
  void check_tool_cases(const std::string& ext, const std::vector<ToolCase>& cases) {
    const std::string command = diz_command_for(s, ext);
    for (const ToolCase& c : cases) {
      const std::string rel = "IN/TEST." + ext;
      if (!tool_archive(c.make, c.members, rel)) continue;
      std::string text = "stale", program;
      EXPECT_EQ(diz_extract(command, "C:\\IN\\TEST." + ext, &text, &program), c.result)
          << ext << ": " << c.name << " " << program;
      EXPECT_EQ(text, c.text) << ext << ": " << c.name;
      EXPECT_TRUE(tmp_empty()) << ext << ": " << c.name;
    }
  }

  struct SavedEnv {
    std::string name, old;
    bool had;
  };
  std::vector<SavedEnv> env_;
};

// Stored ZIPs built here, read by the program (the shipped command) and by
// unzip named as the sysop's own command.
TEST_F(DizImportTest, ExtractCases) {
  board_.write("SECRET.TXT", "secret words");
  struct Case {
    const char* name;
    std::vector<Member> members;
    int in_program;  // read by the program itself
    std::string text;
    int by_unzip;  // "unzip -o", typed: unpacked by unzip, read back
    std::string unzip_text;
  } cases[] = {
      {"FILE_ID.DIZ",
       {{"README.TXT", "x"}, diz("Great tool\r\nv1.0\r\n")},
       0,
       "Great tool",
       0,
       "Great tool"},
      {"lower-case name", {{"file_id.diz", "small"}}, 0, "small", 0, "small"},
      {"DESC.SDI only", {{"DESC.SDI", "From SDI"}}, 0, "From SDI", 0, "From SDI"},
      {"FILE_ID.DIZ before DESC.SDI", {{"DESC.SDI", "sdi"}, diz("diz")}, 0, "diz", 0, "diz"},
      {"no description file", {{"README.TXT", "x"}}, kDizNone, "", kDizNone, ""},
      {"a link is never followed",
       {{"FILE_ID.DIZ", board_.host("SECRET.TXT"), true}},
       kDizNone,
       "",
       kDizNone,
       ""},
      {"paths that climb out: only their file name counts",
       {{"../FILE_ID.DIZ", "up one"}, {"../../DESC.SDI", "up two"}},
       0,
       "up one",
       kDizNone,
       ""},
      {"a sub-folder's file, when the root has none",
       {{"SUB/FILE_ID.DIZ", "deep"}, {"README.TXT", "x"}},
       0,
       "deep",
       kDizNone,
       ""},
      {"the root's DESC.SDI before a sub-folder's FILE_ID.DIZ",
       {{"SUB/FILE_ID.DIZ", "deep"}, {"DESC.SDI", "root"}},
       0,
       "root",
       0,
       "root"},
      {"too large", {diz(std::string(kDizMaxBytes + 1, 'a'))}, kDizTooLarge, "", kDizTooLarge, ""},
      {"just small enough",
       {diz(std::string(kDizMaxBytes, 'a'))},
       0,
       std::string(45, 'a'),
       0,
       std::string(45, 'a')},
  };
  for (const auto& c : cases) {
    zip("IN/TEST.ZIP", c.members);
    for (const bool typed : {false, true}) {
      if (typed && !have_unzip()) continue;
      std::string text = "stale";
      const std::string command = typed ? "unzip -o" : "PKUNZIP.EXE";
      EXPECT_EQ(diz_extract(command, "C:\\IN\\TEST.ZIP", &text), typed ? c.by_unzip : c.in_program)
          << c.name << " / " << command;
      // The first line is enough to tell (a long one is wrapped).
      EXPECT_EQ(text.substr(0, text.find('\n')), typed ? c.unzip_text : c.text)
          << c.name << " / " << command;
      EXPECT_TRUE(tmp_empty()) << c.name;
      // Nothing was written beside the scratch directory or the archive.
      EXPECT_FALSE(board_.exists("FILE_ID.DIZ")) << c.name;
      EXPECT_FALSE(board_.exists("IN/FILE_ID.DIZ")) << c.name;
      EXPECT_EQ(board_.read("SECRET.TXT"), "secret words") << c.name;
    }
  }
  if (!have_unzip()) std::printf("unzip is not installed: the typed unzip command was not tried\n");
  std::string text;
  EXPECT_EQ(diz_extract("PKUNZIP.EXE", "X:\\NONE.ZIP", &text), kDizNoRun);
  EXPECT_EQ(diz_extract("PKUNZIP.EXE", "C:\\IN\\NONE.ZIP", &text), kDizNoRun);
  EXPECT_EQ(platform::PrivateDir::live_count(), 0);
}

// ---- Archives made with Debian's tools ---------------------------------------

const std::string kBig(kDizMaxBytes + 100, 'b');

TEST_F(DizImportTest, ZipFromInfoZip) {
  if (!platform::program_exists("zip")) GTEST_SKIP() << "zip is not installed (Debian package zip)";
  // Deflated text that does not pack into a few bytes, so damage shows.
  std::string text;
  for (int k = 0; k < 400; ++k) text += std::to_string(k * 7919 % 10007) + " ";
  check_tool_cases(
      "ZIP", {
                 {"upper case", {diz("Upper\r\n")}, "zip -q {} FILE_ID.DIZ", 0, "Upper"},
                 {"lower case", {{"file_id.diz", "lower"}}, "zip -q {} file_id.diz", 0, "lower"},
                 {"in a sub-folder", {{"DOC/File_Id.Diz", "deep"}}, "zip -qr {} DOC", 0, "deep"},
                 {"over 64 KB", {diz(kBig)}, "zip -q {} FILE_ID.DIZ", kDizTooLarge, ""},
                 {"encrypted",
                  {diz("secret"), {"README.TXT", "x"}},
                  "zip -q -P secret {} FILE_ID.DIZ README.TXT",
                  kDizEncrypted,
                  ""},
             });
  // Damaged inside the packed member's data: the check fails, and no
  // de-archiver gets the chance to write out the damaged text.
  ASSERT_TRUE(tool_archive("zip -q -9 {} FILE_ID.DIZ", {diz(text + "\r\n" + text)}, "IN/BAD.ZIP"));
  damage("IN/BAD.ZIP", 300, 8);
  std::string got = "stale";
  EXPECT_EQ(diz_extract(diz_command_for(s, "ZIP"), "C:\\IN\\BAD.ZIP", &got), kDizDamaged);
  EXPECT_EQ(got, "");
  // Not an archive at all, under a ZIP's name.
  ASSERT_TRUE(board_.write("IN/TEXT.ZIP", "just some text, not an archive\r\n"));
  EXPECT_EQ(diz_extract(diz_command_for(s, "ZIP"), "C:\\IN\\TEXT.ZIP", &got), kDizNone);
  EXPECT_TRUE(tmp_empty());
}

TEST_F(DizImportTest, SevenZip) {
  if (!platform::program_exists("7z"))
    GTEST_SKIP() << "7z is not installed (Debian package p7zip-full)";
  check_tool_cases(
      "7Z",
      {
          {"upper case", {diz("Upper")}, "7z a -bd {} FILE_ID.DIZ", 0, "Upper"},
          {"lower case", {{"file_id.diz", "lower"}}, "7z a -bd {} file_id.diz", 0, "lower"},
          {"in a sub-folder", {{"DOC/FILE_ID.DIZ", "deep"}}, "7z a -bd {} DOC", 0, "deep"},
          {"over 64 KB", {diz(kBig)}, "7z a -bd {} FILE_ID.DIZ", kDizTooLarge, ""},
          {"encrypted", {diz("secret")}, "7z a -bd -psecret {} FILE_ID.DIZ", kDizEncrypted, ""},
          {"encrypted names too",
           {diz("secret")},
           "7z a -bd -psecret -mhe=on {} FILE_ID.DIZ",
           kDizEncrypted,
           ""},
      });
  ASSERT_TRUE(tool_archive("7z a -bd {} FILE_ID.DIZ", {diz(std::string(3000, 's'))}, "IN/BAD.7Z"));
  damage("IN/BAD.7Z", 40, 16);
  std::string got = "stale";
  EXPECT_EQ(diz_extract(diz_command_for(s, "7Z"), "C:\\IN\\BAD.7Z", &got), kDizDamaged);
  EXPECT_EQ(got, "");
}

TEST_F(DizImportTest, LzhFromLha) {
  std::string lha;
  for (const char* p : {"lha", "jlha"})
    if (platform::program_exists(p)) lha = p;
  if (lha.empty()) GTEST_SKIP() << "lha is not installed (Debian package jlha-utils)";
  check_tool_cases(
      "LZH", {
                 {"upper case", {diz("Upper")}, lha + " aq {} FILE_ID.DIZ", 0, "Upper"},
                 {"lower case", {{"file_id.diz", "lower"}}, lha + " aq {} file_id.diz", 0, "lower"},
                 {"in a sub-folder",
                  {{"DOC/FILE_ID.DIZ", "deep"}},
                  lha + " aq {} DOC/FILE_ID.DIZ",
                  0,
                  "deep"},
                 {"over 64 KB", {diz(kBig)}, lha + " aq {} FILE_ID.DIZ", kDizTooLarge, ""},
             });
  ASSERT_TRUE(
      tool_archive(lha + " aq {} FILE_ID.DIZ", {diz(std::string(3000, 'l'))}, "IN/BAD.LZH"));
  damage("IN/BAD.LZH", 40, 16);
  std::string got = "stale";
  EXPECT_EQ(diz_extract(diz_command_for(s, "LZH"), "C:\\IN\\BAD.LZH", &got), kDizDamaged);
  EXPECT_EQ(got, "");
}

// ARJ is no kind the program reads: the shipped arj command unpacks it.
TEST_F(DizImportTest, ArjThroughTheDearchiver) {
  if (!platform::program_exists("arj")) GTEST_SKIP() << "arj is not installed (Debian package arj)";
  check_tool_cases(
      "ARJ",
      {
          {"upper case", {diz("Upper")}, "arj a {} FILE_ID.DIZ", 0, "Upper"},
          {"lower case", {{"file_id.diz", "lower"}}, "arj a {} file_id.diz", 0, "lower"},
          {"in a sub-folder", {{"DOC/FILE_ID.DIZ", "deep"}}, "arj a {} DOC/FILE_ID.DIZ", 0, "deep"},
          {"DESC.SDI", {{"DESC.SDI", "sdi"}}, "arj a {} DESC.SDI", 0, "sdi"},
          {"over 64 KB", {diz(kBig)}, "arj a {} FILE_ID.DIZ", kDizTooLarge, ""},
          // arj asks for the password on the terminal, which it has not.
          {"encrypted", {diz("secret")}, "arj a -gsecret {} FILE_ID.DIZ", kDizNone, ""},
      });
}

// ---- De-archivers that misbehave ------------------------------------------------

TEST_F(DizImportTest, DearchiverThatNeverEndsIsKilledAtTheLimit) {
  save_env("YORL_ARCHIVE_TIMEOUT", "0.5");
  zip("IN/TEST.ZIP", {diz("never read")});
  const std::string pids = board_.host("PIDS");
  const std::string cmd = script(
      "forever", "echo $$ >> " + platform::shell_quote(pids) + "\nsleep 1000 & echo $! >> " +
                     platform::shell_quote(pids) + "\necho partial > FILE_ID.DIZ\nsleep 1000\n");
  std::string text = "stale";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(diz_extract(cmd, "C:\\IN\\TEST.ZIP", &text), kDizTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(tmp_empty());
  std::ifstream in(pids);
  int n = 0;
  for (long pid; in >> pid; ++n) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    EXPECT_TRUE(line.empty() || line.find(") Z") != std::string::npos) << "still running: " << line;
  }
  EXPECT_EQ(n, 2);
  EXPECT_EQ(diz_note(kDizTimedOut, ""),
            "stopped: still being read after 1 seconds (YORL_ARCHIVE_TIMEOUT)");
}

TEST_F(DizImportTest, DearchiverThatReadsItsInputGetsNothing) {
  zip("IN/TEST.ZIP", {diz("x")});
  // As unzip does for a password: it asks, and takes what it reads.
  const std::string cmd =
      script("asks",
             "printf 'Password: ' >&2\nread -r answer\n"
             "[ -n \"$answer\" ] && echo \"typed $answer\" > FILE_ID.DIZ\n"
             "exec 3</dev/tty && echo 'had the terminal' > FILE_ID.DIZ\nexit 0\n");
  std::string text = "stale";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(diz_extract(cmd, "C:\\IN\\TEST.ZIP", &text), kDizNone);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(tmp_empty());
  // The real case: unzip, typed without -qq, on an encrypted archive.
  if (have_unzip() && platform::program_exists("zip")) {
    ASSERT_TRUE(tool_archive("zip -q -P secret {} FILE_ID.DIZ", {diz("secret")}, "IN/ENC.ZIP"));
    EXPECT_EQ(diz_extract("unzip -o -C -j", "C:\\IN\\ENC.ZIP", &text), kDizNone);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

TEST_F(DizImportTest, DearchiverThatWritesOutsideItsFolder) {
  board_.write("SECRET.TXT", "secret words");
  zip("IN/TEST.ZIP", {diz("x")});
  // Into the folder above its own, beside the archive, and a link in its
  // own folder to a file outside: none of it is read.
  const std::string cmd =
      script("outside",
             "echo above > ../FILE_ID.DIZ\necho beside > \"$(dirname \"$1\")/FILE_ID.DIZ\"\n"
             "ln -s " +
                 platform::shell_quote(board_.host("SECRET.TXT")) +
                 " DESC.SDI\n"
                 "mkdir sub && echo deeper > sub/FILE_ID.DIZ\n");
  std::string text = "stale";
  EXPECT_EQ(diz_extract(cmd, "C:\\IN\\TEST.ZIP", &text), kDizNone);
  EXPECT_EQ(text, "");
  EXPECT_EQ(board_.read("SECRET.TXT"), "secret words");
  // What it wrote outside stays where it put it (nothing cleans up after
  // it there), but its own folder is gone.
  EXPECT_EQ(board_.read("TMP/FILE_ID.DIZ"), "above\n");
  EXPECT_EQ(board_.read("IN/FILE_ID.DIZ"), "beside\n");
  std::filesystem::remove(board_.host("TMP/FILE_ID.DIZ"));
  EXPECT_TRUE(tmp_empty());
}

TEST_F(DizImportTest, MissingDearchiverNamesItsPackage) {
  // An ARJ archive (the program does not read that kind) and a PATH
  // without arj: the shipped command cannot run.
  ASSERT_TRUE(board_.write("IN/OLD.ARJ", std::string("\x60\xEA", 2) + std::string(60, '\0')));
  board_.mkdirs("EMPTYBIN");
  save_env("PATH", board_.host("EMPTYBIN").c_str());
  std::string text = "stale", program;
  EXPECT_EQ(diz_extract(diz_command_for(s, "ARJ"), "C:\\IN\\OLD.ARJ", &text, &program),
            kDizNoProgram);
  EXPECT_EQ(program, "arj");
  // The same for a command typed, and for an extension without one.
  EXPECT_EQ(diz_extract("nosuchdearc x", "C:\\IN\\OLD.ARJ", &text, &program), kDizNoProgram);
  EXPECT_EQ(program, "nosuchdearc");
  EXPECT_EQ(diz_extract("", "C:\\IN\\OLD.ARJ", &text, &program), kDizNoReader);
  EXPECT_TRUE(tmp_empty());
}

TEST_F(DizImportTest, LoadedAreaGetsOnlyMissingDescriptions) {
  const int16_t help_before = Help;
  set_areas({make_area("Utilities", "", "C:\\FILES\\A")});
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
  ASSERT_GE(readfilelist(s, 0, 1), 0);
  const int16_t files_before = area[0]->num_files();
  open("");
  EXPECT_EQ(diz_import_area(s), 3);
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

// Archives that give no description for a reason the sysop should know of
// are counted in the result popup and listed with the reason.
TEST_F(DizImportTest, NotesAreCountedAndListed) {
  set_areas({make_area("Utilities", "", "C:\\FILES\\A")});
  write_db(0, Db().file("GOOD", "ZIP", 0, {""})
                  .file("SECRET", "ZIP", 0, {""})
                  .file("BROKEN", "ZIP", 0, {""})
                  .file("HUGE", "ZIP", 0, {""})
                  .file("OLD", "ARJ", 0, {""})
                  .file("PLAIN", "ZIP", 0, {""}));
  zip("FILES/A/GOOD.ZIP", {diz("Good one")});
  zip("FILES/A/SECRET.ZIP", {{"FILE_ID.DIZ", "scrambled", false, true}});
  std::string broken = make_zip({diz("Broken")});
  broken.resize(40);
  ASSERT_TRUE(board_.write("FILES/A/BROKEN.ZIP", broken));
  zip("FILES/A/HUGE.ZIP", {diz(std::string(kDizMaxBytes + 1, 'h'))});
  ASSERT_TRUE(board_.write("FILES/A/OLD.ARJ", std::string("\x60\xEA", 2) + std::string(60, '\0')));
  zip("FILES/A/PLAIN.ZIP", {{"README.TXT", "no description: no note"}});
  board_.mkdirs("EMPTYBIN");
  save_env("PATH", board_.host("EMPTYBIN").c_str());
  Areanumber = 0;
  ASSERT_GE(readfilelist(s, 0, 1), 0);
  open("");
  EXPECT_EQ(diz_import_area(s), 1);
  EXPECT_EQ(desc(find("GOOD.ZIP")), "Good one");
  const std::string log = board_.read("POPUPS.LOG");
  for (const char* want :
       {"Descriptions added: 1", "Damaged archives: 1", "Encrypted archives: 1",
        "Description files over 64 KB: 1", "arj not installed (Debian package arj): 1"})
    EXPECT_NE(log.find(want), std::string::npos) << want << " in " << log;
  const std::string rep = report();
  EXPECT_EQ(rep.rfind("@ \\title=\"DIZ Import Notes\"\r\n", 0), 0u) << rep;
  for (const char* want :
       {"  C:\\FILES\\A\\SECRET.ZIP\r\n      encrypted: the description file cannot be read "
        "without the password\r\n",
        "  C:\\FILES\\A\\BROKEN.ZIP\r\n      damaged: the archive cannot be read\r\n",
        "  C:\\FILES\\A\\HUGE.ZIP\r\n      the description file is larger than 64 KB",
        "  C:\\FILES\\A\\OLD.ARJ\r\n      arj is not installed (Debian package arj)\r\n"})
    EXPECT_NE(rep.find(want), std::string::npos) << want << " in " << rep;
  EXPECT_EQ(rep.find("PLAIN"), std::string::npos) << rep;
  EXPECT_EQ(rep.find("GOOD"), std::string::npos) << rep;
  EXPECT_TRUE(tmp_empty());
}

// Without libarchive (opened when the first archive is read) the import
// ends cleanly: nothing read or changed, each archive noted with the library
// and its Debian package; once the library is there again the same import
// reads them.
TEST_F(DizImportTest, MissingArchiveLibraryIsNotedWithItsPackage) {
  set_areas({make_area("Utilities", "", "C:\\FILES\\A")});
  write_db(0, Db().file("ALPHA", "ZIP", 0, {""}).file("BETA", "ZIP", 0, {""}));
  zip("FILES/A/ALPHA.ZIP", {diz("Alpha from DIZ")});
  zip("FILES/A/BETA.ZIP", {diz("Beta from DIZ")});
  platform::set_archive_library("libarchive-not-installed.so.13");
  std::string text = "stale", program;
  EXPECT_EQ(diz_extract("", "C:\\FILES\\A\\ALPHA.ZIP", &text, &program), kDizNoProgram);
  EXPECT_EQ(text, "");
  EXPECT_EQ(program, "libarchive.so.13");
  Areanumber = 0;
  ASSERT_GE(readfilelist(s, 0, 1), 0);
  open("");
  EXPECT_EQ(diz_import_area(s), 0);
  EXPECT_EQ(desc(find("ALPHA.ZIP")), "");
  EXPECT_EQ(desc(find("BETA.ZIP")), "");
  const std::string log = board_.read("POPUPS.LOG");
  EXPECT_NE(log.find("libarchive.so.13 not installed (Debian package libarchive13): 2"),
            std::string::npos)
      << log;
  const std::string rep = report();
  EXPECT_NE(rep.find("  C:\\FILES\\A\\BETA.ZIP\r\n      libarchive.so.13 is not installed "
                     "(Debian package libarchive13)\r\n"),
            std::string::npos)
      << rep;
  platform::set_archive_library({});
  EXPECT_EQ(diz_import_area(s), 2);
  EXPECT_EQ(desc(find("ALPHA.ZIP")), "Alpha from DIZ");
  EXPECT_EQ(desc(find("BETA.ZIP")), "Beta from DIZ");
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
  const std::string odd = "$(ID)&'`";
  set_areas({make_area("Utilities", "", "C:\\FILES\\A"), make_area("Games", "", "C:\\FILES\\B")});
  write_db(0, Db().file(odd, "ZIP", 0, {""}).file("PLAIN", "ZIP", 0, {"Own words"}));
  const std::string db0 = board_.read(db_rel(0));
  ASSERT_TRUE(board_.write(dizdir + "/" + odd + ".ZIP", make_zip({diz("Odd name works")})));
  // Area 1 has no database; its download path holds an archive.
  board_.mkdirs("FILES/B");
  zip("FILES/B/GAME.ZIP", {diz("A game\r\nfor two")});
  // The public upload area's upload file waits for its next load.
  ASSERT_TRUE(board_.write("YORL/MAIN/PUBDIR.ADB", Db().file("UP", "ZIP").bytes()));
  for (int a = 0; a < Number_Areas; ++a) area[a]->set_update_flag(kAreaUpToDate);
  open("");
  EXPECT_EQ(diz_import_conference(s), 2);
  EXPECT_EQ(DIZ_Import, 0);
  EXPECT_EQ(Current_Area, -1);
  EXPECT_EQ(Help, help_before);
  for (const char* p : {"PWNED1", "PWNED2", "PWNED3"}) {
    EXPECT_FALSE(board_.exists(p)) << p;
    EXPECT_FALSE(board_.exists(dizdir + "/" + p)) << p;
    EXPECT_FALSE(board_.exists("TMP/" + std::string(p))) << p;
  }
  EXPECT_TRUE(tmp_empty());
  EXPECT_NE(board_.read(db_rel(0)), db0);
  EXPECT_EQ(area[0]->update_flag(), kAreaNeedsDirFile);
  EXPECT_EQ(area[1]->update_flag(), kAreaNeedsDirFile);
  EXPECT_EQ(area[2]->update_flag(), kAreaUpToDate);
  EXPECT_TRUE(board_.exists("YORL/MAIN/PUBDIR.ADB"));
  EXPECT_FALSE(board_.exists(db_rel(2)));

  Areanumber = 0;
  ASSERT_EQ(readfilelist(s, 0, 0), 2);
  EXPECT_EQ(desc(find(odd + ".ZIP")), "Odd name works");
  EXPECT_EQ(desc(find("PLAIN.ZIP")), "Own words");
  freefilelist(s);
  ASSERT_EQ(readfilelist(s, 1, 0), 1);
  EXPECT_EQ(desc(find("GAME.ZIP")), "A game\nfor two");
  EXPECT_EQ(file[0]->listed, 1);
}

// An area that another yorl edits is left alone by the conference-wide
// import, with a note (its File Manager's save would drop the descriptions
// stored here); the other areas get theirs.
TEST_F(DizImportTest, ConferenceLeavesAnAreaEditedElsewhereAlone) {
  set_areas({make_area("Utilities", "", "C:\\FILES\\A"), make_area("Games", "", "C:\\FILES\\B")});
  write_db(0, Db().file("ALPHA", "ZIP", 0, {""}));
  write_db(1, Db().file("GAME", "ZIP", 0, {""}));
  zip("FILES/A/ALPHA.ZIP", {diz("Alpha from DIZ")});
  zip("FILES/B/GAME.ZIP", {diz("Game from DIZ")});
  for (int a = 0; a < Number_Areas; ++a) area[a]->set_update_flag(kAreaUpToDate);
  const std::string db0 = board_.read(db_rel(0));
  const int fd = ::open(board_.host("YORL/MAIN/AREAS.LCK").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = kAreaEditLockBase + 0;
  lk.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lk), 0);
  test::PopupLog log;
  open("");
  EXPECT_EQ(diz_import_conference(s), 1);
  ::close(fd);
  EXPECT_EQ(board_.read(db_rel(0)), db0);
  EXPECT_EQ(area[0]->update_flag(), kAreaUpToDate);
  EXPECT_EQ(area[1]->update_flag(), kAreaNeedsDirFile);
  Areanumber = 1;
  ASSERT_EQ(readfilelist(s, 1, 0), 1);
  EXPECT_EQ(desc(find("GAME.ZIP")), "Game from DIZ");
  freefilelist(s);
  bool noted = false;
  for (const std::string& l : log.lines())
    if (l.rfind("Area Left Alone | Area #1 (Utilities) | is open in another YORL session", 0) == 0)
      noted = true;
  EXPECT_TRUE(noted) << testing::PrintToString(log.lines());
}

TEST_F(DizImportTest, NoArchiveTypes) {
  const int16_t help_before = Help;
  set_areas({make_area("Utilities", "", "C:\\FILES\\A")});
  write_db(0, Db().file("ALPHA", "ZIP", 0, {""}));
  zip("FILES/A/ALPHA.ZIP", {diz("Alpha")});
  // No entry has an extension (the commands stay).
  for (int r = 0; r < kDizEntries; ++r) Settings.diz.set_entry(r, "", Settings.diz.command(r));
  open("");
  EXPECT_EQ(diz_import_conference(s), -1);
  Areanumber = 0;
  ASSERT_GE(readfilelist(s, 0, 1), 0);
  EXPECT_EQ(diz_import_area(s), -1);
  EXPECT_EQ(desc(0), "");
  EXPECT_EQ(Help, help_before);
  // An extension without a command line is read by the program itself.
  Settings.diz.set_entry(0, "ZIP", "");
  EXPECT_EQ(diz_import_area(s), 1);
  EXPECT_EQ(desc(0), "Alpha");
}

TEST_F(DizImportTest, CommandForExtension) {
  Settings.diz = DizTable();
  Settings.diz.set_entry(0, "ZIP", "PKUNZIP.EXE");
  Settings.diz.set_entry(3, "ARJ", "arj e -y");
  Settings.diz.set_entry(4, "CAB", "");
  EXPECT_EQ(diz_command_for(s, "zip"), "PKUNZIP.EXE");
  EXPECT_EQ(diz_command_for(s, "ARJ"), "arj e -y");
  EXPECT_EQ(diz_command_for(s, "LZH"), "");
  EXPECT_EQ(diz_command_for(s, ""), "");
  EXPECT_TRUE(diz_is_archive_type(s, "cab"));
  EXPECT_TRUE(diz_is_archive_type(s, "Zip"));
  EXPECT_FALSE(diz_is_archive_type(s, "LZH"));
  EXPECT_FALSE(diz_is_archive_type(s, ""));
}

}  // namespace
}  // namespace yorl::tooltest
