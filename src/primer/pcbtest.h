// The lines PCBoard's upload test batch file PCBTEST.BAT needs so that every
// upload is tested and reaches YORL: under dosemu2 the upload processor's
// test and its recording through the "unix" command and a wrapper script;
// under DOSBox (which cannot start a Linux program) YORLTEST.COM, which
// queues the test for the queue runner on the host and waits for its answer,
// and a line that queues the upload. primer shows them and, when asked, adds
// each once (and puts YORLTEST.COM into the YORL folder).
#pragma once

#include <string>
#include <string_view>

namespace yorl::primer {

// The recording line for "dosemu" or "dosbox" (root: the YORL folder as
// DOS sees it).
std::string pcbtest_line(std::string_view emulator, std::string_view root);
// The upload test's line for "dosemu" or "dosbox".
std::string pcbtest_test_line(std::string_view emulator, std::string_view root);

// Shows the lines (both emulators' when emulator is empty) and whether
// PCBTEST.BAT, in the folder of PCBOARD.DAT, holds them; with apply, adds
// the test line and the recording line at the end, each once, after keeping
// a copy of the file in the backup folder; for "dosbox" YORLTEST.COM (from
// beside the program, or the installed share/yorl) is copied into the YORL
// folder first. Returns the exit status.
int pcbtest(std::string_view pcbdat, std::string_view root, std::string_view emulator, bool apply);

}  // namespace yorl::primer
