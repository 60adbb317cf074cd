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

const char kNoEms[] =
    "This application requires LIM EMS 4.0 to run.\n"
    "Please check the Expanded Memory Manager on your machine\n"
    "and then run the program.\n";

[[noreturn]] void ems_required() {
  std::fputs(kNoEms, stdout);
  std::fflush(stdout);
  std::exit(1);
}

void check_active() {
  if (EMS_active == 0) ems_required();
}

}  // namespace

int32_t EMS_free_kb() {
  if (EMS_active == 0) return -1;
  long pages = EMS_coreleft();
  return pages < 0 ? -1 : static_cast<int32_t>(pages * 16);
}

namespace {

const char kEmpty[] = "";

filelist* entry(int i) { return i >= 0 && i < kMaxFiles ? file[i] : nullptr; }

unsigned char* frame_page(int physical) {
  return MAT + static_cast<size_t>(physical) * platform::kEmsPageSize;
}

// The text of an EMS block while its page is mapped into `physical`.
unsigned char* ems_data(const DescRef& r, int physical) {
  return frame_page(physical) + kEmsTableBytes + static_cast<size_t>(kEmsUnitBytes) * r.unit;
}

// Takes a new EMS block for n bytes into *out; the bump allocator of the
// page layout. 0 or -1.
int ems_take(int n, DescRef* out) {
  MAT = EMS_segment();
  if (MAT == nullptr || n < 0) return -1;
  const int units = desc_units(n);
  if (units > kEmsMaxBlockUnits) return -1;
  if (YORL_Handle == 0) {
    YORL_Pages = 1;
    int h = EMS_reserve(1);
    if (h < 1) {
      YORL_Pages = 0;
      reporter().error("Memory Error,,,Unable to allocate EMS,", 2000);
      return -1;
    }
    YORL_Handle = static_cast<int16_t>(h);
    EMS_curpage = 0;
    EMS_nextunit = 0;
    // The table is cleared in the new page itself, so it is mapped first
    // (the frame may still show a page of an earlier handle, or none).
    if (EMS_map(YORL_Handle, 0, 0) != 0) return -1;
    std::memset(MAT, 0, kEmsUnitCount);
  }
  if (EMS_nextunit + units < kEmsUnitCount) {
    if (EMS_map(YORL_Handle, EMS_curpage, 0) != 0) return -1;
  } else {
    if (EMS_rereserve(YORL_Handle, YORL_Pages + 1) == -1) {
      reporter().error("Memory Error,,,Out of EMS memory,", 2000);
      return -1;
    }
    ++YORL_Pages;
    EMS_curpage = static_cast<int16_t>(YORL_Pages - 1);
    EMS_nextunit = 0;
    if (EMS_map(YORL_Handle, EMS_curpage, 0) != 0) return -1;
    std::memset(MAT, 0, kEmsTableBytes);
  }
  MAT[EMS_nextunit] = static_cast<unsigned char>(units);
  for (int u = 1; u < units; ++u) MAT[EMS_nextunit + u] = 1;
  out->block = nullptr;
  out->page = static_cast<uint16_t>(EMS_curpage);
  out->unit = static_cast<uint16_t>(EMS_nextunit);
  out->room = static_cast<uint16_t>(units * kEmsUnitBytes);
  out->held = true;
  EMS_nextunit = static_cast<int16_t>(EMS_nextunit + units);
  return 0;
}

// Marks an EMS block's units free in its page's table.
void ems_give_back(DescRef* r) {
  if (YORL_Handle != 0 && EMS_map(YORL_Handle, r->page, 0) == 0) {
    int len = MAT[r->unit];
    for (int u = 0; u < len && r->unit + u < kEmsUnitCount; ++u) MAT[r->unit + u] = 0;
  }
  *r = DescRef{};
  r->page = 0xFFFF;
  r->unit = 0xFFFF;
}

// Heap blocks are n + 2 bytes; desc_len (16 bits signed) bounds the text.
constexpr int kHeapMaxRequest = 32765;

int heap_take(int n, DescRef* out) {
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
void release(filelist* f) {
  if (!f->desc_ref.held) return;
  if (f->desc_ref.block != nullptr) {
    platform::far_free(f->desc_ref.block);
    f->desc_ref = DescRef{};
  } else {
    ems_give_back(&f->desc_ref);
  }
  f->desc_len = -1;
}

int take(int n, DescRef* out) { return EMS_active != 0 ? ems_take(n, out) : heap_take(n, out); }

}  // namespace

// ---- The expanded-memory manager -----------------------------------------

int EMS_init() {
  if (!ems::ems_present()) return -1;
  ems::ems_get_status();
  EMS_active = 2;
  unsigned char* frame = nullptr;
  if (ems::ems_get_page_frame(&frame) != ems::kEmsOk || frame == nullptr) {
    std::fputs(
        "\n\nNo EMS page frame found.  Please reconfigure system\n"
        "to use one 64Kb frame, or modify the program to use\n"
        "the page frames defined in your config.sys.\n",
        stdout);
    std::fflush(stdout);
    std::exit(1);
  }
  MAT = frame;
  return 0;
}

unsigned char* EMS_segment() {
  check_active();
  unsigned char* frame = nullptr;
  if (ems::ems_get_page_frame(&frame) != ems::kEmsOk) return nullptr;
  return frame;
}

long EMS_coreleft() {
  check_active();
  uint16_t free_pages = 0, total = 0;
  if (ems::ems_get_page_counts(&free_pages, &total) != ems::kEmsOk) return -1;
  return free_pages;
}

int EMS_reserve(int pages) {
  if (EMS_active == 0) {
    reporter().error(
        "Error,,,This application requires LIM EMS 4.0 to run.,Please check the Expanded Memory "
        "Manager on your machine,and then run the program.,",
        2000);
    ems_required();
  }
  long free_pages = EMS_coreleft();
  if (free_pages < pages) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "EMS Error,Press a key to continue,,This application requires %li bytes of EMS "
                  "memory.,Please free memory or reboot to free memory and try again,",
                  static_cast<long>(pages) * 16384L);
    reporter().popup({text, Tone::kError, Wait::kKey, 2000});
    std::exit(1);
  }
  if (pages < 0 || pages > 0xFFFF) return -1;
  uint16_t handle = 0;
  if (ems::ems_allocate_pages(static_cast<uint16_t>(pages), &handle) != ems::kEmsOk) return -1;
  return handle;
}

