// The duplicate finder's "Same Contents" method.
#include "tools/dupl_contents.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "core/area_record.h"
#include "core/hash_cache.h"
#include "core/text.h"
#include "platform/content_hash.h"
#include "platform/dos_file.h"

namespace yorl {

namespace {

namespace con = platform;

// How many files are read between two looks at the keyboard.
constexpr int kFilesPerProgress = 32;

// One file on disk that an entry names.
struct DiskFile {
  std::string host;
  uint64_t size = 0;
  int16_t area = 0;  // the area it was first found for (progress)
  bool needed = false;
  int state = 0;  // 0 not read, 1 digest known, -1 could not be read
  con::Sha256 digest{};
  con::FileStamp stamp;  // when the digest was taken
  std::string cause;
};

// One file entry of the conference.
struct Entry {
  int16_t area;
  int file;
  char name[9];
  char ext[4];
  int disk;  // index into the files, -1 when it is not on disk
};

// The files of the conference's download paths and the entries naming them.
class Scan {
 public:
  Scan(Session& s, std::span<const DuplEntry> refs) : s_(s), refs_(refs) {
    ref_disk_.assign(refs.size(), -1);
    refs_by_area_.resize(static_cast<size_t>(s_.Number_Areas > 0 ? s_.Number_Areas : 0));
    for (size_t k = 0; k < refs.size(); ++k)
      if (refs[k].area >= 0 && refs[k].area < s_.Number_Areas)
        refs_by_area_[static_cast<size_t>(refs[k].area)].push_back(static_cast<int>(k));
  }

  // Reads the entries of every area and finds their files. False when the
  // report asked to stop.
  bool gather(DuplContentsReport* report) {
    for (int16_t a = 0; a < s_.Number_Areas; ++a) {
      if (!report->progress(a, 0)) return false;
      areas_read_ = a + 1;
      if (s_.area[a] == nullptr) continue;
      const auto files = area_files(a);
      std::string k;  // the name looked up, its room kept from entry to entry
      dupl_read_headers(s_, a, [&](const char* name, const char* ext, int f) {
        Entry& e = entries_.emplace_back();
        e.area = a;
        e.file = f;
        copy_field(e.name, sizeof e.name, name);
        copy_field(e.ext, sizeof e.ext, ext);
        // An area with no file on disk has nothing to look up.
        e.disk = -1;
        if (!files.empty()) {
          key_into(name, ext, &k);
          const auto it = files.find(k);
          if (it != files.end()) e.disk = it->second;
        }
        return true;
      });
      // The references of this area, by name: also one not yet saved in the
      // database (a reference with no entry header number).
      for (int k : refs_by_area_[static_cast<size_t>(a)]) {
        std::string n = refs_[static_cast<size_t>(k)].name;
        if (!n.empty() && n.back() == '.') n.pop_back();
        const auto it = files.find(upper_ascii(n));
        if (it != files.end()) ref_disk_[static_cast<size_t>(k)] = it->second;
      }
    }
    return true;
  }

  // Marks the files whose size a reference shares (with another entry than
  // itself) as needed. The number of them.
  int mark_needed() {
    std::unordered_map<uint64_t, std::vector<int>> refs_by_size;
    for (size_t k = 0; k < refs_.size(); ++k)
      if (ref_disk_[k] >= 0)
        refs_by_size[disk_[static_cast<size_t>(ref_disk_[k])].size].push_back(static_cast<int>(k));
    for (const Entry& e : entries_) {
      if (e.disk < 0) continue;
      const auto it = refs_by_size.find(disk_[static_cast<size_t>(e.disk)].size);
      if (it == refs_by_size.end()) continue;
      for (int k : it->second) {
        const DuplEntry& r = refs_[static_cast<size_t>(k)];
        if (r.area == e.area && r.file == e.file) continue;
        disk_[static_cast<size_t>(e.disk)].needed = true;
        disk_[static_cast<size_t>(ref_disk_[static_cast<size_t>(k)])].needed = true;
      }
    }
    int n = 0;
    for (const DiskFile& d : disk_) n += d.needed ? 1 : 0;
    return n;
  }

  std::vector<DiskFile>& disk() { return disk_; }
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<int>& ref_disk() const { return ref_disk_; }
  // The areas read before a stop (all of them when there was none).
  int areas_read() const { return areas_read_; }
  const std::unordered_set<std::string>& listed_dirs() const { return listed_dirs_; }
  const std::unordered_map<std::string, int>& by_host() const { return by_host_; }

