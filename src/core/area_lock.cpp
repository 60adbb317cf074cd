// The per-area lock, counted within the process over one lock file per
// conference.
#include "core/area_lock.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "core/conf_paths.h"
#include "platform/byte_lock.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace yorl {

namespace {

namespace con = platform;

struct Holders {
  int shared = 0;
  int exclusive = 0;
};

struct LockFile {
  con::ByteLockFile file;
  int holders = 0;  // areas of it held in this process
};

struct Registry {
  std::map<std::string, LockFile> files;  // by the lock file's host path
  std::map<std::string, Holders> areas;   // by "host path|area"
};

// Never destroyed: a lock still held when the program ends (a global's
// destructor releasing it) must find the registry there. The host locks go
// with the process.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

std::string area_key(const std::string& file, int area) {
  return file + "|" + std::to_string(area);
}

}  // namespace

std::string area_lock_path(std::string_view root, int conference) {
  return conference_folder(root, conference) + "\\AREAS.LCK";
}

int area_lock_shared_tries() { return kAreaLockSharedTries; }

int AreaLock::take(std::string_view root, int conference, int area, bool exclusive, int tries) {
  release();
  if (area < 0) return con::kFileBadPath;
  Registry& reg = registry();
  const std::string dos = area_lock_path(root, conference);
  // By the host file: the same DOS path under another drive map (a test's
  // next board) is another lock file.
  std::string path;
  const int resolved = con::dos_to_host(dos, &path);
  if (resolved != con::kPathOk)
    return resolved == con::kPathInvalidDrive ? con::kFileInvalidDrive : con::kFileNotFound;
  LockFile& lf = reg.files[path];
  con::ByteLockFile* file = &lf.file;
  // Opened afresh while this process holds none of its areas, so a lock
  // file removed meanwhile is made again rather than locked in the void.
  if (lf.holders == 0) file->close();
  if (!file->is_open()) {
    const int r = file->open(dos);
    if (r != con::kFileOk) return r;
  }
  const std::string key = area_key(path, area);
  Holders& h = reg.areas[key];
  // Held here already in a kind at least as strong: nothing to ask the host.
  const bool have = h.exclusive > 0 || (!exclusive && h.shared > 0);
  if (!have) {
    for (int attempt = 1;; ++attempt) {
      const int r = file->lock(area, exclusive);
      if (r == con::kFileOk) break;
      if (attempt >= tries) {
        if (h.shared == 0 && h.exclusive == 0) reg.areas.erase(key);
        return r;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kAreaLockPauseMs));
    }
  }
  if (exclusive)
    ++h.exclusive;
  else
    ++h.shared;
  ++lf.holders;
  key_ = key;
  exclusive_ = exclusive;
  return con::kFileOk;
}

void AreaLock::release() {
  if (key_.empty()) return;
  Registry& reg = registry();
  auto it = reg.areas.find(key_);
  if (it != reg.areas.end()) {
    Holders& h = it->second;
    if (exclusive_)
      --h.exclusive;
    else
      --h.shared;
    const size_t bar = key_.rfind('|');
    const std::string path = key_.substr(0, bar);
    const long area = std::stol(key_.substr(bar + 1));
    LockFile& lf = reg.files[path];
    if (h.exclusive == 0 && h.shared == 0)
      lf.file.unlock(area);
    else if (h.exclusive == 0 && exclusive_)
      lf.file.lock(area, false);  // back to the shared lock the others hold
    --lf.holders;
    if (h.exclusive == 0 && h.shared == 0) reg.areas.erase(it);
  }
  key_.clear();
}

namespace {

// The editing locks this process holds, by "host path|area".
std::set<std::string>& edit_keys() {
  static std::set<std::string>* keys = new std::set<std::string>;
  return *keys;
}

// The key of an area's editing lock; "" when the lock file has no host path.
std::string edit_key(std::string_view root, int conference, int area) {
  std::string path;
  if (con::dos_to_host(area_lock_path(root, conference), &path) != con::kPathOk) return {};
  return area_key(path, area);
}

}  // namespace

