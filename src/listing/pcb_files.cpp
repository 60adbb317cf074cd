// PCBoard's listing files of the current conference: DLPATH.LST, DIR.LST,
// the conference DIR file and the area DIR files.
#include "listing/pcb_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/area_lock.h"
#include "core/dir_lst.h"
#include "core/file_layout.h"
#include "core/fileutil.h"
#include "core/sort_order.h"
#include "core/text.h"
#include "core/written_list.h"
#include "db/area_db.h"
#include "db/area_view.h"
#include "db/upload_dir.h"
#include "listing/dir_format.h"
#include "listing/dir_lines.h"
#include "platform/backup.h"
#include "platform/host_log.h"

namespace yorl {

platform::DosFile* MakeFilePtr = nullptr;
int16_t MakeFileCrLf = 0;

void make_write(const char* text, size_t n) {
  if (MakeFilePtr == nullptr || n == 0) return;
  if (MakeFileCrLf == 0) {
    MakeFilePtr->write(text, n);
    return;
  }
  std::string out;
  out.reserve(n + n / 16 + 2);
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  MakeFilePtr->write(out.data(), out.size());
}

namespace {

namespace con = platform;

std::function<void(const std::string&, int)>& retry_hook() {
  static std::function<void(const std::string&, int)> hook;
  return hook;
}

conflist* current_conf(Session& s) {
  if (s.Conference < 0 || s.Conference >= s.Number_Confs) return nullptr;
  return s.Conf[s.Conference];
}

// A failure that retrying cannot cure (a missing directory, an invalid
// drive, a bad name, a read-only file) is retried only this many times,
// so a misconfigured path never holds the program in an endless loop; a
// sharing violation is retried for as long as the popups say.
constexpr int kHopelessAttempts = 5;
// The pause between attempts of an unattended run (Shared_Retry_Limit).
constexpr int kUnattendedPauseMs = 250;

constexpr char kOldFileKept[] = "PCBoard keeps the old file.";

// Says that a listing file could not be written, and why.
void listing_failure(Session& s, const std::string& path) {
  s.report().file_failure("Error Writing File", "YORL could not write", path, kOldFileKept);
}

// Opens `path` through the safe replacement with deny-write sharing, retrying
// after `popup` (shown for popup_ms, then a wait of wait_ms) for as long as
// another node holds the file, or max_attempts times (0: no limit for
// sharing violations). A cause that no wait can cure (a folder or disk that
// cannot be written, a full disk, a read-only file) ends the retries at
// once. Returns true when the file is open; false after the popup that
// names the file and the cause.
bool open_retrying(Session& s, platform::SafeWriter* w, const std::string& path, bool text,
                   const char* popup, int popup_ms, int wait_ms, int max_attempts) {
  int hopeless = 0;
  for (int attempt = 1;; ++attempt) {
    platform::clear_file_failure();
    const int r = w->open(path, text, platform::kDenyWrite);
    if (r == platform::kFileOk) return true;
    listing_retry_notify(path, attempt);
    const int cause = platform::last_file_cause();
    const bool curable = r == platform::kFileShared || cause == platform::kCauseMissing;
    if (!curable) break;
    s.report().error(popup, popup_ms);
    if (wait_ms > 0) s.report().pause(wait_ms);
    if (r != platform::kFileShared) ++hopeless;
    if (max_attempts > 0 && attempt >= max_attempts) break;
    if (hopeless >= kHopelessAttempts) break;
    if (s.Shared_Retry_Limit > 0) {
      // Unattended: the popup's wait takes no time, so the holder gets a
      // real moment to finish before the next attempt, a limited number of
      // times.
      if (attempt >= s.Shared_Retry_Limit) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(kUnattendedPauseMs));
    }
  }
  listing_failure(s, path);
  return false;
}

// ---- The safety net ---------------------------------------------------------

// The record of what was written, loaded by the outermost writer of a run
// (GenPCB_Files, gendir or UpdateDIRFiles) and saved when it ends.
WrittenList& written() {
  static WrittenList list;
  return list;
}
int written_depth = 0;
std::vector<std::string>& left_alone() {
  static std::vector<std::string> paths;
  return paths;
}

struct WrittenScope {
  explicit WrittenScope(const Session& s) {
    if (written_depth++ == 0) written().load(s.YORL_Dir);
  }
  ~WrittenScope() {
    if (--written_depth == 0) written().save();
  }
  WrittenScope(const WrittenScope&) = delete;
  WrittenScope& operator=(const WrittenScope&) = delete;
};

// Tells that a file was left as it was: a popup (and so the popup log) and,
// in a run without a terminal, a line on standard error.
void say_left_alone(Session& s, const std::string& path, const char* why, const char* why2) {
  left_alone().push_back(path);
  char text[400];
  std::snprintf(text, sizeof text, "PCBoard File Left Alone,,,%s,%s,%s,", no_commas(path).c_str(),
                why, why2);
  std::string line = platform::program_name() + ": " + path + " " + why;
  if (*why2 != 0) line += std::string(" ") + why2;
  s.report().left_alone(text, line);
}

// A PCBoard file about to be replaced, as it stands: its bytes, and the
// layout its new contents are written in (core/file_layout.h): the file's
// own; a file that is not there gets the DOS layout. A file whose size,
// modification time and inode are those of its record stands as recorded:
// it is not read (unless its bytes are asked for) nor hashed.
struct PcbTarget {
  std::string path;
  int read_result = 0;
  bool exists = false;
  bool outside_drives = false;  // a link that leads out of the drives
  bool standing = false;
  std::string current;
  FileLayout layout;
};

PcbTarget examine(const std::string& path, bool need_bytes = false) {
  PcbTarget t;
  t.path = path;
  if (const WrittenRecord* rec = written().find(path); rec != nullptr) {
    platform::FileIdentity id;
    if (platform::dos_identity(path, &id) == 0 && record_stands(*rec, id)) {
      t.exists = true;
      t.standing = true;
      t.layout = rec->layout;
      if (need_bytes) t.read_result = read_whole_file(path, &t.current);
      return t;
    }
  }
  platform::clear_file_failure();
  t.read_result = read_whole_file(path, &t.current);
  const int r = t.read_result;
  t.outside_drives = r != 0 && platform::last_file_cause() == platform::kCauseOutsideDrives;
  t.exists = r != platform::kFileNotFound && r != platform::kFileInvalidDrive &&
             r != platform::kFileBadPath;
  if (!t.exists || r != 0) return t;
  // The bytes show the layout (a record of an older version has none); the
  // line ends of a file without a line break are the record's, while the
  // file is the one recorded (the size tells it well enough here: the hash
  // is the safety net's to check). A write whose record did not follow it
  // is settled here (WrittenList::settled).
  t.layout = detect_layout(t.current);
  const WrittenRecord* rec = written().settled(path, t.current);
  if (t.current.find('\n') == std::string::npos && rec != nullptr && rec->size == t.current.size())
    t.layout.lf = rec->layout.lf;
  return t;
}

// Saves the pending marks of files about to get new contents (path, bytes)
// in WRITTEN.LST, before a byte of them is written: a stop at any moment
// after it leaves each file old (as recorded) or new (as marked), and a full
// disk stops the write before it, not the record after it. False, with a
// popup naming WRITTEN.LST and the cause, when the marks could not be saved:
// nothing may then be put in place.
bool save_marks(Session& s, const std::vector<std::pair<std::string, std::string_view>>& files) {
  // The digests of a batch are taken on every core at once: hashing the
  // new DIR files is most of the safety net's share of a listing run.
  std::vector<std::string> hashes(files.size());
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (size_t k; (k = next.fetch_add(1)) < files.size();)
      hashes[k] = content_hash(files[k].second);
  };
  const size_t workers =
      std::min<size_t>(files.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (size_t w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  for (size_t k = 0; k < files.size(); ++k)
    written().set_next(files[k].first, files[k].second.size(), hashes[k]);
  if (written().save() == 0) return true;
  const platform::FileFailure why = platform::last_file_failure();
  for (const auto& file : files) written().clear_next(file.first);
  platform::restore_file_failure(why);
  listing_failure(s, written_list_path(s.YORL_Dir));
  return false;
}

// Writes `bytes` through `w` (open) and puts the file in place so that the
// record follows the write: the pending mark first (save_marks), then the
// file, then its record of the new file (saved with the next save). False
// (after the popup) when the mark could not be saved or the file could not
// be written (the old file stays).
bool commit_recorded(Session& s, platform::SafeWriter* w, const std::string& path,
                     std::string_view bytes, const FileLayout& layout) {
  if (!save_marks(s, {{path, bytes}})) {
    w->abort();
    return false;
  }
  w->file().write(bytes.data(), bytes.size());
  if (w->commit() != 0) {
    written().clear_next(path);
    listing_failure(s, path);
    return false;
  }
  const WrittenRecord* marked = written().find(path);
  written().set(path, written_record(bytes.size(), marked->next_hash, layout, w->identity()));
  return true;
}

// Decides whether the file examined may be replaced by `bytes`, asking the
// sysop when the file changed outside YORL (a run without a terminal leaves
// it), and keeps a copy of a file YORL did not write before it goes. False:
// leave it.
bool may_replace(Session& s, const PcbTarget& t, PcbFileKind kind, std::string_view bytes) {
  const std::string& path = t.path;
  // Once left alone (or declined) in a run, a file is not asked about or
  // reported again in that run: the conference DIR file, for one, is
  // written by more than one command.
  for (const std::string& p : left_alone())
    if (p == path) return false;
  if (t.outside_drives) {
    say_left_alone(s, path, "leads through a link to a place outside the", "drives (YORL_DRIVES).");
    return false;
  }
  if (t.exists && t.read_result != 0) {
    say_left_alone(s, path, "could not be read,", "so YORL did not replace it.");
    return false;
  }
  const WrittenRecord* rec = written().find(path);
  const PcbCheck check = t.standing && rec != nullptr
                             ? pcb_check_standing(*rec)
                             : pcb_check(rec, t.exists, t.current, bytes, kind);
  const std::string backups = backup_folder(s.YORL_Dir);
  bool backup = check.verdict == PcbVerdict::kWriteBackup;
  switch (check.verdict) {
    case PcbVerdict::kWrite:
    case PcbVerdict::kWriteBackup:
      break;
    case PcbVerdict::kHeld: {
      // A note, once a run: the file stays as primer found it until the
      // sysop releases it (nothing is wrong with the run meanwhile).
      left_alone().push_back(path);
      char text[500];
      std::snprintf(text, sizeof text,
                    "PCBoard File Kept,,,%s,lists more entries than an area database holds,so "
                    "YORL keeps it as it is. To release it:,yorl-primer --release-held AREA "
                    "[--to AREA],(see the README: An area too large).,",
                    no_commas(path).c_str());
      s.report().held(text, platform::program_name() + ": note: " + path +
                                " lists more entries than an area database holds, so YORL keeps "
                                "it as it is; yorl-primer --release-held AREA [--to AREA] moves "
                                "the entries only it lists into an area with room and releases "
                                "it (see the README, \"An area too large\")");
      return false;
    }
    case PcbVerdict::kChanged:
    case PcbVerdict::kUnknownMore: {
      const char* what = check.verdict == PcbVerdict::kChanged
                             ? "was changed outside YORL since YORL last wrote it."
                             : "was changed outside YORL: it names entries,that YORL's database "
                               "does not hold.";
      if (s.report().unattended()) {
        say_left_alone(s, path, "was changed outside YORL and was left unchanged.", "");
        return false;
      }
      char text[500];
      std::snprintf(text, sizeof text,
                    "PCBoard File Changed,Select Y/N,,%s,%s,,Replace it? (a copy is kept in,%s),",
                    no_commas(path).c_str(), what, no_commas(backups).c_str());
      if (!s.report().ask(text, Tone::kError)) {
        left_alone().push_back(path);
        return false;
      }
      backup = true;
      break;
    }
  }
  if (backup) {
    std::string shown;
    if (platform::backup_copy(path, backups, &shown) != 0) {
      say_left_alone(s, path, "was left unchanged: YORL could not keep a copy", "of it in BACKUP.");
      return false;
    }
  }
  return true;
}

// Appends to a just replaced upload DIR file what PCBoard appended to the
// old one (open in `old`) after the bytes `taken` (the record the safety net
// checked), which the database holds. The record stays that of the new contents, so the next intake
// takes those entries in.
void carry_late_entries(Session& s, const std::string& path, platform::DosFile* old,
                        const WrittenRecord& taken) {
  std::string late;
  char buf[8192];
  long n;
  while ((n = old->read(buf, sizeof buf)) > 0) late.append(buf, static_cast<size_t>(n));
  old->close();
  // Only a file that still starts with what was taken in grew by appends.
  if (late.size() <= taken.size ||
      content_hash(std::string_view(late).substr(0, taken.size)) != taken.hash)
    return;
  late.erase(0, taken.size);
  platform::DosFile out;
  if (out.open(path, platform::kOpenAppend, false) != platform::kFileOk ||
      out.write(late.data(), late.size()) != static_cast<long>(late.size()) || out.close() != 0)
    listing_failure(s, path);
}

// Copies a file named by a percent line into the plain listing: raw bytes,
// every CR a blank, up to the end, a Ctrl-Z or a zero byte.
void copy_named_file(Session& s, std::string_view name) {
  platform::DosFile in;
  platform::clear_file_failure();
  if (in.open(std::string(name), platform::kOpenRead, false, platform::kDenyWrite) !=
      platform::kFileOk) {
    // Which file and why, so the sysop can mend the line or the file.
    std::string cause = platform::last_file_failure_text();
    if (cause.empty()) cause = "The file could not be opened.";
    const std::string text =
        "Error Reading File,,,YORL could not read the file that a % line,of "
        "the listing names:," +
        no_commas(std::string(name)) + "," + no_commas(cause) +
        ",Its text is left out of the file list.,";
    s.report().error(text, 5000);
    return;
  }
  char buf[8192];
  for (;;) {
    const long n = in.read(buf, sizeof buf);
    if (n <= 0) break;
    long keep = 0;
    bool stop = false;
    for (; keep < n; ++keep) {
      if (buf[keep] == 26 || buf[keep] == 0) {
        stop = true;
        break;
      }
      if (buf[keep] == '\r') buf[keep] = ' ';
    }
    make_write(buf, static_cast<size_t>(keep));
    if (stop) break;
  }
}

}  // namespace

void set_listing_retry_hook(std::function<void(const std::string&, int)> hook) {
  retry_hook() = std::move(hook);
}

void listing_retry_notify(const std::string& path, int attempt) {
  if (retry_hook()) retry_hook()(path, attempt);
}

std::string dlpath_text(const Session& s, const conflist& conf) {
  std::string out;
  if (conf.use_indexing == 0) {
    for (int a = 0; a < s.Number_Areas - 2; ++a) {
      if (s.area[a] == nullptr) continue;
      for (int n = 1; n <= 3; ++n) {
        const std::string p = s.area[a]->path(n);
        if (!p.empty()) out += p + "\\\n";
      }
    }
  }
  for (const auto& slot : s.dlpathlist) {
    const auto first = static_cast<unsigned char>(slot[0]);
    if (first == 0 || first >= 128) continue;
    out.append(slot, strnlen(slot, sizeof slot));
    out += "\\\n";
  }
  if (conf.use_indexing == 1) out += "%" + conf.index_name + "\n";
  return out;
}

namespace {

// A DLPATH.LST line as paths compare: upper case, without the line end, the
// blanks that end it and the "\\" after the path.
std::string dlpath_key(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  while (line.size() > 1 && line.back() == '\\') line.remove_suffix(1);
  return upper_ascii(std::string(line));
}

std::vector<std::string_view> text_lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) lf = text.size();
    out.push_back(text.substr(at, lf - at));
    at = lf + 1;
  }
  return out;
}

}  // namespace

