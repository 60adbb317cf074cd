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

// Attempts a shared take makes by default (yorl loading an area while a
// shell tool rewrites it; the rewrite takes a moment) and the pause between
// attempts. Defaults: 100 attempts, 100 ms apart.
inline constexpr int kAreaLockSharedTries = 100;
inline constexpr int kAreaLockPauseMs = 100;
int area_lock_shared_tries();

}  // namespace yorl
