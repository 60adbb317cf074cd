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
// rewritten while it stays as it was. Fields, each a word of letters,
// digits, "_" or "-", "=", and a value without blanks (none, one or more,
// in any order): the file's layout where it differs from a DOS text file's:
//   eol=lf         its lines end in a bare LF (eol=crlf, the default, is
//                  not written)
//   ctrlz=1        a Ctrl-Z ends the file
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

namespace yorl {

inline constexpr char kWrittenByYorl = '-';
inline constexpr char kWrittenImported = 'P';
inline constexpr char kWrittenHeld = 'H';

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
// record. An unchanged file marked held stays kHeld; an imported one that is
// unchanged is kWriteBackup.
PcbCheck pcb_check(const WrittenRecord* rec, bool exists, std::string_view current,
                   std::string_view new_bytes, PcbFileKind kind);

}  // namespace yorl
