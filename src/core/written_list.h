// The safety net under PCBoard's own files: WRITTEN.LST in the database root
// records what the programs last wrote to each PCBoard file (DIR.LST,
// DLPATH.LST, a conference DIR menu, an area or upload DIR file), so a file
// that PCBoard's set-up program or the sysop changed since can be told
// apart; the first replacement of a file the programs did not write keeps a
// copy in the backup folder BACKUP below the database root. Beside what was
// written, a record keeps the file's layout (core/file_layout.h), so the
// next replacement writes the file as the board keeps it.
//
// WRITTEN.LST is a DOS text file; lines starting with ";" are comments, every
// other line is one file:
//   <size> <SHA-256> <mark> [<field>=<value> ...] <DOS path>
// size: bytes, in decimal; SHA-256: of the contents, 64 lower-case hex
// digits; mark: "-" written by YORL; "P" imported by primer and not
// rewritten since (the original, of which no copy is kept yet); "H"
// imported by primer from an area too large for the database: never
// rewritten while it stays as it was; "?" nothing is known of what stands
// there (the size and hash are zeros): the record holds only a "next"
// field. Fields, each a word of letters, digits, "_" or "-", "=", and a
// value without blanks (none, one or more, in any order):
//   eol=lf         its lines end in a bare LF (eol=crlf, the default, is
//                  not written)
//   ctrlz=1        a Ctrl-Z ends the file
//   mtime_ns=<n>   the file's modification time (nanoseconds since 1970)
//   ino=<n>        and its inode when it had the contents recorded: while
//                  its size, time and inode are these, the file is taken as
//                  unchanged without reading it
//   next=<size>:<SHA-256>
//                  the contents YORL was about to put in place when the
//                  record was saved: a file that holds them is YORL's own
//                  write, whose record did not follow it (a stop between the
//                  file's rename and the record's save)
// A field of another name is kept as it stands and written back with its
// record, so a record written by a later version loses nothing here until
// the file is written again. A DOS path holds no
// "=", so the path, the rest of the line, is told from the fields. A record
// without fields is the older form and reads as a file in the DOS layout.
// Paths are full DOS paths in upper case.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_layout.h"
#include "platform/content_hash.h"

namespace yorl {

inline constexpr char kWrittenByYorl = '-';
inline constexpr char kWrittenImported = 'P';
inline constexpr char kWrittenHeld = 'H';
inline constexpr char kWrittenUnknown = '?';

// The SHA-256 of bytes as 64 lower-case hex digits.
std::string content_hash(std::string_view bytes);

struct WrittenRecord {
  WrittenRecord() = default;
  WrittenRecord(uint64_t bytes, std::string sha256, char how = kWrittenByYorl,
                const FileLayout& file_layout = FileLayout{})
      : size(bytes), hash(std::move(sha256)), mark(how), layout(file_layout) {}
  uint64_t size = 0;
  std::string hash;
  char mark = kWrittenByYorl;
  FileLayout layout;
  // The file's modification time and inode with these contents (inode 0:
  // not known, the file is read to be checked).
  int64_t mtime_ns = 0;
  uint64_t inode = 0;
  // The pending mark: the contents about to be put in place (empty hash:
  // none).
  uint64_t next_size = 0;
  std::string next_hash;
  // Fields of other names, in the order read ("name", "value").
  std::vector<std::pair<std::string, std::string>> other_fields;
  bool operator==(const WrittenRecord&) const = default;
};

// "<root>\WRITTEN.LST" and "<root>\BACKUP".
std::string written_list_path(std::string_view root);
std::string backup_folder(std::string_view root);

// The record in memory. Loaded once, changed, then saved; saving re-reads the
// file under a lock and applies only the changes made here, so programs on
// other nodes that saved meanwhile keep theirs.
class WrittenList {
 public:
  // Reads the record of database root `root` (a missing file is empty).
  // Returns 0, or -1 when the file exists but cannot be read (the record is
  // then empty and save() refuses to overwrite it).
  int load(std::string_view root);
  // The record of a file (any spelling of its DOS path), or nullptr.
  const WrittenRecord* find(std::string_view dos_path) const;
  // Records what was written to a file.
  void set(std::string_view dos_path, const WrittenRecord& rec);
  // The record of `contents`, written in `layout`. It replaces the file's
  // record whole: fields of other names described the write before.
  void set(std::string_view dos_path, std::string_view contents, char mark = kWrittenByYorl,
           const FileLayout& layout = FileLayout{});
  // The pending mark: the file is about to get contents of this size and
  // SHA-256 (saved before the rename, so a stop after it cannot make YORL's
  // own write look changed outside YORL). The record stays otherwise; a
  // file without one gets a record of mark "?" that holds only the mark.
  void set_next(std::string_view dos_path, uint64_t size, const std::string& hash);
  // Drops a pending mark (the write it announced did not happen).
  void clear_next(std::string_view dos_path);
  // The record of a file whose contents stand in `current`, settled: when
  // `current` starts with the pending mark's contents, YORL's write took
  // place and the record becomes that of those contents (mark "-", the
  // layout kept; the other bytes, appended since, are not recorded).
  // nullptr when there is no record (or only one of mark "?").
  const WrittenRecord* settled(std::string_view dos_path, std::string_view current);
  // Writes the changes through the safe replacement. Returns 0, or -1.
  int save();
  bool dirty() const { return !changed_.empty(); }

