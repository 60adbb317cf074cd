// The upload queue runner: taking the queue over by rename, the runner's
// record, the retries and the log.
#include "proc/upload_queue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/fileutil.h"
#include "core/written_list.h"
#include "platform/cli_text.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/folder_watch.h"
#include "platform/host_log.h"
#include "proc/proc_conf.h"
#include "proc/queue_text.h"
#include "proc/test_request.h"
#include "proc/upload_run.h"

namespace yorl {

namespace {

// A late DOS write to the queue just renamed lands within this time.
constexpr int kSettleMs = 1000;
// A last line without a line end is taken once the file has kept its size
// this long.
constexpr int kStableMs = 2000;
// Pauses between attempts at a name not found yet: doubling, at most this.
constexpr long long kMaxRetryPauseMs = 10000;

long long now_ms() { return platform::monotonic_ms(); }

// Wall-clock seconds, kept in the record so a retry time survives a
// restart (the DOS clock may be pinned; this one never is).
long long epoch_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string stamp() {
  const platform::DateTime t = platform::clock_now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

// Queue lines come from DOS: CP437 text, whose control bytes are shown as
// escapes, never written to a log or a terminal as they are.
std::string shown(const std::string& cp437) {
  return platform::locale_text(platform::cp437_data_utf8(cp437));
}

void log_line(const std::string& name, const std::string& result) {
  std::printf("%s %s %s\n", stamp().c_str(), shown(name).c_str(), shown(result).c_str());
  std::fflush(stdout);
}

void error_line(const std::string& text) {
  platform::print_error_line("yorlproc: " + platform::cp437_data_utf8(text));
}

struct Pending {
  std::string line;
  long long first_seen = 0;  // epoch seconds
  long long next_try = 0;    // monotonic ms (not kept)
  long long pause = 0;       // ms before the next attempt
  bool reported = false;     // the wait was logged
  bool unwritten = false;    // its last attempt could not write the upload file
  bool done = false;         // marked done in the record's file, not yet compacted away
  size_t ordinal = 0;        // its Q line's number in the record's file (from 1)
};

// The runner's record (.RUN, proc/queue_text.h): written whole when it
// takes a queue, a D line appended for each line done, and written whole
// again (without the lines done) once those outnumber the rest or none
// waits, so a backlog of N lines costs O(N).
class Record {
 public:
  explicit Record(std::string path) : path_(std::move(path)) {}

  // 0, or -1 when the file exists but cannot be read or a torn last line
  // (a kill in the middle of an append) cannot be written away.
  int load() {
    std::string text;
    const int r = read_whole_file(path_, &text);
    if (r == platform::kFileNotFound) return 0;
    if (r != 0) return -1;
    bool torn = false;
    const QueueRecord rec = parse_queue_record(text, &torn);
    taken_size = rec.taken_size;
    taken_hash = rec.taken_hash;
    for (const QueuedLine& q : rec.lines) {
      Pending p;
      p.first_seen = q.first_seen;
      p.line = q.line;
      lines.push_back(p);
    }
    // A torn last line goes before anything is appended; lines done are
    // dropped, so the lines loaded are numbered 1..n as their Q lines are.
    if (torn || text.find("\nD ") != std::string::npos) return save();
    for (size_t k = 0; k < lines.size(); ++k) lines[k].ordinal = k + 1;
    return 0;
  }

  // Replaces the record whole with the lines not done, numbering them as
  // their Q lines. 0, or -1 (the cause is the host layer's).
  int save() {
    QueueRecord rec;
    rec.taken_size = taken_size;
    rec.taken_hash = taken_hash;
    size_t k = 0;
    for (Pending& p : lines) {
      if (p.done) continue;
      p.ordinal = ++k;
      rec.lines.push_back({p.first_seen, p.line});
    }
    marks_ = 0;
    const std::string text = format_queue_record(rec);
    platform::SafeWriter w;
    if (w.open(path_, false) != platform::kFileOk) return -1;
    if (w.file().write(text.data(), text.size()) != static_cast<long>(text.size())) return -1;
    return w.commit();
  }

  // Notes line i done: a D line appended (not flushed to the disk: a line
  // done but not noted is tried again after a crash, and the upload file
  // then holds its entry, which is not added twice); when the append fails
  // the record is written whole instead. The line stays in `lines`, marked,
  // until drop_done. 0, or -1.
  int mark_done(size_t i) {
    Pending& p = lines[i];
    p.done = true;
    ++done_;
    ++marks_;
    const std::string text = queue_done_line(p.ordinal);
    platform::DosFile f;
    if (f.open(path_, platform::kOpenAppend, false) != platform::kFileOk ||
        f.write(text.data(), text.size()) != static_cast<long>(text.size()) || f.close() != 0)
      return save();
    return 0;
  }

  // Drops the lines done from `lines`, and writes the record whole when
  // its D lines outnumber the rest (and are more than a few), or when no
  // line waits any more (then it costs nothing, and the record shows at a
  // glance that nothing waits). 0, or -1.
  int drop_done() {
    if (done_ > 0) {
      std::vector<Pending> live;
      live.reserve(lines.size() - done_);
      for (Pending& p : lines)
        if (!p.done) live.push_back(std::move(p));
      lines = std::move(live);
      done_ = 0;
    }
    const bool due = marks_ > 0 && (lines.empty() || (marks_ > 64 && marks_ > lines.size()));
    return due ? save() : 0;
  }

  const std::string& path() const { return path_; }

  std::vector<Pending> lines;  // lines done among them until drop_done
  uint64_t taken_size = 0;
  std::string taken_hash;  // empty: no .WRK noted

 private:
  std::string path_;
  size_t done_ = 0;   // lines marked done in `lines`
  size_t marks_ = 0;  // D lines in the file
};

class Runner {
 public:
  Runner(const std::string& yorl_dir, const QueueOptions& opt)
      : yorl_dir_(yorl_dir),
        opt_(opt),
        wrk_(queue_companion(opt.queue, "WRK")),
        bad_(queue_companion(opt.queue, "BAD")),
        record_(queue_companion(opt.queue, "RUN")) {}

  int run();

 private:
  bool exists(const std::string& path, uint32_t* size = nullptr) {
    platform::FindData fd;
    if (platform::dos_stat(path, &fd) != 0 || (fd.attrib & platform::kAttrDirectory) != 0)
      return false;
    if (size != nullptr) *size = fd.size;
    return true;
  }
  bool save_record() {
    if (record_.save() == 0) return true;
    record_failed();
    return false;
  }
  // The record could not be written: said, and the run stops.
  void record_failed() {
    error_line("could not write " + record_.path() + ": " + platform::last_file_failure_text());
    broken_ = true;
  }
  // Sleeps up to ms, waking early for a stop. False when stopped.
  bool pause(int ms) {
    const long long end = now_ms() + ms;
    while (!platform::stop_requested()) {
      const long long left = end - now_ms();
      if (left <= 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 50)));
    }
    return false;
  }
  // Takes a queue over: .QUE renamed to .WRK, .WRK read into the record and
  // deleted. False on a set-up failure (the record cannot be written).
  bool take_queue();
  bool absorb_work();
  void answer_tests();
  void process_due();
  void process(Pending* p, bool* done);
  void fail(const Pending& p, const std::string& why);
  long long next_due() const {
    long long due = -1;
    for (const Pending& p : record_.lines)
      if (!p.done && (due < 0 || p.next_try < due)) due = p.next_try;
    return due;
  }

