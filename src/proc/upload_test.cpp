// The upload test's checks.
#include "proc/upload_test.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <unordered_set>

#include "core/adb_line.h"
#include "core/area_record.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "core/hash_cache.h"
#include "core/text.h"
#include "core/upload_check.h"
#include "core/yorl_cfg.h"
#include "platform/archive_member.h"
#include "platform/content_hash.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_file.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "proc/proc_conf.h"

namespace yorl {

namespace {

namespace con = platform;

constexpr size_t kDizMax = 65536;
// A description file larger than this is no description PCBoard wrote.
constexpr size_t kDescFileMax = 65536;
// Lines of a tester's or scanner's output kept for the report.
constexpr size_t kOutputLines = 8;

// The test commands of the de-archivers the table may name, by program
// (the table's commands unpack; the test needs the program's test mode).
struct Tester {
  const char* program;  // the table command's first word, lower case, without ".EXE"
  const char* command;  // the test command the archive's host path follows
  const char* package;  // Debian's package of it
};
constexpr Tester kTesters[] = {
    {"arj", "arj t -y", "arj"},           {"unarj", "unarj t", "unarj"},
    {"unzip", "unzip -tqq", "unzip"},     {"pkunzip", "unzip -tqq", "unzip"},
    {"lhasa", "lhasa t", "lhasa"},        {"lha", "lha t", "jlha-utils"},
    {"7z", "7z t", "p7zip-full"},         {"7za", "7za t", "p7zip-full"},
    {"unrar", "unrar t", "unrar"},        {"arc", "arc t", "arc"},
    {"nomarch", "nomarch -t", "nomarch"}, {"zoo", "zoo -test", "zoo"},
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file name part of a DOS or host path.
std::string base_name(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string extension_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : upper_ascii(name.substr(dot + 1));
}

// A path the sysop or PCBoard gave: a host path as it stands, a DOS path
// through the drive map. A relative name is taken from the current folder:
// through the map when a drive holds it, else as the host path it is there
// (such a folder has no DOS name; DOS would take the current drive's root).
// False when a DOS path cannot be resolved.
bool to_host(const std::string& path, std::string* host) {
  if (!path.empty() && path[0] == '/') {
    *host = con::absolute_host_path(path);
    return true;
  }
  const bool relative = !path.empty() && path[0] != '\\' && !(path.size() >= 2 && path[1] == ':');
  std::string dos_here;
  if (relative && !con::host_to_dos(con::absolute_host_path("."), &dos_here)) {
    *host = con::absolute_host_path(path);
    return true;
  }
  return con::dos_to_host(path, host) == con::kPathOk;
}

// The lines of a program's output (at most kOutputLines, blank ones left
// out), CP437 bytes as they came.
std::vector<std::string> output_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size() && out.size() < kOutputLines) {
    size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    std::string l = text.substr(at, lf - at);
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    if (!l.empty()) out.push_back(l);
    at = lf + 1;
  }
  return out;
}

// A program run without the terminal on the upload, its output kept.
struct ToolRun {
  con::DetachedResult result;
  std::string output;
  bool started = false;
};

ToolRun run_tool(const std::string& command) {
  ToolRun run;
  con::PrivateDir out;
  if (!out.ok()) return run;
  con::DetachedJob job;
  job.command = command;
  job.stdout_host = out.host_path() + "/output";
  job.timeout_ms = con::archive_timeout_ms();
  run.result = con::run_detached(job);
  run.started = run.result.status >= 0 || run.result.timed_out;
  if (out.read_file("output", kDizMax, &run.output) != 0) run.output.clear();
  return run;
}

std::string seconds_text(int ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", ms / 1000.0);
  return buf;
}

void fail(CheckReport* c, const std::string& detail) {
  c->state = CheckState::kFailed;
  c->word = "failed";
  c->detail = detail;
  c->reasons.push_back(detail);
}
void pass(CheckReport* c, const std::string& detail = "") {
  c->state = CheckState::kPassed;
  c->word = "passed";
  c->detail = detail;
}
void skip(CheckReport* c, const std::string& detail) {
  c->state = CheckState::kSkipped;
  c->word = "skipped";
  c->detail = detail;
}

// ---- integrity and names ------------------------------------------------------

// The de-archiver table of YORL.CFG in the database root (the initial table
// without one).
DizTable diz_table(const std::string& yorl_dir) {
  YorlConfig cfg;
  std::string bytes;
  if (read_whole_file(yorl_dir + "YORL.CFG", &bytes) == 0)
    decode_yorl_cfg({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &cfg);
  return cfg.diz;
}

const Tester* tester_for(const std::string& command) {
  std::string program = command.substr(0, command.find(' '));
  program = lower(base_name(program));
  if (program.size() > 4 && program.substr(program.size() - 4) == ".exe")
    program.resize(program.size() - 4);
  for (const Tester& t : kTesters)
    if (program == t.program) return &t;
  return nullptr;
}

struct ArchiveFacts {
  con::ArchiveTest test;
  bool is_archive = false;   // a kind of archive, read here or by a tester
  bool names_known = false;  // test.members lists every member
  std::string kind;          // for the report
  // The de-archiver table's command for a kind read by a tester (its
  // FILE_ID.DIZ is unpacked with it), "" otherwise.
  std::string unpack_command;
};

void check_integrity(const std::string& yorl_dir, const std::string& host,
                     const UploadTestOptions& opt, ArchiveFacts* facts, CheckReport* c) {
  c->name = "integrity";
  const int limit = con::archive_timeout_ms();
  con::ArchiveTest& t = facts->test;
  con::test_archive(host, {"FILE_ID.DIZ", "DESC.SDI"}, kDizMax, limit, &t);
  facts->kind = t.format;
  const std::string in_member = t.bad_member.empty() ? "" : " in " + t.bad_member;
  switch (t.result) {
    case con::kArchiveFound:
      facts->is_archive = facts->names_known = true;
      pass(c, t.format + " archive, " + std::to_string(t.members.size()) +
                  (t.members.size() == 1 ? " member" : " members") + " read through");
      return;
    case con::kArchiveEncrypted:
      facts->is_archive = true;
      facts->names_known = !t.members.empty();
      if (opt.allow_encrypted) {
        pass(c, t.format + " archive, encrypted members allowed (--allow-encrypted)");
      } else if (t.encrypted.empty()) {
        fail(c, "the archive is encrypted");
      } else {
        fail(c, "encrypted member " + t.bad_member);
      }
      return;
    case con::kArchiveDamaged:
      facts->is_archive = true;
      fail(c, "damaged archive" + in_member + (t.error.empty() ? "" : " (" + t.error + ")"));
      return;
    case con::kArchiveTimedOut:
      facts->is_archive = true;
      fail(c, "reading the archive took longer than " + seconds_text(limit));
      return;
    case con::kArchiveNoFile:
      fail(c, "the file cannot be read");
      return;
    case con::kArchiveNoLibrary:
      // Not "not an archive": nothing could tell.
      skip(c, std::string(con::kArchiveLibrary) + " is not installed (Debian package " +
                  con::kArchivePackage + "): the archive was not read");
      return;
    default:
      break;  // unknown kind, or a packing method libarchive lacks
  }
  // The de-archiver table's program in its test mode.
  const DizTable table = diz_table(yorl_dir);
  const std::string ext = extension_of(base_name(host));
  std::string command;
  for (int i = 0; i < kDizEntries && !ext.empty(); ++i)
    if (equals_no_case(table.extension(i), ext)) command = table.command(i);
  const Tester* tester = command.empty() ? nullptr : tester_for(command);
  if (tester == nullptr) {
    if (t.result == con::kArchiveUnsupported) {
      facts->is_archive = facts->names_known = true;
      skip(c, t.format + " archive: a member is packed in a way this program cannot unpack" +
                  (command.empty() ? "" : ", and the table's " + command + " has no test mode"));
      return;
    }
    pass(c, "not an archive");
    return;
  }
  facts->is_archive = true;
  facts->names_known = t.result == con::kArchiveUnsupported;
  facts->unpack_command = command;
  facts->kind = (facts->kind.empty() ? ext : facts->kind) + " archive";
  const std::string program =
      std::string(tester->command).substr(0, std::string(tester->command).find(' '));
  if (!con::program_exists(program)) {
    skip(c, ext + " archive: " + program + " is not installed (Debian package " + tester->package +
                ")");
    return;
  }
  const ToolRun run = run_tool(std::string(tester->command) + " " + con::shell_quote(host));
  c->notes = output_lines(run.output);
  if (run.result.timed_out) {
    fail(c, std::string(tester->command) + " took longer than " + seconds_text(limit));
  } else if (run.result.status == 0) {
    pass(c, facts->kind + ", tested with " + tester->command);
  } else if (!run.started) {
    fail(c, std::string(tester->command) + " could not be started");
  } else {
    fail(c, "damaged archive (" + std::string(tester->command) + " ended with status " +
                std::to_string(run.result.status) + ")");
  }
}

// The member names of an ARJ archive, which libarchive cannot list: from
// its headers. False when it is none or they cannot be read.
bool arj_names(const std::string& host, std::vector<std::string>* names) {
  con::DosFile f;
  if (f.open_host(host, con::kOpenRead, false) != con::kFileOk) return false;
  const ReadAt read = [&](uint64_t at, char* buf, size_t n) -> long {
    if (at > static_cast<uint64_t>(std::numeric_limits<long>::max()) ||
        f.seek(static_cast<long>(at), SEEK_SET) < 0)
      return -1;
    return f.read(buf, n);
  };
  return arj_member_names(read, names) == 0;
}

void check_names(const std::string& host, const ArchiveFacts& facts, CheckReport* c) {
  c->name = "names";
  if (!facts.is_archive) {
    pass(c, "not an archive");
    return;
  }
  std::vector<std::string> members = facts.test.members;
  if (!facts.names_known && !arj_names(host, &members)) {
    skip(c, "the member names of this archive are not read here");
    return;
  }
  std::vector<std::string> bad;
  for (const std::string& m : members) {
    const std::string why = member_path_fault(m);
    if (!why.empty()) bad.push_back("member " + m + " is " + why);
  }
  if (bad.empty()) {
    pass(c);
    return;
  }
  fail(c, bad.front());
  for (size_t i = 1; i < bad.size(); ++i) c->reasons.push_back(bad[i]);
  if (bad.size() > 1) c->detail += " (and " + std::to_string(bad.size() - 1) + " more)";
}

// ---- duplicate ----------------------------------------------------------------

std::string hash_cache_path(const std::string& yorl_dir) { return yorl_dir + kHashCacheName; }

std::vector<HashRecord> load_hashes(const std::string& yorl_dir) {
  std::vector<HashRecord> records;
  std::string bytes;
  if (read_whole_file(hash_cache_path(yorl_dir), &bytes) != 0) return records;
  if (decode_hash_cache({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &records) <
      0)
    records.clear();
  return records;
}

// Writes the digests back: the old ones, those taken now in their place,
// without the files of the folders read here that are no longer there (as
// the duplicate finder keeps the file).
void save_hashes(const std::string& yorl_dir, const std::vector<HashRecord>& old,
                 const std::vector<HashRecord>& taken,
                 const std::unordered_set<std::string>& listed_dirs,
                 const std::unordered_set<std::string>& seen) {
  std::vector<HashRecord> out = taken;
  std::unordered_set<std::string> have;
  for (const HashRecord& r : taken) have.insert(r.path);
  for (const HashRecord& r : old) {
    if (have.count(r.path) != 0) continue;
    const size_t slash = r.path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : r.path.substr(0, slash);
    if (listed_dirs.count(dir) != 0 && seen.count(r.path) == 0) continue;
    out.push_back(r);
    have.insert(r.path);
  }
  con::SafeWriter w;
  if (w.open(hash_cache_path(yorl_dir), false) != con::kFileOk) return;
  const std::string image = encode_hash_cache(out);
  if (w.file().write(image.data(), image.size()) != static_cast<long>(image.size())) {
    w.abort();
    return;
  }
  w.commit();
}

// The folder part of a DOS path, upper case, without a trailing '\'.
std::string dos_folder_key(std::string path) {
  while (!path.empty() && (path.back() == ' ' || path.back() == '\\')) path.pop_back();
  return upper_ascii(path);
}

// The conferences whose upload directory holds the upload; all of them when
// none does (or the upload is no DOS path).
std::vector<int> conferences_of(const std::string& file) {
  std::vector<int> out;
  std::string dos;
  if (!file.empty() && file[0] == '/') {
    if (!con::host_to_dos(file, &dos)) dos.clear();
  } else {
    con::dos_fullpath(file, &dos);
  }
  const size_t slash = dos.rfind('\\');
  if (slash != std::string::npos) {
    const std::string folder = dos_folder_key(dos.substr(0, slash));
    for (int n = 0; n < Number_Proc_Confs; ++n) {
      std::string pub, priv;
      con::dos_fullpath(Proc_Conf[n]->pub_upload_dir, &pub);
      con::dos_fullpath(Proc_Conf[n]->priv_upload_dir, &priv);
      if (dos_folder_key(pub) == folder || dos_folder_key(priv) == folder) out.push_back(n);
    }
  }
  if (out.empty())
    for (int n = 0; n < Number_Proc_Confs; ++n) out.push_back(n);
  return out;
}

// The entry of the area's database that names the file, "" when none does.
std::string entry_naming(const std::string& yorl_dir, int conf, int area, const std::string& name) {
  std::string db;
  if (read_whole_file(conference_database(yorl_dir, conf, area), &db) != 0) return "";
  std::string entry;
  for (size_t at = 0; at + kAdbLineSize <= db.size(); at += kAdbLineSize) {
    const auto* line = reinterpret_cast<const unsigned char*>(db.data() + at);
    if (adb_line_type(line) != kAdbHeader) continue;
    adb_dos_name(adb_header_name(line), adb_header_ext(line), &entry);
    if (equals_no_case(adb_file_name(adb_header_name(line), adb_header_ext(line)), name))
      return entry;
  }
  return "";
}

// A file of a download path with the upload's size.
struct Candidate {
  std::string host;
  con::FileStamp stamp;
  int conf = 0;
  size_t area = 0;
  std::string area_name;
  std::string name;  // its DOS name
};

// What the duplicate check looks at, gathered before the upload is read
// (a listing of folders costs next to nothing), so that the upload's digest
// is taken only when some file has its size, and meanwhile the archive is
// read.
struct DupScan {
  bool done = false;  // the check's outcome stands already (skipped)
  int lists = 0;      // conferences with an area list
  std::vector<Candidate> candidates;
  std::unordered_set<std::string> listed_dirs, seen;
};

void gather_candidates(const std::string& yorl_dir, const std::string& file,
                       const std::string& host, const UploadTestOptions& opt, DupScan* scan,
                       CheckReport* c) {
  c->name = "duplicate";
  scan->done = true;
  if (opt.no_dupes) {
    skip(c, "turned off (--no-dupes)");
    return;
  }
  if (Number_Proc_Confs <= 0) {
    skip(c, "PCBoard's conferences could not be read (PCBDAT, CNAMES)");
    return;
  }
  con::FileStamp upload_stamp;
  if (con::file_stamp(host, &upload_stamp) != 0) {
    skip(c, "the upload cannot be read");
    return;
  }
  scan->done = false;
  for (int conf : conferences_of(file)) {
    std::string image;
    if (read_whole_file(conference_folder(yorl_dir, conf) + "\\AREAS.LST", &image) != 0) continue;
    std::vector<arealist> areas;
    if (decode_area_list({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, &areas) <
        0)
      continue;
    ++scan->lists;
    for (size_t a = 0; a < areas.size(); ++a) {
      for (int p = 1; p <= 3; ++p) {
        std::string dir = areas[a].path(p);
        if (dir.empty()) continue;
        if (dir.back() != '\\') dir += '\\';
        con::DirSearch ds;
        bool first = true;
        for (int r = ds.first(dir + "*.*", 0); r == 0; r = ds.next()) {
          std::string there = ds.host_path();
          if (first) {
            scan->listed_dirs.insert(there.substr(0, there.rfind('/')));
            first = false;
          }
          if (!scan->seen.insert(there).second) continue;  // a folder two areas share
          if (ds.data().size != static_cast<uint32_t>(upload_stamp.size)) continue;
          Candidate cand;
          if (con::file_stamp(there, &cand.stamp) != 0 || cand.stamp.size != upload_stamp.size ||
              con::same_file(there, host))
            continue;
          cand.host = std::move(there);
          cand.conf = conf;
          cand.area = a;
          cand.area_name = areas[a].name();
          cand.name = ds.data().name;
          scan->candidates.push_back(std::move(cand));
        }
      }
    }
  }
  if (scan->lists == 0) {
    skip(c, "no conference has an area list (run yorl-primer)");
    scan->done = true;
  }
}

// Compares the candidates' digests (from HASHES.DAT while their stamp
// stands) with the upload's; digest_result is hash_file's for the upload.
void finish_duplicate(const std::string& yorl_dir, const DupScan& scan, int digest_result,
                      const std::string& digest_cause, const con::Sha256& upload_digest,
                      CheckReport* c) {
  if (scan.done) return;
  if (scan.candidates.empty()) {
    pass(c, "no file of the same size");
    return;
  }
  if (digest_result != 0) {
    skip(c, "the upload cannot be read: " + digest_cause);
    return;
  }
  const std::vector<HashRecord> old = load_hashes(yorl_dir);
  std::vector<HashRecord> taken;
  int compared = 0;
  std::string found;
  for (const Candidate& cand : scan.candidates) {
    con::Sha256 digest{};
    bool known = false;
    for (const HashRecord& rec : old) {
      if (rec.path == cand.host && rec.size == cand.stamp.size &&
          rec.mtime_ns == cand.stamp.mtime_ns) {
        std::copy(rec.digest.begin(), rec.digest.end(), digest.begin());
        known = true;
        break;
      }
    }
    if (!known) {
      con::FileStamp stamp;
      std::string cause;
      if (con::hash_file(cand.host, &digest, &stamp, &cause) != 0) continue;
      HashRecord rec;
      rec.path = cand.host;
      rec.size = stamp.size;
      rec.mtime_ns = stamp.mtime_ns;
      std::copy(digest.begin(), digest.end(), rec.digest.begin());
      taken.push_back(std::move(rec));
    }
    ++compared;
    if (digest != upload_digest) continue;
    const std::string entry =
        entry_naming(yorl_dir, cand.conf, static_cast<int>(cand.area), cand.name);
    char where[160];
    std::snprintf(where, sizeof where, "area %zu (%s) of conference %d", cand.area + 1,
                  cand.area_name.c_str(), cand.conf);
    found = entry.empty() ? "the same contents as " + cand.name + " in " + where +
                                " (a file its listing does not name)"
                          : "the same contents as entry " + entry + " in " + where;
    break;
  }
  // What was read stays known for the next test and the duplicate finder.
  if (!taken.empty()) save_hashes(yorl_dir, old, taken, scan.listed_dirs, scan.seen);
  if (!found.empty()) {
    fail(c, found);
    return;
  }
  pass(c, "no file with the same contents (" + std::to_string(compared) + " of the same size)");
}

// ---- virus scan ---------------------------------------------------------------

struct Scanner {
  std::string name;     // for the report
  std::string command;  // the file's quoted path follows
};

// YORL_SCAN_COMMAND, else clamdscan when clamd answers, else clamscan.
bool find_scanner(Scanner* s) {
  const char* own = con::dos_getenv("YORL_SCAN_COMMAND");
  if (own != nullptr && *own != '\0') {
    s->command = own;
    s->name = s->command.substr(0, s->command.find(' '));
    return true;
  }
  if (con::program_exists("clamdscan")) {
    con::DetachedJob ping;
    ping.command = "clamdscan --ping=1";
    ping.timeout_ms = 5000;
    if (con::run_detached(ping).status == 0) {
      // --fdpass: clamd, running as its own user, reads the file through us.
      s->name = "clamdscan";
      s->command = "clamdscan --no-summary --fdpass";
      return true;
    }
  }
  if (con::program_exists("clamscan")) {
    s->name = "clamscan";
    s->command = "clamscan --no-summary";
    return true;
  }
  return false;
}

// What a scanner found, from its output: ClamAV's "<path>: <signature>
// FOUND" lines without the path; else its first line.
std::string finding(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (l.size() < 6 || l.compare(l.size() - 6, 6, " FOUND") != 0) continue;
    const size_t colon = l.rfind(": ");
    return colon == std::string::npos ? l : l.substr(colon + 2);
  }
  return lines.empty() ? "" : lines.front();
}

// Why a scanner could not scan, from its own output: ClamAV without its
// signatures (installed, freshclam not yet run, or its folder emptied)
// fails every scan, and the sysop must be told what to do. "" when the
// output names no cause known here.
std::string scanner_cause(const std::string& output) {
  struct Known {
    const char* says;   // in the output
    const char* cause;  // for the report
  };
  static constexpr Known kKnown[] = {
      {"No supported database files found", "no signature database: run freshclam"},
      {"cl_load(): No such file or directory",
       "no signature database (its folder is missing): run freshclam"},
  };
  for (const Known& k : kKnown)
    if (output.find(k.says) != std::string::npos) return k.cause;
  return "";
}

void check_scan(const std::string& host, const UploadTestOptions& opt, CheckReport* c) {
  c->name = "virus scan";
  Scanner s;
  if (!find_scanner(&s)) {
    skip(c, "no virus scanner installed (Debian package clamav, or YORL_SCAN_COMMAND)");
    return;
  }
  const ToolRun run = run_tool(s.command + " " + con::shell_quote(host));
  c->notes = output_lines(run.output);
  std::string error;
  if (run.result.timed_out) {
    error = s.name + " took longer than " + seconds_text(con::archive_timeout_ms());
  } else if (!run.started) {
    error = s.name + " could not be started";
  } else if (run.result.status == 0) {
    pass(c, "clean (" + s.name + ")");
    return;
  } else if (run.result.status == 1) {
    const std::string what = finding(c->notes);
    fail(c, what.empty() ? "found by " + s.name : what + " (" + s.name + ")");
    return;
  } else {
    error = s.name + " ended with status " + std::to_string(run.result.status);
    const std::string cause = scanner_cause(run.output);
    if (!cause.empty()) error = cause + " (" + error + ")";
  }
  if (opt.scan_errors_pass) {
    pass(c, "scanner error passed (--scan-errors-pass): " + error);
    return;
  }
  fail(c, "scanner error: " + error);
}

// ---- description --------------------------------------------------------------

// The description member of an archive libarchive cannot read (ARJ),
// unpacked by the de-archiver table's command in a private folder of its
// own, as the DIZ import unpacks it: the command, the archive's quoted path
// and the two names in both cases; only a plain file of one of the names
// directly in that folder is read back. False when none came out.
bool unpack_description(const std::string& command, const std::string& host, std::string* text,
                        std::string* member) {
  const std::string program = command.substr(0, command.find(' '));
  if (command.empty() || !con::program_exists(program)) return false;
  con::PrivateDir dir;
  if (!dir.ok()) return false;
  con::DetachedJob job;
  job.command =
      command + " " + con::shell_quote(host) + " FILE_ID.DIZ file_id.diz DESC.SDI desc.sdi";
  job.dir_host = dir.host_path();
  job.timeout_ms = con::archive_timeout_ms();
  if (con::run_detached(job).timed_out) return false;
  for (const char* name : {"FILE_ID.DIZ", "DESC.SDI"}) {
    if (dir.read_file(name, kDizMax, text) == 0) {
      *member = name;
      return true;
    }
  }
  return false;
}

void take_description(const std::string& desc, const std::string& host, ArchiveFacts& facts,
                      bool passed, const UploadTestOptions& opt, CheckReport* c) {
  c->name = "description";
  c->state = CheckState::kSkipped;
  const auto say = [&](const std::string& word, const std::string& detail) {
    c->word = word;
    c->detail = detail;
  };
  if (passed && !opt.keep_description && facts.test.captured_member.empty())
    unpack_description(facts.unpack_command, host, &facts.test.captured,
                       &facts.test.captured_member);
  if (facts.test.captured_member.empty()) {
    say("left", "the upload holds no FILE_ID.DIZ or DESC.SDI");
    return;
  }
  const std::string member = base_name(facts.test.captured_member);
  if (opt.keep_description) {
    say("left", "the caller's kept (--keep-description)");
    return;
  }
  if (!passed) {
    say("left", "the upload failed");
    return;
  }
  const std::string text = desc_file_text(facts.test.captured);
  if (text.empty()) {
    say("left", member + " is empty");
    return;
  }
  // Only a description file PCBoard made is written: an existing plain file
  // of a description's size (the path comes from the batch line, or from a
  // test request in the queue), found as the upload is: a DOS path, a host
  // path, or a name in the current folder.
  std::string desc_host;
  con::FileStamp stamp;
  std::string why;
  int found = -1;
  con::clear_file_failure();
  if (!to_host(desc, &desc_host)) {
    why = con::last_file_cause() == con::kCauseOutsideDrives
              ? "its path leads through a link to a place outside the drives (YORL_DRIVES)"
              : "a folder of its path does not exist, or its drive is not one of YORL_DRIVES";
  } else if ((found = con::file_stamp(desc_host, &stamp)) == -1) {
    why = "it was not found";
  } else if (found != 0) {
    why = "it is a folder or no plain file";
  } else if (stamp.size > kDescFileMax) {
    why = "it is over 64 KB";
  }
  if (!why.empty()) {
    say("left", desc + " is no description file: " + why);
    return;
  }
  // Written through the safe replacement by its DOS path; one in no drive
  // (a host path, or a name in a current folder outside the drives) in
  // place.
  std::string desc_dos;
  con::clear_file_failure();
  bool written = false;
  if (con::host_to_dos(desc_host, &desc_dos)) {
    con::SafeWriter w;
    written = w.open(desc_dos, false) == con::kFileOk &&
              w.file().write(text.data(), text.size()) == static_cast<long>(text.size()) &&
              w.commit() == 0;
  } else {
    con::DosFile f;
    written = f.open_host(desc_host, con::kOpenWrite, false) == con::kFileOk &&
              f.write(text.data(), text.size()) == static_cast<long>(text.size()) && f.close() == 0;
  }
  if (!written) {
    say("left", desc + " could not be written: " + con::last_file_failure_text());
    return;
  }
  c->state = CheckState::kPassed;
  const long lines = std::count(text.begin(), text.end(), '\n');
  say("replaced", "from " + member + " (" + std::to_string(lines) + " lines)");
}

}  // namespace

bool upload_test_option(const std::string& word, UploadTestOptions* opt, std::string* err) {
  if (word == "--allow-encrypted") {
    opt->allow_encrypted = true;
  } else if (word == "--no-dupes") {
    opt->no_dupes = true;
  } else if (word == "--scan-errors-pass") {
    opt->scan_errors_pass = true;
  } else if (word == "--keep-description") {
    opt->keep_description = true;
  } else {
    *err = "unknown option \"" + word + "\"";
    return false;
  }
  return true;
}

UploadTestResult run_upload_test(const std::string& yorl_dir, const std::string& file,
                                 const std::string& desc, const UploadTestOptions& opt) {
  UploadTestResult r;
  r.name = base_name(file);
  std::string host;
  con::FileStamp stamp;
  if (!to_host(file, &host)) {
    r.setup_error = file + " is no path of a drive of YORL_DRIVES";
    return r;
  }
  const int st = con::file_stamp(host, &stamp);
  if (st != 0) {
    r.setup_error = file + (st == -2 ? " is not a plain file" : " was not found");
    return r;
  }
  ArchiveFacts facts;
  r.checks.resize(4);
  DupScan dups;
  gather_candidates(yorl_dir, file, host, opt, &dups, &r.checks[2]);
  // The upload's digest is taken while the archive is read.
  con::Sha256 digest{};
  std::string digest_cause;
  int digest_result = -1;
  std::thread hashing;
  if (!dups.done && !dups.candidates.empty())
    hashing = std::thread([&] {
      con::FileStamp s;
      digest_result = con::hash_file(host, &digest, &s, &digest_cause);
    });
  check_integrity(yorl_dir, host, opt, &facts, &r.checks[0]);
  check_names(host, facts, &r.checks[1]);
  if (hashing.joinable()) hashing.join();
  finish_duplicate(yorl_dir, dups, digest_result, digest_cause, digest, &r.checks[2]);
  check_scan(host, opt, &r.checks[3]);
  bool failed = false;
  for (const CheckReport& c : r.checks) failed = failed || c.state == CheckState::kFailed;
  if (!desc.empty()) {
    r.checks.emplace_back();
    take_description(desc, host, facts, !failed, opt, &r.checks.back());
  }
  r.status = failed ? 1 : 0;
  return r;
}

std::string upload_test_report(const UploadTestResult& r) {
  std::string out;
  if (r.status == 2) return "yorlproc: the upload test did not run: " + r.setup_error + "\n";
  for (const CheckReport& c : r.checks) {
    out += c.name + ": " + c.word + (c.detail.empty() ? "" : ": " + c.detail) + "\n";
    for (size_t i = 1; i < c.reasons.size(); ++i) out += "  " + c.reasons[i] + "\n";
    for (const std::string& n : c.notes) out += "  | " + n + "\n";
  }
  out += r.name + (r.status == 0 ? " passed the upload test\n" : " failed the upload test\n");
  return out;
}

std::string upload_test_failure_text(const UploadTestResult& r) {
  std::string out;
  if (r.status != 1) return out;
  for (const CheckReport& c : r.checks)
    if (c.state == CheckState::kFailed)
      for (const std::string& why : c.reasons) out += c.name + ": " + why + "\r\n";
  return out;
}

int settle_pcbfail(const UploadTestResult& r) {
  // The current folder, as DOS sees it when a drive holds it (so a
  // pcbfail.txt of another case is the one replaced or removed).
  const std::string cwd = con::absolute_host_path(".");
  std::string dos;
  const bool mapped = con::host_to_dos(cwd, &dos);
  if (mapped && dos.back() != '\\') dos += '\\';
  const std::string text = upload_test_failure_text(r);
  if (text.empty()) {
    if (mapped) {
      con::FindData fd;
      if (con::dos_stat(dos + "PCBFAIL.TXT", &fd) != 0) return 0;
      return con::dos_unlink(dos + "PCBFAIL.TXT") == 0 ? 0 : -1;
    }
    return con::remove_host_file(cwd + "/PCBFAIL.TXT");
  }
  con::DosFile f;
  const int opened = mapped ? f.open(dos + "PCBFAIL.TXT", con::kOpenWrite, false)
                            : f.open_host(cwd + "/PCBFAIL.TXT", con::kOpenWrite, false);
  if (opened != con::kFileOk) return -1;
  if (f.write(text.data(), text.size()) != static_cast<long>(text.size())) return -1;
  return f.close() == 0 ? 0 : -1;
}

}  // namespace yorl
