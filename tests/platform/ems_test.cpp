// Tests of the emulated expanded-memory manager: allocation, mapping through
// the page frame, reallocation, the page pool's limit and the error codes.
#include "platform/ems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace yorl::platform {
namespace {

// Each test starts with an empty pool of eight pages, since configuring drops the handles left by
// the test before. The helpers let a test speak of handles and of logical and physical pages
// instead of addresses.
class Ems : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ems_configure(8), 8u);
    ASSERT_EQ(ems_get_page_frame(&frame_), kEmsOk);
  }

  // The physical pages lie one after another in the frame, so page p starts p page sizes in. Pages
  // 0 to 3 are valid.
  unsigned char* phys(int p) { return frame_ + p * kEmsPageSize; }

  // EXPECT is used because ASSERT cannot return from a function that yields a value. On failure
  // the result is 0, which is never a valid handle, so later calls with it fail too.
  uint16_t alloc(uint16_t pages) {
    uint16_t h = 0;
    EXPECT_EQ(ems_allocate_pages(pages, &h), kEmsOk);
    EXPECT_GE(h, 1);
    return h;
  }

  // A failed ASSERT here leaves only this helper; the calling test carries on.
  void map(uint16_t h, uint16_t logical, int physical) {
    ASSERT_EQ(ems_map_handle_page(h, logical, physical), kEmsOk)
        << "handle " << h << " logical " << logical << " physical " << physical;
  }

  // Writes a page-sized pattern that tells pages apart.
  void fill(unsigned char* p, int tag) {
    // The byte at offset i is tag * 31 + i % 251, cut to eight bits: with tag 2, offset 0 holds 62
    // and offset 252 holds 63. Tags differ from the first byte on, and the odd period of 251
    // exposes data shifted by a power of two.
    for (unsigned i = 0; i < kEmsPageSize; ++i)
      p[i] = static_cast<unsigned char>(tag * 31 + i % 251);
  }
  // Compares the whole page, so a page that is only partly right does not pass. A page of zeros
  // matches no tag, because the pattern keeps changing.
  bool holds(const unsigned char* p, int tag) {
    for (unsigned i = 0; i < kEmsPageSize; ++i) {
      if (p[i] != static_cast<unsigned char>(tag * 31 + i % 251)) return false;
    }
    return true;
  }

  unsigned char* frame_ = nullptr;
};

// Allocating moves pages out of the free count only; the total stays at the configured size, so
// three pages of eight leave 5 free and 8 in total.
TEST_F(Ems, StatusVersionAndCounts) {
  EXPECT_TRUE(ems_present());
  EXPECT_EQ(ems_get_status(), kEmsOk);
  uint8_t v = 0;
  EXPECT_EQ(ems_get_version(&v), kEmsOk);
  EXPECT_EQ(v, 0x40);
  uint16_t free_pages = 0, total = 0;
  EXPECT_EQ(ems_get_page_counts(&free_pages, &total), kEmsOk);
  EXPECT_EQ(free_pages, 8);
  EXPECT_EQ(total, 8);
  uint16_t h = alloc(3);
  EXPECT_EQ(ems_get_page_counts(&free_pages, &total), kEmsOk);
  EXPECT_EQ(free_pages, 5);
  EXPECT_EQ(total, 8);
  EXPECT_EQ(ems_deallocate_pages(h), kEmsOk);
  EXPECT_EQ(ems_get_page_counts(&free_pages, &total), kEmsOk);
  EXPECT_EQ(free_pages, 8);
}

// Callers may keep the frame pointer for good, so changing the pool size must not move the frame.
TEST_F(Ems, FrameAddressStaysTheSame) {
  ems_configure(4);
  unsigned char* again = nullptr;
  EXPECT_EQ(ems_get_page_frame(&again), kEmsOk);
  EXPECT_EQ(again, frame_);
}

// All three pages are written through the same window, each mapping displacing the one before.
// Logical page l gets tag l + 1, so logical page 2 must show tag 3 wherever it is mapped later.
TEST_F(Ems, WritesThroughTheFrameLandInTheLogicalPage) {
  uint16_t h = alloc(3);
  for (int l = 0; l < 3; ++l) {
    map(h, l, 0);
    fill(phys(0), l + 1);
  }
  // Read back in another order and through other physical pages.
  map(h, 2, 3);
  map(h, 0, 1);
  map(h, 1, 2);
  EXPECT_TRUE(holds(phys(3), 3));
  EXPECT_TRUE(holds(phys(1), 1));
  EXPECT_TRUE(holds(phys(2), 2));
  map(h, 1, 0);
  EXPECT_TRUE(holds(phys(0), 2));
}

