// yorl, the interactive file-area database manager: sets up the host layer
// and the console, then runs the program (areaman/startup.h).
#include <cstdio>
#include <string>

#include "areaman/startup.h"
#include "platform/console.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  yorl::platform::platform_startup(argc > 0 ? argv[0] : "yorl");
  std::string err;
  if (yorl::platform::console_open(&err) != 0) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  yorl::yorl_main(argc, argv);
}
