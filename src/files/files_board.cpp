// Set-up, area list and entries of yorl-files.
#include "files/files_board.h"

#include <cstdio>
#include <set>
#include <vector>

#include "board/cli_reporter.h"
#include "board/session.h"
#include "config/conferences.h"
#include "core/adb_merge.h"
#include "core/area_list_file.h"
#include "core/area_record.h"
#include "core/cli.h"
#include "core/conf_paths.h"
#include "core/desc_lists.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "core/yorl_cfg.h"
#include "db/area_db.h"
#include "listing/area_list.h"
#include "platform/cli_text.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_log.h"
#include "platform/process.h"

namespace yorl::files {

namespace con = platform;

namespace {

// The run's reporter, made by open_board.
CliReporter* g_report = nullptr;
// The session open_board set up, whose area list finish releases.
Session* g_session = nullptr;
int g_failures_before = 0;  // failures said before open_board

// Reads YORL.CFG at a DOS path into Settings; false when it is not there.
bool read_config(Session& s, const std::string& path) {
  // A file that cannot be read only gives false, so open_board can try its next place. One that is
  // read but has another layout ends the run here, and the second YORL.CFG is then never tried.
  std::string image;
  if (read_whole_file(path, &image) != 0) return false;
  const std::vector<uint8_t> bytes(image.begin(), image.end());
  if (decode_yorl_cfg(bytes, &s.Settings) != kCfgLayoutOk)
    give_up(path + " is of another layout: convert it with yorl-update");
  return true;
}

}  // namespace

void say(const std::string& text) { con::print_error_line("yorl-files: " + text); }

void fail(const std::string& text) {
  // Before open_board there is no reporter to count, so the failure is printed here and kept in
  // g_failures_before. failures() adds both counts, and none is lost when the reporter takes over.
  if (g_report != nullptr) {
    g_report->fail(text);
    return;
  }
  say(text);
  ++g_failures_before;
}

int failures() { return g_failures_before + (g_report != nullptr ? g_report->failures() : 0); }

// Every exit by way of give_up or the reporter's key-wait callback also ends here. Output is
// flushed before the area list is released and the program ends. Only kExitOk is changed by
// counted failures: status 0 with one failure becomes 1, while status 2 stays 2.
void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (g_session != nullptr) release_area_list(*g_session);
  con::program_exit(status == kExitOk && failures() > 0 ? kExitPartly : status);
}

void give_up(const std::string& text) {
  say(text);
  finish(kExitSetup);
}

void open_board(Session& s, bool print_writes, bool changes) {
  // Set before the first check, because a give_up further down reaches finish, which releases the
  // area list through this pointer.
  g_session = &s;
  con::set_program_name("yorl-files");
  // Errors are the run's failures on standard error; the other messages
  // (progress, notes) are not shown anywhere. A message that would wait
  // for a key ends the run.
  static CliReporter report({print_writes, false, [] { finish(kExitPartly); }});
  // The session and g_report keep this pointer after open_board returns, which is why the reporter
  // is static. Being static, it also keeps the print_writes of the first call.
  g_report = &report;
  s.set_report(&report);
  std::string dir, err;
  if (con::yorl_dir(&dir, &err) != 0) give_up(err);
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  std::snprintf(s.YORL_Dir, sizeof s.YORL_Dir, "%s", dir.c_str());
  // A yorl-primer run stopped while it put its database in place: the
  // database may be half old and half new, and only yorl-primer run again
  // finishes it (as yorl and yorl --generate ask). What reads may go on.
  const bool database_ok = chkpath((std::string(s.YORL_Dir) + "\\MAIN\\DIR0000.ADB").c_str()) == 1;
  if (fexist(primer_ready_mark(s.YORL_Dir).c_str()) != 0) {
    const std::string unfinished =
        std::string("yorl-primer stopped before its database in ") + s.YORL_Dir + " was in place";
    // A reading command goes on only when MAIN is there; otherwise the unfinished run is named as
    // the cause, ahead of the plainer "no YORL database" message below.
    if (changes || !database_ok)
      give_up(unfinished + ": run yorl-primer again to finish it; nothing was changed");
    say("warning: " + unfinished +
        " (run yorl-primer again to finish it): what is shown may be "
        "part old and part new");
  }
  if (!database_ok)
    give_up(std::string("no YORL database in ") + s.YORL_Dir +
            " (its folder MAIN is missing): set YORL_DIR to the board's YORL folder");
  // The current directory's file wins whole; the two are not combined. With neither there,
  // Settings stay as the session came with them.
  if (!read_config(s, "YORL.CFG")) read_config(s, std::string(s.YORL_Dir) + "\\YORL.CFG");
  set_conference_messages_on_stderr(true);
  const int16_t confs = readconf(s);
  if (confs < 0) finish(kExitSetup);
  if (s.Number_Confs < 1) give_up("PCBoard's conference file (CNAMES) holds no conference");
}