std::string dlpath_in_order(std::string_view current, std::string_view lf_text) {
  const size_t eof = current.find('\x1a');
  if (eof != std::string_view::npos) current = current.substr(0, eof);
  const std::vector<std::string_view> fresh = text_lines_of(lf_text);
  // Each new line takes the place of the first old line of its path not yet
  // taken; the old lines no new one takes are gone, and the new lines no old
  // one stood for follow in their own order.
  std::map<std::string, std::vector<size_t>> unplaced;  // key -> new lines, in order
  for (size_t i = fresh.size(); i-- > 0;) unplaced[dlpath_key(fresh[i])].push_back(i);
  std::string out;
  for (std::string_view old_line : text_lines_of(current)) {
    auto it = unplaced.find(dlpath_key(old_line));
    if (it == unplaced.end() || it->second.empty()) continue;
    out.append(fresh[it->second.back()]);
    out += '\n';
    it->second.pop_back();
  }
  std::vector<size_t> rest;
  for (const auto& [key, lines] : unplaced) rest.insert(rest.end(), lines.begin(), lines.end());
  std::sort(rest.begin(), rest.end());
  for (size_t i : rest) {
    out.append(fresh[i]);
    out += '\n';
  }
  return out;
}

int16_t GenPCB_Files(Session& s) {
  conflist* c = current_conf(s);
  if (c == nullptr) return 0;
  WrittenScope scope(s);
  // Entries the shell tools left pending go into their databases first, so
  // the counts of the menu and the DIR files show them.
  for (int a = 0; a < s.Number_Areas; ++a) {
    // One another yorl edits is not merged (that yorl's save would undo
    // it); its DIR file lists the entries waiting all the same.
    if (merge_pending_area(s, a) == 0 && s.area[a] != nullptr &&
        s.area[a]->update_flag() == kAreaUpToDate &&
        fexist(area_pending_path(s, s.Conference, a).c_str()) != 0 &&
        area_edited_elsewhere(s.YORL_Dir, s.Conference, a))
      s.area[a]->set_update_flag(kAreaNeedsDirFile);
  }
  if (c->lists_changed == 1) {
    bool written_all = true;
    if (s.Exclude_DLPATH != 1) {
      // Its lines keep their order: the file is read also when it stands
      // as recorded.
      const PcbTarget target = examine(c->dlpath_lst, true);
      const std::string bytes = with_layout(
          dlpath_in_order(target.exists ? target.current : "", dlpath_text(s, *c)), target.layout);
      if (may_replace(s, target, PcbFileKind::kDlPathList, bytes)) {
        platform::SafeWriter w;
        if (!open_retrying(s, &w, c->dlpath_lst, false,
                           "Error Opening File,,YORL could not open the DLPATH.LST file,for this "
                           "conference.  Check the conference setup,using the PCB tools.,",
                           2000, 3000, 5))
          return -1;
        if (!commit_recorded(s, &w, c->dlpath_lst, bytes, target.layout)) written_all = false;
      } else {
        written_all = false;
      }
    }
    std::string bytes;
    for (int a = 0; a < s.Number_Areas - 2; ++a) {
      if (s.area[a] == nullptr) continue;
      const auto rec = dirlst_record(*s.area[a]);
      bytes.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    }
    platform::SafeWriter w;
    if (!may_replace(s, examine(c->dir_lst), PcbFileKind::kDirList, bytes)) {
      written_all = false;
    } else if (open_retrying(
                   s, &w, c->dir_lst, false,
                   "Error Opening File,,,YORL could not open the DIR.LST file,for this "
                   "conference.  This is most likely because of file-sharing with,another "
                   "node on the network.,,YORL will retry...,",
                   4000, 1000, 0)) {
      if (!commit_recorded(s, &w, c->dir_lst, bytes, FileLayout{})) written_all = false;
    } else {
      written_all = false;
    }
    if (written_all) c->lists_changed = 0;
  }
  gendir(s);
  UpdateDIRFiles(s);
  return 0;
}

