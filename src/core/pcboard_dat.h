// PCBoard's set-up as the programs read it: the named lines of PCBOARD.DAT
// and the conference blocks of CNAMES, parsed from bytes into `conflist`
// records. Pure parsers plus thin single-attempt file readers; the retry
// loops and the messages (popups in YORL, printed lines in YORLPROC) belong
// to the callers, which take the texts from kConfReadMessages.
//
// Texts stay CP437 bytes. Damaged input never fails a parse: a line the
// text lacks reads as empty, every value is cut at its width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yorl {

// Only this many bytes of PCBOARD.DAT are read (as text: CR LF counts as one
// byte, a Ctrl-Z ends the text).
inline constexpr int kPcbDatReadBytes = 2000;
inline constexpr int kPcbDatSysOpLine = 2;
inline constexpr int kPcbDatCnamesLine = 31;
inline constexpr int kPcbDatBbsNameLine = 94;
inline constexpr int kSysOpWidth = 20;
inline constexpr int kCnamesPathWidth = 50;
inline constexpr int kBbsNameWidth = 30;

struct PcbDat {
  // Every line within the bytes read, line ends removed (a final line
  // without a line feed counts, cut where the read ended). Line n is
  // lines[n - 1].
  std::vector<std::string> lines;
  std::string sysop;        // line 2, first 20 bytes
  std::string cnames_path;  // line 31, first 50 bytes
  std::string bbs_name;     // line 94, first 30 bytes
};

// Parses the start of PCBOARD.DAT. bytes may be the file's raw bytes or
// what a text-mode read gave: a CR right before a LF is dropped, a Ctrl-Z
// ends the text, and only the first 2000 bytes of the text are used. Each
// named value is its line cut at a zero byte and at its width; nothing is
// trimmed. Returns the number of lines found (the named values of lines
// past that number are empty). Never fails.
int parse_pcboard_dat(std::span<const uint8_t> bytes, PcbDat* out);
// Line n (counted from 1) of a parsed file, or empty when there is none.
std::string_view pcboard_dat_line(const PcbDat& dat, int n);

// One PCBoard conference. Texts are stored as tostruct would store them in
// their fixed fields (trailing blanks removed, cut to the width given).
struct conflist {
  std::string name;             // CNAMES line 1, 15
  uint8_t pub_sort = 0;         // line 14, decimal, low byte
  std::string pub_dir_file;     // line 15, 30: DIR file of public uploads
  std::string pub_upload_dir;   // line 16, 30: directory of public uploads
  uint8_t priv_sort = 0;        // line 17
  std::string priv_dir_file;    // line 18, 30
  std::string priv_upload_dir;  // line 19, 30
  std::string conf_dir_file;    // line 30, 34: the conference's menu of areas
  std::string dir_lst;          // line 31, 34: DIR.LST path
  std::string dlpath_lst;       // line 33, 34: DLPATH.LST path
  uint8_t lists_changed = 0;    // 1 = DIR.LST and DLPATH.LST must be rewritten
  std::string index_name;       // CONFINFO.DAT, 50
  uint8_t use_indexing = 0;     // CONFINFO.DAT: 0 No, 1 Yes

  bool operator==(const conflist&) const = default;
};

inline constexpr int kConfNameWidth = 15;
inline constexpr int kConfUploadWidth = 30;
inline constexpr int kConfListPathWidth = 34;
inline constexpr int kConfIndexNameWidth = 50;
inline constexpr int kCnamesBlockLines = 33;
// The conference table holds this many conferences.
inline constexpr int kMaxConfs = 500;

// The decimal value at the start of a CNAMES line: leading blanks skipped,
// digits read up to the first non-digit (no digits: 0), low byte kept.
uint8_t cnames_number(std::string_view line);

// Fills a conference from one block of CNAMES lines (lines[0] is line 1; a
// line the block lacks reads as empty). The lists-changed flag and the
// index settings are set to 0 / empty. Returns 0.
int parse_cnames_block(std::span<const std::string> lines, conflist* out);

struct CnamesInfo {
  int lines = 0;              // whole lines in the file
  int ignored_lines = 0;      // lines of a trailing incomplete block, or past 500 blocks
  bool unterminated = false;  // text after the last line feed (not a line)
};

// Parses a whole CNAMES file: lines end at LF (a CR before it is dropped;
// text after the last LF is not a line), every complete block of 33 lines
// is one conference in conference-number order, a trailing incomplete block
// is not a conference, and at most 500 conferences are read. Returns the
// number of conferences put into *out (which is replaced).
int parse_cnames(std::span<const uint8_t> bytes, std::vector<conflist>* out,
                 CnamesInfo* info = nullptr);

// Thin readers. Each makes one attempt; the caller repeats it and reports.
// read_pcboard_dat opens the file read only in text mode, shared, and parses
// its first 2000 bytes: 0, or the platform's FileResult (< 0) when it cannot
// be opened. read_cnames opens CNAMES read only in binary mode, shared, and
// parses it whole: the number of conferences, or a FileResult (< 0).
int read_pcboard_dat(std::string_view dos_path, PcbDat* out);
int read_cnames(std::string_view dos_path, std::vector<conflist>* out, CnamesInfo* info = nullptr);

// The events of reading the conferences, and what each program says.
enum ConfReadEvent {
  kConfPcbDatMissing,   // PCBDAT unset or no such file
  kConfPcbDatOpenFail,  // one failed attempt to open PCBOARD.DAT
  kConfCnamesMissing,   // the CNAMES file named in PCBOARD.DAT is missing
  kConfCnamesOpenFail,  // one failed attempt to open CNAMES
  kConfAllocFail,       // no memory for a conference record
  kConfEventCount
};

// What yorl's screen shows; the programs without one print
// conf_read_line (core/conf_reader.h), which names the files on Linux.
struct ConfReadMessage {
  const char* popup;  // YORL: message string for `error`
  int popup_ms;       // its time-out
};
extern const ConfReadMessage kConfReadMessages[kConfEventCount];

// Attempts each reader gets before giving up.
inline constexpr int kPcbDatOpenAttempts = 5;
inline constexpr int kCnamesOpenAttempts = 6;

}  // namespace yorl