// Two windows on one logical page must share memory, not hold copies: a write through either is
// seen at once in the other. With copies, the order of writing back would decide which text
// survives.
TEST_F(Ems, PageMappedTwiceShowsTheSameBytes) {
  uint16_t h = alloc(2);
  map(h, 1, 0);
  map(h, 1, 1);
  std::memcpy(phys(0) + 100, "hello", 5);
  EXPECT_EQ(std::memcmp(phys(1) + 100, "hello", 5), 0);
  std::memcpy(phys(1) + 200, "world", 5);
  // Remapping the first window must not lose what went through the second.
  map(h, 0, 0);
  map(h, 1, 0);
  EXPECT_EQ(std::memcmp(phys(0) + 200, "world", 5), 0);
}

// Both handles use logical page 0, so only the handle tells the pages apart. Window 2 then shows
// each in turn to prove that they are stored separately.
TEST_F(Ems, HandlesAreSeparate) {
  uint16_t a = alloc(1);
  uint16_t b = alloc(1);
  EXPECT_NE(a, b);
  map(a, 0, 0);
  map(b, 0, 1);
  fill(phys(0), 7);
  fill(phys(1), 9);
  map(a, 0, 2);
  EXPECT_TRUE(holds(phys(2), 7));
  map(b, 0, 2);
  EXPECT_TRUE(holds(phys(2), 9));
}

// The page is filled before it is freed, so old bytes would show up if a reused page were handed
// out without clearing.
TEST_F(Ems, NewPagesReadAsZero) {
  uint16_t h = alloc(1);
  map(h, 0, 0);
  fill(phys(0), 5);
  ASSERT_EQ(ems_deallocate_pages(h), kEmsOk);
  uint16_t again = alloc(1);
  map(again, 0, 0);
  unsigned char zero[kEmsPageSize] = {};
  EXPECT_EQ(std::memcmp(phys(0), zero, kEmsPageSize), 0);
}

TEST_F(Ems, ReallocationKeepsContents) {
  uint16_t h = alloc(1);
  map(h, 0, 0);
  fill(phys(0), 1);
  uint16_t n = 0;
  // Each round adds one page, the last logical one, and tags it with the new size; logical page l
  // therefore carries tag l + 1. Window 0 stays mapped throughout and is deliberately not touched.
  for (uint16_t pages = 2; pages <= 4; ++pages) {
    ASSERT_EQ(ems_reallocate_pages(h, pages, &n), kEmsOk);
    EXPECT_EQ(n, pages);
    map(h, pages - 1, 1);
    fill(phys(1), pages);
  }
  // The page that stayed mapped through the growth still shows page 0.
  EXPECT_TRUE(holds(phys(0), 1));
  for (uint16_t l = 1; l < 4; ++l) {
    map(h, l, 2);
    EXPECT_TRUE(holds(phys(2), l + 1)) << "logical " << l;
  }
  // Shrinking keeps the first pages and gives the rest back.
  ASSERT_EQ(ems_reallocate_pages(h, 2, &n), kEmsOk);
  uint16_t pages = 0;
  EXPECT_EQ(ems_get_handle_pages(h, &pages), kEmsOk);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(ems_map_handle_page(h, 2, 0), kEmsBadLogicalPage);
  map(h, 1, 3);
  EXPECT_TRUE(holds(phys(3), 2));
  uint16_t free_pages = 0, total = 0;
  ems_get_page_counts(&free_pages, &total);
  // Of the eight pages the handle keeps two, so six must be free again.
  EXPECT_EQ(free_pages, 6);
  // To zero pages and back.
  ASSERT_EQ(ems_reallocate_pages(h, 0, &n), kEmsOk);
  EXPECT_EQ(n, 0);
  // A handle shrunk to zero pages stays valid and can grow again, although allocating zero pages
  // is refused.
  ASSERT_EQ(ems_reallocate_pages(h, 1, &n), kEmsOk);
}

