// The entry table of the loaded area: the entry record `filelist` (one file,
// percent line or text line of an area's database), the session's table
// `file` with its counters, and the helpers that make and clear records.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// Entry types (the database's line types of the entry's first line).
inline constexpr uint8_t kEntryFile = 0;
inline constexpr uint8_t kEntryPercent = 2;
inline constexpr uint8_t kEntryText = 3;

// Pending File Manager commands of an entry.
inline constexpr uint8_t kCmdNone = 0;
inline constexpr uint8_t kCmdDelete = 1;
inline constexpr uint8_t kCmdCopy = 2;
inline constexpr uint8_t kCmdMove = 3;
inline constexpr uint8_t kCmdMarked = 15;
inline constexpr uint8_t kCmdProcessed = 16;

// Where an entry's text lies in the description store (desc_store.h). Only
// the store reads or writes it.
struct DescRef {
  char* block = nullptr;  // heap mode: the text's block
  uint16_t page = 0;      // EMS mode: logical page of the handle
  uint16_t unit = 0;      // EMS mode: first 16-byte unit of the block
  // Bytes the block holds (text and terminator); 0 when there is no block.
  uint16_t room = 0;
  // A block is allocated. The EMS address (0, 0) is a real block, so this,
  // not the address, tells a fresh record from one with text.
  bool held = false;
};

// One entry. name and ext are NUL-padded C strings; size, date, name, ext and
// path have meaning for file entries only (zero for comment lines). path,
// ondisk, command, dest_conf and dest_area are never written to the file.
struct filelist {
  uint8_t type = kEntryFile;  // 0 file entry, 2 percent line, 3 text line
  char name[9] = {};
  char ext[4] = {};
  uint32_t size = 0;
  uint16_t date = 0;      // packed DOS date
  uint16_t order = 0;     // table index before the last sort
  uint16_t listed = 0;    // 1 listed and saved; 0 found on disk only
  uint16_t ondisk = 0;    // 1 found in a download path during the last load
  DescRef desc_ref;       // the text in the description store
  int16_t desc_len = -1;  // text length; -1 no text allocated
  uint16_t path = 0;      // download path 0-2 that holds the file
  uint8_t command = kCmdNone;
  int16_t dest_conf = 0;  // destination conference of a copy or move
  int16_t dest_area = 0;  // destination area (0-based) of a copy or move
};

// The table itself (file, Number_Files, Current_Area) is the session's
// (board/session.h).

// A new record on the far heap, cleared as blankfile leaves it; nullptr when
// memory ran out. Released with free_filelist (its text first, see
// desc_free).
filelist* new_filelist();
void free_filelist(filelist* f);

// Clears entry record i: every field zero except desc_len = -1 (no text).
// The record must exist; a text it held must have been released first.
void blankfile(Session& s, int i);

}  // namespace yorl
