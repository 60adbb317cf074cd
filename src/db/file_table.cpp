// The entry table of the loaded area and the entry records' allocation.
#include "db/file_table.h"

#include <cstring>
#include <new>

#include "platform/heap.h"

namespace yorl {

filelist* new_filelist() {
  void* mem = platform::far_malloc(sizeof(filelist));
  if (mem == nullptr) return nullptr;
  return new (mem) filelist{};
}

void free_filelist(filelist* f) {
  if (f == nullptr) return;
  f->~filelist();
  platform::far_free(f);
}

void blankfile(Session& s, int i) {
  if (i < 0 || i >= kMaxFiles || s.file[i] == nullptr) return;
  *s.file[i] = filelist{};
}

}  // namespace yorl