TEST_F(Ems, ShrinkingUnmapsRemovedPages) {
  uint16_t h = alloc(2);
  map(h, 1, 0);
  fill(phys(0), 4);
  uint16_t n = 0;
  ASSERT_EQ(ems_reallocate_pages(h, 1, &n), kEmsOk);
  // The removed page no longer shows: another handle's new page can't be
  // reached through the stale window.
  uint16_t other = alloc(1);
  map(other, 0, 1);
  fill(phys(1), 6);
  EXPECT_FALSE(holds(phys(0), 4));
  EXPECT_FALSE(holds(phys(0), 6));
}

// Two errors are kept apart: a request above the pool's size can never succeed, while one above
// the free count could later. With 6 of 8 pages taken, 3 gives the free error and 9 the total
// error.
TEST_F(Ems, PoolLimit) {
  uint16_t h = 0, n = 0;
  EXPECT_EQ(ems_allocate_pages(9, &h), kEmsTooManyPagesTotal);
  uint16_t a = alloc(6);
  EXPECT_EQ(ems_allocate_pages(3, &h), kEmsTooManyPagesFree);
  uint16_t b = alloc(2);
  EXPECT_EQ(ems_allocate_pages(1, &h), kEmsTooManyPagesFree);
  EXPECT_EQ(ems_reallocate_pages(b, 3, &n), kEmsTooManyPagesFree);
  EXPECT_EQ(ems_reallocate_pages(b, 9, &n), kEmsTooManyPagesTotal);
  uint16_t pages = 0;
  EXPECT_EQ(ems_get_handle_pages(b, &pages), kEmsOk);
  EXPECT_EQ(pages, 2);  // a refused reallocation leaves the handle as it was
  ASSERT_EQ(ems_deallocate_pages(a), kEmsOk);
  // The handle's own pages count towards the new size: growing from 2 to 8 needs only the six
  // pages just freed.
  EXPECT_EQ(ems_reallocate_pages(b, 8, &n), kEmsOk);
  EXPECT_EQ(n, 8);
}

