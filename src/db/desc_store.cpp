// The description store over the far heap or the expanded-memory manager.
#include "db/desc_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/report.h"
#include "platform/ems.h"
#include "platform/heap.h"

namespace yorl {

namespace {

namespace ems = platform;

// Keeps each loaded entry's text in a heap block or in 16-byte units of EMS pages, and leaves in
// the entry's record a DescRef saying where it is. EMS_active picks the kind of a new block, while
// an existing one is released by what its DescRef holds. In EMS mode a text can be reached only
// while its page is mapped, so the operations map first and then compute an address from MAT.
// Physical page 0 is the working window; page 1 serves as a second one when two texts are needed
// at once. The handle is created by the first EMS block taken.
const char kNoEms[] =
    "This application requires LIM EMS 4.0 to run.\n"
    "Please check the Expanded Memory Manager on your machine\n"
    "and then run the program.\n";

[[noreturn]] void ems_required() {
  std::fputs(kNoEms, stdout);
  std::fflush(stdout);
  std::exit(1);
}

void check_active(const Session& s) {
  if (s.desc.EMS_active == 0) ems_required();
}

}  // namespace

int32_t EMS_free_kb(Session& s) {
  // Tested here because EMS_coreleft ends the program when EMS is not in use, and an indicator
  // must be able to ask in heap mode too.
  if (s.desc.EMS_active == 0) return -1;
  long pages = EMS_coreleft(s);
  // A page is 16 KB, so 10 free pages give 160.
  return pages < 0 ? -1 : static_cast<int32_t>(pages * 16);
}

namespace {

const char kEmpty[] = "";

// An index outside the table and an empty slot both give nullptr, so callers need one test for
// either.
filelist* entry(Session& s, int i) { return i >= 0 && i < kMaxFiles ? s.file[i] : nullptr; }

unsigned char* frame_page(const Session& s, int physical) {
  return s.desc.MAT + static_cast<size_t>(physical) * platform::kEmsPageSize;
}

// The text of an EMS block while its page is mapped into `physical`.
unsigned char* ems_data(const Session& s, const DescRef& r, int physical) {
  // Units are counted from the end of the table: unit 3 in physical page 1 lies at 16384 + 1024 +
  // 48 = 17456 bytes from MAT.
  return frame_page(s, physical) + kEmsTableBytes + static_cast<size_t>(kEmsUnitBytes) * r.unit;
}

// Takes a new EMS block for n bytes into *out; the bump allocator of the
// page layout. 0 or -1.
int ems_take(Session& s, int n, DescRef* out) {
  s.desc.MAT = EMS_segment(s);
  if (s.desc.MAT == nullptr || n < 0) return -1;
  const int units = desc_units(n);
  // The length must fit the table's single byte: n = 4079 makes 255 units and passes, n = 4080
  // makes 256 and is refused before any page is touched.
  if (units > kEmsMaxBlockUnits) return -1;
  // Handle 0 stands for "no handle yet", which is why a driver result below 1 counts as a failure
  // here.
  if (s.desc.YORL_Handle == 0) {
    s.desc.YORL_Pages = 1;
    int h = EMS_reserve(s, 1);
    if (h < 1) {
      s.desc.YORL_Pages = 0;
      s.report().error("Memory Error,,,Unable to allocate EMS,", 2000);
      return -1;
    }
    s.desc.YORL_Handle = static_cast<int16_t>(h);
    s.desc.EMS_curpage = 0;
    s.desc.EMS_nextunit = 0;
    // The table is cleared in the new page itself, so it is mapped first
    // (the frame may still show a page of an earlier handle, or none).
    if (EMS_map(s, s.desc.YORL_Handle, 0, 0) != 0) return -1;
    std::memset(s.desc.MAT, 0, kEmsUnitCount);
  }
  // The sum must stay below 960: with 940 units used, a block of 19 stays in this page, while one
  // of 20 opens the next page at unit 0 and leaves the rest of this one unused.
  if (s.desc.EMS_nextunit + units < kEmsUnitCount) {
    if (EMS_map(s, s.desc.YORL_Handle, s.desc.EMS_curpage, 0) != 0) return -1;
  } else {
    // The page count goes up only after the driver has agreed, so a refusal leaves the current
    // page and its next unit as they were.
    if (EMS_rereserve(s, s.desc.YORL_Handle, s.desc.YORL_Pages + 1) == -1) {
      s.report().error("Memory Error,,,Out of EMS memory,", 2000);
      return -1;
    }
    ++s.desc.YORL_Pages;
    s.desc.EMS_curpage = static_cast<int16_t>(s.desc.YORL_Pages - 1);
    s.desc.EMS_nextunit = 0;
    if (EMS_map(s, s.desc.YORL_Handle, s.desc.EMS_curpage, 0) != 0) return -1;
    std::memset(s.desc.MAT, 0, kEmsTableBytes);
  }
  // ems_give_back reads this byte to learn how many units to clear. A one-unit block holds 1 just
  // as a further unit does, so the table alone does not show where blocks start; the DescRef must
  // keep the first unit.
  s.desc.MAT[s.desc.EMS_nextunit] = static_cast<unsigned char>(units);
  for (int u = 1; u < units; ++u) s.desc.MAT[s.desc.EMS_nextunit + u] = 1;
  out->block = nullptr;
  out->page = static_cast<uint16_t>(s.desc.EMS_curpage);
  out->unit = static_cast<uint16_t>(s.desc.EMS_nextunit);
  out->room = static_cast<uint16_t>(units * kEmsUnitBytes);
  out->held = true;
  s.desc.EMS_nextunit = static_cast<int16_t>(s.desc.EMS_nextunit + units);
  return 0;
}

// Marks an EMS block's units free in its page's table.
void ems_give_back(Session& s, DescRef* r) {
  // Maps the block's page into physical page 0, so a pointer into that window may show another
  // page afterwards. Without a handle, or when the mapping fails, the table is left alone but the
  // reference is still reset.
  if (s.desc.YORL_Handle != 0 && EMS_map(s, s.desc.YORL_Handle, r->page, 0) == 0) {
    int len = s.desc.MAT[r->unit];
    for (int u = 0; u < len && r->unit + u < kEmsUnitCount; ++u) s.desc.MAT[r->unit + u] = 0;
  }
  *r = DescRef{};
  r->page = 0xFFFF;
  r->unit = 0xFFFF;
}

// Heap blocks are n + 2 bytes; desc_len (16 bits signed) bounds the text.
constexpr int kHeapMaxRequest = 32765;

int heap_take(int n, DescRef* out) {
  // The largest request makes a block of 32767 bytes, so the longest text with its terminator is
  // 32766 characters, which still fits the signed 16-bit desc_len.
  if (n < 0 || n > kHeapMaxRequest) return -1;
  char* p = static_cast<char*>(platform::far_malloc(static_cast<size_t>(n) + 2));
  if (p == nullptr) return -1;
  p[0] = 0;
  *out = DescRef{};
  out->block = p;
  out->room = static_cast<uint16_t>(n + 2);
  out->held = true;
  return 0;
}

// A block is released the way it was taken (a heap block has its pointer),
// so records made before the mode was chosen are released safely too.
void release(Session& s, filelist* f) {
  if (!f->desc_ref.held) return;
  if (f->desc_ref.block != nullptr) {
    platform::far_free(f->desc_ref.block);
    f->desc_ref = DescRef{};
  } else {
    ems_give_back(s, &f->desc_ref);
  }
  f->desc_len = -1;
}

int take(Session& s, int n, DescRef* out) {
  return s.desc.EMS_active != 0 ? ems_take(s, n, out) : heap_take(n, out);
}

}  // namespace

// ---- The expanded-memory manager -----------------------------------------

int EMS_init(Session& s) {
  if (!ems::ems_present()) return -1;
  ems::ems_get_status();
  s.desc.EMS_active = 2;
  unsigned char* frame = nullptr;
  // Every later access goes through the frame address, so a driver without one cannot be used, and
  // the program ends here instead of falling back to the heap.
  if (ems::ems_get_page_frame(&frame) != ems::kEmsOk || frame == nullptr) {
    std::fputs(
        "\n\nNo EMS page frame found.  Please reconfigure system\n"
        "to use one 64Kb frame, or modify the program to use\n"
        "the page frames defined in your config.sys.\n",
        stdout);
    std::fflush(stdout);
    std::exit(1);
  }
  s.desc.MAT = frame;
  return 0;
}

unsigned char* EMS_segment(Session& s) {
  check_active(s);
  unsigned char* frame = nullptr;
  if (ems::ems_get_page_frame(&frame) != ems::kEmsOk) return nullptr;
  return frame;
}

long EMS_coreleft(Session& s) {
  check_active(s);
  uint16_t free_pages = 0, total = 0;
  if (ems::ems_get_page_counts(&free_pages, &total) != ems::kEmsOk) return -1;
  return free_pages;
}

int EMS_reserve(Session& s, int pages) {
  if (s.desc.EMS_active == 0) {
    s.report().error(
        "Error,,,This application requires LIM EMS 4.0 to run.,Please check the Expanded Memory "
        "Manager on your machine,and then run the program.,",
        2000);
    ems_required();
  }
  long free_pages = EMS_coreleft(s);
  // A driver error gives -1 from EMS_coreleft, which is also below the number of pages asked for,
  // so it ends in the same popup and exit as a real shortage.
  if (free_pages < pages) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "EMS Error,Press a key to continue,,This application requires %li bytes of EMS "
                  "memory.,Please free memory or reboot to free memory and try again,",
                  static_cast<long>(pages) * 16384L);
    s.report().popup({text, Tone::kError, Wait::kKey, 2000});
    std::exit(1);
  }
  if (pages < 0 || pages > 0xFFFF) return -1;
  uint16_t handle = 0;
  if (ems::ems_allocate_pages(static_cast<uint16_t>(pages), &handle) != ems::kEmsOk) return -1;
  return handle;
}

