// The program yorl once its long options are read: start-up in its fixed
// order (database root, expanded memory, colours, mouse, first-run check,
// command line, configuration, PCBoard's conferences, the area list), the
// Area Manager with the program's commands, and the end of the program.
#pragma once

namespace yorl {

// The program (the console must be open). Never returns: it ends through
// `quit` (exit code 1), or with kExitSetupMissing (areaman/startup.h) when
// the database root or PCBoard's conference data cannot be found or read, or
// YORL.CFG has another layout.
[[noreturn]] void yorl_main(int argc, char** argv);

}  // namespace yorl
