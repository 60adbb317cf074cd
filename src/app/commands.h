// The one wiring point of the program yorl: the commands each screen hands
// over to another screen, made once here. The screens call every other
// command directly; a test that watches a hand-over gives the screen
// commands of its own.
#pragma once

#include "areaman/area_manager.h"
#include "fileman/file_manager.h"

namespace yorl {

// The File Manager's commands in the program: the description edit command
// and the command run.
FileManagerCommands file_manager_commands();

// The Area Manager's commands in the program: ENTER opens the File Manager
// on session s with file_manager_commands().
AreaManagerCommands area_manager_commands(Session& s);

}  // namespace yorl
