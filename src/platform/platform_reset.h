// Puts the host layer's process-wide state back as a program finds it when
// it starts: the console closed, the host clock and process runner, no
// injected failures, observers or stop request, no heap budget, no expanded
// memory, drive C: as the host root. A test program runs all its tests in
// one process; tests/support's listener calls this (after the resets of the
// layers above) after every test, so each test starts from the same state
// whatever ran before it.
#pragma once

namespace yorl::platform {

void reset_platform_layer();

}  // namespace yorl::platform
