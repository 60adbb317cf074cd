// WRITTEN.LST, the record of what the programs last wrote to PCBoard's
// files, and the rules for replacing such a file.
#include "core/written_list.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

#include "core/adb_line.h"
#include "core/dir_line.h"
#include "core/fileutil.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace yorl {
namespace {

// Keeps records of written files in maps keyed by full DOS path, and judges from a record and a
// file's present bytes whether that file may be replaced. parse turns the list's text into
// records, with read_field taking the optional words, and format turns them back. load fills
// recs_; every change then goes through set into both recs_ and changed_, and save applies
// changed_ alone to a fresh read of the list under a lock. load must come before save, which fails
// on changes while no root is set. pcb_check expects a record that settled has already brought up
// to date.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// CR is cut at the end only, which turns a CRLF line split at its LF into the bare text. The
// result is a view into s and must not outlive its bytes.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The non-blank lines of a text (trimmed; upper-cased when no_case).
std::set<std::string> line_set(std::string_view text, bool no_case) {
  std::set<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) lf = text.size();
    std::string_view line = trim(text.substr(at, lf - at));
    // A Ctrl-Z alone on a line is the DOS end-of-file mark, not an entry. Counted as one, it would
    // make a new file without it seem to lack a line. "A\r\nB\r\n\x1a" gives the set {A, B}.
    if (!line.empty() && line != "\x1a") out.insert(no_case ? upper(line) : std::string(line));
    at = lf + 1;
  }
  return out;
}

// The DIR file paths of DIR.LST's records.
std::set<std::string> dirlst_keys(std::string_view bytes) {
  std::set<std::string> out;
  // Only whole records count: in 200 bytes those at 0 and 96 are read and the last 8 bytes are
  // passed over.
  for (size_t at = 0; at + 96 <= bytes.size(); at += 96)
    out.insert(upper(trim(bytes.substr(at, 30))));
  return out;
}

// The file names of a DIR file's entries.
std::set<std::string> dir_names(std::string_view bytes) {
  DirReader r;
  read_dir_file(bytes, &r);
  std::set<std::string> out;
  // Only header items give a name, so text lines that a new file drops do not count as a loss.
  for (const DirItem& item : r.items())
    if (item.entry.type == kAdbHeader)
      out.insert(upper(adb_dos_name(item.entry.name, item.entry.ext)));
  return out;
}

// A field's name: letters, digits, "_" and "-".
bool field_name(std::string_view s) {
  // With an empty name refused, a word such as "=x" ends the fields in parse and is taken as the
  // start of the path.
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-'))
      return false;
  return true;
}

