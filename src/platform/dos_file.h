// Files and directories in DOS terms: open modes, text mode, sharing modes,
// find first/next with wildcards and attributes, and the safe replacement of
// whole files. All names are DOS paths (see dos_path.h).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content_hash.h"

namespace yorl::platform {

enum OpenMode {
  kOpenRead,         // must exist; read only ("r")
  kOpenWrite,        // created or truncated; write only ("w")
  kOpenAppend,       // created if missing; every write at the end ("a")
  kOpenUpdate,       // must exist; read and write from the start ("r+")
  kOpenUpdateCreate  // created or truncated; read and write ("w+")
};

enum ShareMode {
  kDenyNone,   // no lock
  kDenyWrite,  // a non-waiting exclusive lock: a second deny-write open of
               // the same file fails with kFileShared
};

// Results of DosFile::open (and of other calls that open files).
enum FileResult {
  kFileOk = 0,
  kFileNotFound = -1,  // missing file or directory, or cannot be opened
  kFileInvalidDrive = -2,
  kFileShared = -3,   // sharing violation: another deny-write holder
  kFileBadPath = -4,  // too long or not a valid DOS name
};

// One open file. Buffered; in text mode LF is written as CR LF, and on reading
// CR LF becomes LF and a Ctrl-Z (26) ends the file. Closing (or destruction)
// flushes and releases the lock.
class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  int open(std::string_view dos_path, OpenMode mode, bool text, ShareMode share = kDenyNone);
  // Opens a host path directly (used by the layer itself and by tests).
  int open_host(const std::string& host_path, OpenMode mode, bool text,
                ShareMode share = kDenyNone);
  bool is_open() const { return fd_ >= 0; }
  // Flushes and closes. Returns 0, or -1 when a buffered write failed.
  int close();

  // Raw-ish block I/O (text translation applies in text mode). read returns
  // the bytes read (0 at the end), write the bytes written or -1.
  long read(void* buf, size_t n);
  long write(const void* buf, size_t n);

  // Character and line I/O with the C library's meaning.
  int getc();                       // byte or -1 at the end
  char* gets(char* buf, int size);  // fgets: keeps '\n'; nullptr at end
  int puts(std::string_view s);     // fputs: 0 or -1
  int printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  int vprintf(const char* fmt, va_list ap);
  bool eof() const { return eof_; }
  bool error() const { return error_; }

  // Positions are byte offsets in the file (in text mode too).
  long seek(long offset, int whence);  // SEEK_SET/CUR/END; new position or -1
  long tell();
  long size();                // file length, or -1
  int flush();                // 0 or -1
  int truncate(long length);  // 0 or -1
  int fd() const { return fd_; }
  // True while the open file is still the one that stands under its host
  // name (not deleted or replaced since it was opened). Writers that append
  // under a deny-write lock check this after taking the lock, so an append
  // never lands in a file another program has just removed.
  bool still_at_path() const;
  const std::string& host_path() const { return host_; }

 private:
  int fd_ = -1;
  bool text_ = false;
  bool append_ = false;
  bool eof_ = false;
  bool error_ = false;
  bool saw_ctrlz_ = false;
  std::string host_;
  // Read buffer [rpos_, rlen_) and pending write bytes.
  std::string rbuf_;
  size_t rpos_ = 0;
  std::string wbuf_;
  long rbuf_filepos_ = 0;  // file offset of rbuf_[0]
  bool safe_ = false;      // the temporary file of a SafeWriter (failure hook)
  int fill();
  int flush_write();
  // Writes bytes to the descriptor (the disk-full seam and the failure
  // record applied). 0, or -1.
  int write_out(const char* p, size_t size);
  void drop_read();
  int sync_for_write();
  int raw_getc();
  long put_bytes(const char* p, size_t n);
  friend class SafeWriter;
};

// DOS file attributes.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

struct FindData {
  std::string name;  // upper-cased 8.3 name
  // The size as DOS gives it, 32 bits: a larger file shows 0xFFFFFFFF and
  // too_large is set, so a caller can tell it from a file of just that size.
  uint32_t size = 0;
  bool too_large = false;
  uint16_t date = 0;  // packed DOS date
  uint16_t time = 0;  // packed DOS time
  uint8_t attrib = 0;
};