int AreaEditLock::take(std::string_view root, int conference, int area) {
  release();
  if (area < 0) return con::kFileBadPath;
  const std::string key = edit_key(root, conference, area);
  if (key.empty()) return con::kFileBadPath;
  // A lock file of its own: a lock of another open file, also in this
  // process, stands in its way as another program's would.
  auto file = std::make_unique<con::ByteLockFile>();
  int r = file->open(area_lock_path(root, conference));
  if (r != con::kFileOk) return r;
  r = file->lock(kAreaEditLockBase + area, true);
  if (r != con::kFileOk) return r;
  file_ = file.release();
  key_ = key;
  edit_keys().insert(key_);
  return con::kFileOk;
}

void AreaEditLock::release() {
  if (key_.empty()) return;
  edit_keys().erase(key_);
  delete static_cast<con::ByteLockFile*>(file_);
  file_ = nullptr;
  key_.clear();
}

bool area_edited_elsewhere(std::string_view root, int conference, int area) {
  if (area < 0) return false;
  const std::string key = edit_key(root, conference, area);
  if (key.empty() || edit_keys().count(key) != 0) return false;
  con::ByteLockFile probe;
  if (probe.open(area_lock_path(root, conference)) != con::kFileOk) return false;
  const bool held = probe.lock(kAreaEditLockBase + area, false) == con::kFileShared;
  probe.unlock(kAreaEditLockBase + area);
  return held;
}

// ---- The area list's hold and write lock -----------------------------------

namespace {

con::ByteLockFile* lock_file(void* p) { return static_cast<con::ByteLockFile*>(p); }

}  // namespace

AreaListHold::AreaListHold() : file_(new con::ByteLockFile) {}

AreaListHold::~AreaListHold() {
  release();
  delete lock_file(file_);
}

int AreaListHold::take(std::string_view root, int conference, int tries) {
  release();
  con::ByteLockFile* file = lock_file(file_);
  const int r = file->open(area_lock_path(root, conference));
  if (r != con::kFileOk) return r;
  for (int attempt = 1;; ++attempt) {
    const int got = file->lock(kAreaListHoldByte, false);
    if (got == con::kFileOk) break;
    if (attempt >= tries) {
      file->close();
      return got;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kAreaLockPauseMs));
  }
  held_ = true;
  return con::kFileOk;
}

int AreaListHold::take_alone(std::string_view root, int conference) {
  if (alone_) return con::kFileOk;
  con::ByteLockFile* file = lock_file(file_);
  shared_before_ = held_;
  if (!held_) {
    const int r = file->open(area_lock_path(root, conference));
    if (r != con::kFileOk) return r;
  }
  // On a shared hold of this file the lock changes its kind in one step: no
  // other program can slip in between.
  const int r = file->lock(kAreaListHoldByte, true);
  if (r != con::kFileOk) {
    if (!held_) file->close();
    return r;
  }
  held_ = true;
  alone_ = true;
  return con::kFileOk;
}

void AreaListHold::end_alone() {
  if (!alone_) return;
  alone_ = false;
  if (shared_before_) {
    lock_file(file_)->lock(kAreaListHoldByte, false);
  } else {
    lock_file(file_)->close();
    held_ = false;
  }
}

void AreaListHold::release() {
  if (!held_) return;
  lock_file(file_)->close();
  held_ = alone_ = shared_before_ = false;
}

AreaListWriteLock::AreaListWriteLock(std::string_view root, int conference, int tries)
    : file_(new con::ByteLockFile) {
  con::ByteLockFile* file = lock_file(file_);
  if (file->open(area_lock_path(root, conference)) != con::kFileOk) return;
  for (int attempt = 1;; ++attempt) {
    if (file->lock(kAreaListWriteByte, true) == con::kFileOk) {
      held_ = true;
      return;
    }
    if (attempt >= tries) {
      busy_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kAreaListWritePauseMs));
  }
}

AreaListWriteLock::~AreaListWriteLock() { delete lock_file(file_); }

}  // namespace yorl