void load_conference(Session& s, int conference) {
  // The number is checked as a full int before it is narrowed to int16_t for the session.
  const std::string unusable = conference_unusable(s, conference);
  if (!unusable.empty()) give_up(unusable);
  s.Conference = static_cast<int16_t>(conference);
  if (load_area_list(s, {}) < 0)
    give_up("the area list " + area_list_file(s, s.Conference) + " could not be loaded");
}

int find_area(Session& s, const std::string& arg) {
  // A name as the area list keeps it: CP437.
  const std::string which = con::argument_cp437(arg, nullptr);
  // One to four digits are taken as a number, which also keeps std::stoi far from overflow. With
  // 12 areas, "12" gives index 11, while "0" and "13" end the run without a search by name.
  // "00012" has five characters and is looked up as a name.
  bool digits = !which.empty() && which.size() <= 4;
  for (char c : which) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    const int n = std::stoi(which);
    if (n >= 1 && n <= s.Number_Areas) return n - 1;
    give_up("conference " + std::to_string(s.Conference) + " has no area " + which +
            " (areas 1 to " + std::to_string(s.Number_Areas) + ")");
  }
  int found = -1;
  // The loop goes on after a match so that a second area of the same name is noticed; taking the
  // first could change the wrong area.
  for (int a = 0; a < s.Number_Areas; ++a) {
    if (s.area[a] == nullptr || !equals_no_case(trim_right(s.area[a]->name()), which)) continue;
    if (found >= 0)
      give_up("two areas of conference " + std::to_string(s.Conference) + " are named " +
              yorl::quoted(arg) + " (" + std::to_string(found + 1) + " and " +
              std::to_string(a + 1) + "): give the number");
    found = a;
  }
  if (found < 0)
    give_up("conference " + std::to_string(s.Conference) + " has no area named " +
            yorl::quoted(arg));
  return found;
}

// The caller must pass an index whose area record is loaded: neither the range nor a null pointer
// is checked here.
std::string area_label(const Session& s, int a) {
  return "area " + std::to_string(a + 1) + " (" +
         platform::cp437_to_utf8(trim_right(s.area[a]->name())) + ")";
}

bool store_area_counts(Session& s, int a) {
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return false;
  const auto& rec = s.area[a]->bytes;
  // Tells apart the two ways the list can be left as it is: the record did not match (false), or
  // it matched and needed no rewrite (true). It is set only once the record is known to be the
  // loaded area's.
  bool stands = false;
  const int r = rewrite_area_list(s.YORL_Dir, s.Conference, [&](std::string* bytes, bool exists) {
    const size_t at = static_cast<size_t>(a) * kAreaRecordSize;
    if (!exists || bytes->size() < at + kAreaRecordSize) return false;
    // Names, paths and DIR file: the fields before the counts.
    if (bytes->compare(at, kAreaNewestDateOff, reinterpret_cast<const char*>(rec.data()),
                       kAreaNewestDateOff) != 0)
      return false;
    stands = true;
    // Copies a field from the loaded record to the same offset in the list. As many bytes go in as
    // come out, so the records behind it do not shift.
    auto put = [&](int off, int width) {
      bytes->replace(at + static_cast<size_t>(off), static_cast<size_t>(width),
                     reinterpret_cast<const char*>(rec.data()) + off, static_cast<size_t>(width));
    };
    put(kAreaNewestDateOff, 2);
    put(kAreaNumFilesOff, 2);
    put(kAreaTotalBytesOff, 4);
    return true;
  });
  return r == kListRewritten || (r == kListLeft && stands);
}

namespace {

// A waiting file read past damage (core/adb_recover.h) is told once a run.
void tell_damage(const std::string& dos_path, const MergeResult& m) {
  static std::set<std::string> told;
  // The path is entered in the set only when damage was found, so an earlier clean read does not
  // use up the one warning.
  if (m.waiting_skipped == 0 || !told.insert(dos_path).second) return;
  std::string host;
  if (con::dos_to_host(dos_path, &host) != con::kPathOk) host = dos_path;
  say("warning: " + host + " holds " + std::to_string(m.waiting_skipped) + " bytes in " +
      std::to_string(m.waiting_damaged) + (m.waiting_damaged == 1 ? " place" : " places") +
      " that are no whole entry line (damaged or shifted): skipped; its whole entries are read");
}

}  // namespace