int16_t gendir(Session& s) {
  conflist* c = current_conf(s);
  if (c == nullptr) return 0;
  WrittenScope scope(s);
  char popup[300];
  std::snprintf(popup, sizeof popup,
                "Error Opening File,,,YORL could not open %s for update.  This is most likely "
                "because of file-sharing with,another node on the network.,,YORL will retry...,",
                c->conf_dir_file.c_str());

  // The whole menu first, so it can be compared with what stands there.
  std::string text;
  const bool header_exists = s.ConfDirHeader[0] != 0 && fexist(s.ConfDirHeader) != 0;
  const int w_sum = dir_width_sum(s);
  const PcbTarget target = examine(c->conf_dir_file);
  // A board that has no menu gets none until the sysop sets a header or a
  // DIR format: one line break, or nothing, is no menu for callers.
  if (c->conf_dir_file.empty() || (s.ConfDirHeader[0] == 0 && w_sum == 0 && !target.exists))
    return 0;
  if (s.ConfDirHeader[0] == 0) {
    text = "\n";
  } else if (header_exists) {
    // The header ends at its first Ctrl-Z, and every CR becomes a blank (the
    // text output adds its own CR to each LF).
    std::string header;
    read_whole_file(s.ConfDirHeader, &header);
    const size_t eof = header.find('\x1a');
    if (eof != std::string::npos) header.resize(eof);
    for (char& ch : header)
      if (ch == '\r') ch = ' ';
    text = std::move(header);
  }
  for (int i = 0; i <= s.Number_Areas - 2; ++i) {
    if (s.area[i] == nullptr) continue;
    for (int r = 0; r < kDirInfoRecords; ++r) text += dir_field(s, r, *s.area[i], i);
    if (w_sum > 0) text += '\n';
  }
  // The menu keeps its line ends and a final Ctrl-Z.
  const std::string bytes = with_layout(text, target.layout);
  if (may_replace(s, target, PcbFileKind::kDirMenu, bytes)) {
    platform::SafeWriter w;
    if (open_retrying(s, &w, c->conf_dir_file, false, popup, 4000, 1000, 0)) {
      commit_recorded(s, &w, c->conf_dir_file, bytes, target.layout);
    }
  }
  if (w_sum == 0 && !header_exists)
    s.report().error(
        "Warning,,,YORL has created a 0 length DIR file, for this conference.,Please check the "
        "Set DIR Format settings,to correct this situation.,",
        3000);
  return 0;
}

