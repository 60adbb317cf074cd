// Fuzz target of the upload queue's texts: the lines DOS appends to the
// queue file, and the runner's record, which must read back the same after
// it is written, less a line noted done, and unchanged by a torn last line.
#include <string>

#include "fuzz/fuzz_check.h"
#include "proc/queue_text.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);
  for (const std::string& line : queue_lines(bytes)) {
    FUZZ_CHECK(!line.empty());
    FUZZ_CHECK(line.find_first_of("\r\n\x1a") == std::string::npos);
    FUZZ_CHECK(line.front() != ' ' && line.back() != ' ');
    const std::string name = queue_line_name(line);
    FUZZ_CHECK(!name.empty() && name.find(' ') == std::string::npos);
  }
  const QueueRecord rec = parse_queue_record(bytes);
  const std::string whole = format_queue_record(rec);
  FUZZ_CHECK(parse_queue_record(whole) == rec);
  // The D line of a line done leaves the others; a last line cut short
  // is not read.
  if (!rec.lines.empty()) {
    QueueRecord rest = rec;
    rest.lines.erase(rest.lines.begin());
    FUZZ_CHECK(parse_queue_record(whole + queue_done_line(1)) == rest);
  }
  bool torn = false;
  FUZZ_CHECK(parse_queue_record(whole + "D 1", &torn) == rec && torn);
  return 0;
}
