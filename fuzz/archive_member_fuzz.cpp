// Fuzz target of the DIZ import's archive reading: the input is an archive
// (of any kind libarchive reads, or none) from which FILE_ID.DIZ or
// DESC.SDI is taken, and the description its text gives. The archive lies
// in a memory file, so nothing touches the disk. Every input ends in one of
// the reader's results within its time limit, and a member found is no
// larger than allowed.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/archive_member.h"
#include "tools/diz_import.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("archive", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(ftruncate(fd, 0) == 0);
  FUZZ_CHECK(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
  std::string out, member;
  const size_t limit = 4096;
  const int r =
      platform::read_archive_member(path, {"FILE_ID.DIZ", "DESC.SDI"}, limit, 5000, &out, &member);
  FUZZ_CHECK(r <= 0 && r >= platform::kArchiveUnsupported);
  if (r == platform::kArchiveFound) {
    FUZZ_CHECK(out.size() <= limit);
    (void)diz_description(out);
  } else {
    FUZZ_CHECK(out.empty());
  }
  FUZZ_CHECK(r != platform::kArchiveNoFile);
  return 0;
}
