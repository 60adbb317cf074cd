// The lock that tells the programs working on a conference's areas apart
// from a shell tool that rewrites an area's database and DIR file at once:
// byte n of the conference's lock file AREAS.LCK (in its database folder,
// beside AREAS.LST) stands for area n (0-based). yorl holds a shared lock
// on an area from the moment it loads the area's entries until it saves or
// drops them (and while it appends to or lists an area's database); any
// number of yorl nodes can hold it at once. A writer that must be alone
// (yorl-files --write-dir) takes the exclusive lock, which it gets only
// while no yorl holds the area, and which makes a yorl that wants to load
// the area wait for it.
//
// Locks are counted per process: a program that holds an area's lock
// already (exclusive or shared) gets a nested one of the same or a weaker
// kind at once, and the host lock is given back when the last holder lets
// go. The host locks die with the process, so a killed program never leaves
// an area locked.
#pragma once

#include <string>
#include <string_view>

namespace yorl {

// "<conference folder>\AREAS.LCK".
std::string area_lock_path(std::string_view root, int conference);

class AreaLock {
 public:
  AreaLock() = default;
  ~AreaLock() { release(); }
  AreaLock(const AreaLock&) = delete;
  AreaLock& operator=(const AreaLock&) = delete;

  // Takes the lock of area `area` of `conference` below database root
  // `root`, trying `tries` times (at least once) the retry pause apart while
  // another program's lock stands in the way. Returns kFileOk (the lock is
  // held until release), kFileShared (another program holds it), or the
  // FileResult of a lock file that cannot be opened (its folder missing or
  // not writable; nothing is held). A lock held already by this object is
  // released first.
  int take(std::string_view root, int conference, int area, bool exclusive, int tries);
  bool held() const { return !key_.empty(); }
  void release();

 private:
  std::string key_;
  bool exclusive_ = false;
};

// The editing lock: whoever may change an area's entries and save them
// over its database (a File Manager on the area) holds the exclusive lock
// on byte kAreaEditLockBase + area of the same lock file, for as long as it
// may save. A second File Manager on the area, in another yorl, does not get
// it and opens the area read-only; programs that would rewrite or append to
// that database behind the editor's back (a copy into the area, a merge of
// its pending file) leave it alone while another program holds it, since
// the editor's save would undo their work. A killed holder's lock is gone
// with it.
inline constexpr long kAreaEditLockBase = 0x100000;

class AreaEditLock {
 public:
  AreaEditLock() = default;
  ~AreaEditLock() { release(); }
  AreaEditLock(const AreaEditLock&) = delete;
  AreaEditLock& operator=(const AreaEditLock&) = delete;

  // Takes the editing lock of area `area` of `conference` without waiting.
  // kFileOk (held until release), kFileShared (another program holds it),
  // or the FileResult of a lock file that cannot be opened (nothing held).
  int take(std::string_view root, int conference, int area);
  bool held() const { return !key_.empty(); }
  void release();

 private:
  std::string key_;
  void* file_ = nullptr;  // the lock file of this holder (platform::ByteLockFile)
};

// True when another program (not one of this program's AreaEditLocks)
// holds the editing lock of the area. A lock file that cannot be opened
// counts as no holder.
bool area_edited_elsewhere(std::string_view root, int conference, int area);

// The area list's two locks, two more bytes of the same lock file.
//
// The hold: whoever works with the numbers of a conference's areas (yorl
// while it has the conference's area list loaded, yorl-files, yorl
// --generate, a copy into one of the conference's areas from another
// conference) holds the shared lock on byte kAreaListHoldByte, and a yorl
// that renumbers the areas (adds, deletes or moves one, renaming the
// databases after it) takes it exclusive for the renumbering, which it gets
// only while no other program holds it: no program ever works on a
// database under a number that has moved on.
//
// The write lock: a program that rewrites AREAS.LST takes the exclusive
// lock on byte kAreaListWriteByte while it reads the file, changes it and
// puts the new one in place (core/area_list_file.h), so two writers never
// drop each other's records. It lives in the lock file rather than on
// AREAS.LST itself, which each write replaces.
inline constexpr long kAreaListHoldByte = 0x200000;
inline constexpr long kAreaListWriteByte = 0x200001;

class AreaListHold {
 public:
  AreaListHold();
  ~AreaListHold();
  AreaListHold(const AreaListHold&) = delete;
  AreaListHold& operator=(const AreaListHold&) = delete;

  // Takes the shared hold of `conference` below database root `root`,
  // trying `tries` times (at least once) the retry pause apart while a
  // renumbering stands in the way. kFileOk (held until release), kFileShared
  // (another program renumbers the areas), or the FileResult of a lock file
  // that cannot be opened (nothing is held). A hold of this object is
  // released first. Its own open file, so another holder in the same process
  // (a test) counts as another program.
  int take(std::string_view root, int conference, int tries);
  // Makes the hold exclusive, without waiting: kFileOk when no other program
  // holds it (the hold is exclusive until end_alone), kFileShared when one
  // does (the hold stays as it was), or the FileResult of a lock file that
  // cannot be opened. Without a shared hold of this object, one on
  // `conference` is opened for the time being.
  int take_alone(std::string_view root, int conference);
  // Back to the shared hold after take_alone (released when there was none).
  void end_alone();
  bool held() const { return held_; }
  bool alone() const { return alone_; }
  void release();

 private:
  void* file_ = nullptr;  // platform::ByteLockFile
  bool held_ = false;
  bool alone_ = false;
  bool shared_before_ = false;
};

// The write lock of a conference's AREAS.LST: taken by the constructor with
// up to `tries` attempts kAreaListWritePauseMs apart, held until the object
// goes. held() false when another writer kept it all the while, or when
// the lock file cannot be opened (its folder missing): the caller writes
// unlocked then, as before the lock existed, rather than not at all.
inline constexpr int kAreaListWriteTries = 100;
inline constexpr int kAreaListWritePauseMs = 50;
class AreaListWriteLock {
 public:
  AreaListWriteLock(std::string_view root, int conference, int tries = kAreaListWriteTries);
  ~AreaListWriteLock();
  AreaListWriteLock(const AreaListWriteLock&) = delete;
  AreaListWriteLock& operator=(const AreaListWriteLock&) = delete;
  bool held() const { return held_; }
  // True when another writer held the lock through every attempt.
  bool busy() const { return busy_; }

 private:
  void* file_ = nullptr;  // platform::ByteLockFile
  bool held_ = false;
  bool busy_ = false;
};

// Attempts a shared take makes by default (yorl loading an area while a
// shell tool rewrites it; the rewrite takes a moment) and the pause between
// attempts. Defaults: 100 attempts, 100 ms apart.
inline constexpr int kAreaLockSharedTries = 100;
inline constexpr int kAreaLockPauseMs = 100;
int area_lock_shared_tries();

}  // namespace yorl
