// The plain file listing of a conference: one text file for callers that
// lists the files of every area, area after area, under a head with the
// board's name and the date, and the conference's header file. Areas are
// left out by the exclusion keywords and the area-number range of the
// conference configuration; ESC stops the run after the area being written.
// The settings and the areas are read from the conference's AREAINFO.DAT and
// AREAS.LST on disk (the configuration is saved first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/session.h"

namespace yorl {

// Generates the listing of `conference` (the current one) into its listing
// file, written whole through the safe replacement with deny-write sharing.
// Also rewrites AREAINFO.DAT (saved first) and the conference DIR file, and
// turns a Ctrl-Z at the very end of the header file into CR LF. Returns 0,
// or -1 when AREAINFO.DAT cannot be opened, no listing file name is set, or
// the listing file cannot be opened in six attempts (each after its popup).
int16_t makelist(Session& s, int16_t conference);

// The head of the listing (title, centred board name, the generation date
// and time line), LF line ends.
std::string listing_head(const char* bbs_name, const char* date, const char* time);

// True when an area of this name is left out by one of the keywords: a
// keyword that is not empty occurs in the name, byte for byte (case matters).
bool excluded_by_keyword(const std::string& name, const std::vector<std::string>& keywords);

}  // namespace yorl