// A whole decimal number that fits 64 bits (a leading "-" only when
// negative_ok); false for anything else.
bool read_number(std::string_view s, bool negative_ok, int64_t* out) {
  if (s.empty() || (!negative_ok && s.front() == '-')) return false;
  // from_chars stops at the first character that is no digit and reports overflow through ec. The
  // test of end is what refuses "12x", which would otherwise read as 12.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool is_hash(std::string_view s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Takes one field into the record: one of the known ones, or kept as it
// stands (also a known name with a value it cannot have).
void read_field(std::string_view name, std::string_view value, WrittenRecord* rec) {
  // Each test checks name and value together, so a bad value falls through to the last branch:
  // "ctrlz=2" or "ino=0" lands in other_fields and is written back as it was.
  int64_t n = 0;
  if (name == "eol" && (value == "lf" || value == "crlf")) {
    rec->layout.lf = value == "lf";
  } else if (name == "ctrlz" && (value == "1" || value == "0")) {
    rec->layout.ctrl_z = value == "1";
  } else if (name == "mtime_ns" && read_number(value, true, &n)) {
    rec->mtime_ns = n;
  } else if (name == "ino" && read_number(value, false, &n) && n > 0) {
    rec->inode = static_cast<uint64_t>(n);
  } else if (const size_t colon = value.find(':');
             name == "next" && colon != std::string_view::npos &&
             read_number(value.substr(0, colon), false, &n) && is_hash(value.substr(colon + 1))) {
    rec->next_size = static_cast<uint64_t>(n);
    rec->next_hash = std::string(value.substr(colon + 1));
  } else {
    rec->other_fields.emplace_back(std::string(name), std::string(value));
  }
}

bool lacks(const std::set<std::string>& old_keys, const std::set<std::string>& new_keys) {
  // Extra new keys do not matter, and an empty old set lacks nothing.
  return std::any_of(old_keys.begin(), old_keys.end(),
                     [&](const std::string& k) { return new_keys.count(k) == 0; });
}

// Takes the lock that marks WRITTEN.LST as being rewritten; a few tries, as
// another node saves in a moment.
bool open_locked(platform::SafeWriter* w, const std::string& path) {
  // Only a sharing conflict is worth waiting for; another error ends the tries at once. 50 waits
  // of 100 ms make about 5 seconds before giving up.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int r = w->open(path, true, platform::kDenyWrite);
    if (r == platform::kFileOk) return true;
    if (r != platform::kFileShared) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

std::string content_hash(std::string_view bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * sizeof digest);
  // The high four bits go first: the byte 0xAF becomes "af".
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string written_list_path(std::string_view root) {
  // Trailing backslashes go first, so the root "C:\" gives "C:\WRITTEN.LST" and not a doubled
  // backslash.
  std::string r(root);
  while (!r.empty() && r.back() == '\\') r.pop_back();
  return r + "\\WRITTEN.LST";
}

std::string backup_folder(std::string_view root) {
  std::string r(root);
  while (!r.empty() && r.back() == '\\') r.pop_back();
  return r + "\\BACKUP";
}

std::string written_key(std::string_view dos_path) {
  std::string full;
  if (platform::dos_fullpath(dos_path, &full) == platform::kPathOk) return full;
  // A path that cannot be resolved is keyed by its own spelling, so another spelling of the same
  // file will not find it.
  return upper(dos_path);
}

std::string WrittenList::format(const std::map<std::string, WrittenRecord>& recs) {
  std::string out =
      "; What YORL last wrote to each PCBoard file: size, SHA-256, mark, fields, path.\n"
      "; Marks: - written by YORL, P imported by primer, H held (too large for the database).\n"
      "; Marks: ? only the contents about to be written are known (next).\n"
      "; Fields: eol=lf bare LF line ends, ctrlz=1 a final Ctrl-Z, mtime_ns and ino the\n"
      "; file's time and inode with these contents, next=<size>:<SHA-256> contents about\n"
      "; to be put in place.\n";
  char head[48];
  for (const auto& [path, rec] : recs) {
    std::snprintf(head, sizeof head, "%llu ", static_cast<unsigned long long>(rec.size));
    out += head;
    out += rec.hash;
    out += ' ';
    out += rec.mark;
    out += ' ';
    if (rec.layout.lf) out += "eol=lf ";
    if (rec.layout.ctrl_z) out += "ctrlz=1 ";
    // Time and inode are written as a pair. Without an inode the time is left out too, as
    // record_stands refuses such a record anyway.
    if (rec.inode != 0) {
      std::snprintf(head, sizeof head, "mtime_ns=%lld ino=%llu ",
                    static_cast<long long>(rec.mtime_ns),
                    static_cast<unsigned long long>(rec.inode));
      out += head;
    }
    if (!rec.next_hash.empty()) {
      std::snprintf(head, sizeof head,
                    "next=%llu:", static_cast<unsigned long long>(rec.next_size));
      out += head;
      out += rec.next_hash;
      out += ' ';
    }
    // Fields must precede the path, because parse takes all from the first word that is no field
    // to the end of the line as the path, blanks included.
    for (const auto& [name, value] : rec.other_fields) out += name + "=" + value + " ";
    out += path;
    out += '\n';
  }
  return out;
}

std::map<std::string, WrittenRecord> WrittenList::parse(std::string_view text) {
  std::map<std::string, WrittenRecord> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) lf = text.size();
    std::string_view line = trim(text.substr(at, lf - at));
    at = lf + 1;
    if (line.empty() || line[0] == ';') continue;
    // size, hash, mark, path: a damaged line is passed over.
    const size_t s1 = line.find(' ');
    if (s1 == std::string_view::npos) continue;
    const size_t s2 = line.find(' ', s1 + 1);
    // The mark is one character between two blanks. In "5 <hash> - C:\A" s1 is 1, s2 is 66, the
    // mark stands at 67, its blank at 68 and the rest starts at 69.
    if (s2 == std::string_view::npos || s2 + 3 > line.size() || line[s2 + 2] != ' ') continue;
    WrittenRecord rec;
    bool ok = s1 > 0;
    for (char c : line.substr(0, s1)) {
      // The loop runs on after a bad character; the meaningless size is not used, as the line is
      // dropped further down.
      if (c < '0' || c > '9') ok = false;
      rec.size = rec.size * 10 + static_cast<uint64_t>(c - '0');
    }
    rec.hash = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    rec.mark = line[s2 + 1];
    std::string_view rest = line.substr(s2 + 3);
    // The fields before the path: words with a "=", which no DOS path holds.
    for (;;) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      const std::string_view word = rest.substr(0, rest.find(' '));
      const size_t eq = word.find('=');
      if (eq == std::string_view::npos || !field_name(word.substr(0, eq))) break;
      read_field(word.substr(0, eq), word.substr(eq + 1), &rec);
      rest.remove_prefix(word.size());
    }
    const std::string_view path = trim(rest);
    if (!ok || rec.hash.size() != 64 || path.empty()) continue;
    // When a path occurs twice, the later line wins.
    out[upper(path)] = rec;
  }
  return out;
}

