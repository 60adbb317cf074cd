// The far heap: every block carries a small header with its size, so the
// bytes in use are known exactly, far_free needs no size, and a budget can
// refuse allocations the way a full DOS heap would.
#include "platform/heap.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/clock.h"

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

// Takes n bytes from the budget; false when they do not fit.
bool reserve(long long n) {
  init_budget();
  long long budget = g_budget.load();
  long long cur = g_in_use.load();
  do {
    if (budget > 0 && cur + n > budget) return false;
  } while (!g_in_use.compare_exchange_weak(cur, cur + n));
  return true;
}

void release(long long n) { g_in_use.fetch_sub(n); }

Header* header_of(void* p) {
  return reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - kHeaderSize);
}

void* block_of(Header* h) { return reinterpret_cast<unsigned char*>(h) + kHeaderSize; }

// MemAvailable from /proc/meminfo in bytes, or -1 when unreadable.
long long read_mem_available() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return -1;
  char line[128];
  long long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb < 0 ? -1 : kb * 1024;
}

// The free-memory indicator asks before every key; reading /proc each time
// would be wasted work, so the value is kept for a short while.
constexpr long long kHostCacheMs = 500;
std::mutex g_host_mu;
long long g_host_value = -1;
long long g_host_when = 0;

long long host_available() {
  std::lock_guard<std::mutex> lock(g_host_mu);
  long long now = monotonic_ms();
  if (g_host_value < 0 || now - g_host_when >= kHostCacheMs) {
    long long v = read_mem_available();
    // Without /proc, report a large figure rather than none at all.
    g_host_value = v >= 0 ? v : (1LL << 30);
    g_host_when = now;
  }
  return g_host_value;
}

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
  init_budget();
  long long budget = g_budget.load();
  if (budget > 0) {
    long long left = budget - g_in_use.load();
    return left > 0 ? left : 0;
  }
  return host_available();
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