  // The text of a record file and its parser (exposed for the tests).
  static std::string format(const std::map<std::string, WrittenRecord>& recs);
  static std::map<std::string, WrittenRecord> parse(std::string_view text);

 private:
  std::string root_;
  bool unreadable_ = false;
  std::map<std::string, WrittenRecord> recs_;
  std::map<std::string, WrittenRecord> changed_;
};

// The full upper-case DOS path used as a file's key.
std::string written_key(std::string_view dos_path);

// True when the file's identity (platform/content_hash.h) shows it as it was
// when recorded: its size, modification time and inode are the record's. A
// record without them (inode 0), or of mark "?", never stands so.
bool record_stands(const WrittenRecord& rec, const platform::FileIdentity& id);

// The record of contents just written, with the new file's identity.
WrittenRecord written_record(uint64_t size, const std::string& hash, const FileLayout& layout,
                             const platform::FileIdentity& id);

// ---- What may be replaced -----------------------------------------------------

enum class PcbFileKind {
  kDirList,     // DIR.LST: 96-byte records, compared by their DIR file path
  kDlPathList,  // DLPATH.LST: one path a line
  kDirMenu,     // the conference DIR menu: compared line by line
  kDirFile,     // an area DIR file: compared by the file names of its entries
};

// True when `old_bytes` names an entry, record, path or line (by kind, see
// above) that `new_bytes` lacks: replacing it would drop something.
bool pcb_holds_more(PcbFileKind kind, std::string_view old_bytes, std::string_view new_bytes);

// What a program may do with a PCBoard file it is about to replace.
enum class PcbVerdict {
  kWrite,        // missing, or exactly as YORL last wrote it
  kWriteBackup,  // not written by YORL (or imported): keep a copy, then write
  kChanged,      // changed outside YORL since it last wrote it: ask first
  kUnknownMore,  // not written by YORL and names more than the new contents
  kHeld,         // an area too large for the database: never rewritten
};

struct PcbCheck {
  PcbVerdict verdict = PcbVerdict::kWrite;
  bool exists = false;
};

// Decides from the file's current contents (exists false: missing) and the
// record (settled, see WrittenList::settled; one of mark "?" counts as
// none). An unchanged file marked held stays kHeld; an imported one that is
// unchanged is kWriteBackup.
PcbCheck pcb_check(const WrittenRecord* rec, bool exists, std::string_view current,
                   std::string_view new_bytes, PcbFileKind kind);
// The same for a file that stands as recorded (record_stands), decided
// without its contents.
PcbCheck pcb_check_standing(const WrittenRecord& rec);

}  // namespace yorl
