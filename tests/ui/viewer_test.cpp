// The file viewer and the viewer table: the stored byte image, choosing the
// entry by extension, a real passive run through /bin/sh on a file whose
// path holds shell metacharacters, the interactive and Passive/Dest screen
// handling, and the viewer table screen with F10 and ESC.
#include "ui/viewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms_test_util.h"
#include "platform/heap.h"
#include "platform/process.h"
#include "ui/help.h"

namespace yorl {
namespace {

// Checks how the global viewers table is stored, searched, used to show a file and edited on
// screen. The view tests put a file on a temporary drive, fill the table, and then call view()
// with scripted keys for the browser; most replace the process runner with a recorder, while one
// runs real commands. Since viewers is shared by the whole program, each test clears it before
// filling it and again at its end, so that no entry reaches the next test.
void set_entry(int i, const char* ext, int16_t mode, const char* cmd) {
  std::snprintf(viewers[i].extension, sizeof viewers[i].extension, "%s", ext);
  viewers[i].mode = mode;
  std::snprintf(viewers[i].command, sizeof viewers[i].command, "%s", cmd);
}

// All zero bytes give an empty extension, mode 0 and an empty command, which is how an unused
// entry looks.
void clear_table() { std::memset(viewers, 0, sizeof viewers); }

// An entry takes 66 bytes: 4 for the extension, 2 for the mode with the low byte first, and 60 for
// the command. Entry 7 starts at 462 and keeps 32 characters of its command, ending at 500; entry
// 8 is not stored at all.
TEST(ViewerTable, ByteImageOfTheStoredPart) {
  clear_table();
  set_entry(0, "GIF", 3, "VPIC {}");
  set_entry(7, "ZIP", 0x0102, "unzip -l {} and a long tail past thirty-two chars");
  set_entry(8, "ARJ", 1, "arj l {}");
  uint8_t out[kViewerTableBytes];
  // The filler shows whether unused entries are really written as zeros: a byte that
  // viewers_to_bytes skipped would still be 0xAA.
  std::memset(out, 0xAA, sizeof out);
  viewers_to_bytes(out);
  EXPECT_EQ(0, std::memcmp(out, "GIF\0\x03\x00VPIC {}\0", 14));
  EXPECT_EQ(0, out[66]);  // entry 2 empty
  const uint8_t* e8 = out + 7 * kViewerEntryBytes;
  EXPECT_EQ(0, std::memcmp(e8, "ZIP\0\x02\x01", 6));
  EXPECT_EQ(0, std::memcmp(e8 + 6, "unzip -l {} and a long tail past", 32));
  EXPECT_EQ(500, 7 * kViewerEntryBytes + 6 + 32);

  viewers_from_bytes(out);
  EXPECT_STREQ("GIF", viewers[0].extension);
  EXPECT_EQ(3, viewers[0].mode);
  EXPECT_STREQ("VPIC {}", viewers[0].command);
  EXPECT_STREQ("ZIP", viewers[7].extension);
  EXPECT_EQ(0x0102, viewers[7].mode);
  EXPECT_STREQ("unzip -l {} and a long tail past", viewers[7].command);
  // Entry 8 still held ARJ before the load, so this also proves that loading empties the entries
  // the image does not cover.
  EXPECT_STREQ("", viewers[8].extension);
  EXPECT_EQ(0, viewers[8].mode);
  EXPECT_STREQ("", viewers[9].command);

  // Round trip, and unterminated texts come back terminated.
  uint8_t again[kViewerTableBytes];
  viewers_to_bytes(again);
  EXPECT_EQ(0, std::memcmp(out, again, sizeof out));
  // With no zero byte in the image, the terminator has to come from the loader. It costs the last
  // byte of the 4-byte and 60-byte texts, leaving 3 and 59, while the cut command of entry 7 has
  // room behind its 32 characters.
  std::memset(out, 'x', sizeof out);
  viewers_from_bytes(out);
  EXPECT_EQ(3u, std::strlen(viewers[0].extension));
  EXPECT_EQ(59u, std::strlen(viewers[0].command));
  EXPECT_EQ(32u, std::strlen(viewers[7].command));
  clear_table();
}

TEST(ViewerTable, ChoosingTheEntry) {
  clear_table();
  set_entry(0, "GIF", 3, "VPIC {}");
  set_entry(1, "TXT", 1, "first {}");
  set_entry(2, "TXT", 1, "second {}");
  set_entry(3, "DO", 1, "do {}");
  const struct {
    const char* file;
    int16_t entry;
  } cases[] = {
      {"C:\\PICS\\PIC.GIF", 0}, {"C:\\README.TXT", 2},  // the lower entry wins
      {"C:\\readme.txt", -1},   {"C:\\FILE.GIFX", 0},   // first 3 characters
      {"C:\\NOEXT", -1},        {"C:\\DIR.GIF\\NOEXT", -1}, {"C:\\X.DO", 3}, {"C:\\X.DOC", -1},
      {"C:\\X.", -1},  // an empty extension matches no unused entry
  };
  // README.TXT fits entries 1 and 2 and yields 2, so the last match counts. The extension is cut
  // to three characters and then compared whole and by case: GIFX finds GIF, but DOC does not find
  // DO. A dot in a directory name is ignored.
  for (const auto& c : cases) EXPECT_EQ(c.entry, findviewer(c.file)) << c.file;
  clear_table();
}

// The directory and file names hold characters a shell would act on.
constexpr const char* kNastyDir = "a b; touch INJ1 & touch INJ2 `touch INJ3` $(touch INJ4) 'q\"";
// The name still ends in an upper-case .TXT, since otherwise the lookup would miss the entry and
// the file would be browsed without running a command.
constexpr const char* kNastyFile = "`X`$(Y)'.TXT";

// No recorder is installed here, so the command really runs. The two commands cover both ways the
// path gets in: in place of {}, or appended when the command has no {}.
TEST(View, PassiveRunThroughTheShellQuotesThePath) {
  for (const char* command : {"cat {}", "cat"}) {
    SCOPED_TRACE(command);
    formtest::TempDrive drive(kNastyDir);
    formtest::write_file(drive.host(kNastyFile), "hello from the viewer\nsecond line\n");
    clear_table();
    set_entry(0, "TXT", kViewPassive, command);
    formtest::Screen screen("SNAP ESC");
    EXPECT_EQ(kViewPassive, view((std::string("C:\\") + kNastyFile).c_str()));
    const auto snaps = screen.snaps();
    ASSERT_EQ(1u, snaps.size());
    std::string all;
    for (const auto& r : snaps[0].text) all += r + "\n";
    EXPECT_NE(std::string::npos, all.find("hello from the viewer")) << all;
    EXPECT_NE(std::string::npos, all.find("second line"));
    EXPECT_NE(std::string::npos, all.find("Browse File:  YORL.TMP"));
    EXPECT_FALSE(std::filesystem::exists(drive.host("YORL.TMP")));
    // Each name belongs to one touch in kNastyDir, each set off by a different shell construct.
    // The names are relative, so both the drive's directory and its parent are searched.
    for (const char* f : {"INJ1", "INJ2", "INJ3", "INJ4"}) {
      EXPECT_FALSE(std::filesystem::exists(drive.host(f))) << f << " was created";
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(drive.dir()).parent_path() / f))
          << f << " was created";
    }
    clear_table();
  }
}

