// Reading the members of an archive through libarchive. The library is
// opened (dlopen) when the first archive is read, not when the program
// starts: with what it pulls in (libxml2, ICU, the compression libraries)
// its loading cost more than everything else the start-up does, and most
// runs never read an archive. The header only gives the declarations, whose
// types the table of entry points takes.
#include "platform/archive_member.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace yorl::platform {

namespace {

using Clock = std::chrono::steady_clock;

// libarchive's entry points, looked up when the library is opened.
// clang-format off
#define YORL_ARCHIVE_FUNCTIONS(X) \
  X(archive_read_new) \
  X(archive_read_free) \
  X(archive_set_error) \
  X(archive_error_string) \
  X(archive_errno) \
  X(archive_format) \
  X(archive_format_name) \
  X(archive_read_data) \
  X(archive_read_data_skip) \
  X(archive_read_set_callback_data) \
  X(archive_read_set_read_callback) \
  X(archive_read_set_skip_callback) \
  X(archive_read_set_seek_callback) \
  X(archive_read_open1) \
  X(archive_read_next_header) \
  X(archive_read_has_encrypted_entries) \
  X(archive_entry_filetype) \
  X(archive_entry_hardlink) \
  X(archive_entry_pathname) \
  X(archive_entry_is_encrypted) \
  X(archive_entry_size_is_set) \
  X(archive_entry_size) \
  X(archive_read_support_format_zip) \
  X(archive_read_support_format_7zip) \
  X(archive_read_support_format_rar) \
  X(archive_read_support_format_rar5) \
  X(archive_read_support_format_lha) \
  X(archive_read_support_format_cab) \
  X(archive_read_support_format_tar) \
  X(archive_read_support_format_cpio) \
  X(archive_read_support_format_iso9660) \
  X(archive_read_support_format_xar) \
  X(archive_read_support_filter_gzip) \
  X(archive_read_support_filter_bzip2) \
  X(archive_read_support_filter_xz) \
  X(archive_read_support_filter_lzma) \
  X(archive_read_support_filter_zstd) \
  X(archive_read_support_filter_lz4) \
  X(archive_read_support_filter_compress)
// clang-format on

struct Lib {
#define YORL_ARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
  YORL_ARCHIVE_FUNCTIONS(YORL_ARCHIVE_MEMBER)
#undef YORL_ARCHIVE_MEMBER
  void* handle = nullptr;
};

std::mutex g_lib_lock;
std::string g_lib_name = kArchiveLibrary;
bool g_lib_tried = false;
Lib g_lib;

// The library, opened at the first call; nullptr when it cannot be opened
// or lacks an entry point (every call after that answers the same).
const Lib* archive_lib() {
  std::lock_guard<std::mutex> hold(g_lib_lock);
  if (g_lib_tried) return g_lib.handle != nullptr ? &g_lib : nullptr;
  g_lib_tried = true;
  Lib lib;
  lib.handle = ::dlopen(g_lib_name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) return nullptr;
  bool complete = true;
#define YORL_ARCHIVE_LOOKUP(name)                                             \
  lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(lib.handle, #name)); \
  complete = complete && lib.name != nullptr;
  YORL_ARCHIVE_FUNCTIONS(YORL_ARCHIVE_LOOKUP)
#undef YORL_ARCHIVE_LOOKUP
  if (!complete) {
    ::dlclose(lib.handle);
    return nullptr;
  }
  g_lib = lib;
  return &g_lib;
}

// The archive file, read through our own callbacks so that the time limit
// is looked at before every block (a crafted archive that decompresses for
// ever still asks for its next block of input now and then).
struct Source {
  int fd = -1;
  Clock::time_point deadline;
  bool timed_out = false;
  char buf[64 * 1024];
};

la_ssize_t read_block(archive* a, void* data, const void** block) {
  Source* s = static_cast<Source*>(data);
  if (Clock::now() >= s->deadline) {
    s->timed_out = true;
    g_lib.archive_set_error(a, ETIMEDOUT, "time limit reached");
    return -1;
  }
  for (;;) {
    const ssize_t n = ::read(s->fd, s->buf, sizeof s->buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) g_lib.archive_set_error(a, errno, "read error");
    *block = s->buf;
    return n;
  }
}

la_int64_t skip_bytes(archive*, void* data, la_int64_t n) {
  Source* s = static_cast<Source*>(data);
  const off_t at = ::lseek(s->fd, 0, SEEK_CUR);
  if (at < 0 || ::lseek(s->fd, static_cast<off_t>(n), SEEK_CUR) < 0) return 0;
  return n;
}

la_int64_t seek_to(archive*, void* data, la_int64_t offset, int whence) {
  Source* s = static_cast<Source*>(data);
  const off_t at = ::lseek(s->fd, static_cast<off_t>(offset), whence);
  return at < 0 ? ARCHIVE_FATAL : static_cast<la_int64_t>(at);
}

using SupportFn = int (*Lib::*)(archive*);

// The kinds of archive read. Formats libarchive can only guess at (raw,
// mtree, empty) are left out, so a file that is no archive is reported as
// such instead of being read as one.
constexpr SupportFn kFormats[] = {
    &Lib::archive_read_support_format_zip,     &Lib::archive_read_support_format_7zip,
    &Lib::archive_read_support_format_rar,     &Lib::archive_read_support_format_rar5,
    &Lib::archive_read_support_format_lha,     &Lib::archive_read_support_format_cab,
    &Lib::archive_read_support_format_tar,     &Lib::archive_read_support_format_cpio,
    &Lib::archive_read_support_format_iso9660, &Lib::archive_read_support_format_xar,
};

constexpr SupportFn kFilters[] = {
    &Lib::archive_read_support_filter_gzip,     &Lib::archive_read_support_filter_bzip2,
    &Lib::archive_read_support_filter_xz,       &Lib::archive_read_support_filter_lzma,
    &Lib::archive_read_support_filter_zstd,     &Lib::archive_read_support_filter_lz4,
    &Lib::archive_read_support_filter_compress,
};

// The compression filters libarchive has built in. One it lacks would run an
// outside program (gzip -d and the like) from within the library, with the
// terminal and without a time limit: such a filter is not used.
const std::vector<SupportFn>& built_in_filters() {
  static const std::vector<SupportFn> filters = [] {
    std::vector<SupportFn> out;
    for (SupportFn f : kFilters) {
      archive* probe = g_lib.archive_read_new();
      if (probe == nullptr) continue;
      if ((g_lib.*f)(probe) == ARCHIVE_OK) out.push_back(f);
      g_lib.archive_read_free(probe);
    }
    return out;
  }();
  return filters;
}

// The member's rank: 0, 1, ... for the names in the root, then the same
// after them for the names in sub-folders; -1 when it is none of them.
int rank_of(const char* path, const std::vector<std::string>& names) {
  if (path == nullptr) return -1;
  std::string_view p(path);
  while (p.substr(0, 2) == "./") p.remove_prefix(2);
  while (!p.empty() && (p.front() == '/' || p.front() == '\\')) p.remove_prefix(1);
  const size_t slash = p.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? p : p.substr(slash + 1);
  for (size_t k = 0; k < names.size(); ++k) {
    if (base.size() == names[k].size() &&
        ::strncasecmp(base.data(), names[k].data(), base.size()) == 0)
      return static_cast<int>(slash == std::string_view::npos ? k : names.size() + k);
  }
  return -1;
}

// Whether libarchive's last error message holds the word (any case): its
// error numbers do not tell an encrypted or unsupported member from a
// damaged one.
bool mentions(archive* a, const char* word) {
  const char* msg = g_lib.archive_error_string(a);
  return msg != nullptr && ::strcasestr(msg, word) != nullptr;
}

bool mentions_encryption(archive* a) {
  return mentions(a, "encrypt") || mentions(a, "passphrase") || mentions(a, "password");
}

// Reads the current entry's data, at most max_bytes. 0, kArchiveTooLarge,
// or -1 when reading failed.
int read_data(archive* a, size_t max_bytes, std::string* out) {
  out->clear();
  char buf[16 * 1024];
  for (;;) {
    const la_ssize_t n = g_lib.archive_read_data(a, buf, sizeof buf);
    if (n == 0) return 0;
    if (n < 0) return -1;
    out->append(buf, static_cast<size_t>(n));
    if (out->size() > max_bytes) return kArchiveTooLarge;
  }
}

// An archive opened for reading through Source with every kind and filter
// this program reads; nullptr (and the file closed) when it cannot be.
archive* open_archive(const std::string& archive_host, int timeout_ms, Source* src) {
  src->deadline = Clock::now() + std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 1);
  src->fd = ::open(archive_host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (src->fd < 0) return nullptr;
  struct stat st;
  if (::fstat(src->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(src->fd);
    src->fd = -1;
    return nullptr;
  }
  ::fcntl(src->fd, F_SETFL, ::fcntl(src->fd, F_GETFL) & ~O_NONBLOCK);
  archive* a = g_lib.archive_read_new();
  if (a == nullptr) {
    ::close(src->fd);
    src->fd = -1;
    return nullptr;
  }
  for (SupportFn f : kFormats) (g_lib.*f)(a);
  for (SupportFn f : built_in_filters()) (g_lib.*f)(a);
  g_lib.archive_read_set_callback_data(a, src);
  g_lib.archive_read_set_read_callback(a, read_block);
  g_lib.archive_read_set_skip_callback(a, skip_bytes);
  g_lib.archive_read_set_seek_callback(a, seek_to);
  return a;
}

// The kind of the archive by libarchive's format code (its format name
// tells the first member's packing as well: "ZIP 1.0 (uncompressed)").
std::string kind_name(archive* a) {
  static constexpr struct {
    int code;
    const char* name;
  } kKinds[] = {
      {ARCHIVE_FORMAT_ZIP, "ZIP"},          {ARCHIVE_FORMAT_7ZIP, "7-Zip"},
      {ARCHIVE_FORMAT_RAR, "RAR"},          {ARCHIVE_FORMAT_RAR_V5, "RAR5"},
      {ARCHIVE_FORMAT_LHA, "LHA"},          {ARCHIVE_FORMAT_CAB, "CAB"},
      {ARCHIVE_FORMAT_TAR, "TAR"},          {ARCHIVE_FORMAT_CPIO, "CPIO"},
      {ARCHIVE_FORMAT_ISO9660, "ISO 9660"}, {ARCHIVE_FORMAT_XAR, "XAR"},
  };
  const int base = g_lib.archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
  for (const auto& k : kKinds)
    if (k.code == base) return k.name;
  const char* n = g_lib.archive_format_name(a);
  return n != nullptr ? n : "";
}

// What a failed read of the archive means, by libarchive's message.
int failure_kind(archive* a, const Source& src) {
  if (src.timed_out) return kArchiveTimedOut;
  if (mentions_encryption(a)) return kArchiveEncrypted;
  if (mentions(a, "unsupported")) return kArchiveUnsupported;
  return kArchiveDamaged;
}

}  // namespace

namespace {

// One reading of the archive for test_archive: it reads through the data of
// the members whose number i has i % share == part and skips the others
// (for a ZIP a seek; one pass with share 1 reads everything).
struct Pass {
  int part = 0;
  int share = 1;
  int result = 0;        // as ArchiveTest::result, for its first failure
  long fail_index = -1;  // the member whose header or data failed
  std::string error;
  bool opened = false;               // archive_read_open1 took it
  std::string format;                // part 0
  std::vector<std::string> members;  // part 0: every name up to its failure
  std::vector<long> encrypted;       // the members found encrypted
  std::string captured;
  long captured_index = -1;
  int best_rank = -1;
};

// A ZIP this large is read by several passes at once: inflating is most of
// the test's time, and a ZIP's members can be reached by a seek each.
constexpr off_t kSharedZipBytes = 4 << 20;
constexpr unsigned kMaxPasses = 4;

// The cores this program may run on (its affinity, as taskset or a
// container's CPU set gives it), at least 1.
unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs a pass. For part 0, `decide` is called after the first header and
// returns the share (starting the other passes).
void run_pass(const std::string& host, Clock::time_point deadline,
              const std::vector<std::string>& capture, size_t max_capture, Pass* p,
              const std::function<int(archive*, off_t)>& decide) {
  Source src;
  archive* a = open_archive(host, 1, &src);
  src.deadline = deadline;
  if (a == nullptr) {
    p->result =
        src.fd == -1 && ::access(host.c_str(), R_OK) != 0 ? kArchiveNoFile : kArchiveDamaged;
    p->fail_index = 0;
    return;
  }
  struct stat st;
  const off_t size = ::fstat(src.fd, &st) == 0 ? st.st_size : 0;
  const auto fail = [&](int kind, long index) {
    p->result = kind;
    p->fail_index = index;
    const char* msg = g_lib.archive_error_string(a);
    p->error = msg != nullptr ? msg : "";
  };
  if (g_lib.archive_read_open1(a) != ARCHIVE_OK) {
    fail(g_lib.archive_format(a) == 0 && g_lib.archive_errno(a) == EILSEQ ? kArchiveUnknown
                                                                          : failure_kind(a, src),
         0);
  } else {
    p->opened = true;
    std::string data;
    // A buffer of its own for the bytes read through: nothing is kept.
    static thread_local char sink[64 * 1024];
    for (long i = 0;; ++i) {
      archive_entry* e = nullptr;
      const int r = g_lib.archive_read_next_header(a, &e);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN || r == ARCHIVE_RETRY) {
        fail(g_lib.archive_read_has_encrypted_entries(a) > 0 ? kArchiveEncrypted
                                                             : failure_kind(a, src),
             i);
        break;
      }
      const char* path = g_lib.archive_entry_pathname(e);
      if (p->part == 0) {
        if (p->format.empty()) p->format = kind_name(a);
        p->members.push_back(path != nullptr ? path : "");
        if (i == 0 && decide) p->share = decide(a, size);
      }
      if (i % p->share != p->part) {
        g_lib.archive_read_data_skip(a);
        continue;
      }
      if (g_lib.archive_entry_is_encrypted(e)) {
        // Its name can still be read: the rest goes on.
        p->encrypted.push_back(i);
        g_lib.archive_read_data_skip(a);
        continue;
      }
      const bool plain =
          g_lib.archive_entry_filetype(e) == AE_IFREG && g_lib.archive_entry_hardlink(e) == nullptr;
      const int rank = plain ? rank_of(path, capture) : -1;
      const bool take = rank >= 0 && (p->best_rank < 0 || rank < p->best_rank);
      if (take) data.clear();
      bool too_large = false;
      la_ssize_t n;
      while ((n = g_lib.archive_read_data(a, sink, sizeof sink)) > 0) {
        if (!take || too_large) continue;
        if (data.size() + static_cast<size_t>(n) > max_capture) {
          too_large = true;
          data.clear();
        } else {
          data.append(sink, static_cast<size_t>(n));
        }
      }
      if (n < 0) {
        fail(failure_kind(a, src), i);
        break;
      }
      if (take && !too_large) {
        p->captured = std::move(data);
        p->captured_index = i;
        p->best_rank = rank;
      }
    }
    if (p->part == 0 && p->format.empty()) p->format = kind_name(a);
  }
  g_lib.archive_read_free(a);
  ::close(src.fd);
  if (p->result != 0 && src.timed_out) p->result = kArchiveTimedOut;
}

}  // namespace

int test_archive(const std::string& archive_host, const std::vector<std::string>& capture,
                 size_t max_capture, int timeout_ms, ArchiveTest* out) {
  *out = ArchiveTest();
  if (archive_lib() == nullptr) return out->result = kArchiveNoLibrary;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 1);
  std::vector<Pass> passes(1);
  std::vector<std::thread> others;
  const auto decide = [&](archive* a, off_t size) {
    const unsigned cores = usable_cores();
    if ((g_lib.archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP ||
        size < kSharedZipBytes || cores < 2)
      return 1;
    const int share = static_cast<int>(std::min(cores, kMaxPasses));
    passes.resize(static_cast<size_t>(share));  // before any thread holds an element
    for (int k = 1; k < share; ++k) {
      passes[static_cast<size_t>(k)].part = k;
      passes[static_cast<size_t>(k)].share = share;
    }
    for (int k = 1; k < share; ++k)
      others.emplace_back(run_pass, std::cref(archive_host), deadline, std::cref(capture),
                          max_capture, &passes[static_cast<size_t>(k)],
                          std::function<int(archive*, off_t)>());
    return share;
  };
  // passes[0] must not move while it runs: the others are made before it
  // reads on (decide resizes only before any other pass starts).
  Pass first;
  run_pass(archive_host, deadline, capture, max_capture, &first, decide);
  for (std::thread& t : others) t.join();
  passes[0] = std::move(first);

  out->result = 0;
  // The first failure in the archive's order counts, as one pass would
  // have met it.
  const Pass* failed = nullptr;
  for (const Pass& p : passes)
    if (p.result != 0 && (failed == nullptr || p.fail_index < failed->fail_index)) failed = &p;
  const Pass& head = passes[0];
  out->format = head.format;
  out->members = head.members;
  if (failed != nullptr && failed->fail_index >= 0 &&
      out->members.size() > static_cast<size_t>(failed->fail_index) + 1)
    out->members.resize(static_cast<size_t>(failed->fail_index) + 1);
  const auto name_of = [&](long i) {
    return i >= 0 && static_cast<size_t>(i) < head.members.size()
               ? head.members[static_cast<size_t>(i)]
               : std::string();
  };
  std::vector<long> encrypted;
  for (const Pass& p : passes)
    for (long i : p.encrypted)
      if (failed == nullptr || i < failed->fail_index) encrypted.push_back(i);
  std::sort(encrypted.begin(), encrypted.end());
  for (long i : encrypted) out->encrypted.push_back(name_of(i));
  // The description member: the best rank, the earlier member at the same.
  const Pass* best = nullptr;
  for (const Pass& p : passes) {
    if (p.captured_index < 0 || (failed != nullptr && p.captured_index > failed->fail_index))
      continue;
    if (best == nullptr || p.best_rank < best->best_rank ||
        (p.best_rank == best->best_rank && p.captured_index < best->captured_index))
      best = &p;
  }
  if (best != nullptr) {
    out->captured = best->captured;
    out->captured_member = name_of(best->captured_index);
  }
  if (failed != nullptr) {
    out->result = failed->result;
    out->error = failed->error;
    if (head.opened) out->bad_member = name_of(failed->fail_index);
  } else if (!out->encrypted.empty()) {
    out->result = kArchiveEncrypted;
    out->bad_member = out->encrypted.front();
  }
  return out->result;
}

int read_archive_member(const std::string& archive_host, const std::vector<std::string>& names,
                        size_t max_bytes, int timeout_ms, std::string* out, std::string* member) {
  out->clear();
  if (member != nullptr) member->clear();
  if (archive_lib() == nullptr) return kArchiveNoLibrary;
  Source src;
  src.deadline = Clock::now() + std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 1);
  // O_NONBLOCK: a FIFO under an archive's name must not stop the open.
  src.fd = ::open(archive_host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (src.fd < 0) return kArchiveNoFile;
  struct stat st;
  if (::fstat(src.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(src.fd);
    return kArchiveNoFile;
  }
  ::fcntl(src.fd, F_SETFL, ::fcntl(src.fd, F_GETFL) & ~O_NONBLOCK);

  archive* a = g_lib.archive_read_new();
  if (a == nullptr) {
    ::close(src.fd);
    return kArchiveDamaged;
  }
  for (SupportFn f : kFormats) (g_lib.*f)(a);
  for (SupportFn f : built_in_filters()) (g_lib.*f)(a);
  g_lib.archive_read_set_callback_data(a, &src);
  g_lib.archive_read_set_read_callback(a, read_block);
  g_lib.archive_read_set_skip_callback(a, skip_bytes);
  g_lib.archive_read_set_seek_callback(a, seek_to);

  int best_rank = -1;  // rank of what *out holds; -1 nothing yet
  bool encrypted = false, unsupported = false, too_large = false, damaged = false;
  bool unknown = false;
  int retries = 0;
  if (g_lib.archive_read_open1(a) != ARCHIVE_OK) {
    // The kind of archive is settled when it is opened: no reader took it
    // ("Unrecognized archive format", which libarchive reports with
    // EILSEQ, its file-format error).
    if (g_lib.archive_format(a) == 0 && g_lib.archive_errno(a) == EILSEQ) unknown = true;
    damaged = true;
  } else {
    for (;;) {
      archive_entry* e = nullptr;
      const int r = g_lib.archive_read_next_header(a, &e);
      if (r == ARCHIVE_EOF) break;
      if (r == ARCHIVE_RETRY && ++retries <= 3) continue;
      if (r < ARCHIVE_WARN || r == ARCHIVE_RETRY) {
        if (mentions_encryption(a) || g_lib.archive_read_has_encrypted_entries(a) > 0)
          encrypted = true;
        damaged = true;
        break;
      }
      if (g_lib.archive_entry_filetype(e) != AE_IFREG || g_lib.archive_entry_hardlink(e) != nullptr)
        continue;
      const int rank = rank_of(g_lib.archive_entry_pathname(e), names);
      if (rank < 0 || (best_rank >= 0 && rank >= best_rank)) continue;
      if (g_lib.archive_entry_is_encrypted(e)) {
        encrypted = true;
        continue;
      }
      if (g_lib.archive_entry_size_is_set(e) &&
          g_lib.archive_entry_size(e) > static_cast<la_int64_t>(max_bytes)) {
        too_large = true;
        continue;
      }
      std::string data;
      const int d = read_data(a, max_bytes, &data);
      if (d == kArchiveTooLarge) {
        too_large = true;
        continue;
      }
      if (d != 0) {
        if (mentions_encryption(a)) {
          encrypted = true;
        } else if (mentions(a, "unsupported")) {
          unsupported = true;
        } else {
          damaged = true;
        }
        if (src.timed_out) break;
        continue;
      }
      *out = std::move(data);
      best_rank = rank;
      if (member != nullptr) {
        const char* p = g_lib.archive_entry_pathname(e);
        *member = p != nullptr ? p : "";
      }
      if (rank == 0) break;  // nothing can be better
    }
  }
  g_lib.archive_read_free(a);
  ::close(src.fd);
  if (best_rank >= 0) return kArchiveFound;
  out->clear();
  if (src.timed_out) return kArchiveTimedOut;
  if (unknown) return kArchiveUnknown;
  if (encrypted) return kArchiveEncrypted;
  if (unsupported) return kArchiveUnsupported;
  if (too_large) return kArchiveTooLarge;
  if (damaged) return kArchiveDamaged;
  return kArchiveNoMember;
}

void set_archive_library(std::string_view name) {
  std::lock_guard<std::mutex> hold(g_lib_lock);
  if (name.empty()) name = kArchiveLibrary;
  if (name == g_lib_name) return;  // as it is: an open library stays open
  if (g_lib.handle != nullptr) ::dlclose(g_lib.handle);
  g_lib = Lib();
  g_lib_tried = false;
  g_lib_name = std::string(name);
}

}  // namespace yorl::platform
