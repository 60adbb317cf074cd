// Tests of the accounted far heap: sizes tracked per block, the budget that
// refuses allocations, and freed bytes coming back.
#include "platform/heap.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "support/files.h"

namespace yorl::platform {
namespace {

// Checks the heap's byte accounting from outside, by comparing far_in_use and far_coreleft before
// and after each step. The count belongs to the whole process, so the tests measure from a base
// taken at their start and set budgets relative to it. The HeapEnv pair stays off this fixture,
// because its child process must see the budget from the environment before anything sets another.
class HeapTest : public ::testing::Test {
 protected:
  // Zero means no explicit budget, not an empty heap, and clears what an earlier test has set.
  void SetUp() override { set_heap_budget(0); }
};

TEST_F(HeapTest, BlocksAreAccountedAndAligned) {
  long long base = far_in_use();
  void* a = far_malloc(100);
  // A request for zero bytes still gives a block with its own address, but adds nothing to the
  // count.
  void* b = far_malloc(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Any bookkeeping kept in front of a block must leave the caller's pointer aligned for every
  // standard type.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(far_in_use(), base + 100);
  far_free(a);
  far_free(b);
  far_free(nullptr);
  EXPECT_EQ(far_in_use(), base);
}

TEST_F(HeapTest, BudgetRefusesBeyondItAndFreedBytesComeBack) {
  long long base = far_in_use();
  // The budget limits the total in use, so base is added to leave exactly 1000 bytes.
  set_heap_budget(base + 1000);
  EXPECT_EQ(heap_budget(), base + 1000);
  EXPECT_EQ(far_coreleft(), 1000);
  EXPECT_EQ(near_coreleft(), 1000u);

  void* a = far_malloc(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(far_coreleft(), 400);
  EXPECT_EQ(far_malloc(401), nullptr);
  // The product counts: 2 * 201 = 402 bytes against the 400 left.
  EXPECT_EQ(far_calloc(2, 201), nullptr);
  EXPECT_EQ(far_in_use(), base + 600);  // refusals take nothing

  void* b = far_malloc(400);  // exactly the rest fits
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(far_coreleft(), 0);
  EXPECT_EQ(far_malloc(1), nullptr);

  far_free(a);
  EXPECT_EQ(far_coreleft(), 600);
  // The 600 bytes freed with a are available again while b still holds its 400.
  void* c = far_malloc(600);
  EXPECT_NE(c, nullptr);
  far_free(b);
  far_free(c);
  EXPECT_EQ(far_coreleft(), 1000);
}

TEST_F(HeapTest, ReallocKeepsTheOldBlockWhenItCannotGrow) {
  long long base = far_in_use();
  set_heap_budget(base + 100);
  auto* p = static_cast<char*>(far_malloc(50));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "0123456789", 10);
  // One byte over the budget: the call fails, and p stays valid, charged at 50 and unchanged.
  EXPECT_EQ(far_realloc(p, 101), nullptr);
  EXPECT_EQ(far_in_use(), base + 50);
  EXPECT_EQ(std::memcmp(p, "0123456789", 10), 0);

  // Growing is charged by the difference. Counting old and new together would need 50 + 100 = 150
  // bytes and be refused.
  auto* q = static_cast<char*>(far_realloc(p, 100));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(std::memcmp(q, "0123456789", 10), 0);
  EXPECT_EQ(far_in_use(), base + 100);
  q = static_cast<char*>(far_realloc(q, 10));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(far_in_use(), base + 10);
  EXPECT_EQ(std::memcmp(q, "0123456789", 10), 0);
  far_free(q);

  void* r = far_realloc(nullptr, 20);  // like far_malloc
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(far_in_use(), base + 20);
  far_free(r);
  EXPECT_EQ(far_in_use(), base);
}

TEST_F(HeapTest, CallocClearsAndRefusesOverflow) {
  auto* p = static_cast<unsigned char*>(far_calloc(10, 7));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(p[i], 0) << i;
  far_free(p);
  // The product does not fit in size_t and must be refused before it can wrap.
  EXPECT_EQ(far_calloc(SIZE_MAX / 2, 3), nullptr);
  // Here the sum is at risk: adding more than 4 bytes of bookkeeping would wrap round to a tiny
  // size.
  EXPECT_EQ(far_malloc(SIZE_MAX - 4), nullptr);
}

// Without a budget set the default one applies: half of the machine's
// memory, a figure that moves only with the program's own use.
TEST_F(HeapTest, WithoutBudgetTheDefaultBudgetApplies) {
  EXPECT_EQ(heap_budget(), 0);
  // The cast comes first so that the multiplication is done in long long.
  const long long phys = static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE);
  EXPECT_EQ(default_heap_budget(), phys / 2);
  const long long left = far_coreleft();
  EXPECT_EQ(left, default_heap_budget() - far_in_use());
  // Asking again gives the same figure, which free memory on the machine would not guarantee.
  EXPECT_EQ(far_coreleft(), left);
  void* p = far_malloc(1000);
  EXPECT_EQ(far_coreleft(), left - 1000);
  far_free(p);
  EXPECT_EQ(far_coreleft(), left);
  // The near figure stops at 65535, the largest 16-bit size, however much is left.
  EXPECT_EQ(near_coreleft(), 65535u);
  EXPECT_EQ(far_malloc(static_cast<size_t>(left) + 1), nullptr);
}

// Runs in a fresh process started by BudgetComesFromYorlHeapKb, where
// YORL_HEAP_KB is read at the first use of the heap.
TEST(HeapEnv, Child) {
  // This variable is set by the parent test alone, so an ordinary run of the program skips here.
  const char* want = std::getenv("YORL_HEAP_WANT");
  if (want == nullptr) GTEST_SKIP() << "run by BudgetComesFromYorlHeapKb";
  EXPECT_EQ(heap_budget(), std::atoll(want));
  if (heap_budget() > 0) {
    EXPECT_EQ(far_malloc(static_cast<size_t>(heap_budget()) + 1), nullptr);
    // The whole budget fits in one block because nothing else is in use yet in the fresh process.
    void* p = far_malloc(static_cast<size_t>(heap_budget()));
    EXPECT_NE(p, nullptr);
    far_free(p);
  }
}

// The value is in units of 1024 bytes: "640" gives 640 * 1024 = 655360. Zero, negative, empty or
// partly numeric text such as "12k" leaves no budget set.
TEST(HeapEnv, BudgetComesFromYorlHeapKb) {
  struct Case {
    const char* value;
    long long budget;
  } cases[] = {{"2", 2048}, {"640", 655360}, {"0", 0}, {"-5", 0}, {"12k", 0}, {"", 0}};
  char tmpl[] = "/tmp/yorl_heap_XXXXXX";
  ASSERT_GE(mkstemp(tmpl), 0);
  std::string out = tmpl;
  for (const Case& c : cases) {
    // The variables are set for this one command, and the quoting keeps an empty value as an
    // argument of its own.
    std::string cmd = "YORL_HEAP_KB=" + shell_quote(c.value) +
                      " YORL_HEAP_WANT=" + std::to_string(c.budget) + " " +
                      shell_quote(program_path()) + " --gtest_filter=HeapEnv.Child";
    EXPECT_EQ(run_command(cmd, out), 0) << "YORL_HEAP_KB=" << c.value;
    // The child must really have run its test, not matched none.
    const std::string text = test::read_file(out);
    // A skipped child would also exit with 0, but its summary would not count a passed test.
    EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos)
        << "YORL_HEAP_KB=" << c.value << ":\n"
        << text;
  }
  std::remove(out.c_str());
}

}  // namespace
}  // namespace yorl::platform
