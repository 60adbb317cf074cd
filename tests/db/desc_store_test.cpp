// Tests of the description store in heap mode and over the emulated
// expanded-memory manager: the unit and page arithmetic of EMS blocks, the
// bump allocation, resizing, releasing, and the two physical pages.
#include "db/desc_store.h"

#include <gtest/gtest.h>

#include "db/db_fixture.h"

namespace yorl::test {
namespace {

class DescStoreTest : public DbTest {
 protected:
  // A fresh record at index i (no text).
  void make(int i) {
    if (file[i] == nullptr) file[i] = new_filelist();
    blankfile(s, i);
    if (Number_Files <= i) Number_Files = static_cast<int16_t>(i + 1);
  }
  void start_ems(unsigned pages) {
    ASSERT_EQ(platform::ems_configure(pages), pages);
    ASSERT_EQ(EMS_init(s), 0);
    ASSERT_EQ(EMS_active, 2);
  }
  // The table byte of unit u of a logical page (mapped into physical page 2,
  // which the store never uses).
  int table_byte(int page, int u) {
    EXPECT_EQ(EMS_map(s, YORL_Handle, page, 2), 0);
    return MAT[2 * platform::kEmsPageSize + u];
  }
};

TEST_F(DescStoreTest, HeapModeStoresResizesAndFrees) {
  ASSERT_EQ(EMS_active, 0);
  make(0);
  char buf[100];
  EXPECT_EQ(desc_get(s, 0, buf), 0);
  EXPECT_STREQ(buf, "");  // never allocated
  EXPECT_STREQ(desc_ptr(s, 0, 0), "");
  long long before = platform::far_in_use();
  EXPECT_EQ(desc_alloc(s, 0, 10), 0);
  EXPECT_EQ(platform::far_in_use(), before + 12);  // n + 2 bytes
  EXPECT_EQ(file[0]->desc_len, -1);                // alloc does not set the length
  EXPECT_EQ(desc_put(s, 0, "0123456789A"), 0);     // 11 characters and the terminator fit
  EXPECT_EQ(file[0]->desc_len, 11);
  EXPECT_EQ(desc_put(s, 0, "0123456789AB"), -1);  // one more does not: cut to the block
  EXPECT_EQ(file[0]->desc_len, 11);
  EXPECT_EQ(desc_realloc(s, 0, 40), 0);
  EXPECT_EQ(desc_put(s, 0, "a longer text of thirty characters."), 0);
  desc_get(s, 0, buf);
  EXPECT_STREQ(buf, "a longer text of thirty characters.");
  EXPECT_EQ(desc_realloc(s, 0, 4), 0);  // smaller: the text keeps what fits
  desc_get(s, 0, buf);
  EXPECT_STREQ(buf, "a lon");
  EXPECT_EQ(desc_free(s, 0), 0);
  EXPECT_EQ(file[0]->desc_len, -1);
  EXPECT_EQ(desc_free(s, 0), 0);  // nothing left: left alone
  EXPECT_EQ(platform::far_in_use(), before);
  EXPECT_EQ(desc_freeall(s), 0);
}

TEST_F(DescStoreTest, HeapExhaustedKeepsTheOldText) {
  make(0);
  ASSERT_EQ(desc_alloc(s, 0, 10), 0);
  ASSERT_EQ(desc_put(s, 0, "keep me"), 0);
  platform::set_heap_budget(platform::far_in_use() + 20);
  EXPECT_EQ(desc_realloc(s, 0, 100), -1);
  EXPECT_EQ(desc_alloc(s, 0, 100), -1);
  platform::set_heap_budget(0);
  EXPECT_EQ(text_of(s, 0), "keep me");
}

TEST_F(DescStoreTest, EmsUnitArithmetic) {
  struct Case {
    int n, units;
  } cases[] = {{0, 1}, {2, 1}, {15, 1}, {16, 2}, {100, 7}, {4079, 255}, {4080, 256}};
  for (const Case& c : cases) EXPECT_EQ(desc_units(c.n), c.units) << c.n;

  start_ems(8);
  make(0);
  // The first allocation makes a one-page handle; 100 bytes take 7 units.
  EXPECT_EQ(YORL_Handle, 0);
  ASSERT_EQ(desc_alloc(s, 0, 100), 0);
  EXPECT_GT(YORL_Handle, 0);
  EXPECT_EQ(YORL_Pages, 1);
  EXPECT_EQ(file[0]->desc_ref.page, 0);
  EXPECT_EQ(file[0]->desc_ref.unit, 0);
  EXPECT_EQ(EMS_nextunit, 7);
  EXPECT_EQ(table_byte(0, 0), 7);
  for (int u = 1; u < 7; ++u) EXPECT_EQ(table_byte(0, u), 1) << u;
  EXPECT_EQ(table_byte(0, 7), 0);
  // The text lies at 1024 + 16 × unit of its page.
  ASSERT_EQ(desc_put(s, 0, "hello"), 0);
  EXPECT_EQ(desc_ptr(s, 0, 0), reinterpret_cast<const char*>(MAT) + 1024);

  // 4079 bytes are the largest request (255 units); 4080 are refused.
  make(1);
  EXPECT_EQ(desc_alloc(s, 1, 4080), -1);
  EXPECT_FALSE(file[1]->desc_ref.held);
  EXPECT_EQ(EMS_nextunit, 7);
  EXPECT_EQ(desc_alloc(s, 1, 4079), 0);
  EXPECT_EQ(file[1]->desc_ref.unit, 7);
  EXPECT_EQ(EMS_nextunit, 7 + 255);
}

TEST_F(DescStoreTest, EmsBlocksFollowEachOtherAndStartANewPageAtTheEnd) {
  start_ems(8);
  // Fill page 0 up to `used` units, then ask for `units`: the block fits
  // only when used + units stays below 960.
  struct Case {
    int used, units;
    bool new_page;
  } cases[] = {{945, 14, false}, {945, 15, true},  {944, 15, false},
               {0, 255, false},  {706, 255, true}, {705, 254, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.used) + " + " + std::to_string(c.units));
    desc_freeall(s);
    int i = 0;
    for (int left = c.used; left > 0; ++i) {
      int take = left < 255 ? left : 255;
      make(i);
      ASSERT_EQ(desc_alloc(s, i, (take - 1) * 16), 0);
      left -= take;
    }
    ASSERT_EQ(EMS_nextunit, c.used);
    ASSERT_EQ(YORL_Pages, c.used > 0 ? 1 : YORL_Pages);
    make(i);
    ASSERT_EQ(desc_alloc(s, i, (c.units - 1) * 16), 0);
    EXPECT_EQ(file[i]->desc_ref.page, c.new_page ? 1 : 0);
    EXPECT_EQ(file[i]->desc_ref.unit, c.new_page ? 0 : c.used);
    EXPECT_EQ(YORL_Pages, c.new_page ? 2 : 1);
    EXPECT_EQ(EMS_curpage, c.new_page ? 1 : 0);
    EXPECT_EQ(EMS_nextunit, c.new_page ? c.units : c.used + c.units);
    if (c.new_page) {
      EXPECT_EQ(table_byte(1, 0), c.units);
    }
    freefilelist(s);
  }
}

TEST_F(DescStoreTest, EmsFreedUnitsAreNotReusedUntilFreeall) {
  start_ems(8);
  long free_at_start = EMS_coreleft(s);
  make(0);
  make(1);
  ASSERT_EQ(desc_alloc(s, 0, 40), 0);  // 3 units
  ASSERT_EQ(desc_put(s, 0, "zero"), 0);
  ASSERT_EQ(desc_free(s, 0), 0);
  EXPECT_EQ(table_byte(0, 0), 0);
  EXPECT_EQ(table_byte(0, 2), 0);
  EXPECT_EQ(file[0]->desc_ref.page, 0xFFFF);
  EXPECT_EQ(file[0]->desc_ref.unit, 0xFFFF);
  EXPECT_EQ(file[0]->desc_len, -1);
  ASSERT_EQ(desc_alloc(s, 1, 10), 0);
  EXPECT_EQ(file[1]->desc_ref.unit, 3);  // after the freed block

  // Loading and saving without a freeall between keeps taking pages: blocks
  // of 251 units, three to a page (page 0 holds 4 units already).
  for (int k = 0; k < 10; ++k) {
    make(0);
    ASSERT_EQ(desc_alloc(s, 0, 4000), 0);
    desc_free(s, 0);
  }
  EXPECT_EQ(YORL_Pages, 4);
  EXPECT_EQ(EMS_coreleft(s), free_at_start - 4);

  EXPECT_EQ(desc_freeall(s), 0);
  EXPECT_EQ(YORL_Handle, 0);
  EXPECT_EQ(YORL_Pages, 0);
  EXPECT_EQ(EMS_coreleft(s), free_at_start);
  EXPECT_FALSE(file[1]->desc_ref.held);  // the table's records hold nothing now
  ASSERT_EQ(desc_alloc(s, 1, 10), 0);
  EXPECT_EQ(file[1]->desc_ref.page, 0);
  EXPECT_EQ(file[1]->desc_ref.unit, 0);
  EXPECT_EQ(YORL_Pages, 1);
}

TEST_F(DescStoreTest, EmsResizeKeepsTheTextAcrossPages) {
  start_ems(8);
  make(0);
  make(1);
  ASSERT_EQ(desc_alloc(s, 0, 30), 0);
  ASSERT_EQ(desc_put(s, 0, "the text to keep"), 0);
  ASSERT_EQ(desc_alloc(s, 1, 4000), 0);  // fills most of page 0
  ASSERT_EQ(desc_put(s, 1, "filler"), 0);
  for (int k = 0; k < 3; ++k) {
    make(2 + k);
    ASSERT_EQ(desc_alloc(s, 2 + k, 4000), 0);
  }
  ASSERT_EQ(desc_realloc(s, 0, 3000), 0);  // a new block on a later page
  EXPECT_GT(file[0]->desc_ref.page, 0);
  EXPECT_EQ(file[0]->desc_len, 16);
  EXPECT_EQ(text_of(s, 0), "the text to keep");
  EXPECT_EQ(table_byte(0, 0), 0);       // the old block is free
  ASSERT_EQ(desc_realloc(s, 0, 6), 0);  // smaller: n - 2 characters stay
  EXPECT_EQ(text_of(s, 0), "the ");
  EXPECT_EQ(text_of(s, 1), "filler");
  EXPECT_EQ(desc_realloc(s, 0, 4080), -1);  // refused: the text stays
  EXPECT_EQ(text_of(s, 0), "the ");
}

TEST_F(DescStoreTest, EmsTwoPhysicalPagesShowTwoTextsAtOnce) {
  start_ems(8);
  make(0);
  make(1);
  ASSERT_EQ(desc_alloc(s, 0, 4000), 0);
  ASSERT_EQ(desc_put(s, 0, "on page zero"), 0);
  ASSERT_EQ(desc_alloc(s, 1, 4000), 0);
  ASSERT_EQ(desc_alloc(s, 1, 4000), 0);
  ASSERT_EQ(desc_alloc(s, 1, 4000), 0);  // the fourth block opens page 1
  ASSERT_EQ(desc_put(s, 1, "on page one"), 0);
  ASSERT_EQ(file[1]->desc_ref.page, 1);
  const char* a = desc_ptr(s, 0, 0);
  const char* b = desc_ptr(s, 1, 1);
  EXPECT_EQ(std::string(a, 12), "on page zero");
  EXPECT_EQ(std::string(b, 11), "on page one");
}

TEST_F(DescStoreTest, EmsOutOfPagesKeepsTheStoredTexts) {
  start_ems(2);
  // Three blocks of 251 units fill a page.
  for (int i = 0; i < 6; ++i) {
    make(i);
    ASSERT_EQ(desc_alloc(s, i, 4000), 0) << i;
    ASSERT_EQ(desc_put(s, i, ("text " + std::to_string(i)).c_str()), 0);
  }
  ASSERT_EQ(YORL_Pages, 2);
  make(6);
  EXPECT_EQ(desc_alloc(s, 6, 4000), -1);  // "Out of EMS memory"
  EXPECT_EQ(YORL_Pages, 2);
  EXPECT_FALSE(file[6]->desc_ref.held);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(text_of(s, i), "text " + std::to_string(i));
}

TEST_F(DescStoreTest, EmsWithoutFreePagesForTheFirstPageEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start_ems(1);
  uint16_t h = 0;
  ASSERT_EQ(platform::ems_allocate_pages(1, &h), platform::kEmsOk);
  make(0);
  EXPECT_EXIT(desc_alloc(s, 0, 10), ::testing::ExitedWithCode(1), "");
}

TEST_F(DescStoreTest, NoDriverMeansHeapMode) {
  platform::ems_configure(0);
  EXPECT_EQ(EMS_init(s), -1);
  EXPECT_EQ(EMS_active, 0);
  make(0);
  EXPECT_EQ(desc_alloc(s, 0, 10), 0);
  EXPECT_NE(file[0]->desc_ref.block, nullptr);
}

}  // namespace
}  // namespace yorl::test