 private:
  // A file's name as a directory search gives it: "NAME.EXT", or "NAME"
  // when there is no extension (the finder's candidate name is "NAME.").
  static void key_into(const char* name, const char* ext, std::string* out) {
    out->assign(name);
    if (*ext != '\0') {
      out->push_back('.');
      out->append(ext);
    }
    for (char& c : *out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }

  // A C string into a field of `size` bytes, cut to fit and terminated.
  static void copy_field(char* field, size_t size, const char* s) {
    const size_t n = strnlen(s, size - 1);
    std::memcpy(field, s, n);
    field[n] = '\0';
  }

  // "NAME.EXT" to file index for the files of the area's download paths
  // (the first path that holds a name wins).
  std::unordered_map<std::string, int> area_files(int16_t a) {
    std::unordered_map<std::string, int> out;
    for (int p = 1; p <= 3; ++p) {
      std::string dir = s_.area[a]->path(p);
      if (dir.empty()) continue;
      if (dir.back() != '\\') dir += '\\';
      con::DirSearch ds;
      bool any = false;
      for (int r = ds.first(dir + "*.*", 0); r == 0; r = ds.next()) {
        std::string host = ds.host_path();
        if (!any) {
          listed_dirs_.insert(host.substr(0, host.rfind('/')));
          any = true;
        }
        auto [it, fresh] = by_host_.emplace(host, static_cast<int>(disk_.size()));
        if (fresh) {
          DiskFile d;
          d.host = std::move(host);
          d.size = ds.data().size;
          d.area = a;
          disk_.push_back(std::move(d));
        }
        out.emplace(ds.data().name, it->second);
      }
    }
    return out;
  }

  Session& s_;
  std::span<const DuplEntry> refs_;
  std::vector<std::vector<int>> refs_by_area_;
  std::vector<int> ref_disk_;
  std::vector<DiskFile> disk_;
  std::unordered_map<std::string, int> by_host_;
  std::unordered_set<std::string> listed_dirs_;
  std::vector<Entry> entries_;
  int areas_read_ = 0;
};

// 1234567 as "1,234,567" (the byte counts pass 2 GB).
std::string with_commas(long long n) {
  std::string digits = std::to_string(n < 0 ? 0 : n), out;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

std::string cache_path(const Session& s) { return std::string(s.YORL_Dir) + "\\" + kHashCacheName; }

// The digests of a scan whose HASHES.DAT could not be written: the later
// scans of this run take them instead of the file, so a failed write costs
// no file read again before YORL ends. Empty once a write succeeded.
std::optional<std::vector<HashRecord>>& kept_digests() {
  static std::optional<std::vector<HashRecord>> kept;
  return kept;
}

// HASHES.DAT as it was (or the digests kept), by host path. Empty when it
// is missing or not one.
std::vector<HashRecord> load_cache(const Session& s) {
  if (kept_digests()) return *kept_digests();
  std::vector<HashRecord> records;
  con::DosFile f;
  if (f.open(cache_path(s), con::kOpenRead, false) != con::kFileOk) return records;
  std::string bytes;
  char buf[64 * 1024];
  for (long n; (n = f.read(buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  f.close();
  if (decode_hash_cache({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &records) <
      0)
    records.clear();
  return records;
}

// Writes the digests back: those taken in this scan, and the old ones of
// files this scan did not look at (other conferences) unless their folder
// was read here and no longer holds them. False when HASHES.DAT could not
// be written (the host layer's last failure says why): the digests are then
// kept for the rest of the run.
bool save_cache(const Session& s, const std::vector<HashRecord>& old, Scan& scan) {
  std::vector<HashRecord> out;
  std::unordered_set<std::string> taken;
  for (const DiskFile& d : scan.disk()) {
    if (d.state != 1) continue;
    HashRecord r;
    r.path = d.host;
    r.size = d.stamp.size;
    r.mtime_ns = d.stamp.mtime_ns;
    r.digest = d.digest;
    out.push_back(std::move(r));
    taken.insert(d.host);
  }
  for (const HashRecord& r : old) {
    if (taken.count(r.path) != 0) continue;
    const size_t slash = r.path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : r.path.substr(0, slash);
    if (scan.listed_dirs().count(dir) != 0 && scan.by_host().count(r.path) == 0) continue;
    out.push_back(r);
    taken.insert(r.path);
  }
  con::clear_file_failure();
  con::SafeWriter w;
  const std::string image = encode_hash_cache(out);
  bool ok = w.open(cache_path(s), false) == con::kFileOk &&
            w.file().write(image.data(), image.size()) == static_cast<long>(image.size());
  if (ok) {
    ok = w.commit() == 0;
  } else {
    const con::FileFailure why = con::last_file_failure();
    w.abort();
    con::restore_file_failure(why);
  }
  if (ok) {
    kept_digests().reset();
  } else {
    kept_digests() = std::move(out);
  }
  return ok;
}

// Takes the digest of every needed file, from the cache when its stamp is
// unchanged. False when the report asked to stop.
bool take_digests(Scan& scan, const std::vector<HashRecord>& old, DuplContentsReport* report,
                  SameContentsStats* st, bool* changed) {
  std::unordered_map<std::string, const HashRecord*> cached;
  cached.reserve(old.size());
  for (const HashRecord& r : old) cached[r.path] = &r;
  int since_progress = kFilesPerProgress - 1;  // the box shows the first file's area
  for (DiskFile& d : scan.disk()) {
    if (!d.needed) continue;
    if (++since_progress >= kFilesPerProgress) {
      since_progress = 0;
      if (!report->progress(d.area, 0)) return false;
    }
    ++st->compared;
    con::FileStamp stamp;
    const int there = con::file_stamp(d.host, &stamp);
    if (there != 0) {
      d.state = -1;
      d.cause = there == -2 ? "not a regular file" : "it is no longer there";
      continue;
    }
    const auto it = cached.find(d.host);
    if (it != cached.end() && it->second->size == stamp.size &&
        it->second->mtime_ns == stamp.mtime_ns) {
      std::memcpy(d.digest.data(), it->second->digest.data(), d.digest.size());
      d.stamp = stamp;
      d.state = 1;
      ++st->cached;
      continue;
    }
    int r = con::hash_file(d.host, &d.digest, &stamp, &d.cause);
    if (r == -2) r = con::hash_file(d.host, &d.digest, &stamp, &d.cause);  // changed meanwhile
    if (r == 0) {
      d.stamp = stamp;
      d.state = 1;
      ++st->read;
      st->bytes_read += static_cast<long long>(stamp.size);
      *changed = true;
    } else {
      d.state = -1;
      if (r == -2) d.cause = "it changed while it was read";
    }
  }
  return true;
}

}  // namespace

int same_contents(Session& s, std::span<const DuplEntry> refs, DuplContentsReport* report,
                  SameContentsStats* stats) {
  SameContentsStats local;
  SameContentsStats* st = stats != nullptr ? stats : &local;
  *st = SameContentsStats();
  Scan scan(s, refs);
  const bool gathered = scan.gather(report);
  std::vector<HashRecord> old;
  bool changed = false;
  if (gathered && scan.mark_needed() > 0) {
    old = load_cache(s);
    take_digests(scan, old, report, st, &changed);
  }

  // The references by digest, in list order.
  std::unordered_map<std::string, std::vector<int>> by_digest;
  const auto digest_key = [](const DiskFile& d) {
    return std::string(reinterpret_cast<const char*>(d.digest.data()), d.digest.size());
  };
  for (size_t k = 0; k < refs.size(); ++k) {
    const int di = scan.ref_disk()[k];
    if (di < 0) continue;
    const DiskFile& d = scan.disk()[static_cast<size_t>(di)];
    if (d.state == 1) by_digest[digest_key(d)].push_back(static_cast<int>(k));
  }
  int found = 0;
  int16_t shown = -1;
  for (const Entry& e : scan.entries()) {
    if (e.disk < 0) {
      ++st->not_on_disk;
      continue;
    }
    const DiskFile& d = scan.disk()[static_cast<size_t>(e.disk)];
    if (d.state != 1) continue;
    const auto it = by_digest.find(digest_key(d));
    if (it == by_digest.end()) continue;
    for (int k : it->second) {
      const DuplEntry& r = refs[static_cast<size_t>(k)];
      if (r.area == e.area && r.file == e.file) continue;
      report->match(e.name, e.ext, e.area, e.file, r);
      ++found;
    }
    if (e.area != shown) {
      shown = e.area;
      report->progress(e.area, found);
    }
  }

  // What could not be compared.
  char line[200];
  bool head = false;
  const auto heading = [&] {
    if (head) return;
    head = true;
    report->note("");
    report->note("Files that could not be compared:");
    report->note("");
  };
  for (const Entry& e : scan.entries()) {
    if (e.disk < 0) continue;
    const DiskFile& d = scan.disk()[static_cast<size_t>(e.disk)];
    if (d.state != -1) continue;
    heading();
    std::snprintf(line, sizeof line, "  %-8s %-8s [%3i,%3i]  cannot be read: %s", e.name, e.ext,
                  e.area + 1, e.file + 1, d.cause.c_str());
    report->note(line);
  }
  for (const DiskFile& d : scan.disk()) st->unreadable += d.state == -1 ? 1 : 0;
  for (size_t k = 0; k < refs.size(); ++k) {
    // A reference of an area the scan did not reach may well be there.
    if (scan.ref_disk()[k] >= 0 || refs[k].area >= scan.areas_read()) continue;
    ++st->refs_missing;
    heading();
    std::snprintf(line, sizeof line, "  %-17s [%3i,%3i]  is not in its area's download paths",
                  refs[k].name, refs[k].area + 1, refs[k].file + 1);
    report->note(line);
  }
  report->note("");
  std::snprintf(line, sizeof line,
                "Contents compared: %i files; %i read (%s bytes), %i known from %s.", st->compared,
                st->read, with_commas(st->bytes_read).c_str(), st->cached, kHashCacheName);
  report->note(line);
  if (st->not_on_disk > 0) {
    std::snprintf(line, sizeof line, "%i listed files are not in their area's download paths.",
                  st->not_on_disk);
    report->note(line);
  }
  if (changed && !save_cache(s, old, scan)) {
    // The pairs stand; only the next run reads the files again.
    const std::string why = con::last_file_failure_text();
    report->note("");
    std::snprintf(line, sizeof line, "%s could not be written: %s", kHashCacheName, why.c_str());
    report->note(line);
    report->note("Its digests are kept until YORL ends, so the next scan reads no file again.");
    s.report().file_failure("Duplicate File Finder", "Couldn't write the contents digests",
                            cache_path(s), "They are kept until YORL ends.");
  }
  return found;
}

void forget_kept_digests() { kept_digests().reset(); }

}  // namespace yorl
