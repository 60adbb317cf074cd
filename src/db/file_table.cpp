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

void blankfile(int i) {
  if (i < 0 || i >= kMaxFiles || file[i] == nullptr) return;
  *file[i] = filelist{};
}

}  // namespace yorl