namespace {
int makedir_quiet(Session& s, int16_t conference, int16_t area_no, int16_t pcbmode, bool crlf,
                  const std::function<void(std::string&)>& sink);
extern const char* const kNoDatabasePopup;
}  // namespace

int16_t UpdateDIRFiles(Session& s) {
  Progress progress;
  progress.activity = Activity::kDirFiles;
  s.report().begin(progress);

  constexpr int kRetryMax = 30;
  int retry[kRetryMax];
  int retries = 0;
  auto report = [&s](int a) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "File open error,,YORL could not open one of the PCB,DIR files because of file "
                  "sharing locks.,YORL has not updated Area #%i.,Please re-edit this area at a "
                  "later time,to update your BBS's records.,",
                  a + 1);
    s.report().error(text, 4000);
  };

  // Areas of the conference that name one DIR file share it: it is written
  // once, from all of them in area order, so each area's entries reach it
  // and none stands there twice. The upload areas' DIR files are PCBoard's
  // upload files, each written from its own area alone.
  const int regular = std::max(0, static_cast<int>(s.Number_Areas) - 2);
  std::vector<std::string> keys(static_cast<size_t>(std::max<int>(s.Number_Areas, 0)));
  std::map<std::string, std::vector<int>> sharers;
  for (int a = 0; a < regular; ++a) {
    if (s.area[a] == nullptr || s.area[a]->dirfile().empty()) continue;
    keys[a] = written_key(s.area[a]->dirfile());
    sharers[keys[a]].push_back(a);
  }
  auto group_of = [&](int a) {
    if (a >= regular || keys[a].empty()) return std::vector<int>{a};
    return sharers[keys[a]];
  };

  // One attempt at area a's DIR file by itself (the upload DIR files, and
  // the retry pass): true when it was written whole. *opened is false only
  // when another node holds the file (it goes on the retry list again);
  // every other failure has been reported by then.
  auto write_dir = [&s](int a, int attempt, const std::string& bytes, const FileLayout& layout,
                        bool* opened) {
    platform::clear_file_failure();
    platform::SafeWriter w;
    const std::string path = s.area[a]->dirfile();
    const int r = w.open(path, false, platform::kDenyWrite);
    *opened = r == platform::kFileOk;
    if (!*opened) {
      listing_retry_notify(path, attempt);
      if (r == platform::kFileShared) return false;
      *opened = true;
      listing_failure(s, path);
      return false;
    }
    // PCBoard shares no lock with YORL: an upload entry it appends to an
    // upload DIR file while the new file is put in place would land in the
    // old one. The old file stays open across the replacement, so what
    // came after the bytes taken into the database is carried over.
    const WrittenRecord* rec = a >= s.Number_Areas - 2 ? written().find(path) : nullptr;
    const WrittenRecord taken = rec != nullptr ? *rec : WrittenRecord{};
    platform::DosFile old;
    if (rec != nullptr && rec->mark != kWrittenUnknown) old.open(path, platform::kOpenRead, false);
    if (!commit_recorded(s, &w, path, bytes, layout)) return false;
    if (old.is_open()) carry_late_entries(s, path, &old, taken);
    return true;
  };
  // The DIR file as makedir writes it from the areas that name it, in the
  // file's layout. False when a database could not be opened (after
  // makedir's popup).
  auto dir_bytes = [&s](const std::vector<int>& areas, const FileLayout& layout, std::string* out) {
    out->clear();
    for (int a : areas)
      if (makedir_to(s, s.Conference, static_cast<int16_t>(a), 1, !layout.lf,
                     [out](std::string& chunk) { out->append(chunk); }) != 0)
        return false;
    finish_layout(out, layout);
    return true;
  };
  // The locks of the areas whose databases make one DIR file.
  auto lock_areas = [&s](const std::vector<int>& areas) {
    std::vector<std::unique_ptr<AreaLock>> locks;
    for (int a : areas) {
      locks.push_back(std::make_unique<AreaLock>());
      locks.back()->take(s.YORL_Dir, s.Conference, a, false, area_lock_shared_tries());
    }
    return locks;
  };

  WrittenScope scope(s);
  // The first pass writes the files in batches made durable together: each
  // file is checked by the safety net and written to its temporary file;
  // a full batch (and the last) is synced, renamed into place, and only then
  // recorded in WRITTEN.LST and its areas marked up to date.
  struct Pending {
    std::vector<int> areas;
    std::string path;
    std::string bytes;
    FileLayout layout;
    std::vector<std::unique_ptr<AreaLock>> locks;  // released once the file is in place
  };
  platform::SafeBatch batch;
  std::vector<Pending> pending;
  // The bytes of the files of a batch, kept for the next batch: fresh
  // buffers of that size cost more in the kernel's clearing of their pages
  // than the writing of the files.
  std::vector<std::string> spare;
  auto commit_batch = [&]() {
    if (pending.empty()) return;
    // The record follows the write: the pending marks of the new contents
    // are saved first (with the records of the batch before), then the
    // files are written and renamed into place.
    std::vector<std::pair<std::string, std::string_view>> files;
    for (const Pending& p : pending) files.emplace_back(p.path, p.bytes);
    if (!save_marks(s, files)) {
      batch.abort();
      for (Pending& p : pending) spare.push_back(std::move(p.bytes));
      pending.clear();
      return;
    }
    for (size_t k = 0; k < pending.size(); ++k)
      batch.writer(k).file().write(pending[k].bytes.data(), pending[k].bytes.size());
    std::vector<bool> ok;
    std::vector<platform::FileFailure> failures;
    std::vector<platform::FileIdentity> ids;
    batch.commit(&ok, &failures, &ids);
    for (size_t k = 0; k < pending.size(); ++k) {
      const Pending& p = pending[k];
      if (!ok[k]) {
        written().clear_next(p.path);
        continue;
      }
      const std::string hash = written().find(p.path)->next_hash;
      written().set(p.path, written_record(p.bytes.size(), hash, p.layout, ids[k]));
      for (int a : p.areas) {
        s.area[a]->set_update_flag(kAreaUpToDate);
        drop_pending_mark(s, a);
      }
    }
    for (size_t k = 0; k < pending.size(); ++k) {
      if (ok[k]) continue;
      // A file that could not be written whole keeps its old contents and
      // its flag, so the next save writes it again.
      platform::restore_file_failure(failures[k]);
      listing_failure(s, pending[k].path);
    }
    for (Pending& p : pending) spare.push_back(std::move(p.bytes));
    pending.clear();
  };
  // A regular area's DIR file, examined: it is converted with the others
  // of its batch on every core at once (a conversion only reads the
  // databases, their waiting files and the area list), and then, in area
  // order, checked by the safety net and written.
  struct Job {
    int a = 0;
    std::vector<int> group;
    std::string path;
    PcbTarget target;
    std::vector<std::unique_ptr<AreaLock>> locks;
    std::string bytes;
    bool converted = false;
  };
  std::vector<Job> jobs;
  auto convert = [&s](Job* j) {
    j->bytes.clear();
    j->converted = true;
    for (int m : j->group) {
      if (makedir_quiet(s, s.Conference, static_cast<int16_t>(m), 1, !j->target.layout.lf,
                        [j](std::string& chunk) { j->bytes.append(chunk); }) != 0) {
        j->converted = false;
        return;
      }
    }
    finish_layout(&j->bytes, j->target.layout);
  };
  auto spare_bytes = [&spare]() {
    std::string b;
    if (!spare.empty()) {
      b = std::move(spare.back());
      spare.pop_back();
    }
    return b;
  };
  // Opens the writer of a DIR file and puts it into the batch; false when
  // it could not be opened (it is then on the retry list or reported).
  auto add_to_batch = [&](int a, const std::string& path) {
    platform::clear_file_failure();
    platform::SafeWriter& w = batch.add();
    const int r = w.open(path, false, platform::kDenyWrite);
    if (r == platform::kFileOk) return true;
    batch.drop_last();
    listing_retry_notify(path, 1);
    if (r != platform::kFileShared) {
      listing_failure(s, path);
    } else if (retries < kRetryMax) {
      retry[retries++] = a;
    } else {
      report(a);
    }
    return false;
  };
  auto run_jobs = [&]() {
    if (jobs.empty()) return;
    std::atomic<size_t> next{0};
    auto work = [&]() {
      for (size_t k; (k = next.fetch_add(1)) < jobs.size();) convert(&jobs[k]);
    };
    const size_t workers =
        std::min<size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (size_t w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (Job& j : jobs) {
      if (!j.converted) {
        // No database: its DIR file stays as it is.
        s.report().error(kNoDatabasePopup, 5000);
        for (int m : j.group)
          if (s.area[m]->update_flag() == kAreaNeedsDirFile)
            s.area[m]->set_update_flag(kAreaUpToDate);
      } else if (may_replace(s, j.target, PcbFileKind::kDirFile, j.bytes) &&
                 add_to_batch(j.a, j.path)) {
        // Written once its mark is saved (commit_batch).
        pending.push_back(Pending{std::move(j.group), j.path, std::move(j.bytes), j.target.layout,
                                  std::move(j.locks)});
        if (batch.full()) commit_batch();
        continue;
      }
      j.bytes.clear();
      spare.push_back(std::move(j.bytes));
    }
    jobs.clear();
  };
  std::string bytes;
  std::vector<bool> done(keys.size(), false);
  for (int a = 0; a < s.Number_Areas; ++a) {
    if (s.area[a] == nullptr || s.area[a]->update_flag() != kAreaNeedsDirFile || done[a]) continue;
    const std::vector<int> group = group_of(a);
    for (int m : group) done[m] = true;
    // The databases are read (and an upload area's taken in) and their DIR
    // file written while no shell tool rewrites them (core/area_lock.h);
    // one that takes too long is not waited for. A file that joins the
    // batch keeps its areas' locks until the batch is in place.
    auto locks = lock_areas(group);
    const bool upload = a >= s.Number_Areas - 2;
    if (!upload) {
      Job j;
      j.a = a;
      j.group = group;
      j.path = s.area[a]->dirfile();
      j.target = examine(j.path);
      j.locks = std::move(locks);
      j.bytes = spare_bytes();
      jobs.push_back(std::move(j));
      if (jobs.size() >= platform::SafeBatch::kMaxFiles) run_jobs();
      continue;
    }
    // The upload areas come last: the regular areas' files first.
    run_jobs();
    if (a != s.Current_Area) {
      // PCBoard's own entries of an upload DIR file that no upload run
      // brought join the uploads waiting in the upload file before the
      // file is written (which lists them).
      UploadDirIntake intake;
      if (take_in_upload_dir(s, a, &written(), &intake, IntakeInto::kUploadFile) != 0) continue;
    }
    const std::string path = s.area[a]->dirfile();
    PcbTarget target = examine(path);
    // PCBoard appends its entries to an upload DIR file after whatever
    // stands there, a Ctrl-Z too, and a reader stops at that: the file gets
    // none.
    target.layout.ctrl_z = false;
    if (!dir_bytes(group, target.layout, &bytes)) {
      // No database: its DIR file stays as it is.
      for (int m : group)
        if (s.area[m]->update_flag() == kAreaNeedsDirFile)
          s.area[m]->set_update_flag(kAreaUpToDate);
      continue;
    }
    if (!may_replace(s, target, PcbFileKind::kDirFile, bytes)) continue;
    // An upload area naming the same file as a regular area: that file is
    // put in place first.
    for (const Pending& p : pending) {
      if (written_key(p.path) == written_key(path)) {
        commit_batch();
        break;
      }
    }
    // An upload DIR file by itself: PCBoard may append to it while it is
    // replaced, and what it appends then is carried over.
    bool opened = false;
    const bool ok = write_dir(a, 1, bytes, target.layout, &opened);
    if (opened) {
      if (ok) {
        s.area[a]->set_update_flag(kAreaUpToDate);
        drop_pending_mark(s, a);
        written().save();
      }
    } else if (retries < kRetryMax) {
      retry[retries++] = a;
    } else {
      report(a);
    }
  }
  run_jobs();
  commit_batch();
  for (int k = 0; k < retries; ++k) {
    const int a = retry[k];
    bool opened = false;
    const std::vector<int> group = group_of(a);
    const auto locks = lock_areas(group);
    PcbTarget target = examine(s.area[a]->dirfile());
    if (a >= s.Number_Areas - 2) target.layout.ctrl_z = false;
    if (!dir_bytes(group, target.layout, &bytes)) continue;
    write_dir(a, 2, bytes, target.layout, &opened);
    if (opened) continue;  // the flag stays -1: written again at the next update
    if (retries < kRetryMax)
      retry[retries++] = a;
    else
      report(a);
  }
  s.report().end(Activity::kDirFiles);
  return 0;
}