TEST_F(Ems, Errors) {
  uint16_t h = alloc(1);
  uint16_t out = 0xAAAA;
  struct Case {
    const char* what;
    int got;
    int want;
  };
  // The calls run in order while this table is being built, before any result is compared. They
  // all fail, so they do not affect one another and h keeps its single page.
  const Case cases[] = {
      {"allocate 0 pages", ems_allocate_pages(0, &out), kEmsZeroPages},
      {"map handle 0", ems_map_handle_page(0, 0, 0), kEmsBadHandle},
      {"map unknown handle", ems_map_handle_page(200, 0, 0), kEmsBadHandle},
      {"map handle 300", ems_map_handle_page(300, 0, 0), kEmsBadHandle},
      {"map physical 4", ems_map_handle_page(h, 0, 4), kEmsBadPhysicalPage},
      {"map physical -1", ems_map_handle_page(h, 0, -1), kEmsBadPhysicalPage},
      {"map logical 1 of 1", ems_map_handle_page(h, 1, 0), kEmsBadLogicalPage},
      {"reallocate unknown handle", ems_reallocate_pages(77, 1, &out), kEmsBadHandle},
      {"pages of unknown handle", ems_get_handle_pages(77, &out), kEmsBadHandle},
      {"deallocate handle 0", ems_deallocate_pages(0), kEmsBadHandle},
      {"deallocate unknown handle", ems_deallocate_pages(77), kEmsBadHandle},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(out, 0xAAAA);  // untouched on failure
  ASSERT_EQ(ems_deallocate_pages(h), kEmsOk);
  EXPECT_EQ(ems_deallocate_pages(h), kEmsBadHandle);
  EXPECT_EQ(ems_map_handle_page(h, 0, 0), kEmsBadHandle);
}

// Freeing a handle must also clear the windows that show its pages, or the program could still
// reach memory that may go to another handle.
TEST_F(Ems, DeallocationUnmapsTheFrame) {
  uint16_t h = alloc(1);
  map(h, 0, 2);
  fill(phys(2), 3);
  ASSERT_EQ(ems_deallocate_pages(h), kEmsOk);
  EXPECT_FALSE(holds(phys(2), 3));
}

// Passing kEmsUnmap as the logical page empties the window but keeps the page. Had the write of
// 0x55 reached it, its first byte would no longer be 62 and the last check would fail.
TEST_F(Ems, UnmapLogicalPage) {
  uint16_t h = alloc(1);
  map(h, 0, 0);
  fill(phys(0), 2);
  map(h, kEmsUnmap, 0);
  EXPECT_FALSE(holds(phys(0), 2));
  phys(0)[0] = 0x55;  // goes nowhere
  map(h, 0, 0);
  EXPECT_TRUE(holds(phys(0), 2));
}

TEST_F(Ems, HandlesRunOut) {
  // The largest pool is needed so that handles run out before pages do; with the fixture's eight
  // pages the loop would stop at the page limit.
  ems_configure(kEmsMaxPages);
  uint16_t h = 0;
  for (unsigned i = 0; i < kEmsMaxHandle; ++i) ASSERT_EQ(ems_allocate_pages(1, &h), kEmsOk) << i;
  EXPECT_EQ(ems_allocate_pages(1, &h), kEmsNoHandles);
  ASSERT_EQ(ems_deallocate_pages(17), kEmsOk);
  EXPECT_EQ(ems_allocate_pages(1, &h), kEmsOk);
  // Handle 17 is the only number free, so it must be given out again.
  EXPECT_EQ(h, 17);
}

// The pool size comes from YORL_EMS_PAGES.
TEST(EmsEnvironment, PagesFromVariable) {
  struct Case {
    const char* value;  // nullptr: unset
    unsigned pages;
  };
  const Case cases[] = {
      {nullptr, 0},
      {"", 0},
      {"0", 0},
      {"-4", 0},
      {"12x", 0},
      {"abc", 0},
      {"1", 1},
      {"16", 16},
      {"2048", 2048},
      {"5000", kEmsMaxPages},
      {"99999999999999999999999", kEmsMaxPages},
  };
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      unsetenv("YORL_EMS_PAGES");
    } else {
      setenv("YORL_EMS_PAGES", c.value, 1);
    }
    EXPECT_EQ(ems_configure_from_environment(), c.pages) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(ems_present(), c.pages > 0) << (c.value ? c.value : "(unset)");
    uint16_t free_pages = 0, total = 0;
    // The counts can be asked for only when there is a pool; without one the call reports a
    // software fault.
    if (c.pages > 0) {
      EXPECT_EQ(ems_get_page_counts(&free_pages, &total), kEmsOk);
      EXPECT_EQ(total, c.pages);
    }
  }
  unsetenv("YORL_EMS_PAGES");
  // The pool belongs to the whole process, so it is switched off again for the tests that follow.
  ems_configure(0);
}

// A pool of zero pages acts like a machine without the driver: every call reports the same fault,
// and the frame pointer keeps its null value.
TEST(EmsEnvironment, OffMeansNoDriver) {
  ems_configure(0);
  EXPECT_FALSE(ems_present());
  unsigned char* frame = nullptr;
  uint16_t h = 0, a = 0, b = 0;
  EXPECT_EQ(ems_get_status(), kEmsSoftwareFault);
  EXPECT_EQ(ems_get_page_frame(&frame), kEmsSoftwareFault);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(ems_get_page_counts(&a, &b), kEmsSoftwareFault);
  EXPECT_EQ(ems_allocate_pages(1, &h), kEmsSoftwareFault);
  EXPECT_EQ(ems_map_handle_page(1, 0, 0), kEmsSoftwareFault);
}

TEST(EmsEnvironment, ReconfiguringReleasesEverything) {
  ems_configure(4);
  uint16_t h = 0;
  ASSERT_EQ(ems_allocate_pages(4, &h), kEmsOk);
  // The size is the same as before, yet the old handle must become invalid. All four pages were
  // taken, so four free pages afterwards prove that everything was released.
  ems_configure(4);
  EXPECT_EQ(ems_map_handle_page(h, 0, 0), kEmsBadHandle);
  uint16_t free_pages = 0, total = 0;
  EXPECT_EQ(ems_get_page_counts(&free_pages, &total), kEmsOk);
  EXPECT_EQ(free_pages, 4);
  ems_configure(0);
}

}  // namespace
}  // namespace yorl::platform
