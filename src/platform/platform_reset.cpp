// The host layer's reset between tests (platform_reset.h).
#include "platform/platform_reset.h"

#include "platform/archive_member.h"
#include "platform/cli_text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/ems.h"
#include "platform/folder_watch.h"
#include "platform/heap.h"
#include "platform/process.h"

namespace yorl::platform {

// Resets each module through its own setter or clear call and keeps no state itself, so
// process-wide state added to this layer carries over between tests until a call for it is added
// here.
void reset_platform_layer() {
  console_close();
  con_clear_break();
  set_console_exhausted_handler({});
  set_console_leave_handler({});
  mouse_reset();
  set_clock(nullptr);
  // Destroys the installed runner, so references from process_runner() dangle after this; the next
  // process_runner() call builds a new HostRunner.
  set_process_runner(nullptr);
  safe_writer_fail_after(-1);
  safe_writer_stop_after_renames(-1);
  safe_writer_forget_folders();
  set_safe_write_observer({});
  append_fail_after(-1);
  disk_full_after(-1);
  dos_rename_fail_after(-1);
  clear_file_failure();
  clear_stop_request();
  set_heap_budget(0);
  ems_configure(0);
  set_drive_map({Mount{'C', "/"}});
  set_archive_library({});
  set_cli_codeset("");
}

}  // namespace yorl::platform
