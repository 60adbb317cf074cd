// The commands the program's screens hand over (see commands.h).
#include "app/commands.h"

#include "fileman/desc_edit.h"
#include "fileman/process_marks.h"

namespace yorl {

FileManagerCommands file_manager_commands() {
  FileManagerCommands c;
  c.edit = editdirbbs;
  c.process = process_commands;
  return c;
}

AreaManagerCommands area_manager_commands(Session& s) {
  AreaManagerCommands c;
  c.file_manager = [&s, fm = file_manager_commands()](int16_t position) {
    fileman(s, position, fm);
  };
  return c;
}

}  // namespace yorl
