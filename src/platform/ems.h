// An emulated LIM EMS 4.0 expanded-memory manager: a pool of 16 KB logical
// pages handed out to handles, and a real 64 KB page frame of four physical
// pages through which a mapped logical page is read and written in place.
// It is off unless YORL_EMS_PAGES gives the number of pages the "driver"
// has (1 to 2048, i.e. up to 32 MB; a larger number is taken as 2048, a
// malformed or non-positive one as none).
//
// Each function stands for one driver function (interrupt 67h) and returns
// what the driver leaves in AH: 0 for success, else one of the status codes
// below. Values the driver returns in other registers come back through the
// pointer arguments, which are left untouched on failure.
//
// Mapping works as on the hardware: the frame and the pool share memory, so
// what is written through the frame lands in the logical page at once, and a
// page mapped into two physical pages shows the same bytes in both. Pages
// newly given to a handle read as zero here (the real driver promises
// nothing). Single-threaded, like the DOS program it serves.
#pragma once

#include <cstdint>

namespace yorl::platform {

inline constexpr unsigned kEmsPageSize = 16384;
inline constexpr int kEmsPhysicalPages = 4;
inline constexpr unsigned kEmsFrameSize = kEmsPageSize * kEmsPhysicalPages;
inline constexpr unsigned kEmsMaxPages = 2048;
// Handles 1..kEmsMaxHandle can be given out; handle 0 belongs to the system
// and is never given out (callers treat a handle below 1 as a refusal).
inline constexpr unsigned kEmsMaxHandle = 254;
// Logical page number that unmaps a physical page (Map Handle Page).
inline constexpr uint16_t kEmsUnmap = 0xFFFF;

// Driver status codes (AH).
inline constexpr int kEmsOk = 0x00;
inline constexpr int kEmsSoftwareFault = 0x80;  // also: no driver present
inline constexpr int kEmsBadHandle = 0x83;
inline constexpr int kEmsNoHandles = 0x85;
inline constexpr int kEmsTooManyPagesTotal = 0x87;  // more than the pool holds
inline constexpr int kEmsTooManyPagesFree = 0x88;   // more than are free now
inline constexpr int kEmsZeroPages = 0x89;          // Allocate Pages with 0 pages
inline constexpr int kEmsBadLogicalPage = 0x8A;     // beyond the handle's pages
inline constexpr int kEmsBadPhysicalPage = 0x8B;    // not 0-3

// Driver detection (the "EMMXXXX0" device-name test): true when the pool has
// pages.
bool ems_present();

// 40h Get Status: kEmsOk when the driver works.
int ems_get_status();
// 46h Get Version: 0x40 (4.0).
int ems_get_version(uint8_t* version);
// 41h Get Page Frame Address: the start of the 64 KB frame (physical page p
// lies at frame + p * kEmsPageSize). The address stays the same for the whole
// run.
int ems_get_page_frame(unsigned char** frame);
// 42h Get Unallocated Page Count: free pages and the pool's total.
int ems_get_page_counts(uint16_t* free_pages, uint16_t* total_pages);
// 43h Allocate Pages: a new handle owning `pages` pages (at least 1).
// kEmsZeroPages, kEmsTooManyPagesTotal, kEmsTooManyPagesFree, kEmsNoHandles.
int ems_allocate_pages(uint16_t pages, uint16_t* handle);
// 44h Map Handle Page: shows logical page `logical` of the handle in physical
// page `physical` (0-3); kEmsUnmap takes the physical page out of use (it then
// reads as zero and writes to it go nowhere). kEmsBadHandle,
// kEmsBadLogicalPage, kEmsBadPhysicalPage.
int ems_map_handle_page(uint16_t handle, uint16_t logical, int physical);
// 45h Deallocate Pages: returns the handle's pages to the pool and frees the
// handle; physical pages that showed them are unmapped. kEmsBadHandle.
int ems_deallocate_pages(uint16_t handle);
// 4Ch Get Handle Pages: the number of pages the handle owns.
int ems_get_handle_pages(uint16_t handle, uint16_t* pages);
// 51h Reallocate Pages: grows or shrinks the handle to `pages` pages (0
// allowed). The pages it keeps keep their contents and stay mapped where they
// were; pages taken away are unmapped. On success *new_pages = pages.
// kEmsBadHandle, kEmsTooManyPagesTotal, kEmsTooManyPagesFree (the handle is
// unchanged then).
int ems_reallocate_pages(uint16_t handle, uint16_t pages, uint16_t* new_pages);

// Sets the pool to `total_pages` pages (0 = no driver), releasing every
// handle and unmapping the frame. Called at the first use with the value of
// YORL_EMS_PAGES; tests call it directly. Returns the pages in force (0 also
// when the host cannot provide shared memory for the frame).
unsigned ems_configure(unsigned total_pages);
// ems_configure with the value of YORL_EMS_PAGES as read now.
unsigned ems_configure_from_environment();

}  // namespace yorl::platform
