// The far heap: an accounted allocator, so the free-memory indicator shows
// true numbers and every out-of-memory path can be reached in tests with a
// small budget (YORL_HEAP_KB).
#pragma once

#include <cstddef>

namespace yorl::platform {

// Allocates n bytes (n may be 0). nullptr when the budget would be exceeded
// or the host refuses. Blocks are not cleared, except by far_calloc.
void* far_malloc(size_t n);
void* far_calloc(size_t count, size_t n);
// Resizes a block (nullptr p allocates; n = 0 keeps a valid empty block);
// nullptr (the old block intact) when it cannot grow.
void* far_realloc(void* p, size_t n);
void far_free(void* p);

// Bytes still available to far_malloc: the budget minus what is in use. The
// budget is YORL_HEAP_KB (or set_heap_budget) when set, else the program's
// default budget (default_heap_budget): a figure that moves only when the
// program's own memory use does.
long long far_coreleft();
// The near heap of the DOS program (its small data segment); here the same
// figure as far_coreleft, capped at 65535 (64 KB - 1) so the indicator's
// format fits.
unsigned near_coreleft();
// Bytes in use by far blocks now: the sizes asked for (the block headers are
// not counted, so a budget of n bytes admits blocks totalling n bytes).
long long far_in_use();

// Budget in bytes set by YORL_HEAP_KB or set_heap_budget (0 = none set: the
// default budget applies). Read from YORL_HEAP_KB (KB, a positive decimal;
// anything else means none) at the first allocation or query; tests may set
// it directly, which overrides the variable (0 goes back to the default).
void set_heap_budget(long long bytes);
long long heap_budget();
// The budget when none is set: half of the machine's physical memory, taken
// once.
long long default_heap_budget();

}  // namespace yorl::platform