int16_t makedir(Session& s, int16_t conference, int16_t area_no, int16_t pcbmode) {
  return makedir_to(s, conference, area_no, pcbmode, MakeFileCrLf != 0, [](std::string& out) {
    if (MakeFilePtr != nullptr && !out.empty()) MakeFilePtr->write(out.data(), out.size());
  });
}

namespace {

// The lines a DIR file of area a of the loaded conference is written from
// when entries wait for it (the upload file of an upload area, the area's
// pending file DIRnnnn.NEW): its database with them merged in as its next
// load merges them (core/adb_merge.h), nothing written, in the order that
// load's sort gives them (an unsorted area: the merge's order, the waiting
// entries after the database's). The load's sort is stable and puts the
// entries of a sorted database where they stand, so the entries waiting
// take the places the merge gives them. Groups the load skips are left out.
// False when nothing waits, or a file cannot be read (the database is then
// read as it stands).
bool waiting_view(Session& s, int a, std::string* lines) {
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return false;
  if (!area_has_waiting(s, s.Conference, a)) return false;
  AreaBytes merged;
  if (read_area_view(s, s.Conference, a, &merged) != 0) return false;

  const auto* data = reinterpret_cast<const unsigned char*>(merged.data());
  const std::string_view bytes = view_of(merged);
  std::vector<AdbGroup> groups;
  for (const AdbGroup& g : adb_split_groups(data, merged.size()))
    if (!g.skip) groups.push_back(g);
  const arealist& rec = *s.area[a];
  const SortKeys keys{rec.sort_key1(), rec.sort_order1(), rec.sort_key2(), rec.sort_order2()};
  std::vector<size_t> order(groups.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  if (!sort_keeps_order(keys)) {
    std::vector<AdbEntry> entries(groups.size());
    std::vector<const AdbEntry*> ptrs;
    for (size_t k = 0; k < groups.size(); ++k) {
      adb_decode(data + groups[k].first * kAdbLineSize, groups[k].count, &entries[k]);
      ptrs.push_back(&entries[k]);
    }
    order = sorted_positions(ptrs, keys);
  }
  lines->clear();
  lines->reserve(merged.size());
  for (size_t k : order)
    lines->append(bytes.substr(groups[k].first * kAdbLineSize,
                               static_cast<size_t>(groups[k].count) * kAdbLineSize));
  return true;
}

const char* const kNoDatabasePopup =
    "File Open Error,,,YORL Couldn't open an area database.,Please report this to YORL's "
    "author!.,";

// makedir_to without its popup (for the writers that convert several areas
// at once, on several threads): -1 when the database cannot be opened.
int makedir_quiet(Session& s, int16_t conference, int16_t area_no, int16_t pcbmode, bool crlf,
                  const std::function<void(std::string&)>& sink) {
  std::string view;
  // A percent line's file is copied in with its popup through the session.
  const auto percent_file = [&s](std::string_view name) { copy_named_file(s, name); };
  if (pcbmode == 1 && conference == s.Conference && waiting_view(s, area_no, &view)) {
    DirLineConverter conv(pcbmode, sink, percent_file, crlf);
    conv.feed(reinterpret_cast<const unsigned char*>(view.data()), view.size() / kAdbLineSize,
              true);
    conv.finish();
    return 0;
  }
  if (pcbmode == 0) {
    // The plain list shows the area with the entries waiting for it (its
    // upload file, its pending file), which stay where they are.
    AreaBytes bytes;
    if (read_area_view(s, conference, area_no, &bytes) == 0) {
      DirLineConverter conv(pcbmode, sink, percent_file, crlf);
      conv.feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() / kAdbLineSize,
                true);
      conv.finish();
      return 0;
    }
  }
  platform::DosFile db;
  if (db.open(area_database_path(s, conference, area_no), platform::kOpenRead, false) !=
      platform::kFileOk)
    return -1;
  DirLineConverter conv(pcbmode, sink, percent_file, crlf);
  // One streaming pass over the lines, a block at a time; a line that needs
  // the one after it waits at the front of the buffer for the next block.
  constexpr size_t kBlockLines = 2622;  // 128 KB
  // One buffer for every area of a run (a fresh one costs its pages'
  // clearing each time).
  static thread_local std::vector<unsigned char> buf(kBlockLines * kAdbLineSize);
  size_t have = 0;
  for (;;) {
    const size_t want = buf.size() - have;
    const long n = db.read(buf.data() + have, want);
    const bool at_end = n <= 0 || static_cast<size_t>(n) < want;
    if (n > 0) have += static_cast<size_t>(n);
    const size_t lines = have / kAdbLineSize;
    const size_t used = conv.feed(buf.data(), lines, at_end);
    if (at_end) break;  // a short piece at the end is ignored
    const size_t rest = have - used * kAdbLineSize;
    std::memmove(buf.data(), buf.data() + used * kAdbLineSize, rest);
    have = rest;
  }
  conv.finish();
  return 0;
}

}  // namespace

int16_t makedir_to(Session& s, int16_t conference, int16_t area_no, int16_t pcbmode, bool crlf,
                   const std::function<void(std::string&)>& sink) {
  if (makedir_quiet(s, conference, area_no, pcbmode, crlf, sink) == 0) return 0;
  s.report().error(kNoDatabasePopup, 5000);
  return -1;
}

const std::vector<std::string>& pcb_files_left_alone() { return left_alone(); }
void clear_pcb_files_left_alone() { left_alone().clear(); }

}  // namespace yorl
