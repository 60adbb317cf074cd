// The record layer's reset between tests (core_reset.h).
#include "core/core_reset.h"

#include "core/upload_lock.h"

namespace yorl {

void reset_core_layer() {
  set_upload_lock_retry(kUploadAppendTries, kUploadMergeTries, kUploadPauseMs);
  set_upload_append_hook(nullptr);
}

}  // namespace yorl