int EMS_rereserve(Session& s, int handle, int pages) {
  check_active(s);
  // The driver takes 16-bit values; without this test the casts below would wrap, and 65536 pages
  // would become a request for 0.
  if (handle < 0 || handle > 0xFFFF || pages < 0 || pages > 0xFFFF) return -1;
  uint16_t now = 0;
  if (ems::ems_reallocate_pages(static_cast<uint16_t>(handle), static_cast<uint16_t>(pages),
                                &now) != ems::kEmsOk)
    return -1;
  return now;
}

int EMS_map(Session& s, int handle, int logical, int physical) {
  check_active(s);
  if (handle < 0 || handle > 0xFFFF || logical < 0 || logical > 0xFFFF) return -1;
  return ems::ems_map_handle_page(static_cast<uint16_t>(handle), static_cast<uint16_t>(logical),
                                  physical) == ems::kEmsOk
             ? 0
             : -1;
}

int EMS_release(Session& s, int handle) {
  check_active(s);
  if (handle < 0 || handle > 0xFFFF) return -1;
  return ems::ems_deallocate_pages(static_cast<uint16_t>(handle)) == ems::kEmsOk ? 0 : -1;
}

// ---- Store operations -------------------------------------------------------

int desc_alloc(Session& s, int i, int n) {
  filelist* f = entry(s, i);
  if (f == nullptr) return -1;
  DescRef fresh;
  if (take(s, n, &fresh) != 0) return -1;
  // Any earlier block goes only now, so a failed request leaves the text.
  int16_t len = f->desc_len;
  // release sets desc_len to -1, hence the copy taken above and put back below. The old text is
  // not carried into the new block; desc_realloc is the call that keeps it.
  release(s, f);
  f->desc_len = len;
  f->desc_ref = fresh;
  return 0;
}

