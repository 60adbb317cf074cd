// Fuzz target of the upload test's readers of outside bytes: the headers of
// an ARJ archive, a FILE_ID.DIZ made into the description file, the member
// names checked, and the test request lines DOS appends to the queue.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/upload_check.h"
#include "fuzz/fuzz_check.h"
#include "proc/test_request.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);

  std::vector<std::string> names;
  const ReadAt read = [&](uint64_t at, char* buf, size_t n) -> long {
    if (at >= bytes.size()) return 0;
    const size_t k = std::min(n, bytes.size() - static_cast<size_t>(at));
    std::memcpy(buf, bytes.data() + at, k);
    return static_cast<long>(k);
  };
  const int r = arj_member_names(read, &names);
  FUZZ_CHECK(r == 0 || r == kArjNotArj || r == kArjDamaged);
  for (const std::string& n : names) {
    FUZZ_CHECK(n.find('\0') == std::string::npos);
    member_path_fault(n);
  }

  const std::string desc = desc_file_text(bytes);
  FUZZ_CHECK(desc.empty() || desc.size() >= 2);
  FUZZ_CHECK(desc.empty() || desc.compare(desc.size() - 2, 2, "\r\n") == 0);
  FUZZ_CHECK(std::count(desc.begin(), desc.end(), '\n') <= kDescFileLines);
  FUZZ_CHECK(desc.find('\x1a') == std::string::npos);
  FUZZ_CHECK(desc_file_text(desc) == desc);  // a description file reads back as itself

  const std::string line(bytes.substr(0, bytes.find_first_of("\r\n")));
  TestRequest req;
  std::string err;
  if (parse_test_request(line, &req, &err)) {
    FUZZ_CHECK(is_test_request(line));
    FUZZ_CHECK(req.token.size() == 8 && req.seconds >= 1 && req.seconds <= 3600);
    FUZZ_CHECK(!req.upload.empty());
    // The answer stays beside the queue, whatever the line says.
    const std::string path = test_answer_path("C:\\YORL\\UPLOADS.QUE", req.token);
    FUZZ_CHECK(path == "C:\\YORL\\" + req.token + ".ANS");
    FUZZ_CHECK(req.token.find_first_not_of("0123456789ABCDEF") == std::string::npos);
  } else {
    FUZZ_CHECK(!err.empty());
  }
  return 0;
}
