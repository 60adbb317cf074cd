// Fuzz target of the DIR file reader (PCBoard's listing files as primer and
// yorl-files import them, and as yorl takes PCBoard's entries back): every
// line read, and every entry it makes fits the database's line format. The
// database made of the entries, written as a DIR file by the listing
// writer, reads back as the same entries (a board taken over and written
// out keeps what it had).
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/dir_line.h"
#include "fuzz/fuzz_check.h"
#include "listing/dir_lines.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);
  DirReader reader;
  read_dir_file(bytes, &reader);
  const DirReadStats& st = reader.stats();
  FUZZ_CHECK(st.bytes_after_eof <= size);
  FUZZ_CHECK(st.entries + st.percent_lines + st.text_lines ==
             static_cast<int>(reader.items().size()));
  std::string lines(kAdbGroupBytes, '\0');
  std::string database;
  size_t last_offset = 0;
  int last_line = 0;
  for (const DirItem& item : reader.items()) {
    FUZZ_CHECK(item.offset < size || size == 0);
    FUZZ_CHECK(item.offset >= last_offset && item.line >= last_line && item.line >= 1);
    FUZZ_CHECK(item.line <= st.lines);
    last_offset = item.offset;
    last_line = item.line;
    const AdbEncoded enc =
        adb_encode(item.entry, 1, reinterpret_cast<unsigned char*>(lines.data()));
    FUZZ_CHECK(!enc.clipped);
    FUZZ_CHECK(enc.type == item.entry.type);
    // Numbered as the database numbers its entries, so no two join.
    adb_encode(item.entry, static_cast<uint16_t>(database.size() / kAdbLineSize),
               reinterpret_cast<unsigned char*>(lines.data()));
    database.append(lines.data(), static_cast<size_t>(enc.count) * kAdbLineSize);
  }
  std::string written;
  DirLineConverter conv(
      1, [&written](std::string& out) { written += out, out.clear(); }, [](std::string_view) {},
      true);
  FUZZ_CHECK(conv.feed(fuzz::uchars(database), database.size() / kAdbLineSize, true) ==
             database.size() / kAdbLineSize);
  conv.finish();
  DirReader again;
  read_dir_file(written, &again);
  FUZZ_CHECK(again.items().size() == reader.items().size());
  for (size_t i = 0; i < again.items().size(); ++i)
    FUZZ_CHECK(again.items()[i].entry == reader.items()[i].entry);
  // One line alone, in both states.
  std::string scratch;
  const std::string_view first = bytes.substr(0, bytes.find('\n'));
  for (bool in_entry : {false, true}) {
    const DirLine l = classify_dir_line(first, in_entry, &scratch);
    if (l.kind == DirLineKind::kEntry) {
      FUZZ_CHECK(!l.name.empty() && l.name.size() <= kAdbNameMax && l.ext.size() <= kAdbExtMax);
    }
    if (l.kind == DirLineKind::kContinuation) FUZZ_CHECK(in_entry);
  }
  return 0;
}