int desc_realloc(Session& s, int i, int n) {
  filelist* f = entry(s, i);
  if (f == nullptr) return -1;
  if (!f->desc_ref.held) return desc_alloc(s, i, n);
  if (f->desc_ref.block != nullptr) {
    if (n < 0 || n > kHeapMaxRequest) return -1;
    char* p =
        static_cast<char*>(platform::far_realloc(f->desc_ref.block, static_cast<size_t>(n) + 2));
    if (p == nullptr) return -1;
    f->desc_ref.block = p;
    f->desc_ref.room = static_cast<uint16_t>(n + 2);
    // Shrinking a 100-character text to n = 50 leaves a block of 52 bytes: desc_len becomes 51 and
    // the terminator takes the last byte, index 51.
    if (f->desc_len > n + 1) {
      f->desc_len = static_cast<int16_t>(n + 1);
      p[n + 1] = 0;
    }
    return 0;
  }
  // EMS: every resize takes a new block. It is taken before the old one is
  // given back (the allocator never reuses units, so the placement is the
  // same), and the text is copied page to page through physical page 1.
  DescRef old = f->desc_ref;
  DescRef fresh;
  if (ems_take(s, n, &fresh) != 0) return -1;
  // A desc_len of -1 means no text yet, so nothing is copied, and the length stays -1 at the end.
  int keep = f->desc_len < 0 ? 0 : f->desc_len;
  // A 100-byte text resized to n = 50 keeps 48 bytes; for n below 2 the result is held at 0 so
  // that the copy size cannot go negative.
  if (n < keep) keep = n - 2 < 0 ? 0 : n - 2;
  if (keep > fresh.room - 1) keep = fresh.room - 1;
  // ems_take has left the new block's page in physical page 0, so the old one goes into page 1.
  // Both may be the same logical page, which does no harm since the two blocks share no units.
  if (EMS_map(s, s.desc.YORL_Handle, old.page, 1) != 0) return -1;
  std::memcpy(ems_data(s, fresh, 0), ems_data(s, old, 1), static_cast<size_t>(keep));
  ems_data(s, fresh, 0)[keep] = 0;
  int16_t len = f->desc_len;
  ems_give_back(s, &f->desc_ref);
  f->desc_ref = fresh;
  f->desc_len = len > keep ? static_cast<int16_t>(keep) : len;
  // Giving back the old block mapped its page into physical page 0, so the new block's page is put
  // there again.
  EMS_map(s, s.desc.YORL_Handle, fresh.page, 0);
  return 0;
}

