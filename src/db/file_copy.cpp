// The physical file copy of the copy and move commands.
#include "db/file_copy.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "board/report.h"
#include "board/session.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/heap.h"

namespace yorl {

namespace con = platform;

namespace {

DosExtendedError last_error;
long buffer_override = 0;

// DOS extended error codes, classes, actions and loci for the failures the
// host layer reports.
constexpr uint8_t kErrFileNotFound = 0x02, kErrPathNotFound = 0x03, kErrInvalidDrive = 0x0F,
                  kErrWriteFault = 0x1D, kErrReadFault = 0x1E, kErrSharing = 0x20,
                  kErrInvalidHandle = 0x06;
constexpr uint8_t kClassNotFound = 0x08, kClassLocked = 0x0A, kClassMedia = 0x0B,
                  kClassApplication = 0x07;
constexpr uint8_t kActionDelayRetry = 0x02, kActionUser = 0x03, kActionAbort = 0x04;
constexpr uint8_t kLocusUnknown = 0x01, kLocusBlock = 0x02;

void note_open_failure(int result) {
  switch (result) {
    case con::kFileInvalidDrive:
      last_error = {kErrInvalidDrive, kClassNotFound, kActionUser, kLocusBlock};
      break;
    case con::kFileShared:
      last_error = {kErrSharing, kClassLocked, kActionDelayRetry, kLocusBlock};
      break;
    case con::kFileBadPath:
      last_error = {kErrPathNotFound, kClassNotFound, kActionUser, kLocusBlock};
      break;
    default:
      last_error = {kErrFileNotFound, kClassNotFound, kActionUser, kLocusBlock};
      break;
  }
}

// The drive letter of a DOS path ('A'..'Z'); the current drive for a path
// without one.
char drive_of(const char* path) {
  if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  return con::get_current_drive();
}

long buffer_size() {
  if (buffer_override > 0) return buffer_override;
  long long avail = con::far_coreleft();
  long long size = avail / 10 * 9;
  if (size > kCopyBufferMax) size = kCopyBufferMax;
  if (size < 0) size = 0;
  return static_cast<long>(size);
}

// A popup line of the full screen holds 80 - 6 - 2 columns.
constexpr size_t kPopupLineMax = 72;

// The cause of a failure the host layer gave no words for, from the DOS
// error code the copy recorded.
std::string dos_error_words(uint8_t code) {
  struct Words {
    uint8_t code;
    const char* text;
  };
  static constexpr Words kWords[] = {
      {kErrFileNotFound, "The file or its folder does not exist."},
      {kErrPathNotFound, "The path is too long or holds a name DOS does not allow."},
      {kErrInvalidDrive, "Its drive is not one of YORL_DRIVES."},
      {kErrSharing, "Another program holds the file's lock."},
      {kErrReadFault, "The file could not be read."},
      {kErrWriteFault, "The file could not be written."},
  };
  for (const Words& w : kWords)
    if (w.code == code) return w.text;
  return "The file could not be copied.";
}

// Releases the copy buffer on every way out.
struct Buffer {
  char* p = nullptr;
  ~Buffer() {
    if (p != nullptr) con::far_free(p);
  }
};

}  // namespace

DosExtendedError last_copy_error() { return last_error; }

void set_copy_buffer_size(long bytes) { buffer_override = bytes; }

int16_t copyerror(Session& s, const char* text, const char* file) {
  // The file and the cause in words: the registers of DOS's extended error
  // information mean nothing to a sysop on this host. The code stays the
  // result, for the callers.
  std::string cause = con::last_file_failure_text();
  if (cause.empty()) cause = dos_error_words(last_error.code);
  // Only a person at a terminal is asked for a key; a scripted run logs the
  // popup and goes on.
  const bool ask = s.report().interactive();
  std::string full = no_commas(text) + "," + (ask ? "Press any key" : "") + ",,";
  if (file != nullptr) {
    std::string path = file;
    if (path.size() > kPopupLineMax) path = "..." + path.substr(path.size() - (kPopupLineMax - 3));
    full += no_commas(path) + ",";
  }
  full += no_commas(cause) + ",";
  s.report().popup({full, Tone::kError, ask ? Wait::kKey : Wait::kNone, 2000});
  return last_error.code;
}

int16_t fcopy(Session& s, const char* source, const char* destination) {
  if (fexist(destination)) return kCopyExists;
  con::FindData src_info;
  con::clear_file_failure();
  if (con::dos_stat(source, &src_info) != 0 || (src_info.attrib & con::kAttrDirectory) != 0) {
    // A link out of the drives is there but never read: said, and no
    // missing source (whose entry a copy takes and a move deletes).
    if (con::last_file_cause() == con::kCauseOutsideDrives) {
      note_open_failure(con::kFileNotFound);
      copyerror(s, "Error Opening Source File", source);
      return kCopyReadFail;
    }
    return kCopyNoSource;
  }
  // The time the copy keeps; a source whose time cannot be read is copied
  // all the same (the copy then has the time of its writing).
  con::FileStamp stamp;
  std::string source_host;
  const bool have_time = con::dos_to_host(source, &source_host) == con::kPathOk &&
                         con::file_stamp(source_host, &stamp) == 0;
  const long long free_bytes = con::dos_disk_free(drive_of(destination));
  if (free_bytes < static_cast<long long>(src_info.size)) {
    s.report().error("Disk Full,,,Destination Disk Full.,Free Space and Retry Operation,", 2000);
    return kCopyWriteFail;
  }
  const long size = buffer_size();
  Buffer buf;
  if (size > 0) buf.p = static_cast<char*>(con::far_malloc(static_cast<size_t>(size) + 100));
  if (buf.p == nullptr) {
    s.report().error("File Copy Error,,,Couldn't Allocate space for buffer,", 2000);
    return kCopyNoBuffer;
  }
  s.report().tick();

  con::clear_file_failure();
  con::DosFile in;
  int r = in.open(source, con::kOpenRead, false);
  if (r != con::kFileOk) {
    note_open_failure(r);
    copyerror(s, "Error Opening Source File", source);
    return kCopyNoSource;
  }
  // The bytes go to a temporary file beside the destination that takes the
  // destination's name only when complete; an early return drops it.
  con::SafeWriter out;
  r = out.open(destination, false);
  if (r != con::kFileOk) {
    note_open_failure(r);
    copyerror(s, "Error Creating File", destination);
    in.close();
    return kCopyCantCreate;
  }
  if (have_time) out.set_modified_time(stamp.mtime_ns);
  int16_t result = kCopyDone;
  for (;;) {
    const long got = in.read(buf.p, static_cast<size_t>(size));
    if (got < 0 || in.error()) {
      last_error = {kErrReadFault, kClassMedia, kActionAbort, kLocusBlock};
      copyerror(s, "Error Reading Source File", source);
      result = kCopyReadFail;
      break;
    }
    if (got > 0) {
      const long put = out.file().write(buf.p, static_cast<size_t>(got));
      if (put < 0) {
        last_error = {kErrWriteFault, kClassMedia, kActionAbort, kLocusBlock};
        copyerror(s, "Error Writing to Dest File", destination);
        result = kCopyWriteFail;
        break;
      }
      if (put < got) {
        s.report().error("Destination Disk Full,,,Free disk space and retry operation.,", 2000);
        result = kCopyWriteFail;
        break;
      }
    }
    if (got < size) break;
  }
  if (in.close() != 0) {
    last_error = {kErrInvalidHandle, kClassApplication, kActionAbort, kLocusUnknown};
    copyerror(s, "Error Closing Source File", source);
    return kCopyCloseSource;
  }
  if (result != kCopyDone) {
    out.abort();
    return result;
  }
  if (out.commit() != 0) {
    last_error = {kErrWriteFault, kClassMedia, kActionAbort, kLocusBlock};
    copyerror(s, "Error Closing Dest File", destination);
    return kCopyCloseDest;
  }
  return kCopyDone;
}

}  // namespace yorl
