// The far heap: every block carries a small header with its size, so the
// bytes in use are known exactly, far_free needs no size, and a budget can
// refuse allocations the way a full DOS heap would. There is always a budget:
// YORL_HEAP_KB, or a default taken from the machine's memory once, so the
// free-memory indicator shows the program's own figures, not the host's.
#include "platform/heap.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace yorl::platform {

namespace {

// The header keeps the block behind it aligned for any type.
struct Header {
  size_t size;
};
constexpr size_t kHeaderSize = (sizeof(Header) + alignof(std::max_align_t) - 1) /
                               alignof(std::max_align_t) * alignof(std::max_align_t);

std::atomic<long long> g_in_use{0};
std::atomic<long long> g_budget{0};
std::once_flag g_budget_once;
std::atomic<bool> g_budget_set{false};

void init_budget() {
  std::call_once(g_budget_once, [] {
    if (g_budget_set.load()) return;
    const char* env = std::getenv("YORL_HEAP_KB");
    if (env == nullptr || *env == '\0') return;
    char* end = nullptr;
    long long kb = std::strtoll(env, &end, 10);
    // A malformed or non-positive value means no budget, like an unset one.
    if (*end != '\0' || kb <= 0 || kb > (1LL << 40)) return;
    g_budget.store(kb * 1024);
  });
}

// The budget in force: the one set, else the default.
long long effective_budget() {
  init_budget();
  const long long budget = g_budget.load();
  return budget > 0 ? budget : default_heap_budget();
}

// Takes n bytes from the budget; false when they do not fit.
bool reserve(long long n) {
  const long long budget = effective_budget();
  long long cur = g_in_use.load();
  do {
    if (cur + n > budget) return false;
  } while (!g_in_use.compare_exchange_weak(cur, cur + n));
  return true;
}

void release(long long n) { g_in_use.fetch_sub(n); }

Header* header_of(void* p) {
  return reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - kHeaderSize);
}

void* block_of(Header* h) { return reinterpret_cast<unsigned char*>(h) + kHeaderSize; }

}  // namespace

void* far_malloc(size_t n) {
  if (n > SIZE_MAX - kHeaderSize || n > static_cast<size_t>(INT64_MAX / 2)) return nullptr;
  if (!reserve(static_cast<long long>(n))) return nullptr;
  auto* h = static_cast<Header*>(std::malloc(kHeaderSize + n));
  if (h == nullptr) {
    release(static_cast<long long>(n));
    return nullptr;
  }
  h->size = n;
  return block_of(h);
}

void* far_calloc(size_t count, size_t n) {
  if (n != 0 && count > SIZE_MAX / n) return nullptr;
  void* p = far_malloc(count * n);
  if (p != nullptr) std::memset(p, 0, count * n);
  return p;
}

void* far_realloc(void* p, size_t n) {
  if (p == nullptr) return far_malloc(n);
  if (n > SIZE_MAX - kHeaderSize || n > static_cast<size_t>(INT64_MAX / 2)) return nullptr;
  Header* h = header_of(p);
  size_t old = h->size;
  if (n > old && !reserve(static_cast<long long>(n - old))) return nullptr;
  auto* nh = static_cast<Header*>(std::realloc(h, kHeaderSize + n));
  if (nh == nullptr) {
    if (n > old) release(static_cast<long long>(n - old));
    return nullptr;
  }
  if (n < old) release(static_cast<long long>(old - n));
  nh->size = n;
  return block_of(nh);
}

void far_free(void* p) {
  if (p == nullptr) return;
  Header* h = header_of(p);
  release(static_cast<long long>(h->size));
  std::free(h);
}

long long far_coreleft() {
  const long long left = effective_budget() - g_in_use.load();
  return left > 0 ? left : 0;
}

long long default_heap_budget() {
  static const long long budget = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    // Without the figure, 1 GB: more than any board's work needs at once.
    if (pages <= 0 || page <= 0) return 1LL << 30;
    return static_cast<long long>(pages) * page / 2;
  }();
  return budget;
}

unsigned near_coreleft() {
  long long left = far_coreleft();
  return left > 0xFFFF ? 0xFFFFu : static_cast<unsigned>(left);
}

long long far_in_use() { return g_in_use.load(); }

void set_heap_budget(long long bytes) {
  g_budget_set.store(true);
  init_budget();  // later first allocations must not read YORL_HEAP_KB over this
  g_budget.store(bytes > 0 ? bytes : 0);
}

long long heap_budget() {
  init_budget();
  return g_budget.load();
}

}  // namespace yorl::platform