  std::string yorl_dir_;
  QueueOptions opt_;
  std::string wrk_, bad_;
  Record record_;
  platform::FolderWatch watch_;
  bool failed_ = false;
  bool broken_ = false;  // the record could not be written: stop
  uint32_t wrk_size_ = 0;
  long long wrk_since_ = -1;  // when .WRK was last seen to change size
};

bool Runner::absorb_work() {
  std::string bytes;
  const int r = read_whole_file(wrk_, &bytes);
  if (r != 0) {
    error_line("could not read " + wrk_ + ": " + platform::last_file_failure_text());
    return false;
  }
  const std::string hash = content_hash(bytes);
  if (record_.taken_hash == hash && record_.taken_size == bytes.size()) {
    // Taken before a stop that came ahead of the delete.
  } else {
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r' && bytes.back() != '\x1a') {
      // A last line without a line end: DOS may still be writing it.
      if (wrk_since_ < 0 || bytes.size() != wrk_size_) {
        wrk_size_ = static_cast<uint32_t>(bytes.size());
        wrk_since_ = now_ms();
        return true;
      }
      if (now_ms() - wrk_since_ < kStableMs) return true;
    }
    const long long seen = epoch_seconds();
    for (const std::string& l : queue_lines(bytes)) {
      Pending p;
      p.line = l;
      p.first_seen = seen;
      record_.lines.push_back(p);
    }
    record_.taken_size = bytes.size();
    record_.taken_hash = hash;
    if (!save_record()) return false;
  }
  wrk_since_ = -1;
  if (platform::dos_unlink(wrk_) != 0) {
    error_line("could not delete " + wrk_ + ": " + platform::last_file_failure_text());
    return false;
  }
  record_.taken_hash.clear();
  record_.taken_size = 0;
  return save_record();
}

