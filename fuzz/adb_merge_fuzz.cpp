// Fuzz target of the merge of a waiting file into an area database (the
// upload files of yorlproc, the pending files of yorl-files): the input is
// cut into a database and a waiting file. Made again on its own result the
// merge must change nothing (an interrupted merge is made again), an
// upload merge keeps the database's whole lines first, unchanged (unless it
// put an entry in the place of one of its name: every name stays listed),
// and appends only well-formed lines (whatever damage the upload file
// holds).
#include <set>
#include <string>
#include <string_view>

#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/adb_recover.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

namespace {

// The names of the file entries of a database image.
std::set<std::string> header_names(std::string_view image) {
  std::set<std::string> out;
  const auto* b = reinterpret_cast<const unsigned char*>(image.data());
  for (const AdbGroup& g : adb_split_groups(b, image.size() - image.size() % kAdbLineSize)) {
    const unsigned char* l = b + g.first * kAdbLineSize;
    if (!g.skip && adb_line_type(l) == kAdbHeader)
      out.insert(adb_file_name(adb_header_name(l), adb_header_ext(l)));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view db, waiting;
  fuzz::split_input(data, size, &db, &waiting);
  for (MergeKind kind : {MergeKind::kUpload, MergeKind::kPending}) {
    const MergeResult r = adb_merge(db, waiting, kind);
    FUZZ_CHECK(r.bytes.size() % kAdbLineSize == 0);
    FUZZ_CHECK(r.db_cut == db.size() % kAdbLineSize);
    // Both kinds are read past damage: what is neither taken, skipped nor
    // cut is never more than the file.
    FUZZ_CHECK(r.waiting_cut < kAdbLineSize);
    FUZZ_CHECK(r.waiting_cut + r.waiting_skipped <= waiting.size());
    if (kind == MergeKind::kUpload && r.replaced == 0) {
      const size_t whole = db.size() - r.db_cut;
      FUZZ_CHECK(r.bytes.compare(0, whole, db.substr(0, whole)) == 0);
      for (size_t at = whole; at < r.bytes.size(); at += kAdbLineSize)
        FUZZ_CHECK(
            adb_line_well_formed(reinterpret_cast<const unsigned char*>(r.bytes.data()) + at));
    } else if (kind == MergeKind::kUpload) {
      // An entry in the place of one of its name (the whole one of a torn
      // one, an upload of a file listed without a description): every name
      // the database listed stays listed.
      for (const std::string& n : header_names(db.substr(0, db.size() - r.db_cut)))
        FUZZ_CHECK(header_names(r.bytes).count(n) != 0);
    }
    const MergeResult again = adb_merge(r.bytes, waiting, kind);
    if (kind == MergeKind::kUpload) FUZZ_CHECK(again.replaced == 0);
    // (A replace mark takes the place of its entry again, with the same bytes.)
    FUZZ_CHECK(again.added == 0);
    FUZZ_CHECK(again.bytes == r.bytes);
  }
  unsigned char line[kAdbLineSize] = {};
  for (size_t at = 0; at + kAdbLineSize <= size; at += kAdbLineSize) {
    std::string name, ext;
    if (adb_is_replace_mark(data + at, &name, &ext)) {
      FUZZ_CHECK(name.size() <= kAdbNameMax && ext.size() <= kAdbExtMax);
      adb_put_replace_mark(line, 1, name, ext);
      std::string name2, ext2;
      FUZZ_CHECK(adb_is_replace_mark(line, &name2, &ext2) && name2 == name && ext2 == ext);
    }
  }
  return 0;
}
