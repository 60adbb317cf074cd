// "Reset All Area Attributes": one form that sets the sort settings (the
// primary and secondary sort key and their orders) of many areas of the
// loaded conference at once, each setting left alone where the form says
// "No Change".
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// The choices of the form's sort key fields (indexes 0-7) and order fields
// (0-2); the last choice of each is "No Change".
extern const char* const kResetSortKeys;
extern const char* const kResetSortOrders;
inline constexpr int16_t kResetKeyNoChange = 7;
inline constexpr int16_t kResetOrderNoChange = 2;

// The area sort key a choice of the form's key fields stands for, or -1
// for No Change. Filename, Extension, Description and Date are the area's
// keys of those names; Uploader, Downloads and Cost name fields the entries
// do not have, so every entry compares equal on them: they give the key
// None.
int reset_sort_key(int16_t choice);

// Runs the form over areas 0 .. count - 1 of the loaded list (help topic
// "setarea.hlp"; F9 fills "Created on" with today's date). On F10 every
// setting whose field is not at No Change is stored in each of those areas;
// an area whose settings changed is flagged for the re-sort pass
// (kAreaNeedsSort), which the caller runs. The edited "Created by", dates
// and levels are not applied. Returns 324 (F10) when the settings were
// applied, 27 (ESC) when nothing changed.
int16_t setarea(Session& s, int16_t count);

}  // namespace yorl
