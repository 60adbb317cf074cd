// The physical copy of one file for the copy and move commands of the File
// Manager: refuses to overwrite, checks the destination drive's free space
// first, copies through one large buffer and reports every failure of the
// host with its DOS extended error information.
//
// The copy is written under a temporary name in the destination directory
// and only takes the destination's name once every byte is written and
// flushed, so a copy that fails (or a program that is killed) midway never
// leaves a truncated file under the destination name.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// Results of fcopy.
inline constexpr int16_t kCopyDone = 1;         // copied
inline constexpr int16_t kCopyExists = 0;       // the destination exists; nothing done
inline constexpr int16_t kCopyNoBuffer = -1;    // the copy buffer could not be allocated
inline constexpr int16_t kCopyNoSource = -2;    // the source is missing or cannot be opened
inline constexpr int16_t kCopyCantCreate = -3;  // the destination cannot be created
// Reading failed, or was refused (the source is a link out of the drives);
// no destination is left.
inline constexpr int16_t kCopyReadFail = -5;
// Not enough free space on the destination drive, or writing failed or the
// disk filled up; no destination is left.
inline constexpr int16_t kCopyWriteFail = -6;
inline constexpr int16_t kCopyCloseSource = -7;  // closing the source failed
// Closing (completing) the destination failed; no destination is left.
inline constexpr int16_t kCopyCloseDest = -8;

// The largest transfer of one read and write.
inline constexpr long kCopyBufferMax = 64000;

// Copies the bytes of source to destination (DOS paths). The copy keeps the
// source's modification time, as a move keeps it: a file copied or moved
// to another area is as old as it was, so the listings keep showing it
// with its own date, not as a new file. Every failure shows its popup (the "Disk Full" and
// buffer errors, or copyerror) before the result is returned.
int16_t fcopy(Session& s, const char* source, const char* destination);

// The DOS extended error information of the last failed file operation of
// fcopy: the error code (AX), class (BH), suggested action (BL) and locus
// (CH).
struct DosExtendedError {
  uint8_t code = 0;
  uint8_t error_class = 0;
  uint8_t action = 0;
  uint8_t locus = 0;
};
DosExtendedError last_copy_error();

// Shows the last failure with text as the popup's title: given the file,
// its DOS path, and the cause in words (the host layer's, else the one the
// recorded DOS error code stands for). An interactive run waits for a key
// after 2000 ms; a scripted one logs the popup and goes on. Returns the
// extended error code.
int16_t copyerror(Session& s, const char* text, const char* file = nullptr);

// Test seam: the buffer size fcopy uses instead of the one worked out from
// the free heap (0 = worked out as usual).
void set_copy_buffer_size(long bytes);

}  // namespace yorl