int EMS_rereserve(int handle, int pages) {
  check_active();
  if (handle < 0 || handle > 0xFFFF || pages < 0 || pages > 0xFFFF) return -1;
  uint16_t now = 0;
  if (ems::ems_reallocate_pages(static_cast<uint16_t>(handle), static_cast<uint16_t>(pages),
                                &now) != ems::kEmsOk)
    return -1;
  return now;
}

int EMS_map(int handle, int logical, int physical) {
  check_active();
  if (handle < 0 || handle > 0xFFFF || logical < 0 || logical > 0xFFFF) return -1;
  return ems::ems_map_handle_page(static_cast<uint16_t>(handle), static_cast<uint16_t>(logical),
                                  physical) == ems::kEmsOk
             ? 0
             : -1;
}

int EMS_release(int handle) {
  check_active();
  if (handle < 0 || handle > 0xFFFF) return -1;
  return ems::ems_deallocate_pages(static_cast<uint16_t>(handle)) == ems::kEmsOk ? 0 : -1;
}

// ---- Store operations -------------------------------------------------------

int desc_alloc(int i, int n) {
  filelist* f = entry(i);
  if (f == nullptr) return -1;
  DescRef fresh;
  if (take(n, &fresh) != 0) return -1;
  // Any earlier block goes only now, so a failed request leaves the text.
  int16_t len = f->desc_len;
  release(f);
  f->desc_len = len;
  f->desc_ref = fresh;
  return 0;
}