int desc_free(Session& s, int i) {
  filelist* f = entry(s, i);
  if (f != nullptr) release(s, f);
  return 0;
}

int desc_freeall(Session& s) {
  if (s.desc.EMS_active == 0) return 0;
  // Dropping the handle frees every page at once, so no block is given back singly; the next
  // ems_take starts with a new handle at page 0, unit 0.
  if (s.desc.YORL_Handle != 0) EMS_release(s, s.desc.YORL_Handle);
  s.desc.YORL_Handle = 0;
  s.desc.YORL_Pages = 0;
  s.desc.EMS_curpage = 0;
  s.desc.EMS_nextunit = 0;
  // Records still in the table would point into pages that are gone.
  for (int k = 0; k < kMaxFiles; ++k) {
    if (s.file[k] != nullptr && s.file[k]->desc_ref.held) {
      s.file[k]->desc_ref = DescRef{};
      s.file[k]->desc_len = -1;
    }
  }
  s.report().tick();
  return 0;
}

int desc_put(Session& s, int i, const char* text) {
  filelist* f = entry(s, i);
  if (f == nullptr || !f->desc_ref.held || text == nullptr) return -1;
  size_t len = std::strlen(text);
  int r = 0;
  if (len + 1 > f->desc_ref.room) {
    // One byte of the room is kept for the terminator: a block of 64 bytes stores the first 63
    // characters of a longer text, and the result is -1 although that part is stored.
    len = f->desc_ref.room - 1u;
    r = -1;
  }
  char* dst = f->desc_ref.block;
  if (dst == nullptr) {
    // A text that itself lies in physical page 0 would be switched away here if it belongs to
    // another page, so a source inside the frame has to be mapped through physical page 1.
    if (EMS_map(s, s.desc.YORL_Handle, f->desc_ref.page, 0) != 0) return -1;
    dst = reinterpret_cast<char*>(ems_data(s, f->desc_ref, 0));
  }
  std::memmove(dst, text, len);
  dst[len] = 0;
  f->desc_len = static_cast<int16_t>(len);
  return r;
}

int desc_get(Session& s, int i, char* buffer) {
  filelist* f = entry(s, i);
  if (buffer == nullptr) return 0;
  if (f == nullptr || !f->desc_ref.held || f->desc_len < 0) {
    buffer[0] = 0;
    return 0;
  }
  size_t len = static_cast<size_t>(f->desc_len);
  if (len + 1 > f->desc_ref.room) len = f->desc_ref.room - 1u;
  const char* src = desc_text(s, f, 0);
  std::memcpy(buffer, src, len);
  buffer[len] = 0;
  return 0;
}

const char* desc_text(Session& s, const filelist* f, int physical) {
  if (f == nullptr || !f->desc_ref.held) return kEmpty;
  if (f->desc_ref.block != nullptr) return f->desc_ref.block;
  if (s.desc.EMS_active == 0) return kEmpty;
  // Any number but 1 is taken as window 0. Comparing two stored texts in place needs one in each
  // window, since a second mapping into the same window replaces the first text.
  if (physical != 1) physical = 0;
  if (EMS_map(s, s.desc.YORL_Handle, f->desc_ref.page, physical) != 0) return kEmpty;
  return reinterpret_cast<const char*>(ems_data(s, f->desc_ref, physical));
}

const char* desc_ptr(Session& s, int i, int physical) {
  return desc_text(s, entry(s, i), physical);
}

void desc_store_reset(Session& s) {
  // The handle has to go while EMS_active is still set, because EMS_release ends the program once
  // it is 0. Entry records are not touched here, unlike in desc_freeall; reset_db_layer calls
  // reset_area_db before this.
  if (s.desc.EMS_active != 0 && s.desc.YORL_Handle != 0) EMS_release(s, s.desc.YORL_Handle);
  s.desc.EMS_active = 0;
  s.desc.YORL_Handle = 0;
  s.desc.YORL_Pages = 0;
  s.desc.MAT = nullptr;
  s.desc.EMS_curpage = 0;
  s.desc.EMS_nextunit = 0;
}

}  // namespace yorl
