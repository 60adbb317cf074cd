// Fuzz target of the description lists yorl-files imports and exports:
// FILES.BBS and DESCRIPT.ION. Every file read gets a description the
// database holds whole, and what is exported from a list read back from an
// export is read back the same (the first export settles the forms that a
// reader accepts and a writer never writes).
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/desc_lists.h"
#include "files/files_import.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

namespace {

std::vector<AdbEntry> entries_of(const DescList& list) {
  std::vector<AdbEntry> out;
  for (const ListedFile& f : list.files) {
    AdbEntry e;
    const size_t dot = f.name.find('.');
    e.name = f.name.substr(0, dot);
    e.ext = dot == std::string::npos ? "" : f.name.substr(dot + 1);
    e.text = files::database_description(f.lines, nullptr);
    out.push_back(std::move(e));
  }
  return out;
}

bool same_files(const DescList& a, const DescList& b) {
  if (a.files.size() != b.files.size()) return false;
  for (size_t i = 0; i < a.files.size(); ++i)
    if (a.files[i].name != b.files[i].name || a.files[i].lines != b.files[i].lines) return false;
  return true;
}

void check(DescList (*read)(std::string_view), std::string (*write)(const std::vector<AdbEntry>&),
           std::string_view bytes) {
  const DescList list = read(bytes);
  int last = 0;
  for (const ListedFile& f : list.files) {
    FUZZ_CHECK(f.line > last);
    last = f.line;
    FUZZ_CHECK(!f.name.empty() && f.name.size() <= 12);
  }
  for (const ListProblem& p : list.problems) FUZZ_CHECK(p.line >= 1);
  std::vector<AdbEntry> entries = entries_of(list);
  std::string lines(kAdbGroupBytes, '\0');
  for (const AdbEntry& e : entries) {
    const AdbEncoded enc = adb_encode(e, 1, reinterpret_cast<unsigned char*>(lines.data()));
    FUZZ_CHECK(!enc.clipped);
  }
  const DescList once = read(write(entries));
  FUZZ_CHECK(once.problems.empty());
  const DescList twice = read(write(entries_of(once)));
  FUZZ_CHECK(same_files(once, twice));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);
  check(read_files_bbs, write_files_bbs, bytes);
  check(read_descript_ion, write_descript_ion, bytes);
  return 0;
}
