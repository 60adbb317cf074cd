// The cause of the last failed file operation, kept from the host's errno
// at the point of failure so messages above this layer can name it without
// touching POSIX; and the disk-full seam that makes writes fail as on a
// full disk (YORL_DISK_FULL_AFTER, the append test hook).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_internal.h"

namespace yorl::platform {
namespace {

int g_cause = kCauseNone;
int g_errno = 0;

// Bytes every write of the program may still put on disk (-1: no limit).
// Read once from YORL_DISK_FULL_AFTER; the test hook overrides it.
long long g_disk_budget = -2;  // -2: not read yet
// Bytes appends may still write (-1: no limit).
long long g_append_budget = -1;

long long& disk_budget() {
  if (g_disk_budget == -2) {
    g_disk_budget = -1;
    if (const char* v = std::getenv("YORL_DISK_FULL_AFTER"); v != nullptr && *v != 0) {
      char* end = nullptr;
      long long n = std::strtoll(v, &end, 10);
      if (end != v && *end == 0 && n >= 0) g_disk_budget = n;
    }
  }
  return g_disk_budget;
}

}  // namespace

namespace detail {

void note_failure(int err, bool in_folder) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      g_cause = kCauseDiskFull;
      break;
    case EROFS:
      g_cause = kCauseReadOnlyDisk;
      break;
    case EACCES:
    case EPERM:
      g_cause = in_folder ? kCauseFolderNotWritable : kCauseNoPermission;
      break;
    case ENOENT:
    case ENOTDIR:
      g_cause = kCauseMissing;
      break;
    default:
      g_cause = kCauseOther;
      break;
  }
  g_errno = err;
}

void note_cause(int cause) {
  g_cause = cause;
  g_errno = 0;
}

size_t disk_room(size_t want, bool append) {
  size_t room = want;
  long long& all = disk_budget();
  if (all >= 0 && static_cast<long long>(room) > all) room = static_cast<size_t>(all);
  if (append && g_append_budget >= 0 && static_cast<long long>(room) > g_append_budget)
    room = static_cast<size_t>(g_append_budget);
  return room;
}

void disk_used(size_t n, bool append) {
  long long& all = disk_budget();
  if (all >= 0) all -= static_cast<long long>(n);
  if (append && g_append_budget >= 0) g_append_budget -= static_cast<long long>(n);
}

}  // namespace detail

FileFailure last_file_failure() { return FileFailure{g_cause, g_errno}; }

int last_file_cause() { return g_cause; }

void clear_file_failure() {
  g_cause = kCauseNone;
  g_errno = 0;
}

void restore_file_failure(FileFailure failure) {
  g_cause = failure.cause;
  g_errno = failure.code;
}

std::string file_failure_text(FileFailure failure) {
  switch (failure.cause) {
    case kCauseNone:
      return "";
    case kCauseDiskFull:
      return "The disk is full.";
    case kCauseNoPermission:
      return "Access to the file was denied.";
    case kCauseReadOnlyDisk:
      return "The disk is read-only.";
    case kCauseReadOnlyFile:
      return "The file is read-only.";
    case kCauseFolderNotWritable:
      return "The folder cannot be written.";
    case kCauseMissing:
      return "The file or its folder does not exist.";
    case kCauseShared:
      return "Another program holds the file.";
    case kCauseOutsideDrives:
      return "Its path leads through a link to a place outside the drives (YORL_DRIVES).";
    default:
      break;
  }
  std::string t = failure.code != 0 ? std::strerror(failure.code) : "The system reported an error";
  return t + ".";
}

std::string last_file_failure_text() { return file_failure_text(last_file_failure()); }

void append_fail_after(long bytes) { g_append_budget = bytes < 0 ? -1 : bytes; }

void disk_full_after(long long bytes) { g_disk_budget = bytes < 0 ? -1 : bytes; }

}  // namespace yorl::platform
