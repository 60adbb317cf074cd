// The emulated expanded-memory manager. The pool of logical pages is one
// anonymous shared-memory file; the page frame is a fixed 64 KB region whose
// four 16 KB slots are mapped onto the pool file's pages, so the frame
// aliases the pool exactly as the hardware's bank switching does (no copying,
// no stale data when a page is shown twice).
#include "platform/ems.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace yorl::platform {

namespace {

struct HandleState {
  bool used = false;
  std::vector<uint16_t> slots;  // pool page of each logical page
};

// What a physical page of the frame shows.
struct PhysState {
  int slot = -1;  // pool page, -1 when unmapped
  uint16_t handle = 0;
  uint16_t logical = 0;
};

struct Ems {
  bool configured = false;
  unsigned total = 0;
  int fd = -1;
  unsigned char* pool = nullptr;  // the whole pool, for clearing pages
  unsigned char* frame = nullptr;
  std::vector<bool> slot_used;
  unsigned slots_free = 0;
  std::array<HandleState, kEmsMaxHandle + 1> handles;
  std::array<PhysState, kEmsPhysicalPages> phys;
};

Ems& ems() {
  static Ems e;
  return e;
}

// The frame is reserved once so its address never changes, as a real page
// frame's segment does not.
unsigned char* frame_region() {
  Ems& e = ems();
  if (e.frame == nullptr) {
    void* p =
        mmap(nullptr, kEmsFrameSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) e.frame = static_cast<unsigned char*>(p);
  }
  return e.frame;
}

unsigned char* phys_addr(int p) { return ems().frame + static_cast<size_t>(p) * kEmsPageSize; }

// Takes physical page p out of use: fresh zero memory that belongs to no
// logical page.
void unmap_phys(int p) {
  Ems& e = ems();
  if (e.frame == nullptr) return;
  mmap(phys_addr(p), kEmsPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
       -1, 0);
  e.phys[p] = PhysState{};
}

bool map_phys(int p, int slot) {
  Ems& e = ems();
  void* r = mmap(phys_addr(p), kEmsPageSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, e.fd,
                 static_cast<off_t>(slot) * kEmsPageSize);
  return r != MAP_FAILED;
}

void unmap_slot_everywhere(int slot) {
  Ems& e = ems();
  for (int p = 0; p < kEmsPhysicalPages; ++p) {
    if (e.phys[p].slot == slot) unmap_phys(p);
  }
}

void release_pool() {
  Ems& e = ems();
  for (int p = 0; p < kEmsPhysicalPages; ++p) unmap_phys(p);
  if (e.pool != nullptr) munmap(e.pool, static_cast<size_t>(e.total) * kEmsPageSize);
  if (e.fd >= 0) close(e.fd);
  e.pool = nullptr;
  e.fd = -1;
  e.total = 0;
  e.slot_used.clear();
  e.slots_free = 0;
  for (HandleState& h : e.handles) h = HandleState{};
}

void ensure_configured() {
  if (!ems().configured) ems_configure_from_environment();
}

HandleState* handle_of(uint16_t handle) {
  if (handle < 1 || handle > kEmsMaxHandle) return nullptr;
  HandleState& h = ems().handles[handle];
  return h.used ? &h : nullptr;
}

// Takes one free pool page, cleared. The caller has checked that one is free.
uint16_t take_slot() {
  Ems& e = ems();
  for (unsigned s = 0; s < e.total; ++s) {
    if (!e.slot_used[s]) {
      e.slot_used[s] = true;
      --e.slots_free;
      std::memset(e.pool + static_cast<size_t>(s) * kEmsPageSize, 0, kEmsPageSize);
      return static_cast<uint16_t>(s);
    }
  }
  return 0;  // not reached: callers count free pages first
}

void give_back_slot(uint16_t s) {
  Ems& e = ems();
  unmap_slot_everywhere(s);
  e.slot_used[s] = false;
  ++e.slots_free;
}

}  // namespace

unsigned ems_configure(unsigned total_pages) {
  Ems& e = ems();
  e.configured = true;
  release_pool();
  if (total_pages == 0) return 0;
  if (total_pages > kEmsMaxPages) total_pages = kEmsMaxPages;
  // The frame's slots are mapped onto the pool one host page at a time, so an
  // EMS page must be a whole number of host pages.
  long host_page = sysconf(_SC_PAGESIZE);
  if (host_page <= 0 || kEmsPageSize % static_cast<unsigned long>(host_page) != 0) return 0;
  if (frame_region() == nullptr) return 0;
  size_t bytes = static_cast<size_t>(total_pages) * kEmsPageSize;
  int fd = memfd_create("yorl-ems", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return 0;
  }
  void* pool = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pool == MAP_FAILED) {
    close(fd);
    return 0;
  }
  e.fd = fd;
  e.pool = static_cast<unsigned char*>(pool);
  e.total = total_pages;
  e.slot_used.assign(total_pages, false);
  e.slots_free = total_pages;
  return total_pages;
}