bool Runner::take_queue() {
  if (exists(wrk_)) return absorb_work();
  uint32_t size = 0;
  if (!exists(opt_.queue, &size) || size == 0) return true;
  // The record notes a .WRK taken, and there is none: it was deleted
  // before the note could go (a kill, a record that could not be written).
  // The note goes first, so the .WRK made now, whose bytes may be the very
  // same (the same name queued again), is never taken for that one.
  if (!record_.taken_hash.empty()) {
    record_.taken_hash.clear();
    record_.taken_size = 0;
    if (!save_record()) return false;
  }
  if (platform::dos_rename(opt_.queue, wrk_) != 0) {
    error_line("could not rename " + opt_.queue + " to " + wrk_ + ": " +
               platform::last_file_failure_text());
    return false;
  }
  if (!pause(kSettleMs)) return true;
  return absorb_work();
}

void Runner::fail(const Pending& p, const std::string& why) {
  failed_ = true;
  log_line(p.line, "failed: " + why + " (queued again in " + bad_ + ")");
  error_line(p.line + ": " + why);
  platform::DosFile f;
  const std::string text = p.line + "\r\n";
  if (f.open(bad_, platform::kOpenAppend, false) != platform::kFileOk ||
      f.write(text.data(), text.size()) != static_cast<long>(text.size()) || f.close() != 0)
    error_line("could not write " + bad_ + ": " + platform::last_file_failure_text());
}

void Runner::process(Pending* p, bool* done) {
  *done = false;
  const std::string name = queue_line_name(p->line);
  const UploadReport rep = process_upload(yorl_dir_, name);
  p->unwritten = rep.outcome == UploadOutcome::kUploadFailed;
  std::string why;
  switch (rep.outcome) {
    case UploadOutcome::kAppended:
      log_line(p->line, "added to " + rep.file);
      *done = true;
      return;
    case UploadOutcome::kAlreadyPending:
      log_line(p->line, "already waiting in " + rep.file + ", not added again");
      *done = true;
      return;
    case UploadOutcome::kAlreadyInArea:
      log_line(p->line, "already in the upload area, not added again");
      *done = true;
      return;
    case UploadOutcome::kNotFound:
      why = rep.name + " not found in upload DIR files";
      break;
    case UploadOutcome::kDirOpenFailed:
      why = "couldn't read " + rep.file + ": " + rep.cause;
      break;
    case UploadOutcome::kUploadFailed:
      why = "couldn't write " + rep.file + ": " + rep.cause;
      break;
  }
  const long long waited = epoch_seconds() - p->first_seen;
  if (waited >= opt_.retry_seconds) {
    char text[64];
    std::snprintf(text, sizeof text, " after %d s", opt_.retry_seconds);
    fail(*p, why + text);
    *done = true;
    return;
  }
  if (!p->reported) {
    p->reported = true;
    log_line(p->line, "waiting: " + why + "; trying again for up to " +
                          std::to_string(opt_.retry_seconds) + " s");
  }
  p->pause = p->pause <= 0 ? 1000 : std::min(p->pause * 2, kMaxRetryPauseMs);
  p->next_try = now_ms() + p->pause;
}

// A caller waits on each test request (YORLTEST.COM in PCBTEST.BAT): they
// are answered before any upload is recorded.
void Runner::answer_tests() {
  bool read = false;
  for (size_t i = 0; i < record_.lines.size() && !platform::stop_requested() && !broken_;) {
    const Pending& p = record_.lines[i];
    if (p.done || !is_test_request(p.line)) {
      ++i;
      continue;
    }
    if (!read) {
      proc_readconf();
      read = true;
    }
    bool error = false;
    const std::string what =
        answer_test_request(yorl_dir_, opt_.queue, p.line, p.first_seen, epoch_seconds(), &error);
    log_line(p.line, what);
    if (error) error_line(p.line + ": " + what);
    // Noted by a line appended, as an upload done is.
    if (record_.mark_done(i) != 0) record_failed();
    ++i;
  }
  if (!broken_ && record_.drop_done() != 0) record_failed();
  if (read) proc_freeconf();
}