// Records each command and the screen at the moment it runs.
struct Recorder : platform::ProcessRunner {
  // The vectors belong to the Recorded that installed this runner and must outlive it.
  std::vector<std::string>* commands;
  std::vector<std::string>* outputs;
  std::vector<std::string>* first_rows;
  std::string write;  // written to the output file, if any
  // An empty output path means the command's output is not redirected, so no file is written. The
  // result is always 0, meaning success.
  int run(const std::string& command, const std::string& stdout_host) override {
    commands->push_back(command);
    outputs->push_back(stdout_host);
    first_rows->push_back(formtest::row(1));
    if (!stdout_host.empty()) formtest::write_file(stdout_host, write);
    return 0;
  }
  // Runs the job at once through run(), so detached commands land in the same lists and their
  // output file exists on return.
  platform::DetachedResult run_detached(const platform::DetachedJob& job) override {
    platform::DetachedResult r;
    r.status = run(job.command, job.stdout_host);
    return r;
  }
  int shell() override { return 0; }
};

struct Recorded {
  std::vector<std::string> commands, outputs, first_rows;
  void install(const std::string& write = "") {
    auto r = std::make_unique<Recorder>();
    r->commands = &commands;
    r->outputs = &outputs;
    r->first_rows = &first_rows;
    r->write = write;
    platform::set_process_runner(std::move(r));
  }
  // The body runs before the vectors are destroyed, so the runner is taken out while its pointers
  // are still valid.
  ~Recorded() { platform::set_process_runner(nullptr); }
};

TEST(View, InteractiveHandsOverAndRestoresTheScreen) {
  formtest::TempDrive drive;
  formtest::write_file(drive.host("PIC.GIF"), "GIF89a");
  clear_table();
  set_entry(0, "GIF", kViewInteractive, "vpic {} -quiet");
  Recorded rec;
  rec.install();
  formtest::Screen screen("");
  for (int r = 1; r <= 25; ++r) formtest::put(1, r, std::string(80, '#'), 0x17);
  const auto before = platform::con_dump_text();
  const auto before_attr = platform::con_dump_attr();
  EXPECT_EQ(kViewInteractive, view("C:\\PIC.GIF"));
  ASSERT_EQ(1u, rec.commands.size());
  // The command keeps its case; the path is the host path, quoted.
  EXPECT_EQ("vpic '" + drive.host("PIC.GIF") + "' -quiet", rec.commands[0]);
  // An interactive viewer draws on the screen itself, hence no output file.
  EXPECT_EQ("", rec.outputs[0]);
  EXPECT_EQ(0u, rec.first_rows[0].rfind("Viewing File                   YORL -- Version", 0))
      << rec.first_rows[0];
  EXPECT_EQ(before, platform::con_dump_text());
  EXPECT_EQ(before_attr, platform::con_dump_attr());
  clear_table();
}

