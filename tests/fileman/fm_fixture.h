// Shared by the File Manager tests: a temporary board that is drive C: (the
// database under C:\YORL, the download directory C:\FILES\A), an area list
// and conferences set up in memory, databases written line by line, the
// headless console with a key script, and the File Manager's state put back
// between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/session.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "core/yorl_cfg.h"
#include "db/db_fixture.h"
#include "fileman/desc_edit.h"
#include "fileman/file_manager.h"
#include "fileman/listing_nav.h"
#include "platform/console.h"
#include "platform/headless_backend.h"
#include "support/board_fixture.h"
#include "support/recording_backend.h"
#include "ui/editor.h"
#include "ui/fields.h"
#include "ui/help.h"

namespace yorl::fmtest {

using test::dos_date;
using test::file_entry;
using test::pct_line;
using test::text_lines;

using test::RecordingBackend;

// What one entry of the table held at a moment of the run.
struct Seen {
  std::string label;  // "NAME.EXT" or a comment line's text
  int type = 0, command = 0, dest_conf = 0, dest_area = 0, listed = 0;
  bool operator==(const Seen&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.label << " t" << s.type << " c" << s.command << " " << s.dest_conf << ":"
            << s.dest_area << " L" << s.listed << "}";
}

class FmTest : public test::ScreenTest, public test::BoardFixture {
 protected:
  void SetUp() override {
    test::ScreenTest::SetUp();
    platform::set_drive_map({platform::Mount{'C', board_.root()}});
    std::snprintf(YORL_Dir, sizeof YORL_Dir, "C:\\YORL");
    board_.mkdirs("YORL/MAIN");
    board_.mkdirs("FILES/A");
    Settings = YorlConfig();
    Conference = 0;
    for (int i = 0; i < 3; ++i) {
      Conf[i] = new conflist();
      Conf[i]->name = "Conference " + std::to_string(i);
    }
    Number_Confs = 3;
    add_area("General Utilities", "C:\\FILES\\A");
    add_area("Text Files", "C:\\FILES\\B");
    add_area("Pictures", "C:\\FILES\\C");
    add_area("Public Uploads", "C:\\FILES\\U");
    add_area("Private Uploads", "C:\\FILES\\P");
    reset_file_manager();
    commands_ = FileManagerCommands();
    commands_.edit = editdirbbs;
    commands_.process = [] {};
    reset_editor_state();
    Insert_Mode = 0;
    while (Help > 0) pophelp();
  }
  void TearDown() override {
    freefilelist(s);
    desc_store_reset(s);
    for (int a = 0; a <= kMaxAreas; ++a) {
      delete area[a];
      area[a] = nullptr;
    }
    Number_Areas = 0;
    for (conflist*& c : Conf) {
      delete c;
      c = nullptr;
    }
    Number_Confs = 0;
    test::ScreenTest::TearDown();
  }

  int add_area(const std::string& name, const std::string& path) {
    const int a = Number_Areas++;
    area[a] = new arealist();
    blankarea(area[a], SortDefaults{});
    area[a]->set_text(AreaField::kName, name);
    area[a]->set_text(AreaField::kPath1, path);
    area[a]->set_sort(kSortNone, 0, kSortNone, 0);
    area[a]->set_update_flag(0);
    return a;
  }

  // Writes area a's database from entries made with file_entry, text_lines,
  // pct_line.
  void write_db(int a, const std::string& lines) {
    char rel[40];
    std::snprintf(rel, sizeof rel, "YORL/MAIN/DIR%04d.ADB", a);
    ASSERT_TRUE(board_.write(rel, lines));
  }
  std::string read_db(int a) const {
    char rel[40];
    std::snprintf(rel, sizeof rel, "YORL/MAIN/DIR%04d.ADB", a);
    return board_.read(rel);
  }
  // A file in area 0's download directory (C:\FILES\A) with a packed DOS
  // date.
  void disk_file(const std::string& name, size_t size, unsigned date) {
    const std::string rel = "FILES/A/" + name;
    ASSERT_TRUE(board_.write(rel, std::string(size, 'x')));
    ASSERT_TRUE(board_.set_dos_date(rel, date)) << rel;
  }

  // Opens the headless console with the key script; timed waits are kept.
  void open(const std::string& script, int mode = platform::kModeColor80) {
    test::open_recorded_headless(script, mode, board_.host(".screen.snap"), &waits_);
    exhausted_ = 0;
    platform::set_console_exhausted_handler([this] {
      // A used-up script reads ESC; a run that keeps reading after that
      // would never end, so the test stops it.
      if (++exhausted_ > 50) {
        ADD_FAILURE() << "the key script ran out";
        throw std::runtime_error("script exhausted");
      }
    });
    test::reset_toolkit();
    first_output();
  }
  // The n-th SNAP in the golden-file format, or "".
  std::string snap(int n) const { return test::dump_snap(board_.read(".screen.snap"), n); }
  // Row r (1-based) of the n-th SNAP as text.
  std::string snap_row(int n, int r) const {
    return test::dump_snap_row(board_.read(".screen.snap"), n, r);
  }
  ::testing::AssertionResult snap_matches(int n, const std::string& name) const {
    return test::dump_snap_matches_golden(board_.read(".screen.snap"), n, "fileman", name);
  }
  bool waited_on(const std::string& text) const { return test::any_screen_has(waits_, text); }

  // The table as it is now.
  std::vector<Seen> table() {
    std::vector<Seen> out;
    for (int i = 0; i < Number_Files; ++i) {
      const filelist* f = file[i];
      out.push_back(
          Seen{test::label(s, i), f->type, f->command, f->dest_conf, f->dest_area, f->listed});
    }
    return out;
  }
  // F10 records the table (the command run is not part of these tests).
  void record_on_f10() {
    commands_.process = [this] {
      seen_.push_back(table());
      seen_cursor_.push_back(file_cursor_entry());
    };
  }

  // Runs the File Manager on area a. Any exception (the stopped script)
  // fails the test.
  int16_t run(int16_t a = 0) {
    try {
      return fileman(s, a, commands_);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return -99;
    }
  }

  std::vector<std::string> waits_;
  int exhausted_ = 0;
  // The File Manager's commands in these tests: the description editor, and
  // F10 doing nothing unless a test says otherwise.
  FileManagerCommands commands_;
  std::vector<std::vector<Seen>> seen_;
  std::vector<int> seen_cursor_;  // the entry under the cursor at each F10
};

}  // namespace yorl::fmtest