void Runner::process_due() {
  answer_tests();
  const long long now = now_ms();
  bool any = false;
  for (const Pending& p : record_.lines) any = any || (!p.done && p.next_try <= now);
  if (!any) return;
  proc_readconf();
  for (size_t i = 0; i < record_.lines.size() && !platform::stop_requested();) {
    Pending& p = record_.lines[i];
    if (p.done || p.next_try > now) {
      ++i;
      continue;
    }
    bool done = false;
    process(&p, &done);
    if (done && record_.mark_done(i) != 0) {
      record_failed();
      break;
    }
    ++i;
  }
  if (!broken_ && record_.drop_done() != 0) record_failed();
  proc_freeconf();
}

int Runner::run() {
  platform::DosFile lock;
  const std::string lock_path = queue_companion(opt_.queue, "LCK");
  const int lr = lock.open(lock_path, platform::kOpenAppend, false, platform::kDenyWrite);
  if (lr == platform::kFileShared) {
    error_line("another queue runner holds " + lock_path + "; this one ends");
    return kQueueLocked;
  }
  if (lr != platform::kFileOk) {
    error_line("couldn't open " + lock_path + ": " + platform::last_file_failure_text());
    return kQueueSetup;
  }
  if (record_.load() != 0) {
    error_line("couldn't read " + record_.path() + ": " + platform::last_file_failure_text());
    return kQueueSetup;
  }
  if (!opt_.once) {
    platform::install_stop_handlers();
    std::string folder = opt_.queue.substr(0, opt_.queue.find_last_of('\\') + 1);
    if (folder.size() > 3) folder.pop_back();
    if (!watch_.watch(folder))
      log_line(opt_.queue, "followed by polling once a second (no inotify)");
  }
  // A run from cron every minute logs only what it did.
  if (!opt_.once || opt_.verbose)
    log_line(opt_.queue, opt_.once ? "processing the queue" : "following the queue");
  if (!record_.lines.empty())
    log_line(record_.path(), std::to_string(record_.lines.size()) + " uploads taken earlier");

  while (!platform::stop_requested() && !broken_) {
    if (!take_queue()) {
      broken_ = true;
      break;
    }
    process_due();
    const bool wrk_waiting = exists(wrk_);
    if (opt_.once) {
      // Only a last line still settling holds a run that ends.
      if (!wrk_waiting) break;
      pause(200);
      continue;
    }
    long long wait = 60000;
    const long long due = next_due();
    if (due >= 0) wait = std::max<long long>(0, due - now_ms());
    if (wrk_waiting) wait = std::min<long long>(wait, 200);
    if (watch_.polling()) wait = std::min<long long>(wait, 1000);
    watch_.wait(static_cast<int>(wait));
  }
  if (broken_) return kQueueSetup;
  // An entry that could not be written (a full disk) fails the run that
  // ends with it: its line waits in the record for the next run.
  size_t unwritten = 0;
  for (const Pending& p : record_.lines) unwritten += p.unwritten ? 1 : 0;
  if (opt_.once && record_.lines.size() > unwritten)
    log_line(opt_.queue, std::to_string(record_.lines.size() - unwritten) +
                             " uploads not found yet, tried again by the next run");
  if (opt_.once && unwritten > 0)
    log_line(opt_.queue, std::to_string(unwritten) +
                             " uploads could not be written, tried again by the next run");
  if (platform::stop_requested()) log_line(opt_.queue, "stopped");
  return failed_ || (opt_.once && unwritten > 0) ? kQueueFailed : kQueueOk;
}

}  // namespace

std::string queue_companion(const std::string& queue, const char* ext) {
  const size_t slash = queue.find_last_of("\\:");
  const size_t dot = queue.find('.', slash == std::string::npos ? 0 : slash + 1);
  return (dot == std::string::npos ? queue : queue.substr(0, dot)) + "." + ext;
}

int run_upload_queue(const std::string& yorl_dir, const QueueOptions& opt) {
  Runner runner(yorl_dir, opt);
  return runner.run();
}

}  // namespace yorl
