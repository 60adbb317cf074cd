// The journal of moves, copies and deletes between areas, and its replay.
#include "db/move_journal.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

#include "board/report.h"
#include "board/session.h"
#include "core/adb_line.h"
#include "core/area_lock.h"
#include "core/fileutil.h"
#include "core/pending_file.h"
#include "core/written_list.h"
#include "db/area_db.h"
#include "platform/byte_lock.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace yorl {

namespace con = platform;

namespace {

constexpr char kHeader[] = "YORL-JOURNAL 1";
constexpr int kFields = 13;
// Slots of MOVES.LCK: more programs than this at once on one board are not
// expected; one that finds none free cannot journal and does not start
// its work.
constexpr int kSlots = 256;
// Attempts at the journal while another program rewrites it, and the pause.
constexpr int kTries = 100;
constexpr int kPauseMs = 20;

struct State {
  std::unique_ptr<con::ByteLockFile> slot_file;
  int slot = -1;
  std::string slot_root;  // the YORL_Dir the slot was taken in
  int next_id = 1;
  std::vector<std::pair<int, JournalRecord>> mine;
  std::function<void(const char*)> hook;
};

State& state() {
  static State* s = new State;
  return *s;
}

std::string lock_path(const Session& s) { return std::string(s.YORL_Dir) + "\\MOVES.LCK"; }

std::vector<std::string> split_tabs(std::string_view line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return out;
}

bool to_int(const std::string& s, long long* out) {
  if (s.empty() || s.size() > 20) return false;
  long long v = 0;
  size_t k = 0;
  const bool neg = s[0] == '-';
  if (neg) k = 1;
  if (k == s.size()) return false;
  for (; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
  }
  *out = neg ? -v : v;
  return true;
}

// This program's slot, taken at the first record. -1 when none can be had.
int own_slot(const Session& s) {
  State& st = state();
  if (st.slot >= 0 && st.slot_root == s.YORL_Dir) return st.slot;
  st.slot_file.reset();
  st.slot = -1;
  auto file = std::make_unique<con::ByteLockFile>();
  if (file->open(lock_path(s)) != con::kFileOk) return -1;
  for (int k = 0; k < kSlots; ++k) {
    if (file->lock(k, true) != con::kFileOk) continue;
    st.slot_file = std::move(file);
    st.slot = k;
    st.slot_root = s.YORL_Dir;
    return k;
  }
  return -1;
}

// True when the program of a slot is still running.
bool slot_alive(const Session& s, int slot) {
  State& st = state();
  if (st.slot >= 0 && slot == st.slot && st.slot_root == s.YORL_Dir) return true;
  con::ByteLockFile probe;
  if (probe.open(lock_path(s)) != con::kFileOk) return false;
  const bool alive = probe.lock(slot, true) == con::kFileShared;
  probe.unlock(slot);
  return alive;
}

// Rewrites the journal under its deny-write lock with what `change` makes of
// its records. false when it could not be written (the old one stays).
bool rewrite(const Session& s, const std::function<void(std::vector<JournalRecord>*)>& change) {
  const std::string path = journal_path(s);
  con::SafeWriter out;
  int r = con::kFileShared;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    con::clear_file_failure();
    r = out.open(path, false, con::kDenyWrite);
    if (r != con::kFileShared) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  }
  if (r != con::kFileOk) return false;
  std::string text;
  read_whole_file(path, &text);
  std::vector<JournalRecord> records = decode_journal(text);
  change(&records);
  if (records.empty()) {
    // Nothing left to finish: no journal (removed while the lock is held).
    const bool gone = fexist(path.c_str()) == 0 || con::dos_unlink(path) == 0;
    out.abort();
    return gone;
  }
  const std::string bytes = encode_journal(records);
  if (out.file().write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
    out.abort();
    return false;
  }
  return out.commit() == 0;
}

bool plain_file(const std::string& dos) {
  if (dos.empty()) return false;
  con::FindData d;
  return con::dos_stat(dos, &d) == 0 && (d.attrib & con::kAttrDirectory) == 0;
}