// Reads and merges the files anew at each call, with nothing cached. Code that asks about many
// names should keep the result, as Listings does in the commands.
std::vector<AreaEntry> area_entries(Session& s, int a) {
  std::string db, up, pending;
  read_whole_file(area_database_path(s, s.Conference, a), &db);
  const std::string up_path = upload_file_path(s, s.Conference, a == s.Number_Areas - 1);
  const std::string pending_path = area_pending_path(s, s.Conference, a);
  // Only the last two areas of a conference take uploads; for the others `up` stays empty and the
  // first merge has nothing to add.
  if (a >= s.Number_Areas - 2) read_whole_file(up_path, &up);
  read_whole_file(pending_path, &pending);
  // Drops an incomplete line at the end, so the groups are split from whole lines only.
  db.resize(db.size() - db.size() % kAdbLineSize);
  const auto* dbb = reinterpret_cast<const unsigned char*>(db.data());
  // Keys of the database before any merge. An entry of the merged result whose key is not among
  // them came from a waiting file, which is how `pending` is set below.
  std::set<std::string> stored;
  for (const AdbGroup& g : adb_split_groups(dbb, db.size()))
    stored.insert(adb_group_key(dbb + g.first * kAdbLineSize, g.count));
  // The merges of the next load, in its order.
  const MergeResult with_uploads = adb_merge(db, up, MergeKind::kUpload, s.Settings.Def_Desc);
  // Works on the result of the upload merge, so waiting replacements and removals meet the
  // uploaded entries too.
  const MergeResult all = adb_merge(with_uploads.bytes, pending, MergeKind::kPending);
  tell_damage(up_path, with_uploads);
  tell_damage(pending_path, all);
  const std::string& merged = all.bytes;
  const auto* mb = reinterpret_cast<const unsigned char*>(merged.data());
  std::vector<AreaEntry> out;
  for (const AdbGroup& g : adb_split_groups(mb, merged.size())) {
    if (g.skip) continue;
    const unsigned char* lines = mb + g.first * kAdbLineSize;
    AreaEntry e;
    adb_decode(lines, g.count, &e.entry);
    e.pending = stored.count(adb_group_key(lines, g.count)) == 0;
    out.push_back(std::move(e));
  }
  return out;
}

int entry_room(Session& s, int a) {
  const int have = static_cast<int>(area_entries(s, a).size());
  return have >= kAreaEntryLimit ? 0 : kAreaEntryLimit - have;
}

// Order is kept, and when all entries are additions the refused ones are the last ones. run_move
// relies on this: it cuts its plans to the size of the result.
std::vector<PendingEntry> entries_that_fit(Session& s, int a, std::vector<PendingEntry> entries) {
  int room = entry_room(s, a);
  // Kept for the message, since `room` has counted down to 0 by the time anything is refused.
  const int initial_room = room;
  std::vector<PendingEntry> kept;
  std::vector<std::string> refused;
  for (PendingEntry& e : entries) {
    // A replacement and a removal add nothing.
    const bool adds = !e.replace && !e.remove;
    // With room for 2 and five additions, the first two are kept and three refused; a replacement
    // or removal after them is still kept.
    if (adds && room == 0) {
      refused.push_back(e.entry.type == kAdbHeader ? adb_file_name(e.entry) : "a comment line");
      continue;
    }
    if (adds) --room;
    kept.push_back(std::move(e));
  }
  if (refused.empty()) return kept;
  // Limits the message: 13 refused entries give ten names "and 3 more".
  constexpr size_t kNamed = 10;
  std::string names;
  for (size_t k = 0; k < refused.size() && k < kNamed; ++k)
    names += (k == 0 ? "" : ", ") + platform::cp437_to_utf8(refused[k]);
  if (refused.size() > kNamed) names += " and " + std::to_string(refused.size() - kNamed) + " more";
  fail(area_label(s, a) + " is full: an area holds at most " + std::to_string(kAreaEntryLimit) +
       " entries (files and comment lines) and has room for " + std::to_string(initial_room) +
       " more (the waiting ones counted); not added: " + names);
  return kept;
}

}  // namespace yorl::files
