// The description store: the texts of the loaded entries (descriptions,
// percent lines, text lines), kept apart from the entry records and addressed
// by the entry's index in `file`. Two modes, fixed at start-up: blocks on the
// far heap, or blocks in the pages of one handle of the expanded-memory
// manager (when EMS_init finds one), reached by mapping a page into the page
// frame.
//
// EMS page layout: 16384 bytes = a 1024-byte allocation table (one byte per
// unit, entries 0-959 used) and 960 units of 16 bytes from offset 1024. The
// table byte of a block's first unit holds its length in units (1-255), the
// further units hold 1, free units 0. Blocks never cross a page; allocation
// only moves forward through the pages (freed units are not handed out
// again) until desc_freeall releases the handle.
#pragma once

#include <cstdint>

#include "board/session.h"
#include "db/file_table.h"

namespace yorl {

// The store's state (EMS_active, YORL_Handle, ...) is the session's `desc`
// (board/session.h).

inline constexpr int kEmsTableBytes = 1024;
inline constexpr int kEmsUnitCount = 960;
inline constexpr int kEmsUnitBytes = 16;
inline constexpr int kEmsMaxBlockUnits = 255;
// Units of an EMS block for a request of n bytes.
constexpr int desc_units(int n) { return n / kEmsUnitBytes + 1; }

// ---- The expanded-memory manager ---------------------------------------
// One wrapper per driver function. Every wrapper but EMS_init ends the
// program (exit code 1, after the "requires LIM EMS 4.0" lines) when called
// while EMS_active is 0; callers test EMS_active first.

// Detects the driver, asks its status and its page frame. 0: EMS in use
// (EMS_active = 2, MAT set; EMS_free_kb tells the free EMS from then on); -1: no
// driver, heap mode. A driver without a page frame ends the program (code 1).
int EMS_init(Session& s);
// The page frame (physical page 0), nullptr when the driver reports an error.
unsigned char* EMS_segment(Session& s);
// Free 16 KB pages, -1 on a driver error.
long EMS_coreleft(Session& s);
// Free EMS in KB for the free-memory indicator: -1 while EMS is not in use
// or on a driver error.
int32_t EMS_free_kb(Session& s);
// A new handle of `pages` pages, -1 when the driver refuses. Fewer free pages
// than asked for: the "EMS Error" popup, then the program ends (code 1).
int EMS_reserve(Session& s, int pages);
// Resizes the handle to `pages` pages: the page count, or -1 on failure.
int EMS_rereserve(Session& s, int handle, int pages);
// Maps logical page `logical` of the handle into physical page 0-3: 0 or -1.
int EMS_map(Session& s, int handle, int logical, int physical);
// Releases the handle and its pages: 0 or -1.
int EMS_release(Session& s, int handle);

// ---- Store operations (i indexes `file`) ----------------------------------

// Gives entry i a new block for n bytes (n + 2 bytes on the heap, n / 16 + 1
// units in EMS) and sets desc_ref; desc_len is left alone. A block the entry
// already held is released once the new one is there. 0, or -1 on failure
// (the entry keeps what it held): heap exhausted (no message), an EMS request
// of 4080 bytes or more, no EMS handle ("Memory Error,,,Unable to allocate
// EMS,") or no further EMS page ("Memory Error,,,Out of EMS memory,").
int desc_alloc(Session& s, int i, int n);
// Resizes entry i's block to n bytes (as desc_alloc when it has none),
// keeping its text: all of it, or its first n - 2 bytes in EMS mode (n + 1 on
// the heap) when the block got smaller, desc_len then shortened to match.
// 0, or -1 on failure, which leaves the old block and text as they were.
int desc_realloc(Session& s, int i, int n);
// Releases entry i's block; an entry without one is left alone. Afterwards
// the entry has no text (desc_len -1; in EMS mode both halves of the
// reference are 0xFFFF). Returns 0.
int desc_free(Session& s, int i);
// EMS mode: releases the handle with every block (resets YORL_Handle,
// YORL_Pages, EMS_curpage, EMS_nextunit to 0, and marks the entries still in
// the table as holding no text), then redraws the free-memory indicator.
// Heap mode: nothing. Returns 0.
int desc_freeall(Session& s);
// Copies text and its terminator into entry i's block and sets desc_len.
// 0; -1 when the entry has no block, or the text did not fit (the part that
// fits is stored).
int desc_put(Session& s, int i, const char* text);
// Copies entry i's text (desc_len bytes) and a terminator into buffer, which
// holds desc_len + 1 bytes; an entry without text gives "". Returns 0.
int desc_get(Session& s, int i, char* buffer);
// Entry i's text in place (desc_len bytes; no terminator is promised). In
// EMS mode its page is mapped into physical page `physical` (0 or 1) first,
// and the pointer stays valid until that physical page is mapped again. An
// entry without text gives "".
const char* desc_ptr(Session& s, int i, int physical);
// desc_ptr for a record that need not stand in `file` (the sort's tables).
const char* desc_text(Session& s, const filelist* f, int physical);

// Test support: releases the EMS handle and puts the store back into heap
// mode with all its state (the session's desc) at its start.
void desc_store_reset(Session& s);

}  // namespace yorl