bool same_file(const std::string& a, const std::string& b) {
  std::string ha, hb;
  if (con::dos_to_host(a, &ha) != con::kPathOk || con::dos_to_host(b, &hb) != con::kPathOk)
    return a == b;
  return ha == hb;
}

// Whether a database image lists a file entry of that name and extension.
bool lists(std::string_view db, const std::string& name, const std::string& ext) {
  const auto* p = reinterpret_cast<const unsigned char*>(db.data());
  for (const AdbGroup& g : adb_split_groups(p, db.size() - db.size() % kAdbLineSize)) {
    const unsigned char* l = p + g.first * kAdbLineSize;
    if (!g.skip && adb_line_type(l) == kAdbHeader && adb_header_name(l) == name &&
        adb_header_ext(l) == ext)
      return true;
  }
  return false;
}

// Takes the first entry of that name out of an area's database, under the
// area's exclusive lock (no yorl has it loaded). false when the area is
// loaded elsewhere or the database could not be written.
bool remove_entry(const Session& s, int conf, int area_no, const std::string& name,
                  const std::string& ext) {
  AreaLock lock;
  if (lock.take(s.YORL_Dir, conf, area_no, true, 1) == con::kFileShared) return false;
  const std::string path = area_database_path(s, conf, area_no);
  con::SafeWriter out;
  if (out.open(path, false, con::kDenyWrite) != con::kFileOk) return false;
  std::string db;
  if (read_whole_file(path, &db) != 0) {
    out.abort();
    return fexist(path.c_str()) == 0;  // no database: nothing lists it
  }
  db.resize(db.size() - db.size() % kAdbLineSize);
  const auto* p = reinterpret_cast<const unsigned char*>(db.data());
  for (const AdbGroup& g : adb_split_groups(p, db.size())) {
    const unsigned char* l = p + g.first * kAdbLineSize;
    if (g.skip || adb_line_type(l) != kAdbHeader || adb_header_name(l) != name ||
        adb_header_ext(l) != ext)
      continue;
    db.erase(g.first * kAdbLineSize, static_cast<size_t>(g.count) * kAdbLineSize);
    if (out.file().write(db.data(), db.size()) != static_cast<long>(db.size())) {
      out.abort();
      return false;
    }
    return out.commit() == 0;
  }
  out.abort();
  return true;
}

// The mark of an area's DIR file: an empty pending file (one that is there
// already, empty or not, is the mark too).
void mark_area(const Session& s, int conf, int area_no) {
  const std::string path = pending_file_path(s.YORL_Dir, conf, area_no);
  if (fexist(path.c_str()) == 0) append_pending(path, {});
}

std::string where(int conf, int area_no) {
  return conf == 0 ? "area " + std::to_string(area_no + 1)
                   : "conference " + std::to_string(conf) + " area " + std::to_string(area_no + 1);
}

std::string file_name(const JournalRecord& r) { return adb_file_name(r.name, r.ext); }

