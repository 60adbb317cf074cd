// File and directory helpers on the host layer's DOS file services.
#include "core/fileutil.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace yorl {

namespace {

bool is_root(const std::string& p) { return p.size() == 3 && p[1] == ':' && p[2] == '\\'; }

// Steps shared by chkpath and makepath: the drive put in front when missing,
// a backslash after the ':', upper case.
std::string normalise(const char* path) {
  std::string p = path == nullptr ? "" : path;
  if (p.size() < 2 || p[1] != ':') {
    char buf[3] = {platform::get_current_drive(), ':', '\0'};
    p.insert(0, buf);
  }
  if (p.size() < 3 || p[2] != '\\') p.insert(2, "\\");
  for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return p;
}

// Selects the drive and reads it back, then returns to the drive that was
// current: a selection that does not take effect marks an invalid drive.
bool drive_valid(char letter) {
  char remembered = platform::get_current_drive();
  platform::set_current_drive(letter);
  char now = platform::get_current_drive();
  platform::set_current_drive(remembered);
  return now == letter;
}

// Looks a normalised path up as a directory or file. With file_rule set, a
// path holding a '.' is taken to name a file and its directory is checked.
int16_t check_normalised(std::string p, bool file_rule) {
  if (!drive_valid(p[0])) return -2;
  if (file_rule && p.find('.') != std::string::npos) {
    size_t slash = p.rfind('\\');
    // A file in the root leaves "X:"; that directory is the root itself.
    p.erase(slash == 2 ? 3 : slash);
  }
  if (is_root(p)) return 1;
  if (p.back() == '\\') return 0;  // an empty name matches nothing
  platform::DirSearch search;
  return search.first(p, platform::kAttrDirectory) == 0 ? 1 : 0;
}

}  // namespace

int16_t fexist(const char* name) {
  platform::DirSearch search;
  return search.first(name == nullptr ? "" : name, 0) == 0 ? 1 : 0;
}

int16_t ferase(const char* name) {
  return platform::dos_unlink(name == nullptr ? "" : name) == 0 ? 0 : -1;
}

int16_t chkpath(const char* path) { return check_normalised(normalise(path), true); }

int16_t makepath(const char* path) {
  std::string p = normalise(path);
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  int16_t r = check_normalised(p, true);
  if (r != 0) return r;
  // Walk the levels: every backslash after the root's ends one. A level is
  // always a directory, so it is checked as one even when its name holds a
  // dot; the whole path is checked as chkpath would after each level.
  size_t pos = 2;
  for (;;) {
    size_t next = p.find('\\', pos + 1);
    std::string level = next == std::string::npos ? p : p.substr(0, next);
    // A level that cannot be made ends the walk: the levels below it cannot
    // be made either, and the host layer's last failure keeps the cause of
    // the first (a read-only disk, say), not "missing" from those after it.
    if (check_normalised(level, false) == 0 && platform::dos_mkdir(level) != 0) {
      const platform::FileFailure why = platform::last_file_failure();
      const bool there = check_normalised(level, false) != 0;  // made meanwhile
      platform::restore_file_failure(why);
      if (!there) return 0;
    }
    r = check_normalised(p, true);
    if (r != 0 || next == std::string::npos) return r;
    pos = next;
  }
}

int16_t readlines(platform::DosFile& file, char* buf, int count) {
  if (count > 100) count = 100;
  if (count < 1) return 0;
  size_t want = static_cast<size_t>(count) * 80;
  size_t got = 0;
  while (got < want) {
    long n = file.read(buf + got, want - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  size_t whole = 0;
  int lines = 0;
  for (size_t i = 0; i < got && lines < count - 1; ++i) {
    if (buf[i] == '\n') {
      whole = i + 1;
      ++lines;
    }
  }
  if (whole < got) file.seek(-static_cast<long>(got - whole), SEEK_CUR);
  return static_cast<int16_t>(whole);
}

int16_t f_noeof(const char* name) {
  platform::DosFile f;
  if (f.open(name == nullptr ? "" : name, platform::kOpenUpdate, false, platform::kDenyWrite) !=
      platform::kFileOk) {
    return -1;
  }
  long size = f.size();
  if (size < 0) return -1;
  if (size == 0) return 0;
  unsigned char last = 0;
  if (f.seek(size - 1, SEEK_SET) < 0 || f.read(&last, 1) != 1) return -1;
  if (last != 26) return 0;
  if (f.seek(size - 1, SEEK_SET) < 0 || f.write("\r\n", 2) != 2) return -1;
  return f.close() == 0 ? 1 : -1;
}

int read_whole_file(std::string_view dos_path, std::string* out) {
  platform::DosFile f;
  const int r = f.open(dos_path, platform::kOpenRead, false, platform::kDenyNone);
  if (r != platform::kFileOk) return r;
  out->clear();
  // Straight into the string, in one read when the size holds.
  const long size = f.size();
  size_t have = 0;
  out->resize(static_cast<size_t>(size > 0 ? size : 0) + 65536);
  for (;;) {
    if (out->size() - have < 65536) out->resize(out->size() * 2);
    const long n = f.read(out->data() + have, out->size() - have);
    if (n < 0) {
      out->clear();
      return -5;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  out->resize(have);
  return f.error() ? -5 : 0;
}

}  // namespace yorl