// Directory search with DOS wildcard rules ('*' ends the base or extension
// part, '?' matches one character or none at the end of a part, "*.*" also
// matches names without an extension). An attribute set of 0 finds ordinary
// files only; kAttrDirectory adds directories; kAttrHidden / kAttrSystem add
// those. Host names starting with '.' count as hidden; host names that are not
// valid 8.3 names are never found, and skipped() tells how many were passed
// over. A pattern without wildcards (and attributes without kAttrHidden)
// names one file: it is looked up rather than listed, and skipped() and
// unnamed_files() then count nothing.
class DirSearch {
 public:
  // 0 and the first hit in data(), or -1 when nothing matches (or the
  // directory does not exist), -2 for an invalid drive.
  int first(std::string_view dos_pattern, uint8_t attrs);
  int next();  // 0 and the next hit, or -1 at the end
  const FindData& data() const { return data_; }
  int skipped() const { return skipped_; }
  // Host names of the plain files of the folder that were passed over
  // because they have no DOS name ("a long name.zip"), sorted; hidden host
  // files (a leading ".") are not among them.
  const std::vector<std::string>& unnamed_files() const { return unnamed_; }
  // Host names of the folder's symbolic links that lead outside the drives
  // (YORL_DRIVES) and match the pattern, which the search passed over
  // (dos_path.h kPathOutside), in the order met: visible (no leading ".")
  // links to files, and to folders when the search is for folders. A search
  // for one name that found only such a link returns -1 with the host
  // layer's last failure kCauseOutsideDrives.
  const std::vector<std::string>& outside_links() const { return outside_; }
  // Host path of the current hit.
  std::string host_path() const;

  // One hit: its host name and what a DOS search reports of it.
  struct Hit {
    std::string host_name;
    FindData data;
  };

 private:
  std::string dir_host_;
  std::vector<Hit> entries_;
  size_t pos_ = 0;
  int skipped_ = 0;
  std::vector<std::string> unnamed_;
  std::vector<std::string> outside_;
  FindData data_;
};

// True when name (an 8.3 name) matches pattern under DOS wildcard rules.
bool dos_wildmatch(std::string_view pattern, std::string_view name);

// Rename (or move within one drive's host file system), delete, make one
// directory level, remove a directory. 0 on success, -1 on failure
// (kFileInvalidDrive for an unmapped drive).
int dos_rename(std::string_view from, std::string_view to);
int dos_unlink(std::string_view path);
int dos_mkdir(std::string_view path);
int dos_rmdir(std::string_view path);
// Test hook: the next `n` renames succeed and the one after them fails as a
// rename onto another file system does; later ones succeed again (-1 = no
// injected failure).
void dos_rename_fail_after(long n);
// File attributes / size / packed date and time of one path; -1 when missing.
int dos_stat(std::string_view path, FindData* out);
// The size, modification time and inode of the regular file at a DOS path
// (platform/content_hash.h). 0; -1 when it is missing, no regular file, a
// symbolic link, or the path cannot be resolved.
int dos_identity(std::string_view path, FileIdentity* out);
// Sets a file's modification date and time from packed DOS values.
int dos_set_ftime(std::string_view path, uint16_t date, uint16_t time);
// Free bytes of a drive (letter 'A'..'Z'), or -1 for an invalid drive.
long long dos_disk_free(char letter);

// Why a file operation failed (see last_file_failure below).
enum FileCause {
  kCauseNone = 0,
  kCauseDiskFull,           // no space left (or a quota or size limit)
  kCauseNoPermission,       // the file may not be written (or read)
  kCauseReadOnlyDisk,       // the file system is mounted read-only
  kCauseReadOnlyFile,       // the file carries the read-only attribute
  kCauseFolderNotWritable,  // no file can be made, renamed or removed in the folder
  kCauseMissing,            // the file or a folder of its path does not exist
  kCauseShared,             // another program holds the file's lock
  kCauseOutsideDrives,      // a symbolic link leads outside the drives (YORL_DRIVES)
  kCauseOther,              // anything else (the host's own text is given)
};

struct FileFailure {
  int cause = kCauseNone;
  int code = 0;  // the host's error number behind it (0 when none)
};

// Writes a whole file safely: everything goes to a temporary file in the same
// directory; commit() flushes it to disk and renames it over the target, so a
// crash or a full disk never leaves a truncated file behind. Destroying an
// uncommitted writer removes the temporary file and leaves the old file as it
// was. An existing target keeps its host name and permissions. The temporary
// file is ".~<target name>.XXXXXX"; the first open() in a folder in a run
// removes such files that killed writers left there (no live writer holds
// them, and they were last written more than a minute ago).
class SafeWriter {
 public:
  SafeWriter() = default;
  ~SafeWriter();
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  // Opens the temporary file. With kDenyWrite the target is locked first (a
  // sharing violation gives kFileShared and nothing is created). Returns a
  // FileResult.
  int open(std::string_view dos_path, bool text, ShareMode share = kDenyNone);
  DosFile& file() { return tmp_; }
  // Flush, fsync, rename over the target. 0 on success; -1 on any failure
  // (the old file is then unchanged and the temporary file removed).
  int commit();
  // Drops the new contents; the old file stays.
  void abort();
  // The modification time (nanoseconds since 1970) the new file gets when
  // it is committed, instead of the time of its writing: a copy keeps the
  // time of the file it copies.
  void set_modified_time(int64_t mtime_ns) {
    mtime_ns_ = mtime_ns;
    set_mtime_ = true;
  }
  // The cause of the last failed commit (also one made by a SafeBatch).
  FileFailure failure() const { return failure_; }
  // After a successful commit: the new file's size, modification time and
  // inode, as it stands under the target's name (a rename keeps them).
  const FileIdentity& identity() const { return identity_; }