TEST(View, PassiveDestRestoresTheScreenAndBrowsesTheOutput) {
  formtest::TempDrive drive;
  formtest::write_file(drive.host("ARC.ZIP"), "PK");
  clear_table();
  set_entry(0, "ZIP", kViewPassiveDest, "unzip -l");
  Recorded rec;
  rec.install("listing of the archive\n");
  formtest::Screen screen("SNAP ESC");
  for (int r = 1; r <= 25; ++r) formtest::put(1, r, std::string(80, '#'), 0x17);
  const auto before = platform::con_dump_text();
  // The command has no {}, so the quoted path is expected at its end. The recorder writes the
  // listing to YORL.TMP, which view() browses and then deletes.
  EXPECT_EQ(kViewPassiveDest, view("C:\\ARC.ZIP"));
  ASSERT_EQ(1u, rec.commands.size());
  EXPECT_EQ("unzip -l '" + drive.host("ARC.ZIP") + "'", rec.commands[0]);
  EXPECT_EQ(drive.host("YORL.TMP"), rec.outputs[0]);
  const auto snaps = screen.snaps();
  ASSERT_EQ(1u, snaps.size());
  std::string all;
  for (const auto& r : snaps[0].text) all += r + "\n";
  EXPECT_NE(std::string::npos, all.find("listing of the archive"));
  EXPECT_EQ(before, platform::con_dump_text());
  EXPECT_FALSE(std::filesystem::exists(drive.host("YORL.TMP")));
  clear_table();
}

TEST(View, WithoutAViewerTheFileIsBrowsed) {
  formtest::TempDrive drive;
  formtest::write_file(drive.host("README.TXT"), "plain text file\n");
  formtest::write_file(drive.host("NOTES"), "no extension\n");
  clear_table();
  set_entry(0, "GIF", kViewInteractive, "vpic {}");
  set_entry(1, "TXT", kViewNone, "never {}");
  const struct {
    const char* file;
    const char* shows;
  } cases[] = {
      {"C:\\README.TXT", "plain text file"},  // a mode 0 entry
      {"C:\\readme.txt", "plain text file"},  // lower case finds no entry
      {"C:\\NOTES", "no extension"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The recorder is there to prove that nothing was started; its list must stay empty in all
    // three cases.
    Recorded rec;
    rec.install();
    formtest::Screen screen("SNAP ESC");
    EXPECT_EQ(kViewNone, view(c.file));
    EXPECT_TRUE(rec.commands.empty());
    const auto snaps = screen.snaps();
    ASSERT_EQ(1u, snaps.size());
    std::string all;
    for (const auto& r : snaps[0].text) all += r + "\n";
    EXPECT_NE(std::string::npos, all.find(c.shows));
  }
  clear_table();
}

TEST(Setviewers, GoldenTableScreen) {
  clear_table();
  set_entry(0, "GIF", 3, "VPIC {}");
  set_entry(1, "TXT", 1, "cat {}");
  set_entry(2, "ZIP", 2, "unzip -l {}");
  formtest::Screen screen("DOWN SNAP ESC");
  // setviewers() may change the global Help while it runs but has to put the old value back.
  const int16_t help = Help;
  EXPECT_EQ(0, setviewers());
  EXPECT_EQ(help, Help);
  const auto snaps = screen.snaps();
  ASSERT_EQ(1u, snaps.size());
  formtest::expect_golden(snaps[0], "setviewers");
  clear_table();
}

// Both keys make setviewers() return 0, so the outcome can be read only from the table. One SPACE
// takes the cleared mode to kViewPassive, and the typed txt is stored as TXT. After ESC, row 1
// must be empty again, although all its columns had been filled in.
TEST(Setviewers, F10KeepsTheEditsAndEscPutsTheTableBack) {
  for (const char* last : {"F10", "ESC"}) {
    SCOPED_TRACE(last);
    clear_table();
    set_entry(0, "GIF", 3, "VPIC {}");
    // Row 1: the extension is typed in lower case and fills its 3 cells,
    // SPACE steps the mode to Passive, then the command.
    formtest::Screen screen(std::string("DOWN ENTER \"txt\" SPACE ENTER \"less {}\" ENTER ") +
                            last);
    EXPECT_EQ(0, setviewers());
    if (std::string(last) == "F10") {
      EXPECT_STREQ("TXT", viewers[1].extension);
      EXPECT_EQ(kViewPassive, viewers[1].mode);
      EXPECT_STREQ("less {}", viewers[1].command);
    } else {
      EXPECT_STREQ("", viewers[1].extension);
      EXPECT_EQ(0, viewers[1].mode);
      EXPECT_STREQ("", viewers[1].command);
    }
    EXPECT_STREQ("GIF", viewers[0].extension);
    EXPECT_STREQ("VPIC {}", viewers[0].command);
  }
  clear_table();
}

}  // namespace
}  // namespace yorl