int WrittenList::load(std::string_view root) {
  root_ = std::string(root);
  // Changes not yet saved are dropped here as well.
  recs_.clear();
  changed_.clear();
  unreadable_ = false;
  std::string text;
  const int r = read_whole_file(written_list_path(root_), &text);
  // A missing list leaves unreadable_ false, so save may create it.
  if (r == platform::kFileNotFound) return 0;
  if (r != 0) {
    unreadable_ = true;
    return -1;
  }
  recs_ = parse(text);
  return 0;
}

const WrittenRecord* WrittenList::find(std::string_view dos_path) const {
  // The pointer returned leads into recs_. load and a successful save replace that map, so it must
  // not be kept across them.
  auto it = recs_.find(written_key(dos_path));
  return it == recs_.end() ? nullptr : &it->second;
}

void WrittenList::set(std::string_view dos_path, const WrittenRecord& rec) {
  const std::string key = written_key(dos_path);
  recs_[key] = rec;
  // The whole record is kept, not the difference: save puts it over whatever another node stored
  // for the same path.
  changed_[key] = rec;
}

void WrittenList::set(std::string_view dos_path, std::string_view contents, char mark,
                      const FileLayout& layout) {
  set(dos_path, WrittenRecord(contents.size(), content_hash(contents), mark, layout));
}

void WrittenList::set_next(std::string_view dos_path, uint64_t size, const std::string& hash) {
  // set passes this key through written_key once more, so written_key has to return a key of its
  // own unchanged.
  const std::string key = written_key(dos_path);
  auto it = recs_.find(key);
  // parse drops a line whose hash is not 64 characters long, so the placeholder needs its full
  // length.
  WrittenRecord rec =
      it != recs_.end() ? it->second : WrittenRecord(0, std::string(64, '0'), kWrittenUnknown);
  rec.next_size = size;
  rec.next_hash = hash;
  set(key, rec);
}

void WrittenList::clear_next(std::string_view dos_path) {
  const std::string key = written_key(dos_path);
  auto it = recs_.find(key);
  // Returning early keeps the list from becoming dirty when there is no pending mark to drop.
  if (it == recs_.end() || it->second.next_hash.empty()) return;
  WrittenRecord rec = it->second;
  rec.next_size = 0;
  rec.next_hash.clear();
  set(key, rec);
}

const WrittenRecord* WrittenList::settled(std::string_view dos_path, std::string_view current) {
  const std::string key = written_key(dos_path);
  auto it = recs_.find(key);
  if (it == recs_.end()) return nullptr;
  const WrittenRecord& rec = it->second;
  // Only the first next_size bytes are hashed, so lines appended after the write do not hide it.
  // With a pending size of 100 and 130 bytes in current, the first 100 are compared; on a match
  // the record gets size 100, and pcb_check on all 130 bytes then says kChanged.
  if (!rec.next_hash.empty() && rec.next_size <= current.size() &&
      content_hash(current.substr(0, rec.next_size)) == rec.next_hash) {
    // Built anew, the record loses its pending mark, time, inode and other fields. The change is
    // in memory only until save is called.
    WrittenRecord now(rec.next_size, rec.next_hash, kWrittenByYorl, rec.layout);
    set(key, now);
    it = recs_.find(key);
  }
  // A "?" record whose pending contents did not match says nothing about the file and is reported
  // as no record.
  return it->second.mark == kWrittenUnknown ? nullptr : &it->second;
}

