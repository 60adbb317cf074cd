// The line PCBoard's upload test batch file PCBTEST.BAT needs so that every
// upload reaches YORL: under dosemu2 the upload processor through the
// "unix" command and a wrapper script, under DOSBox (which cannot start a
// Linux program) a line that queues the upload for the processor on the
// host. primer shows it and, when asked, adds it once.
#pragma once

#include <string>
#include <string_view>

namespace yorl::primer {

// The line for "dosemu" or "dosbox" (root: the YORL folder as DOS sees it).
std::string pcbtest_line(std::string_view emulator, std::string_view root);

// Shows the line (both when emulator is empty) and whether PCBTEST.BAT, in
// the folder of PCBOARD.DAT, holds it; with apply, adds it at the end once,
// after keeping a copy of the file in the backup folder. Returns the exit
// status.
int pcbtest(std::string_view pcbdat, std::string_view root, std::string_view emulator, bool apply);

}  // namespace yorl::primer