// Finishes or undoes one record. false when it must wait (its source area
// is loaded in another program, or a database could not be written).
bool play(const Session& s, const JournalRecord& r, std::string* told) {
  const std::string what = file_name(r);
  if (r.op == JournalOp::kDelete) {
    if (plain_file(r.src_path)) {
      *told = "The delete of " + what + " in " + where(r.src_conf, r.src_area) +
              " was cut short before the file was deleted: nothing was changed.";
    } else {
      if (!remove_entry(s, r.src_conf, r.src_area, r.name, r.ext)) return false;
      *told = "The delete of " + what + " in " + where(r.src_conf, r.src_area) +
              " was cut short: YORL finished it (the entry is gone too).";
    }
    mark_area(s, r.src_conf, r.src_area);
    return true;
  }
  const bool move = r.op == JournalOp::kMove;
  const char* kind = move ? "move" : "copy";
  std::string dest_db;
  const bool had_db =
      read_whole_file(area_database_path(s, r.dest_conf, r.dest_area), &dest_db) == 0;
  const bool unchanged = had_db ? !r.dest_hash.empty() && dest_db.size() == r.dest_size &&
                                      content_hash(dest_db) == r.dest_hash
                                : r.dest_hash.empty();
  const bool committed = had_db && !unchanged && lists(dest_db, r.name, r.ext);
  const std::string head = "The " + std::string(kind) + " of " + what + " from " +
                           where(r.src_conf, r.src_area) + " to " +
                           where(r.dest_conf, r.dest_area) + " was cut short: ";
  if (committed) {
    if (move) {
      if (!remove_entry(s, r.src_conf, r.src_area, r.name, r.ext)) return false;
      if (plain_file(r.src_path) && plain_file(r.dest_path) && !same_file(r.src_path, r.dest_path))
        con::dos_unlink(r.src_path);
      mark_area(s, r.src_conf, r.src_area);
    }
    if (plain_file(r.kept_path)) con::dos_unlink(r.kept_path);
    mark_area(s, r.dest_conf, r.dest_area);
    *told = head + "YORL finished it.";
    return true;
  }
  // Undone: the destination file is this work's when nothing was kept aside
  // (it did not exist before), or when the old one was.
  const bool ours = r.kept_path.empty() ? true : plain_file(r.kept_path);
  if (ours && plain_file(r.dest_path) && !same_file(r.src_path, r.dest_path)) {
    if (move && !plain_file(r.src_path))
      con::dos_rename(r.dest_path, r.src_path);
    else
      con::dos_unlink(r.dest_path);
  }
  if (plain_file(r.kept_path)) con::dos_rename(r.kept_path, r.dest_path);
  if (move) mark_area(s, r.src_conf, r.src_area);
  mark_area(s, r.dest_conf, r.dest_area);
  *told = head + "YORL undid it (the file is where it was).";
  return true;
}

}  // namespace

std::string journal_path(const Session& s) { return std::string(s.YORL_Dir) + "\\MOVES.JNL"; }

std::string encode_journal(const std::vector<JournalRecord>& records) {
  std::string out = std::string(kHeader) + "\n";
  for (const JournalRecord& r : records) {
    const std::string fields[kFields] = {std::string(1, static_cast<char>(r.op)),
                                         std::to_string(r.owner),
                                         std::to_string(r.src_conf),
                                         std::to_string(r.src_area),
                                         std::to_string(r.dest_conf),
                                         std::to_string(r.dest_area),
                                         r.name,
                                         r.ext,
                                         std::to_string(r.dest_size),
                                         r.dest_hash,
                                         r.src_path,
                                         r.dest_path,
                                         r.kept_path};
    for (int k = 0; k < kFields; ++k) out += (k == 0 ? "" : "\t") + fields[k];
    out += "\n";
  }
  return out;
}

std::vector<JournalRecord> decode_journal(std::string_view text, int* bad) {
  std::vector<JournalRecord> out;
  int wrong = 0;
  bool first = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    // A last line without its line feed was cut short.
    if (lf == std::string_view::npos) {
      ++wrong;
      break;
    }
    const std::string_view line = text.substr(start, lf - start);
    start = lf + 1;
    if (first) {
      first = false;
      if (line == kHeader) continue;
    }
    const std::vector<std::string> f = split_tabs(line);
    long long n[5];
    bool ok = f.size() == kFields && f[0].size() == 1 &&
              (f[0][0] == 'M' || f[0][0] == 'C' || f[0][0] == 'D');
    for (int k = 0; ok && k < 5; ++k) ok = to_int(f[1 + k], &n[k]);
    long long size = 0;
    ok = ok && to_int(f[8], &size) && size >= 0;
    ok = ok && f[6].size() <= 8 && f[7].size() <= 3 && !f[10].empty();
    if (!ok) {
      ++wrong;
      continue;
    }
    JournalRecord r;
    r.op = static_cast<JournalOp>(f[0][0]);
    r.owner = static_cast<int>(n[0]);
    r.src_conf = static_cast<int>(n[1]);
    r.src_area = static_cast<int>(n[2]);
    r.dest_conf = static_cast<int>(n[3]);
    r.dest_area = static_cast<int>(n[4]);
    r.name = f[6];
    r.ext = f[7];
    r.dest_size = static_cast<uint64_t>(size);
    r.dest_hash = f[9];
    r.src_path = f[10];
    r.dest_path = f[11];
    r.kept_path = f[12];
    if (r.op != JournalOp::kDelete && (r.dest_area < 0 || r.dest_path.empty())) {
      ++wrong;
      continue;
    }
    out.push_back(std::move(r));
  }
  if (bad != nullptr) *bad = wrong;
  return out;
}

