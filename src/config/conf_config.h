// The configuration of the current conference (AREAINFO.DAT beside its
// AREAS.LST).
#pragma once

#include <cstdint>
#include <string>

#include "board/session.h"

namespace yorl {

// The settings of the current conference (dlpathlist, ConfHeaderName,
// ConfListingName, ConfDirHeader, dirinfo, listmin, listmax, keyword,
// LastScanDate, LastAccessDate, DizPath) are the session's
// (board/session.h).

// "%s\MAIN\AREAINFO.DAT" for conference 0, "%s\CONF%04i\AREAINFO.DAT" for
// conference n (YORL_Dir for %s).
std::string areainfo_path(const Session& s, int16_t conf);

// Loads AREAINFO.DAT of `Conference` (called as the last step of loading an
// area list, so the two upload areas are in `area`): 0 when it was read, -1
// when it does not exist, cannot be opened (after a message) or the current
// conference does not exist (no file is touched); the defaults are then set:
// no additional paths, an empty DIR format table, the range 1-500, no
// keywords and no listing, header, DIR header or DIZ path names (the dates
// stay as they were). A short file gives each block it lacks its default.
int16_t load_conf_config(Session& s);
// Writes AREAINFO.DAT of `Conference` (through the safe replacement):
// 0, or -1 after the message when it could not be written (the old file
// stays) or the current conference does not exist (nothing written).
// Sets LastAccessDate to today and clears the unused text bytes of the DIR
// format records in memory.
int16_t save_conf_config(Session& s);
// True when `Conference` is one of PCBoard's conferences (its record read).
bool conference_exists(const Session& s);
// A text field of `width` bytes, up to its first zero byte.
std::string ztext(const char* s, size_t width);
// Puts `src` into a zero-filled text field of `size` bytes (cut to leave
// its zero byte).
void put_text(char* dst, size_t size, const std::string& src);
// A hook the File Manager calls after each processed marked file; does
// nothing. Returns 0.
int16_t QueueIndexRequest(const char* text1, const char* text2, int16_t dest_conf,
                          int16_t dest_area, int16_t operation);

}  // namespace yorl