int desc_realloc(int i, int n) {
  filelist* f = entry(i);
  if (f == nullptr) return -1;
  if (!f->desc_ref.held) return desc_alloc(i, n);
  if (f->desc_ref.block != nullptr) {
    if (n < 0 || n > kHeapMaxRequest) return -1;
    char* p =
        static_cast<char*>(platform::far_realloc(f->desc_ref.block, static_cast<size_t>(n) + 2));
    if (p == nullptr) return -1;
    f->desc_ref.block = p;
    f->desc_ref.room = static_cast<uint16_t>(n + 2);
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
  if (ems_take(n, &fresh) != 0) return -1;
  int keep = f->desc_len < 0 ? 0 : f->desc_len;
  if (n < keep) keep = n - 2 < 0 ? 0 : n - 2;
  if (keep > fresh.room - 1) keep = fresh.room - 1;
  if (EMS_map(YORL_Handle, old.page, 1) != 0) return -1;
  std::memcpy(ems_data(fresh, 0), ems_data(old, 1), static_cast<size_t>(keep));
  ems_data(fresh, 0)[keep] = 0;
  int16_t len = f->desc_len;
  ems_give_back(&f->desc_ref);
  f->desc_ref = fresh;
  f->desc_len = len > keep ? static_cast<int16_t>(keep) : len;
  EMS_map(YORL_Handle, fresh.page, 0);
  return 0;
}

int desc_free(int i) {
  filelist* f = entry(i);
  if (f != nullptr) release(f);
  return 0;
}

int desc_freeall() {
  if (EMS_active == 0) return 0;
  if (YORL_Handle != 0) EMS_release(YORL_Handle);
  YORL_Handle = 0;
  YORL_Pages = 0;
  EMS_curpage = 0;
  EMS_nextunit = 0;
  // Records still in the table would point into pages that are gone.
  for (int k = 0; k < kMaxFiles; ++k) {
    if (file[k] != nullptr && file[k]->desc_ref.held) {
      file[k]->desc_ref = DescRef{};
      file[k]->desc_len = -1;
    }
  }
  reporter().tick();
  return 0;
}

int desc_put(int i, const char* text) {
  filelist* f = entry(i);
  if (f == nullptr || !f->desc_ref.held || text == nullptr) return -1;
  size_t len = std::strlen(text);
  int r = 0;
  if (len + 1 > f->desc_ref.room) {
    len = f->desc_ref.room - 1u;
    r = -1;
  }
  char* dst = f->desc_ref.block;
  if (dst == nullptr) {
    if (EMS_map(YORL_Handle, f->desc_ref.page, 0) != 0) return -1;
    dst = reinterpret_cast<char*>(ems_data(f->desc_ref, 0));
  }
  std::memmove(dst, text, len);
  dst[len] = 0;
  f->desc_len = static_cast<int16_t>(len);
  return r;
}

int desc_get(int i, char* buffer) {
  filelist* f = entry(i);
  if (buffer == nullptr) return 0;
  if (f == nullptr || !f->desc_ref.held || f->desc_len < 0) {
    buffer[0] = 0;
    return 0;
  }
  size_t len = static_cast<size_t>(f->desc_len);
  if (len + 1 > f->desc_ref.room) len = f->desc_ref.room - 1u;
  const char* src = desc_text(f, 0);
  std::memcpy(buffer, src, len);
  buffer[len] = 0;
  return 0;
}

const char* desc_text(const filelist* f, int physical) {
  if (f == nullptr || !f->desc_ref.held) return kEmpty;
  if (f->desc_ref.block != nullptr) return f->desc_ref.block;
  if (EMS_active == 0) return kEmpty;
  if (physical != 1) physical = 0;
  if (EMS_map(YORL_Handle, f->desc_ref.page, physical) != 0) return kEmpty;
  return reinterpret_cast<const char*>(ems_data(f->desc_ref, physical));
}

const char* desc_ptr(int i, int physical) { return desc_text(entry(i), physical); }

void desc_store_reset() {
  if (EMS_active != 0 && YORL_Handle != 0) EMS_release(YORL_Handle);
  EMS_active = 0;
  YORL_Handle = 0;
  YORL_Pages = 0;
  MAT = nullptr;
  EMS_curpage = 0;
  EMS_nextunit = 0;
}

}  // namespace yorl