int journal_begin(Session& s, JournalRecord record) {
  State& st = state();
  const int slot = own_slot(s);
  bool ok = slot >= 0;
  if (ok) {
    record.owner = slot;
    ok = rewrite(s, [&record](std::vector<JournalRecord>* all) { all->push_back(record); });
  }
  if (!ok) {
    s.report().file_failure("File Processing Error", "YORL could not write its journal",
                            journal_path(s), "Nothing was moved, copied or deleted.");
    return 0;
  }
  // The areas' DIR files are due from now on, whatever happens next: the
  // flags in memory die with a killed program, the marks do not.
  if (record.op != JournalOp::kCopy) mark_area(s, record.src_conf, record.src_area);
  if (record.op != JournalOp::kDelete) mark_area(s, record.dest_conf, record.dest_area);
  const int id = st.next_id++;
  st.mine.emplace_back(id, std::move(record));
  journal_step("journal");
  return id;
}

void journal_end(Session& s, int id) {
  State& st = state();
  for (auto it = st.mine.begin(); it != st.mine.end(); ++it) {
    if (it->first != id) continue;
    const JournalRecord done = it->second;
    st.mine.erase(it);
    // Left in the journal (a full disk), the record is finished again by
    // the next start, which finds nothing left to do but the marks.
    rewrite(s, [&done](std::vector<JournalRecord>* all) {
      for (auto r = all->begin(); r != all->end(); ++r)
        if (*r == done) {
          all->erase(r);
          break;
        }
    });
    return;
  }
}

void journal_area_saved(Session& s, int conference, int area_no) {
  State& st = state();
  std::vector<JournalRecord> done;
  for (auto it = st.mine.begin(); it != st.mine.end();) {
    if (it->second.src_conf == conference && it->second.src_area == area_no &&
        it->second.op != JournalOp::kCopy) {
      done.push_back(it->second);
      it = st.mine.erase(it);
    } else {
      ++it;
    }
  }
  if (done.empty()) return;
  rewrite(s, [&done](std::vector<JournalRecord>* all) {
    for (const JournalRecord& d : done)
      for (auto r = all->begin(); r != all->end(); ++r)
        if (*r == d) {
          all->erase(r);
          break;
        }
  });
}

int journal_replay(Session& s, const std::function<void(const std::string&)>& tell) {
  if (fexist(journal_path(s).c_str()) == 0) return 0;
  int played = 0;
  std::vector<std::string> texts;
  rewrite(s, [&](std::vector<JournalRecord>* all) {
    std::vector<JournalRecord> keep;
    for (const JournalRecord& r : *all) {
      std::string told;
      if (slot_alive(s, r.owner) || !play(s, r, &told)) {
        keep.push_back(r);
        continue;
      }
      ++played;
      texts.push_back(std::move(told));
    }
    *all = std::move(keep);
  });
  for (const std::string& t : texts)
    if (tell) tell(t);
  return played;
}

void set_journal_step_hook(std::function<void(const char*)> hook) {
  state().hook = std::move(hook);
}

void journal_step(const char* step) {
  if (state().hook) state().hook(step);
}

void reset_move_journal() {
  State& st = state();
  st.slot_file.reset();
  st.slot = -1;
  st.slot_root.clear();
  st.mine.clear();
  st.hook = nullptr;
}

}  // namespace yorl