int WrittenList::save() {
  // With nothing changed this succeeds even when the list could not be read.
  if (changed_.empty()) return 0;
  if (unreadable_ || root_.empty()) return -1;
  const std::string path = written_list_path(root_);
  platform::SafeWriter w;
  if (!open_locked(&w, path)) return -1;
  // Under the lock: what other programs saved since, plus the changes here.
  std::string text;
  // The read must follow the lock: read earlier, the text could miss a record another node saved
  // in between, and the rewrite would then drop it.
  const int r = read_whole_file(path, &text);
  if (r != 0 && r != platform::kFileNotFound) return -1;
  std::map<std::string, WrittenRecord> merged = parse(text);
  for (const auto& [key, rec] : changed_) merged[key] = rec;
  const std::string out = format(merged);
  // A failure up to and including the commit leaves recs_ and changed_ as they were, so save can
  // be called again.
  if (w.file().write(out.data(), out.size()) != static_cast<long>(out.size())) return -1;
  if (w.commit() != 0) return -1;
  recs_ = std::move(merged);
  changed_.clear();
  return 0;
}

bool pcb_holds_more(PcbFileKind kind, std::string_view old_bytes, std::string_view new_bytes) {
  switch (kind) {
    case PcbFileKind::kDirList:
      return lacks(dirlst_keys(old_bytes), dirlst_keys(new_bytes));
    case PcbFileKind::kDlPathList:
      return lacks(line_set(old_bytes, true), line_set(new_bytes, true));
    // Unlike the path list, menu lines are compared with their case, so a line that differs only
    // in case counts as dropped.
    case PcbFileKind::kDirMenu:
      return lacks(line_set(old_bytes, false), line_set(new_bytes, false));
    case PcbFileKind::kDirFile:
      return lacks(dir_names(old_bytes), dir_names(new_bytes));
  }
  return false;
}

bool record_stands(const WrittenRecord& rec, const platform::FileIdentity& id) {
  // A pending mark plays no part here; settled deals with it.
  return rec.mark != kWrittenUnknown && rec.inode != 0 && rec.inode == id.inode &&
         rec.mtime_ns == id.mtime_ns && rec.size == id.size;
}

WrittenRecord written_record(uint64_t size, const std::string& hash, const FileLayout& layout,
                             const platform::FileIdentity& id) {
  WrittenRecord rec(size, hash, kWrittenByYorl, layout);
  // An identity that is not the new contents' (none taken) is not kept.
  if (id.size == size) {
    // Otherwise the inode stays 0, record_stands returns false, and the file has to be judged by
    // its contents.
    rec.mtime_ns = id.mtime_ns;
    rec.inode = id.inode;
  }
  return rec;
}

PcbCheck pcb_check_standing(const WrittenRecord& rec) {
  // The verdict starts as kWrite and stays so for marks other than held and imported. That
  // includes "?", which has to be ruled out before the call, as pcb_check and record_stands do.
  PcbCheck c;
  c.exists = true;
  if (rec.mark == kWrittenHeld) {
    c.verdict = PcbVerdict::kHeld;
  } else if (rec.mark == kWrittenImported) {
    c.verdict = PcbVerdict::kWriteBackup;
  }
  return c;
}

PcbCheck pcb_check(const WrittenRecord* rec, bool exists, std::string_view current,
                   std::string_view new_bytes, PcbFileKind kind) {
  PcbCheck c;
  c.exists = exists;
  // This comes before the record is looked at, so a missing file may be written even if it was
  // marked held.
  if (!exists) return c;
  if (rec != nullptr && rec->mark == kWrittenUnknown) rec = nullptr;
  if (rec != nullptr) {
    // The size is compared first, which saves hashing a file whose length already differs.
    const bool same = rec->size == current.size() && rec->hash == content_hash(current);
    if (same) return pcb_check_standing(*rec);
    // Held and imported files end here too once their contents differ; new_bytes is not consulted
    // for a file with a usable record.
    c.verdict = PcbVerdict::kChanged;
    return c;
  }
  // Without a record only the names can tell: a file that names nothing beyond new_bytes may be
  // replaced after a backup.
  c.verdict = pcb_holds_more(kind, current, new_bytes) ? PcbVerdict::kUnknownMore
                                                       : PcbVerdict::kWriteBackup;
  return c;
}

}  // namespace yorl