unsigned ems_configure_from_environment() {
  unsigned pages = 0;
  const char* env = std::getenv("YORL_EMS_PAGES");
  if (env != nullptr && *env != '\0') {
    char* end = nullptr;
    // An overflowing number comes back as LLONG_MAX and is capped below.
    long long v = std::strtoll(env, &end, 10);
    if (*end == '\0' && v > 0) {
      pages = v > kEmsMaxPages ? kEmsMaxPages : static_cast<unsigned>(v);
    }
  }
  return ems_configure(pages);
}

bool ems_present() {
  ensure_configured();
  return ems().total > 0;
}

int ems_get_status() { return ems_present() ? kEmsOk : kEmsSoftwareFault; }

int ems_get_version(uint8_t* version) {
  if (!ems_present()) return kEmsSoftwareFault;
  *version = 0x40;
  return kEmsOk;
}

int ems_get_page_frame(unsigned char** frame) {
  if (!ems_present()) return kEmsSoftwareFault;
  *frame = ems().frame;
  return kEmsOk;
}

int ems_get_page_counts(uint16_t* free_pages, uint16_t* total_pages) {
  if (!ems_present()) return kEmsSoftwareFault;
  *free_pages = static_cast<uint16_t>(ems().slots_free);
  *total_pages = static_cast<uint16_t>(ems().total);
  return kEmsOk;
}

int ems_allocate_pages(uint16_t pages, uint16_t* handle) {
  if (!ems_present()) return kEmsSoftwareFault;
  Ems& e = ems();
  if (pages == 0) return kEmsZeroPages;
  if (pages > e.total) return kEmsTooManyPagesTotal;
  if (pages > e.slots_free) return kEmsTooManyPagesFree;
  unsigned h = 1;
  while (h <= kEmsMaxHandle && e.handles[h].used) ++h;
  if (h > kEmsMaxHandle) return kEmsNoHandles;
  HandleState& hs = e.handles[h];
  hs.used = true;
  hs.slots.clear();
  for (unsigned i = 0; i < pages; ++i) hs.slots.push_back(take_slot());
  *handle = static_cast<uint16_t>(h);
  return kEmsOk;
}

int ems_map_handle_page(uint16_t handle, uint16_t logical, int physical) {
  if (!ems_present()) return kEmsSoftwareFault;
  HandleState* h = handle_of(handle);
  if (h == nullptr) return kEmsBadHandle;
  if (physical < 0 || physical >= kEmsPhysicalPages) return kEmsBadPhysicalPage;
  if (logical == kEmsUnmap) {
    unmap_phys(physical);
    return kEmsOk;
  }
  if (logical >= h->slots.size()) return kEmsBadLogicalPage;
  int slot = h->slots[logical];
  if (!map_phys(physical, slot)) {
    unmap_phys(physical);
    return kEmsSoftwareFault;
  }
  ems().phys[physical] = PhysState{slot, handle, logical};
  return kEmsOk;
}

int ems_deallocate_pages(uint16_t handle) {
  if (!ems_present()) return kEmsSoftwareFault;
  HandleState* h = handle_of(handle);
  if (h == nullptr) return kEmsBadHandle;
  for (uint16_t s : h->slots) give_back_slot(s);
  *h = HandleState{};
  return kEmsOk;
}

int ems_get_handle_pages(uint16_t handle, uint16_t* pages) {
  if (!ems_present()) return kEmsSoftwareFault;
  HandleState* h = handle_of(handle);
  if (h == nullptr) return kEmsBadHandle;
  *pages = static_cast<uint16_t>(h->slots.size());
  return kEmsOk;
}

int ems_reallocate_pages(uint16_t handle, uint16_t pages, uint16_t* new_pages) {
  if (!ems_present()) return kEmsSoftwareFault;
  Ems& e = ems();
  HandleState* h = handle_of(handle);
  if (h == nullptr) return kEmsBadHandle;
  if (pages > e.total) return kEmsTooManyPagesTotal;
  size_t have = h->slots.size();
  if (pages > have && pages - have > e.slots_free) return kEmsTooManyPagesFree;
  while (h->slots.size() > pages) {
    give_back_slot(h->slots.back());
    h->slots.pop_back();
  }
  while (h->slots.size() < pages) h->slots.push_back(take_slot());
  *new_pages = pages;
  return kEmsOk;
}

}  // namespace yorl::platform