 private:
  // The steps of a commit, which a SafeBatch takes for many files at once:
  // the write buffer flushed and the writeback started; the contents made
  // durable; the rename. Each returns false after recording the cause and
  // removing the temporary file.
  bool flush_started();
  bool make_durable();
  bool rename_over();
  // After a successful rename: releases the files and tells the observer.
  void finish();
  void fail();
  std::string folder() const;

  DosFile tmp_;
  DosFile lock_;
  std::string target_host_;
  std::string tmp_host_;
  bool committed_ = false;
  bool set_mtime_ = false;
  int64_t mtime_ns_ = 0;
  FileFailure failure_;
  FileIdentity identity_;
  friend class SafeBatch;
};

// The safe replacement of many files made durable together (the DIR files
// of a conference): each file is written through its own SafeWriter; commit()
// flushes them all, starts their writeback at once and waits for it, renames
// each over its target and syncs each folder once, so the disk is waited for
// a few times per batch rather than twice per file. Every target is still
// replaced whole or not at all: a kill at any moment leaves each file old or
// new. While a batch is open its temporary files take disk space beside the
// old files; a batch is kept small (kMaxFiles) for that and for the open
// files it holds.
class SafeBatch {
 public:
  static constexpr size_t kMaxFiles = 32;
  SafeBatch() = default;
  SafeBatch(const SafeBatch&) = delete;
  SafeBatch& operator=(const SafeBatch&) = delete;

  // A new writer of the batch, to be opened and written by the caller.
  SafeWriter& add();
  size_t size() const { return writers_.size(); }
  bool full() const { return writers_.size() >= kMaxFiles; }
  SafeWriter& writer(size_t k) { return *writers_[k]; }
  // Removes the writer added last (one that could not be opened or
  // written); its target stays as it was.
  void drop_last() { writers_.pop_back(); }
  // Commits every writer, in the order added. ok[k]: writer k replaced its
  // target; a failed one keeps the old file, and why[k] (when given) says
  // why; ids[k] (when given) is the identity of writer k's new file
  // (SafeWriter::identity). The batch is empty afterwards. Returns the
  // number of failures.
  int commit(std::vector<bool>* ok, std::vector<FileFailure>* why = nullptr,
             std::vector<FileIdentity>* ids = nullptr);
  // Drops every writer: every target stays as it was.
  void abort() { writers_.clear(); }

 private:
  std::vector<std::unique_ptr<SafeWriter>> writers_;
};

// Test hook: forgets which folders this run has cleared of stale temporary
// files, as a new run would.
void safe_writer_forget_folders();

// Test hook: makes the next `n` writes of every SafeWriter succeed and the
// following one fail as if the disk were full (-1 = no injected failure).
void safe_writer_fail_after(long n);

// Test hook: the program kills itself (SIGKILL) right after the n-th rename
// of a safe replacement from now, the new file in place and nothing after it
// done: a kill at a rename, as a fault run makes it with strace (-1 or 0 =
// never). The environment variable YORL_STOP_AFTER_RENAMES sets it at the
// first rename, so the real programs can be stopped there.
void safe_writer_stop_after_renames(long n);

// Called after every commit with the target's host path and whether it was
// replaced (the unattended listing run reports each file it wrote and each
// it could not). An empty function removes it.
void set_safe_write_observer(std::function<void(const std::string& host_path, bool ok)> fn);

// Test hook: appends (files opened with kOpenAppend) may put `bytes` more
// bytes on disk; a write that would pass that is cut short there and fails
// as on a full disk, as a real one does part-way (-1 = no limit).
void append_fail_after(long bytes);
// The same for every write of the program (files, safe replacements,
// appends). The environment variable YORL_DISK_FULL_AFTER sets it at the
// first write, so the real programs can be run against a disk that fills up
// after that many bytes (-1 = no limit).
void disk_full_after(long long bytes);

// ---- Why a file operation failed --------------------------------------------
// Every failing call of this layer that touches the host (opening, reading,
// writing, flushing, closing, truncating; SafeWriter open and commit; rename,
// delete, make directory) records its cause here; calls that succeed leave it
// as it is. Callers read it right after the failure to tell the sysop why.

FileFailure last_file_failure();
int last_file_cause();
void clear_file_failure();
// Puts back a failure kept across calls that may record their own (a
// repair after a failed write).
void restore_file_failure(FileFailure failure);
// A sentence for a message ("The disk is full."); "" for kCauseNone; for
// kCauseOther the host's own description of the error.
std::string file_failure_text(FileFailure failure);
std::string last_file_failure_text();

}  // namespace yorl::platform
